// The dates grid's cursor and what acts on its row: the cursor stays on the
// current file when the shift is reset or a preset is applied, so that the
// arrows work from the file the window shows; "Row as reference" without a
// row under the cursor takes no reference and keeps the shift.
#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <functional>

#include "DateFixtures.h"
#include "model/MediaFile.h"
#include "ui/dates/DatesPage.h"

namespace {

class DatesCursorTest : public FixtureWindowTest {};

}  // namespace

TEST_F(DatesCursorTest, ZeroAndAPresetKeepTheCursorOnTheCurrentFile) {
  OpenShown();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Load({"a_ref.mp4", "b_later.mp4", "20200601_110000.mp4", "nohead.mp4"});
  TStringGrid* d = Child<TStringGrid>("sgDates");
  auto* picker = Child<QDateTimeEdit>("dtPicker");
  // A preset of one hour to apply.
  picker->setDateTime(picker->dateTime().addSecs(3600));
  QTest::mouseClick(Child<QToolButton>("btnAddToPresetList"), Qt::LeftButton);
  auto* name = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(name, nullptr);
  QTest::keyClick(name, Qt::Key_Return);
  TStringGrid* presets = Child<TStringGrid>("sgDeltaTPresetList");
  ASSERT_EQ(presets->RowCount(), 2);
  struct Case {
    const char* name;
    std::function<void()> act;
  } cases[] = {
      {"zero", [&] { QTest::mouseClick(Child<QToolButton>("btnZeroDeltaT"), Qt::LeftButton); }},
      {"preset",
       [&] {
         Child<QToolButton>("btnShowDeltaTPresetList")->setChecked(true);
         ClickCell(presets, 1, 1);
         QTest::mouseClick(Child<QToolButton>("btnUseSelectedPreset"), Qt::LeftButton);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClickCell(d, 1, RowOf(d, "b_later.mp4"));
    ASSERT_EQ(CurrentName(), "b_later.mp4");
    d->setFocus();
    c.act();
    ASSERT_EQ(CurrentName(), "b_later.mp4");
    EXPECT_EQ(d->CurrentRowID(), Form->CurrentFile()->FileID);
    // Down goes on from the current file's row.
    d->setFocus();
    QTest::keyClick(d, Qt::Key_Down);
    EXPECT_EQ(CurrentName(), "20200601_110000.mp4");
  }
}

TEST_F(DatesCursorTest, RowAsReferenceWithoutARowKeepsTheShift) {
  OpenShown();
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  Load({"a_ref.mp4", "b_later.mp4", "nohead.mp4"});
  TStringGrid* d = Child<TStringGrid>("sgDates");
  auto* picker = Child<QDateTimeEdit>("dtPicker");
  picker->setDateTime(picker->dateTime().addSecs(3600));
  // The current file gone from disk and dropped by the watch: no file is
  // current and the cursor is on no row.
  ClickCell(d, 1, RowOf(d, "nohead.mp4"));
  ASSERT_EQ(CurrentName(), "nohead.mp4");
  ASSERT_TRUE(QFile::remove(PathOf("nohead.mp4")));
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FileList()->Count() == 2u; }, 5000));
  ASSERT_EQ(d->CurrentRowID(), -1);
  ASSERT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +01:00:00");
  QTest::mouseClick(Child<QToolButton>("btnRowxAsReferenceTime"), Qt::LeftButton);
  EXPECT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +01:00:00");
  EXPECT_EQ(Form->DatesPage()->ReferenceFileID(), 0);
  EXPECT_EQ(Cell(d, 2, "a_ref.mp4"), "2020-06-01     11:00:00+00:00");
  EXPECT_EQ(Cell(d, 2, "b_later.mp4"), "2021-01-01     11:00:00+00:00");
}
