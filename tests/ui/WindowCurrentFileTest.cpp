// Clicks, keys and sorts in the window's grids make the right file current.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "DateFixtures.h"
#include "model/MediaFile.h"
#include "ui/boxes/BoxesPage.h"
#include "ui/dates/DatesPage.h"

namespace {

class CurrentFileTest : public FixtureWindowTest {
 protected:
  // The first preview after a load takes the grids through the parking page
  // and back; the grid gets its focus back, but its focus-out on the way
  // drops a selection of several rows to the cursor's row: rows are chosen
  // after it.
  void WaitForFirstPreview() {
    ASSERT_TRUE(QtTestWaitFor([&] { return !Child<QTimer>("tmrVideoDelay")->isActive(); }));
  }
  // The window shown and active with a_ref, b_later and nohead loaded, the
  // first-start disclaimer come and gone: clicks and keys go where a
  // user's would, the focus too.
  void OpenActiveWithThreeFiles() {
    OpenShown();
    Load({"a_ref.mp4", "b_later.mp4", "nohead.mp4"});
    ASSERT_TRUE(QtTestWaitFor([&] { return DisclaimerShown > 0; }));
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  }
  // The names of the loaded files, in list order.
  QStringList ListNames() const {
    QStringList names;
    for (const auto& f : *Form->FileList()) names << QFileInfo(QString::fromStdString(f->FileName)).fileName();
    return names;
  }
};

}  // namespace

TEST_F(CurrentFileTest, ASearchResultClickedAfterASortMakesItsOwnFileCurrent) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4", "nohead.mp4"});
  // File name descending: nohead, b_later, a_ref; their ids stay 2, 1, 0.
  ClickTitle(Child<TStringGrid>("sgMain"), 1);
  ClickTitle(Child<TStringGrid>("sgMain"), 1);
  ASSERT_EQ(Child<TStringGrid>("sgMain")->Cells(1, 1), "nohead.mp4");
  Child<QToolButton>("TabButton4")->click();
  Child<QLineEdit>("edtSearchText")->setText("mvhd");
  Child<QToolButton>("btnGoSearch")->click();
  TStringGrid* results = Child<TStringGrid>("stgSearchResults");
  ASSERT_EQ(results->RowCount(), 4);
  for (int r = 1; r < results->RowCount(); ++r) {
    SCOPED_TRACE(results->Cells(1, r).toStdString());
    EXPECT_EQ(results->Cells(0, r), Cell(Child<TStringGrid>("sgMain"), 0, results->Cells(1, r)));
    ClickCell(results, 1, r);
    EXPECT_EQ(CurrentName(), results->Cells(1, r));
  }
}

// A sort of the search results keeps the clicked result selected and under
// the cursor in the row it moved to: Delete removes its file, the one shown.
TEST_F(CurrentFileTest, DeleteAfterASortOfTheSearchResultsRemovesTheClickedResultsFile) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4", "20200601_110000.mp4", "nohead.mp4"});
  Child<QToolButton>("TabButton4")->click();
  Child<QLineEdit>("edtSearchText")->setText("mvhd");
  Child<QToolButton>("btnGoSearch")->click();
  TStringGrid* results = Child<TStringGrid>("stgSearchResults");
  ASSERT_EQ(results->RowCount(), 5);
  WaitForFirstPreview();
  ClickCell(results, 1, RowOf(results, "a_ref.mp4"));
  ASSERT_EQ(CurrentName(), "a_ref.mp4");
  ClickTitle(results, 1);
  ClickTitle(results, 1);  // file names descending
  ASSERT_EQ(results->Cells(1, 1), "nohead.mp4");
  EXPECT_EQ(SelectedNames(results), QStringList{"a_ref.mp4"});
  EXPECT_EQ(results->currentRow() + 1, RowOf(results, "a_ref.mp4"));
  QTest::keyClick(results, Qt::Key_Delete);
  EXPECT_EQ(ListNames(), (QStringList{"b_later.mp4", "20200601_110000.mp4", "nohead.mp4"}));
}

TEST_F(CurrentFileTest, TabLeavesAFileGridForTheNextControlAndArrowsMoveWithinIt) {
  ASSERT_NO_FATAL_FAILURE(OpenActiveWithThreeFiles());
  for (TStringGrid* g : {Child<TStringGrid>("sgMain"), Child<TStringGrid>("sgDates")}) {
    SCOPED_TRACE(g->objectName().toStdString());
    ClickCell(g, 1, 1);
    ASSERT_EQ(CurrentName(), "a_ref.mp4");
    g->setFocus();
    ASSERT_TRUE(g->hasFocus());
    const int column = g->currentColumn();
    for (int i = 0; i < 8; ++i) {
      if (!g->hasFocus()) break;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_FALSE(g->hasFocus()) << "Tab moves on to the next control";
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(g->currentColumn(), column);
    EXPECT_EQ(CurrentName(), "a_ref.mp4");
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Down);
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(CurrentName(), g->Cells(1, 2));
  }
}

