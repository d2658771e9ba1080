#include "ui/widgets/StringGridAdapter.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

#include <utility>

#include "QtTestApp.h"
#include "platform/TempFolder.h"

namespace {
const std::string kNikonHead =
    "Family\tTag\t\r\n"
    "\t\xA9nam\t\r\n"
    "\"Nikon NCTG tags\"\t\t\r\n"
    "NCTG\t1\tMake\r\n"
    "NCTG\t17\tCreateDate\r\n";
}

TEST(StringGridAdapter, RowZeroIsTheTitleRowShownAsHeader) {
  QtTestApp();
  TStringGrid grid;
  grid.LoadFromTableBytes(kNikonHead);
  EXPECT_EQ(grid.RowCount(), 5);
  EXPECT_EQ(grid.ColCount(), 3);
  EXPECT_EQ(grid.rowCount(), 4);  // the title row is no table row
  EXPECT_EQ(grid.Cells(0, 0), "Family");
  EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), "Tag");
  EXPECT_EQ(grid.Cells(1, 1), QString::fromUtf8("\xC2\xA9nam"));  // © from the byte 0xA9
  EXPECT_EQ(grid.CellText(1, 1), "\xC2\xA9nam");
  EXPECT_EQ(grid.Cells(0, 2), "Nikon NCTG tags");
  EXPECT_EQ(grid.Cells(2, 4), "CreateDate");
  EXPECT_EQ(grid.model()->index(3, 2).data().toString(), "CreateDate");
  // Outside the grid: empty, and setting changes nothing.
  EXPECT_EQ(grid.Cells(3, 0), "");
  EXPECT_EQ(grid.Cells(0, 5), "");
  EXPECT_EQ(grid.Cells(-1, 0), "");
  grid.SetCells(0, 5, "x");
  EXPECT_EQ(grid.RowCount(), 5);
}

TEST(StringGridAdapter, SizesAndCellsLikeAStringGrid) {
  QtTestApp();
  TStringGrid grid;
  EXPECT_EQ(grid.RowCount(), 0);
  grid.SetColCount(2);
  grid.SetRowCount(1);
  grid.SetCells(0, 0, "Remark/name");
  grid.SetCells(1, 0, "Delta T");
  EXPECT_TRUE(grid.horizontalHeader()->isVisibleTo(&grid));
  grid.SetRowCount(3);
  grid.SetCells(0, 2, "two");
  EXPECT_EQ(grid.Cells(0, 1), "");
  EXPECT_EQ(grid.Cells(0, 2), "two");
  grid.InsertRowAt(1);
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Cells(0, 3), "two");
  grid.DeleteRow(3);
  EXPECT_EQ(grid.RowCount(), 3);
  grid.DeleteRow(0);  // the title row stays
  EXPECT_EQ(grid.Cells(1, 0), "Delta T");
  grid.SetRowCount(0);
  EXPECT_EQ(grid.RowCount(), 0);
  EXPECT_EQ(grid.Cells(1, 0), "");
  grid.Clear();
  EXPECT_EQ(grid.ColCount(), 0);
}

TEST(StringGridAdapter, SaveWritesEveryRowAndColumnAsTheFileWas) {
  QtTestApp();
  TTempFolder tmp;
  TTempFolder::Write(tmp.File("NikonNCTGTAGS.TAB"), kNikonHead);
  TStringGrid grid;
  std::string error;
  ASSERT_TRUE(grid.LoadFromTable(tmp.File("NikonNCTGTAGS.TAB"), &error)) << error;
  grid.setColumnHidden(2, true);  // hidden columns are stored too
  ASSERT_TRUE(grid.SaveToTable(tmp.File("out.tab"), &error)) << error;
  EXPECT_EQ(TTempFolder::Read(tmp.File("out.tab")), kNikonHead);

  // Text typed in the grid: blanks are quoted, © is written as 0xA9.
  grid.SetRowCount(grid.RowCount() + 1);
  grid.SetCellText(0, 5, "Saint-\xC3\x89tienne, FR");
  grid.SetCellText(1, 5, "\xC2\xA9xyz");
  ASSERT_TRUE(grid.SaveToTable(tmp.File("out.tab"), &error)) << error;
  EXPECT_EQ(TTempFolder::Read(tmp.File("out.tab")), kNikonHead + "\"Saint-\xC9tienne, FR\"\t\xA9xyz\t\r\n");

  TStringGrid again;
  ASSERT_TRUE(again.LoadFromTable(tmp.File("out.tab")));
  EXPECT_EQ(again.CellText(0, 5), "Saint-\xC3\x89tienne, FR");
}

