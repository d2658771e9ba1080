// Each page's controls as a user meets them: every control that can be
// pressed does its work without a file, with a photo, and after the file
// list changed under it; what a page lists still names the files it shows.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <set>
#include <utility>

#include "DateFixtures.h"
#include "model/MediaFile.h"

namespace {

class PageControlsWindowTest : public FixtureWindowTest {
 protected:
  // The window shown and active, the disclaimer gone: a click then gives
  // the focus to what it clicks, as on a desktop, and a grid that loses the
  // focus later drops its selection.
  void OpenActive() {
    OpenShown();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  // The file deleted on disk; the watch drops it from the list.
  void DropFromDisk(const QString& name) {
    const size_t before = Form->FileList()->Count();
    ASSERT_TRUE(QFile::remove(PathOf(name)));
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->FileList()->Count() == before - 1; }, 5000));
  }
  void ShowPage(int page) {
    Child<QToolButton>(QStringLiteral("TabButton%1").arg(page).toLatin1().constData())->click();
  }
  // Presses every visible, enabled button of the page shown (twice, so that
  // toggles come back), except those that leave the program (a browser, the
  // file dialogs) or switch pages.
  int PressEveryButtonOf(int page) {
    int pressed = 0;
    const std::set<QString> skipped = {"btnOpenInGoogleMaps", "btnGoProcess", "btnSelectTargetFolder"};
    QWidget* shown = Child<QWidget>("ShadowPagecontrol");
    for (QAbstractButton* b : Form->findChildren<QAbstractButton*>()) {
      if (!b->isVisible() || !b->isEnabled() || b->objectName().startsWith("TabButton")) continue;
      if (skipped.count(b->objectName()) != 0 || b->objectName().isEmpty()) continue;
      if (!shown->isAncestorOf(b)) continue;
      SCOPED_TRACE(QStringLiteral("page %1, %2").arg(page).arg(b->objectName()).toStdString());
      for (int i = 0; i < 2 && b->isVisible() && b->isEnabled(); ++i) {
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
      }
      ++pressed;
      EXPECT_EQ(CurrentPage(), page);
    }
    return pressed;
  }
  int CurrentPage() const { return Form->findChild<QTabWidget*>("ShadowPagecontrol")->currentIndex(); }
};

}  // namespace

// The search results name files by their number; after a file leaves the
// list the others are numbered anew, and a result clicked then must still
// make the file it names current.
TEST_F(PageControlsWindowTest, ASearchResultClickedAfterAFileLeftMakesItsOwnFileCurrent) {
  OpenActive();
  Load({"a_ref.mp4", "b_later.mp4", "nohead.mp4"});
  ShowPage(4);
  Child<QLineEdit>("edtSearchText")->setText("mvhd");
  Child<QToolButton>("btnGoSearch")->click();
  TStringGrid* results = Child<TStringGrid>("stgSearchResults");
  ASSERT_EQ(results->RowCount(), 4);
  // a_ref.mp4, the current file, leaves the list: deleted on disk, dropped
  // by the watch (a Delete in a grid removes files the same way).
  TStringGrid* files = Child<TStringGrid>("sgMain");
  ClickCell(files, 1, RowOf(files, "a_ref.mp4"));
  ASSERT_EQ(CurrentName(), "a_ref.mp4");
  DropFromDisk("a_ref.mp4");
  int clicked = 0;
  for (int r = 1; r < results->RowCount(); ++r) {
    const QString name = results->Cells(1, r);
    SCOPED_TRACE(name.toStdString());
    if (RowOf(files, name) < 0) continue;  // a removed file's result may stay or go; it is not clicked
    ClickCell(results, 1, r);
    EXPECT_EQ(CurrentName(), name);
    ++clicked;
  }
  EXPECT_EQ(clicked, 2) << "the results of the files that stay are kept";
}