TEST_F(CurrentFileTest, ARefillOfTheGridsKeepsTheCurrentCellsColumn) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4", "nohead.mp4"});
  for (TStringGrid* g : {Child<TStringGrid>("sgMain"), Child<TStringGrid>("sgDates")}) {
    SCOPED_TRACE(g->objectName().toStdString());
    ClickCell(g, 1, 2);
    ASSERT_EQ(g->currentColumn(), 1);
    const QString name = CurrentName();
    // Every tab switch fills the file grids anew (as the first preview does).
    Child<QToolButton>("TabButton1")->click();
    Child<QToolButton>("TabButton0")->click();
    EXPECT_EQ(g->currentRow(), 1);
    EXPECT_EQ(g->currentColumn(), 1) << "the cursor stays in its column";
    EXPECT_EQ(CurrentName(), name);
  }
}

// The first preview of a session takes the player through the parking page
// and back, which fills the file grids anew. When that comes in the queue
// the key-up pumps, the arrow's row is still the file it makes current.
TEST_F(CurrentFileTest, AnArrowReleasedAsTheFirstPreviewStartsMakesItsRowCurrent) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4", "nohead.mp4"});
  TStringGrid* g = Child<TStringGrid>("sgMain");
  ASSERT_EQ(CurrentName(), "a_ref.mp4");
  QTimer* delay = Child<QTimer>("tmrVideoDelay");
  // Only a machine that stood still for the delay within the load's last pump has run it already.
  if (!delay->isActive()) GTEST_SKIP() << "the first preview came within the load";
  ASSERT_EQ(g->CurrentRowID(), 0);
  QSignalSpy fired(delay, &QTimer::timeout);
  g->setFocus();
  QTest::keyPress(g, Qt::Key_Down);
  ASSERT_EQ(g->currentRow(), 1);
  QTest::qSleep(delay->interval() + 30);  // the delay is due, and runs in the key-up's pump
  QTest::keyRelease(g, Qt::Key_Down);
  EXPECT_GE(fired.count(), 1);  // the new file's own preview may follow on a slow machine
  EXPECT_EQ(g->currentRow(), 1);
  EXPECT_EQ(CurrentName(), "b_later.mp4");
}

// A load makes its first file current, and the grids' cursors go with it:
// the arrows and Delete work from the row of the file shown.
TEST_F(CurrentFileTest, ALoadPutsEveryGridsCursorOnTheFileItMakesCurrent) {
  OpenShown();
  Load({"b_later.mp4", "nohead.mp4"});
  TStringGrid* grids[] = {Child<TStringGrid>("sgMain"), Child<TStringGrid>("sgDates")};
  for (TStringGrid* g : grids) EXPECT_EQ(g->CurrentRowID(), 0) << g->objectName().toStdString();
  ClickCell(grids[0], 1, RowOf(grids[0], "nohead.mp4"));
  ASSERT_EQ(CurrentName(), "nohead.mp4");
  Load({"a_ref.mp4"});
  ASSERT_EQ(CurrentName(), "b_later.mp4");
  for (TStringGrid* g : grids) {
    SCOPED_TRACE(g->objectName().toStdString());
    EXPECT_EQ(g->CurrentRowID(), 0);
    EXPECT_EQ(g->SelectedRowIDs(), std::vector<int32_t>{0});
  }
  grids[0]->setFocus();
  QTest::keyClick(grids[0], Qt::Key_Down);
  EXPECT_EQ(CurrentName(), "nohead.mp4");
}