TEST(StringGridAdapter, FailedLoadLeavesTheGridAndFailedSaveIsReported) {
  QtTestApp();
  TTempFolder tmp;
  TStringGrid grid;
  grid.LoadFromTableBytes("Description\tXYZ\r\n");
  bool missing = false;
  std::string error;
  EXPECT_FALSE(grid.LoadFromTable(tmp.File("GEOTAGPRESETS.TAB"), &error, &missing));
  EXPECT_TRUE(missing);
  EXPECT_EQ(grid.Cells(1, 0), "XYZ");
  EXPECT_FALSE(grid.SaveToTable(tmp.File("no/folder/GEOTAGPRESETS.TAB"), &error));
  EXPECT_FALSE(error.empty());
}

TEST(StringGridAdapter, CellRectOfTitleRowIsTheHeaderSection) {
  QtTestApp();
  TStringGrid grid;
  grid.resize(400, 200);
  grid.LoadFromTableBytes(kNikonHead);
  grid.setColumnWidth(0, 50);
  grid.setColumnWidth(1, 70);
  grid.show();
  QRect h1 = grid.CellRect(1, 0);
  EXPECT_EQ(h1.width(), 70);
  EXPECT_EQ(h1.left(), grid.CellRect(0, 0).left() + 50);
  QRect c1 = grid.CellRect(1, 1);
  EXPECT_EQ(c1.left(), h1.left());
  EXPECT_GE(c1.top(), h1.bottom());
  grid.setColumnHidden(1, true);
  EXPECT_TRUE(grid.CellRect(1, 0).isEmpty());
}

namespace {

// A column sized to its content keeps that width while nothing in it
// changes, and is measured again when a cell, its title, the rows or the
// width given change.
TEST(StringGridAdapter, AutoSizeColumnFollowsEveryChangeOfTheColumn) {
  QtTestApp();
  TStringGrid grid;
  grid.SetColCount(2);
  grid.SetRowCount(4);
  for (int r = 1; r < 4; ++r) grid.SetCells(1, r, QStringLiteral("N/F"));
  grid.AutoSizeColumn(1, 10);
  const int narrow = grid.columnWidth(1);
  grid.resizeColumnToContents(1);
  EXPECT_EQ(narrow, grid.columnWidth(1) + 10);  // as sizing and widening by hand
  grid.setColumnWidth(1, narrow);
  grid.AutoSizeColumn(1, 10);
  EXPECT_EQ(grid.columnWidth(1), narrow);  // nothing changed: the same width

  grid.SetCells(1, 2, QStringLiteral("2020-06-01 10:00:00 and a good deal more text"));
  grid.AutoSizeColumn(1, 10);
  const int wide = grid.columnWidth(1);
  EXPECT_GT(wide, narrow);
  grid.setColumnWidth(1, 40);  // the user drags it narrower
  grid.AutoSizeColumn(1, 10);
  EXPECT_EQ(grid.columnWidth(1), wide);
  grid.AutoSizeColumn(1, 0);  // another widening
  EXPECT_EQ(grid.columnWidth(1), wide - 10);

  grid.SetRowCount(2);  // the long cell goes
  grid.AutoSizeColumn(1, 10);
  EXPECT_EQ(grid.columnWidth(1), narrow);
  grid.SetCells(1, 0, QStringLiteral("A title far wider than any of the cells below it"));
  grid.AutoSizeColumn(1, 10);
  EXPECT_GT(grid.columnWidth(1), narrow);
  grid.SetCells(1, 0, QString());
  QFont big = grid.font();
  big.setPointSize(big.pointSize() * 3);
  grid.setFont(big);
  grid.AutoSizeColumn(1, 10);
  EXPECT_GT(grid.columnWidth(1), narrow);
}

}  // namespace

