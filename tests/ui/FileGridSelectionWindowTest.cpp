// The rows the user picks in the file grids, and the current file, across
// clicks and files leaving the list (by Delete, or deleted on disk): the
// files that stay keep their selection, no file the user did not pick
// becomes selected, and the clicked file is the one shown.
#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "DateFixtures.h"
#include "model/MediaFile.h"
#include "ui/dates/DatesPage.h"

namespace {

class FileGridSelectionTest : public FixtureWindowTest {
 protected:
  // Shown, active and past the first preview (which takes the grids through
  // another page and back), so that clicks, keys and the focus go where a
  // user's would.
  void OpenActive(const QStringList& names) {
    OpenShown();
    Load(names);
    ASSERT_TRUE(QtTestWaitFor([&] { return DisclaimerShown > 0; }));
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    ASSERT_TRUE(QtTestWaitFor([&] { return !Child<QTimer>("tmrVideoDelay")->isActive(); }));
  }
  int32_t IdOf(const QString& name) const {
    for (const auto& f : *Form->FileList())
      if (QFileInfo(QString::fromStdString(f->FileName)).fileName() == name) return f->FileID;
    return -1;
  }
  const QStringList FiveFiles{"a_ref.mp4", "b_later.mp4", "20200601_110000.mp4", "20200601_123000.mp4",
                              "nohead.mp4"};
};

}  // namespace

// Two files picked in the location grid stay the ones picked when a file
// above them is deleted on disk, and a place applied then goes to them.
TEST_F(FileGridSelectionTest, AFileDeletedOnDiskLeavesThePickedLocationRowsOnTheirFiles) {
  ASSERT_NO_FATAL_FAILURE(OpenActive(FiveFiles));
  Child<QToolButton>("TabButton1")->click();
  TStringGrid* g = Child<TStringGrid>("sgGeotag");
  ClickCell(g, 1, RowOf(g, "20200601_110000.mp4"));
  ClickCell(g, 1, RowOf(g, "20200601_123000.mp4"), Qt::ControlModifier);
  ASSERT_EQ(SelectedNames(g), (QStringList{"20200601_110000.mp4", "20200601_123000.mp4"}));
  ASSERT_TRUE(g->hasFocus());
  ASSERT_TRUE(QFile::remove(PathOf("a_ref.mp4")));
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FileList()->Count() == 4; }, 3000));
  EXPECT_EQ(SelectedNames(g), (QStringList{"20200601_110000.mp4", "20200601_123000.mp4"}));
  auto* input = Child<QLineEdit>("edtGeoTagInput");
  input->clear();
  QTest::keyClicks(input, "-0.5,-0.5");
  Child<QToolButton>("btnUseSelectedGeotagPreset")->click();
  for (const auto& f : *Form->FileList()) {
    const QString name = QFileInfo(QString::fromStdString(f->FileName)).fileName();
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(f->GeotagChanged, name.startsWith("20200601_"));
  }
}

// Delete of rows picked with Ctrl while the cursor rests on a file left out
// of the pick: the picked files go, the current file stays current, and the
// files that take the removed ones' numbers are not selected in their stead,
// in this grid or in any other when its page is shown.
TEST_F(FileGridSelectionTest, DeleteOfPickedRowsSelectsNoFileThatTookTheirNumbers) {
  const struct {
    const char* Tab;
    const char* Grid;
  } cases[] = {{"TabButton0", "sgMain"}, {"TabButton1", "sgGeotag"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Grid);
    ASSERT_NO_FATAL_FAILURE(OpenActive(FiveFiles));
    Child<QToolButton>(c.Tab)->click();
    TStringGrid* g = Child<TStringGrid>(c.Grid);
    ASSERT_EQ(g->RowCount(), 6);
    ClickCell(g, 1, 1);
    ClickCell(g, 1, 2, Qt::ControlModifier);
    const QString current = g->Cells(1, 3);
    ClickCell(g, 1, 3, Qt::ControlModifier);
    ClickCell(g, 1, 3, Qt::ControlModifier);  // taken out of the pick again, and still current
    const QStringList picked = SelectedNames(g);
    ASSERT_EQ(picked, (QStringList{"a_ref.mp4", "b_later.mp4"}));
    ASSERT_EQ(CurrentName(), current);
    ASSERT_TRUE(g->hasFocus());
    QTest::keyClick(g, Qt::Key_Delete);
    ASSERT_EQ(g->RowCount(), 4);
    for (const QString& name : picked) EXPECT_EQ(RowOf(g, name), -1);
    EXPECT_EQ(CurrentName(), current);
    EXPECT_EQ(SelectedNames(g), QStringList{current});
    for (const auto& shown : {std::pair{"TabButton1", "sgGeotag"}, std::pair{"TabButton0", "sgDates"},
                              std::pair{"TabButton0", "sgMain"}, std::pair{"TabButton3", "sgProcessList"}}) {
      Child<QToolButton>(shown.first)->click();
      EXPECT_EQ(Child<TStringGrid>(shown.second)->SelectedRowIDs(), std::vector<int32_t>{IdOf(current)})
          << shown.second;
    }
    Close();
  }
}

// A Ctrl-click on a row of the dates grid makes that file the reference and,
// as any click on a file's row, the current file, with the cursor on its row.
TEST_F(FileGridSelectionTest, ACtrlClickOnTheDatesGridMakesItsFileTheReferenceAndCurrent) {
  ASSERT_NO_FATAL_FAILURE(OpenActive(FiveFiles));
  TStringGrid* dates = Child<TStringGrid>("sgDates");
  ClickCell(dates, 1, RowOf(dates, "a_ref.mp4"));
  ASSERT_EQ(CurrentName(), "a_ref.mp4");
  ClickCell(dates, 1, RowOf(dates, "b_later.mp4"), Qt::ControlModifier);
  const int32_t id = IdOf("b_later.mp4");
  EXPECT_EQ(Form->DatesPage()->ReferenceFileID(), id);
  EXPECT_EQ(CurrentName(), "b_later.mp4");
  EXPECT_TRUE(Form->windowTitle().endsWith("b_later.mp4"));
  for (const char* grid : {"sgDates", "sgMain"}) EXPECT_EQ(Child<TStringGrid>(grid)->CurrentRowID(), id) << grid;
  // The picker shows the new reference's time, and the next arrow moves on from its row.
  EXPECT_EQ(Child<QDateTimeEdit>("dtPicker")->dateTime().toString("yyyy-MM-dd HH:mm:ss"), "2021-01-01 10:00:00");
  QTest::keyClick(dates, Qt::Key_Down);
  EXPECT_EQ(CurrentName(), dates->Cells(1, RowOf(dates, "b_later.mp4") + 1));
}