// A drag over the rows of a file grid (a selection of several files) makes
// the file under the mouse at its release current, as a click does.
TEST_F(CurrentFileTest, ADragOverRowsMakesTheFileWhereItEndsCurrent) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4", "20200601_110000.mp4", "nohead.mp4"});
  for (TStringGrid* g : {Child<TStringGrid>("sgDates"), Child<TStringGrid>("sgMain")}) {
    SCOPED_TRACE(g->objectName().toStdString());
    ClickCell(g, 1, RowOf(g, "a_ref.mp4"));
    ASSERT_EQ(CurrentName(), "a_ref.mp4");
    const QPoint from = g->visualRect(g->model()->index(RowOf(g, "b_later.mp4") - 1, 1)).center();
    const QPoint to = g->visualRect(g->model()->index(RowOf(g, "nohead.mp4") - 1, 1)).center();
    QTest::mousePress(g->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(g->viewport(), (from + to) / 2);
    QTest::mouseMove(g->viewport(), to);
    QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, to);
    ASSERT_EQ(g->SelectedRowIDs().size(), 3u) << "the drag selected the rows it went over";
    EXPECT_EQ(CurrentName(), "nohead.mp4");
    EXPECT_EQ(g->CurrentRowID(), Form->CurrentFile() ? Form->CurrentFile()->FileID : -1);
  }
}

// Delete on a file grid removes the selected files and makes the file then
// standing in the cursor's row current (the last row's when the list got
// shorter than that), in the grid and in the others: the views do not go
// blank while files are left.
TEST_F(CurrentFileTest, DeleteMakesTheFileInTheCursorsRowCurrent) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4", "20200601_110000.mp4", "nohead.mp4"});
  TStringGrid* grids[] = {Child<TStringGrid>("sgMain"), Child<TStringGrid>("sgDates")};
  const auto deleteRow = [&](TStringGrid* g, const QString& name) {
    ClickCell(g, 1, RowOf(g, name));
    ASSERT_EQ(CurrentName(), name);
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Delete);
    ASSERT_EQ(RowOf(g, name), -1);
  };
  const auto expectCurrent = [&](const QString& name) {
    EXPECT_EQ(CurrentName(), name);
    for (TStringGrid* g : grids)
      EXPECT_EQ(g->CurrentRowID(), Form->CurrentFile() ? Form->CurrentFile()->FileID : -2)
          << g->objectName().toStdString();
  };
  deleteRow(grids[0], "b_later.mp4");  // row 2 of 4
  expectCurrent("20200601_110000.mp4");
  deleteRow(grids[0], "nohead.mp4");  // the last row
  expectCurrent("20200601_110000.mp4");
  deleteRow(grids[1], "a_ref.mp4");  // row 1 of 2, on the dates page
  expectCurrent("20200601_110000.mp4");
  EXPECT_EQ(Form->FileList()->Count(), 1u);
}

// Delete on rows picked here and there among many removes just those files;
// the rest keep their order and are numbered again from 0, in the list and
// in every grid, and the dates page's reference stays on its file.
TEST_F(CurrentFileTest, DeleteOfRowsPickedAmongManyKeepsTheOthersInOrder) {
  ASSERT_NO_FATAL_FAILURE(OpenActiveWithThreeFiles());
  QStringList paths, names = ListNames();
  for (int i = 0; i < 40; ++i) {
    const QString name = QStringLiteral("c%1.mp4").arg(i, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(QFile::copy(FixtureFolder() + "b_later.mp4", PathOf(name)));
    paths << PathOf(name);
    names << name;
  }
  Form->LoadFiles(paths);
  WaitForFirstPreview();
  TStringGrid* g = Child<TStringGrid>("sgMain");
  ASSERT_EQ(g->RowCount(), 44);
  TStringGrid* dates = Child<TStringGrid>("sgDates");
  ClickCell(dates, 1, RowOf(dates, "nohead.mp4"));
  Child<QToolButton>("btnRowxAsReferenceTime")->click();
  ASSERT_EQ(Form->DatesPage()->ReferenceFileID(), RowOf(dates, "nohead.mp4") - 1);
  const QStringList picked{"b_later.mp4", "c00.mp4", "c01.mp4", "c05.mp4", "c09.mp4"};
  ClickCell(g, 1, RowOf(g, picked[0]));
  for (const QString& name : picked.mid(1)) ClickCell(g, 1, RowOf(g, name), Qt::ControlModifier);
  ASSERT_EQ(SelectedNames(g), picked);
  g->setFocus();
  QTest::keyClick(g, Qt::Key_Delete);
  for (const QString& name : picked) names.removeOne(name);
  EXPECT_EQ(ListNames(), names);
  for (size_t i = 0; i < Form->FileList()->Count(); ++i) EXPECT_EQ((*Form->FileList())[i].FileID, int32_t(i));
  for (TStringGrid* grid : {g, dates}) {
    ASSERT_EQ(grid->RowCount(), names.size() + 1) << grid->objectName().toStdString();
    for (int r = 1; r < grid->RowCount(); ++r) EXPECT_EQ(grid->Cells(1, grid->FindRowByID(r - 1)), names[r - 1]);
  }
  EXPECT_EQ(Form->DatesPage()->ReferenceFileID(), names.indexOf("nohead.mp4"));
}

// A file grid the user leaves for another control keeps the current file's
// row marked (in the dull colour of a grid without focus), on every page
// that shows one: the metadata or the boxes shown stay named by their file.
TEST_F(CurrentFileTest, AFileGridLeftForAnotherControlStillMarksTheCurrentFile) {
  ASSERT_NO_FATAL_FAILURE(OpenActiveWithThreeFiles());
  const struct {
    const char* Tab;
    const char* Grid;
    const char* Other;  // a control on the same page the user clicks next
  } pages[] = {{"TabButton2", "sgMain", "sgMD_UDTA"},
               {"TabButton4", "sgMain", "edtSearchText"},
               {"TabButton0", "sgDates", "edtSpinTimeZone"},
               {"TabButton1", "sgGeotag", "edtGeoTagInput"}};
  for (const auto& p : pages) {
    SCOPED_TRACE(p.Grid + std::string(" on ") + p.Tab);
    Child<QToolButton>(p.Tab)->click();
    TStringGrid* g = Child<TStringGrid>(p.Grid);
    ClickCell(g, 1, RowOf(g, "b_later.mp4"));
    ASSERT_EQ(CurrentName(), "b_later.mp4");
    ASSERT_TRUE(g->hasFocus());
    QWidget* other = Child<QWidget>(p.Other);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(other)) other = area->viewport();
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_FALSE(g->hasFocus());
    EXPECT_EQ(CurrentName(), "b_later.mp4");
    EXPECT_EQ(g->SelectedRowIDs(), std::vector<int32_t>{Form->CurrentFile()->FileID});
    EXPECT_EQ(g->palette().color(QPalette::Highlight), QColor(0x55, 0x66, 0x77));
  }
}