namespace {

// A column sized to its content is as wide as the table's own sizing makes
// it, whatever changed in the title's measure since the last sizing: the
// title, the header's font, its sort indicator, its bounds, a hidden column.
TEST(StringGridAdapter, AutoSizeColumnSizesTitlesAsTheTableDoes) {
  QtTestApp();
  TStringGrid grid;
  grid.SetColCount(3);
  grid.SetRowCount(3);
  for (int r = 1; r < 3; ++r) grid.SetCells(1, r, QStringLiteral("Queued"));
  QHeaderView* header = grid.horizontalHeader();
  const auto asTheTable = [&grid] {
    grid.AutoSizeColumn(1);
    const int ours = grid.columnWidth(1);
    grid.resizeColumnToContents(1);
    return std::pair(ours, grid.columnWidth(1));
  };
  const auto check = [&](const char* step) {
    SCOPED_TRACE(step);
    const auto [ours, table] = asTheTable();
    EXPECT_EQ(ours, table);
    return ours;
  };
  grid.SetCells(1, 0, QStringLiteral("Write Status and a long title"));
  const int titled = check("a title wider than the cells");
  grid.SetCells(1, 2, QStringLiteral("Succes!"));
  EXPECT_EQ(check("a cell changed"), titled);
  QFont big = header->font();
  big.setPointSize(big.pointSize() * 2);
  header->setFont(big);
  EXPECT_GT(check("the header's font"), titled);
  grid.SetCells(1, 0, QStringLiteral("WS"));
  check("a short title");
  header->setSortIndicatorShown(true);
  check("the sort indicator");
  grid.SetCells(1, 0, QStringLiteral("Write Status and a long title"));
  header->setMaximumSectionSize(60);
  EXPECT_EQ(check("the most a section may be"), 60);
  header->setMaximumSectionSize(1000);
  grid.setColumnHidden(1, true);
  grid.AutoSizeColumn(1);
  grid.setColumnHidden(1, false);
  const int shownAgain = grid.columnWidth(1);
  grid.setColumnHidden(1, true);
  grid.resizeColumnToContents(1);
  grid.setColumnHidden(1, false);
  EXPECT_EQ(shownAgain, grid.columnWidth(1));  // sized while hidden, as the table sizes it
}

}  // namespace

namespace {

// Texts whose shaped width falls between that of "AV" repeated and the sum of
// its letters' advances (which its kerning narrows): a column that holds
// them is measured wrongly by anything that trusts the advances alone.
std::vector<QString> BetweenKernedAndItsAdvances(const QFont& font, const QString& kerned) {
  const QFontMetricsF fm(font);
  double sum = 0.0;
  for (QChar c : kerned) sum += fm.horizontalAdvance(c);
  const double shaped = fm.horizontalAdvance(kerned);
  std::vector<QString> texts;
  for (int n = 0; n < 40; ++n)
    for (int i = 0; i < 40; ++i) {
      const QString t = QString(n, QLatin1Char('n')) + QString(i, QLatin1Char('i'));
      const double w = fm.horizontalAdvance(t);
      if (w > shaped && w < sum) texts.push_back(t);
    }
  return texts;
}

// The grid measures a column as the table does, whatever its cells hold:
// texts that repeat, a cell of its own font, with a check box, empty, with
// no item, of two lines; many distinct times, kerned pairs, wide and narrow
// letters, digits, other scripts; and again after the font changed.
TEST(StringGridAdapter, ColumnWidthIsTheTablesMeasureOfEveryCell) {
  QtTestApp();
  const QString longText = QStringLiteral("2020:06:01 10:00:00 and a good deal more");
  for (int round = 0; round < 2; ++round) {
    TStringGrid grid;
    QTableWidget table;  // the table's own measure of the same cells
    const QAbstractItemView& tableView = table;
    if (round == 1) {
      QFont big = grid.font();
      big.setPointSize(big.pointSize() * 3);
      grid.setFont(big);
      table.setFont(big);
    }
    const QString kerned = QStringLiteral("AVAVAVAVAVAVToToTo");
    const std::vector<QString> between = BetweenKernedAndItsAdvances(grid.font(), kerned);
    ASSERT_FALSE(between.empty()) << "the font kerns AV and To";
    std::vector<QString> times, kernedColumn = {kerned}, shapes, scripts, mixed;
    for (int i = 0; i < 300; ++i)
      times.push_back(QStringLiteral("2021:%1:%2 %3:%4:%5")
                          .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                          .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                          .arg(i % 24, 2, 10, QLatin1Char('0'))
                          .arg((i * 7) % 60, 2, 10, QLatin1Char('0'))
                          .arg((i * 13) % 60, 2, 10, QLatin1Char('0')));
    kernedColumn.insert(kernedColumn.end(), between.begin(), between.end());
    shapes = {"WWW", "iii", "WWWi", "iiiiiiiiii", "0123456789", "1111111111", "To", "AV", "ffi", "fff", "N/F"};
    scripts = {"iiii", QString::fromUtf8("\xD0\x96\xD0\x96\xD0\x96"), QString::fromUtf8("\xE6\x97\xA5\xE6\x9C\xAC"),
               QString::fromUtf8("e\xCC\x81" "e\xCC\x81"), "a\tb", "WW", " WW ", QString::fromUtf8("WW\xC2\xAD")};
    mixed = {"bold", "N/F", "checked", "N/F", "WW", "iiii"};
    const std::vector<std::vector<QString>> columns = {
        {"N/F", "N/F", "N/F", "N/F"},
        {"N/F", longText, "N/F", longText},
        {"", "", "x", ""},
        {"short", "two\nlines of text, the second longer", "short", "short"},
        mixed,
        {"none", "", "", "none"},
        times,
        kernedColumn,
        shapes,
        scripts,
        {"iiiiW", "Wii"},
    };
    int rows = 0;
    for (const auto& c : columns) rows = std::max(rows, int(c.size()));
    grid.SetColCount(int(columns.size()));
    grid.SetRowCount(rows + 1);
    table.setColumnCount(int(columns.size()));
    table.setRowCount(rows);
    for (size_t c = 0; c < columns.size(); ++c)
      for (size_t r = 0; r < columns[c].size(); ++r) {
        const QString& text = columns[c][r];
        if (c == 5 && text.isEmpty()) continue;  // no item at all
        grid.SetCells(int(c), int(r) + 1, text);
        table.setItem(int(r), int(c), new QTableWidgetItem(text));
      }
    QFont bold = grid.font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() * 2);
    grid.SetCellData(4, 1, Qt::FontRole, bold);
    table.item(0, 4)->setFont(bold);
    grid.SetCellData(4, 3, Qt::CheckStateRole, int(Qt::Checked));
    table.item(2, 4)->setCheckState(Qt::Checked);
    for (int c = 0; c < int(columns.size()); ++c) {
      SCOPED_TRACE(testing::Message() << "round " << round << ", column " << c);
      EXPECT_EQ(grid.sizeHintForColumn(c), tableView.sizeHintForColumn(c));
      EXPECT_EQ(grid.sizeHintForColumn(c), tableView.sizeHintForColumn(c));  // measured before: the same
    }
  }
}