// A Delete of files in runs (two neighbours, and the last file) takes their
// results away and leaves the others, in their order, naming their files.
TEST_F(PageControlsWindowTest, ADeleteOfSeveralFilesLeavesTheResultsOfTheOthers) {
  OpenActive();
  const QStringList names = {"a_ref.mp4", "b_later.mp4", "20200601_110000.mp4", "20200601_123000.mp4",
                             "nohead.mp4"};
  Load(names);
  ShowPage(4);
  Child<QLineEdit>("edtSearchText")->setText("mvhd");
  Child<QToolButton>("btnGoSearch")->click();
  TStringGrid* results = Child<TStringGrid>("stgSearchResults");
  ASSERT_EQ(results->RowCount(), 6);
  ShowPage(1);
  TStringGrid* files = Child<TStringGrid>("sgMain");
  ClickCell(files, 1, RowOf(files, "b_later.mp4"));
  for (const char* name : {"20200601_110000.mp4", "nohead.mp4"})
    ClickCell(files, 1, RowOf(files, name), Qt::ControlModifier);
  QTest::keyClick(files, Qt::Key_Delete);
  ASSERT_EQ(Form->FileList()->Count(), 2u);
  ShowPage(4);
  QStringList left;
  for (int r = 1; r < results->RowCount(); ++r) left << results->Cells(1, r);
  EXPECT_EQ(left, (QStringList{"a_ref.mp4", "20200601_123000.mp4"}));
  for (int r = 1; r < results->RowCount(); ++r) {
    ClickCell(results, 1, r);
    EXPECT_EQ(CurrentName(), results->Cells(1, r));
  }
}

// The metadata page and the box page show the file that is current after
// the current one left the list, and after a sort of the file grid.
TEST_F(PageControlsWindowTest, MetadataAndBoxPagesFollowADeleteAndASort) {
  OpenActive();
  Load({"a_ref.mp4", "b_later.mp4", "nohead.mp4"});
  TStringGrid* files = Child<TStringGrid>("sgMain");
  auto metaCells = [&] {
    QStringList cells;
    for (const char* name : {"sgMD_Meta1", "sgMD_Meta2", "sgMD_UDTA", "sgMD_Xtra", "sgMD_udta_addit"}) {
      TStringGrid* g = Child<TStringGrid>(name);
      for (int r = 0; r < g->rowCount(); ++r)
        for (int c = 0; c < g->columnCount(); ++c) cells << g->model()->index(r, c).data().toString();
    }
    return cells;
  };
  auto treeTop = [&] {
    auto* tree = Child<QTreeView>("TV");
    return tree->model()->index(0, 0).data().toString();
  };
  for (int page : {2, 4}) {
    SCOPED_TRACE(page);
    ShowPage(page);
    ClickCell(files, 1, RowOf(files, "a_ref.mp4"));
    ASSERT_EQ(CurrentName(), "a_ref.mp4");
    DropFromDisk("a_ref.mp4");
    ASSERT_NE(CurrentName(), "a_ref.mp4");
    if (CurrentName().isEmpty()) {
      // No file current: the page shows none (the grids hold only their titles).
      if (page == 2) {
        for (const char* name : {"sgMD_Meta1", "sgMD_Meta2", "sgMD_UDTA", "sgMD_Xtra"})
          EXPECT_EQ(Child<TStringGrid>(name)->RowCount(), 1) << name;
      } else {
        EXPECT_EQ(Child<QTreeView>("TV")->model()->rowCount(), 0);
      }
      ClickCell(files, 1, RowOf(files, "b_later.mp4"));
      ASSERT_EQ(CurrentName(), "b_later.mp4");
    }
    const QStringList shown = metaCells();
    const QString top = treeTop();
    ShowPage(page == 2 ? 4 : 2);  // a fresh fill for the current file
    ShowPage(page);
    if (page == 2) {
      EXPECT_EQ(shown, metaCells());
    } else {
      EXPECT_EQ(top, QStringLiteral("File: ") + CurrentName());
    }
    // A sort by file name keeps the current file and its views.
    const QString current = CurrentName();
    ClickTitle(files, 1);
    ClickTitle(files, 1);
    EXPECT_EQ(CurrentName(), current);
    if (page == 2) {
      EXPECT_EQ(shown, metaCells());
    } else {
      EXPECT_EQ(treeTop(), QStringLiteral("File: ") + current);
    }
    // The deleted file back for the next page.
    Load({"a_ref.mp4"});
  }
}

// Without any file, and then with a photo current, each page's buttons and
// boxes do nothing harmful.
TEST_F(PageControlsWindowTest, EveryButtonOfEveryPageIsHarmlessWithoutAFileAndWithAPhoto) {
  OpenActive();
  for (const bool photo : {false, true}) {
    SCOPED_TRACE(photo ? "a photo current" : "no file");
    if (photo) {
      Load({"photo_gps_portrait.jpg", "a_ref.mp4"});
      ASSERT_EQ(CurrentName(), "photo_gps_portrait.jpg");
    }
    for (int page = 0; page < 6; ++page) {
      ShowPage(page);
      ASSERT_EQ(CurrentPage(), page);
      const int pressed = PressEveryButtonOf(page);
      if (page < 5) {
        EXPECT_GT(pressed, 0) << page;  // the viewer has only the player's buttons
      }
    }
    if (!photo) {
      EXPECT_EQ(Form->CurrentFile(), nullptr);
    }
  }
}