// The files selected before a sort stay selected after it, in the rows they
// moved to: Delete removes them, not the files that moved into their rows.
TEST_F(CurrentFileTest, DeleteAfterASortRemovesTheFilesSelectedBeforeIt) {
  const struct {
    const char* Tab;
    const char* Grid;
  } cases[] = {{"TabButton0", "sgMain"}, {"TabButton0", "sgDates"}, {"TabButton1", "sgGeotag"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Grid);
    OpenShown();
    Load({"a_ref.mp4", "b_later.mp4", "20200601_110000.mp4", "nohead.mp4"});
    Child<QToolButton>(c.Tab)->click();
    WaitForFirstPreview();
    TStringGrid* g = Child<TStringGrid>(c.Grid);
    ClickCell(g, 1, RowOf(g, "a_ref.mp4"));
    ClickCell(g, 1, RowOf(g, "b_later.mp4"), Qt::ControlModifier);
    ASSERT_EQ(SelectedNames(g), (QStringList{"a_ref.mp4", "b_later.mp4"}));
    const QString current = CurrentName();
    const auto hiddenColumns = [g] {
      std::vector<bool> hidden;
      for (int col = 0; col < g->ColCount(); ++col) hidden.push_back(g->isColumnHidden(col));
      return hidden;
    };
    const std::vector<bool> hidden = hiddenColumns();
    ClickTitle(g, 1);
    ClickTitle(g, 1);  // file names descending
    ASSERT_EQ(g->Cells(1, 1), "nohead.mp4");
    EXPECT_EQ(hiddenColumns(), hidden);
    EXPECT_EQ(SelectedNames(g), (QStringList{"b_later.mp4", "a_ref.mp4"}));
    EXPECT_EQ(CurrentName(), current);
    EXPECT_EQ(g->Cells(1, g->currentRow() + 1), current) << "the cursor stays on the current file";
    QTest::keyClick(g, Qt::Key_Delete);
    EXPECT_EQ(ListNames(), (QStringList{"nohead.mp4", "20200601_110000.mp4"}));
    Close();
  }
}