// Past the header's resize precision the grid takes its widths from the
// rows the table itself samples, hidden or shown, scrolled to the middle:
// the same width as the table's own measure, though the widest texts stand
// inside and outside the sample.
TEST(StringGridAdapter, ColumnWidthPastThePrecisionIsTheTablesSample) {
  QtTestApp();
  constexpr int kRows = 700;
  TStringGrid grid;
  QTableWidget table;
  const QAbstractItemView& tableView = table;
  grid.SetColCount(3);
  grid.SetRowCount(kRows + 1);
  table.setColumnCount(3);
  table.setRowCount(kRows);
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(&grid), static_cast<QAbstractItemView*>(&table)}) {
    QTableView* t = static_cast<QTableView*>(view);
    t->horizontalHeader()->setResizeContentsPrecision(100);
    t->verticalHeader()->setVisible(false);
    t->resize(400, 300);
  }
  for (int r = 0; r < kRows; ++r) {
    const QString cells[3] = {
        QStringLiteral("2021:%1:%2 %3:%4").arg(1 + r % 12).arg(1 + r % 28).arg(r % 24).arg(r % 60),
        r == 5 || r == 640 ? QStringLiteral("a longer text %1 WWW").arg(r) : QStringLiteral("N/F"),
        r == 350 ? QStringLiteral("the widest text of them all, in the middle") : QString::number(r)};
    for (int c = 0; c < 3; ++c) {
      grid.SetCells(c, r + 1, cells[c]);
      table.setItem(r, c, new QTableWidgetItem(cells[c]));
    }
  }
  table.setRowHidden(7, true);
  grid.setRowHidden(7, true);
  auto expectSame = [&](const char* when) {
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE(testing::Message() << when << ", column " << c);
      EXPECT_EQ(grid.sizeHintForColumn(c), tableView.sizeHintForColumn(c));
    }
  };
  expectSame("hidden");
  grid.show();
  table.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));
  expectSame("shown at the top");
  for (QTableView* t : {static_cast<QTableView*>(&grid), static_cast<QTableView*>(&table)})
    t->scrollTo(t->model()->index(345, 0), QAbstractItemView::PositionAtTop);
  expectSame("shown in the middle");
  for (QTableView* t : {static_cast<QTableView*>(&grid), static_cast<QTableView*>(&table)})
    t->scrollTo(t->model()->index(kRows - 1, 0), QAbstractItemView::PositionAtBottom);
  expectSame("shown at the end");
}