// Without any file, the fields, lists and steppers of each page take input
// without harm: the desired time and its offset, a typed location, the box
// search and tree depth, the metadata key lists, the font step.
TEST_F(PageControlsWindowTest, TheFieldsOfEveryPageTakeInputWithoutAFile) {
  OpenActive();
  ShowPage(0);
  auto* picker = Child<QDateTimeEdit>("dtPicker");
  picker->setFocus();
  QTest::keyClick(picker, Qt::Key_Up);
  auto* offset = Child<QLineEdit>("edtSpinTimeZone");
  offset->setFocus();
  QTest::keyClick(offset, Qt::Key_Up);
  QTest::keyClick(offset, Qt::Key_Down);
  ShowPage(1);
  auto* location = Child<QLineEdit>("edtGeoTagInput");
  location->setFocus();
  QTest::keyClicks(location, "52.37,4.89");
  EXPECT_FALSE(Child<QLineEdit>("edtNewGeotag")->text().isEmpty());
  Child<QToolButton>("btnUseSelectedGeotagPreset")->click();
  ShowPage(2);
  for (const char* name : {"cboxMeta1Items", "cboxMeta2Items", "cboxUdtaItems", "cboxXtraItems"}) {
    auto* list = Child<QComboBox>(name);
    if (!list->isVisible() || list->count() < 2) continue;
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);  // picks the next key, as a user does
  }
  ShowPage(4);
  auto* search = Child<QLineEdit>("edtSearchText");
  search->setFocus();
  QTest::keyClicks(search, "moov");
  QTest::keyClick(search, Qt::Key_Return);
  EXPECT_EQ(Child<TStringGrid>("stgSearchResults")->RowCount(), 1);
  auto* depth = Child<QSpinBox>("spinTreeDepth");
  depth->setFocus();
  QTest::keyClick(depth, Qt::Key_Up);
  auto* font = Child<QSpinBox>("SpinEdit1");
  font->setFocus();
  QTest::keyClick(font, Qt::Key_Up);
  for (int page = 0; page < 6; ++page) ShowPage(page);
  EXPECT_EQ(Form->CurrentFile(), nullptr);
}

namespace {

// Runs `action` once, in the first pump of the queue inside the next tick
// of a timer (a slot of its that pumps), as input that came meanwhile is.
class TInsideNextTick : public QObject {
 public:
  TInsideNextTick(QTimer* timer, std::function<void()> action) : FTimer(timer), FAction(std::move(action)) {
    timer->installEventFilter(this);
  }
  ~TInsideNextTick() override { FTimer->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == FTimer && event->type() == QEvent::Timer && FAction)
      QTimer::singleShot(0, this, std::exchange(FAction, nullptr));
    return false;
  }

 private:
  QTimer* FTimer;
  std::function<void()> FAction;
};

}  // namespace

// The watch drops a file deleted on disk; a Delete pressed while it does
// (the player's stop lets the queue run) removes no other file: the ids
// the watch found are not numbered anew under it.
TEST_F(PageControlsWindowTest, ADeleteWhileTheWatchDropsAFileRemovesNoOtherFile) {
  OpenActive();
  Load({"a_ref.mp4", "b_later.mp4", "nohead.mp4"});
  TStringGrid* files = Child<TStringGrid>("sgMain");
  ClickCell(files, 1, RowOf(files, "b_later.mp4"));
  ASSERT_EQ(CurrentName(), "b_later.mp4");
  // The Delete below goes to the grid itself (under the sanitizers on a
  // loaded machine the window did not always have its activation back, and
  // with it the grid's focus, after the click).
  bool pressed = false;
  TInsideNextTick hook(Child<QTimer>("ttCheckDeletedFiles"), [&] {
    pressed = true;
    QTest::keyClick(files, Qt::Key_Delete);  // b_later.mp4, selected and current
  });
  ASSERT_TRUE(QFile::remove(PathOf("b_later.mp4")));
  ASSERT_TRUE(QtTestWaitFor([&] { return pressed && RowOf(files, "b_later.mp4") < 0; }, 5000));
  QtTestWait(100);
  QStringList left;
  for (const auto& f : *Form->FileList()) left << QFileInfo(QString::fromStdString(f->FileName)).fileName();
  EXPECT_EQ(left, QStringList({"a_ref.mp4", "nohead.mp4"}));
  for (const QString& name : left) EXPECT_GE(RowOf(files, name), 1) << qPrintable(name);
}