// A sort on any page leaves the current file as it was, and the cursor of
// every file grid on that file's row, on every page; the box page shows
// that file.
TEST_F(CurrentFileTest, ASortOnAnyPageLeavesEveryGridOnTheCurrentFile) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4", "20200601_110000.mp4", "nohead.mp4"});
  ClickCell(Child<TStringGrid>("sgMain"), 1, RowOf(Child<TStringGrid>("sgMain"), "b_later.mp4"));
  ASSERT_EQ(CurrentName(), "b_later.mp4");
  const int32_t id = Form->CurrentFile()->FileID;
  const struct {
    const char* Tab;
    std::vector<const char*> Grids;  // the file grids the page shows
  } pages[] = {{"TabButton0", {"sgMain", "sgDates"}}, {"TabButton1", {"sgMain", "sgGeotag"}},
               {"TabButton2", {"sgMain"}},           {"TabButton3", {"sgProcessList"}},
               {"TabButton4", {"sgMain"}},           {"TabButton5", {"sgMain"}}};
  const auto expectOnCurrent = [&](const char* grid) {
    TStringGrid* g = Child<TStringGrid>(grid);
    EXPECT_EQ(g->CurrentRowID(), id) << grid;
  };
  for (const auto& sorted : pages)
    for (const char* grid : sorted.Grids)
      for (int column : {1, 0}) {
        SCOPED_TRACE(std::string(sorted.Tab) + " " + grid + " column " + std::to_string(column));
        Child<QToolButton>(sorted.Tab)->click();
        TStringGrid* g = Child<TStringGrid>(grid);
        ClickTitle(g, column);
        ASSERT_EQ(CurrentName(), "b_later.mp4");
        std::vector<int32_t> rowIDs, listIDs;  // the list follows the sorted grid
        for (int r = 1; r < g->RowCount(); ++r) rowIDs.push_back(g->RowID(r));
        for (const auto& f : *Form->FileList()) listIDs.push_back(f->FileID);
        EXPECT_EQ(rowIDs, listIDs);
        for (const char* other : sorted.Grids) expectOnCurrent(other);
        for (const auto& shown : pages) {
          Child<QToolButton>(shown.Tab)->click();
          for (const char* other : shown.Grids) expectOnCurrent(other);
        }
        EXPECT_EQ(Form->BoxesPage()->ShownFile(), Form->CurrentFile());
        EXPECT_TRUE(Form->windowTitle().endsWith("b_later.mp4"));
      }
}

// The first preview of a session takes the grids and the player through the
// parking page and back; the focus comes back to the grid the user clicked,
// so that Delete and the arrow keys still reach it.
TEST_F(CurrentFileTest, TheFirstPreviewLeavesTheFocusInTheClickedGrid) {
  ASSERT_NO_FATAL_FAILURE(OpenActiveWithThreeFiles());
  TStringGrid* g = Child<TStringGrid>("sgMain");
  QSignalSpy previews(Child<QTimer>("tmrVideoDelay"), &QTimer::timeout);
  ClickCell(g, 1, RowOf(g, "b_later.mp4"));
  ASSERT_TRUE(QtTestWaitFor([&] { return previews.count() > 0; }));
  WaitForFirstPreview();
  ASSERT_EQ(CurrentName(), "b_later.mp4");
  EXPECT_TRUE(g->hasFocus());
  EXPECT_EQ(g->SelectedRowIDs(), std::vector<int32_t>{Form->CurrentFile()->FileID});
}

namespace {

// A click on a cell of a file grid selects the file's whole row, on every
// page's grid, and Delete then removes that file.
TEST_F(CurrentFileTest, AClickedCellSelectsItsFilesRowAndDeleteRemovesIt) {
  OpenActiveWithThreeFiles();
  Load({"20200601_110000.mp4", "photo_gps_portrait.jpg"});
  const struct {
    const char* Tab;
    const char* Grid;
  } grids[] = {{"TabButton0", "sgMain"}, {"TabButton0", "sgDates"}, {"TabButton1", "sgGeotag"},
               {"TabButton3", "sgProcessList"}};
  for (const auto& c : grids) {
    SCOPED_TRACE(c.Grid);
    QTest::mouseClick(Child<QToolButton>(c.Tab), Qt::LeftButton);
    TStringGrid* g = Child<TStringGrid>(c.Grid);
    ASSERT_TRUE(g->isVisible());
    ASSERT_GE(g->RowCount(), 3);
    const int32_t id = g->RowID(2);
    const QString name = QString::fromStdString(Form->FileList()->FindByID(id)->FileName);
    ClickCell(g, 1, 2);
    ASSERT_EQ(Form->CurrentFileID(), id);
    EXPECT_EQ(g->SelectedRowIDs(), std::vector<int32_t>{id});
    g->setFocus();
    QTest::keyClick(g, Qt::Key_Delete);
    EXPECT_FALSE(ListNames().contains(QFileInfo(name).fileName())) << qPrintable(name);
  }
  EXPECT_EQ(Form->FileList()->Count(), 1u);
}

}  // namespace