// The row of a file's number stays right through what changes the rows.
TEST(StringGridAdapter, FindRowByIDFollowsFillsSortsAndRowChanges) {
  QtTestApp();
  TStringGrid grid;
  grid.SetColCount(2);
  grid.RefillRows(6);
  for (int r = 1; r < 6; ++r) grid.SetCells(0, r, QString::number(r - 1));
  EXPECT_EQ(grid.FindRowByID(0), 1);
  EXPECT_EQ(grid.FindRowByID(4), 5);
  EXPECT_EQ(grid.FindRowByID(5), -1);
  // A sort rewrites the cells.
  for (int r = 1; r < 6; ++r) grid.SetCells(0, r, QString::number(5 - r));
  EXPECT_EQ(grid.FindRowByID(0), 5);
  EXPECT_EQ(grid.FindRowByID(4), 1);
  grid.InsertRowAt(1);
  EXPECT_EQ(grid.FindRowByID(4), 2);
  grid.SetCells(0, 1, QStringLiteral("7"));
  EXPECT_EQ(grid.FindRowByID(7), 1);
  grid.DeleteRow(1);
  EXPECT_EQ(grid.FindRowByID(7), -1);
  EXPECT_EQ(grid.FindRowByID(4), 1);
  grid.SetCells(0, 2, QStringLiteral("4"));  // a number twice: its first row
  EXPECT_EQ(grid.FindRowByID(4), 1);
  grid.SetCells(0, 1, QStringLiteral("x"));
  EXPECT_EQ(grid.FindRowByID(4), 2);
  grid.SetCells(1, 3, QStringLiteral("9"));  // another column is no number of a row
  EXPECT_EQ(grid.FindRowByID(9), -1);
  grid.RefillRows(3);  // fewer files
  EXPECT_EQ(grid.FindRowByID(0), -1);
  EXPECT_EQ(grid.FindRowByID(4), 2);
  grid.SetRowCount(0);
  EXPECT_EQ(grid.FindRowByID(4), -1);
}

// The ids of the rows whose first cell is selected, top to bottom, however
// the selection was made: rows picked one by one, a range, a row picked again
// (toggled off), a drag still going on (the selection's current part), cells
// right of the first one only, a first cell that cannot be selected.
TEST(StringGridAdapter, SelectedRowIDsAreTheRowsWhoseFirstCellIsSelected) {
  QtTestApp();
  TStringGrid grid;
  grid.SetColCount(3);
  grid.RefillRows(13);
  for (int r = 1; r < 13; ++r) grid.SetCells(0, r, QString::number(100 - r));
  grid.SetCellFlags(0, 11, grid.CellFlags(0, 11) & ~Qt::ItemIsSelectable);
  QItemSelectionModel* s = grid.selectionModel();
  const auto cell = [&grid](int row, int col) { return grid.model()->index(row - 1, col); };
  const auto rows = QItemSelectionModel::Select | QItemSelectionModel::Rows;
  s->select(cell(2, 0), rows);
  s->select(QItemSelection(cell(4, 0), cell(7, 2)), QItemSelectionModel::Select);
  s->select(cell(5, 0), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
  s->select(QItemSelection(cell(3, 1), cell(3, 2)), QItemSelectionModel::Select);
  s->select(cell(11, 0), rows);
  s->select(QItemSelection(cell(6, 0), cell(9, 0)), QItemSelectionModel::Toggle | QItemSelectionModel::Current);
  EXPECT_EQ(grid.SelectedRowIDs(), (std::vector<int32_t>{98, 96, 92, 91}));
  s->clearSelection();
  EXPECT_TRUE(grid.SelectedRowIDs().empty());
}

}  // namespace

namespace {

// A fill tells the view of its cells once per changed column at its end
// (ended by the grid's next change or by the event loop), not once per cell;
// the cells read back as they were set throughout.
TEST(StringGridAdapter, AFillTellsTheViewOncePerColumn) {
  QtTestApp();
  TStringGrid grid;
  grid.SetColCount(3);
  int changes = 0;
  QObject::connect(grid.model(), &QAbstractItemModel::dataChanged, &grid, [&changes] { ++changes; });
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn);
    changes = 0;
    grid.RefillRows(101);
    for (int r = 1; r < 101; ++r) {
      grid.SetCells(0, r, QString::number(r));
      grid.SetCells(2, r, turn == 0 ? QStringLiteral("N/F") : QString::number(r * 2));
    }
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(grid.Cells(2, 100), turn == 0 ? QStringLiteral("N/F") : QStringLiteral("200"));
    EXPECT_EQ(grid.FindRowByID(42), 42);
    if (turn == 0) grid.AutoSizeColumn(2);
    else QCoreApplication::processEvents();
    // The first fill changes columns 0 and 2; the second only column 2 (column 0 holds the same numbers).
    EXPECT_EQ(changes, turn == 0 ? 2 : 1);
    grid.SetCells(1, 5, QStringLiteral("after fill %1").arg(turn));
    EXPECT_EQ(changes, turn == 0 ? 3 : 2);
  }
}

}  // namespace
