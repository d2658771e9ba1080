#pragma once
// TStringGrid: a string grid, a table view over a store of its own cells,
// addressed as the program's grids always were: Cells(col, row), with row 0
// the title row. A cell is a text and, for the few cells that have them, its
// other roles (colours, hints, check state, user data) and flags; filling a
// thousand rows costs a text per cell, not an item object per cell.
//
// The title row is the table's horizontal header (it stays in view when the
// rows scroll, and its sections are the header cells); rows 1.. are the
// table's rows 0... RowCount() counts the title row; a grid with RowCount()
// 0 has no title row and shows no header.
//
// Cells hold UTF-8 text. LoadFromTable / SaveToTable read and write the
// tab-separated table files (platform/TabTable.h), converting the file's
// Windows-1252 bytes to and from UTF-8.
#include <QFont>
#include <QItemSelectionModel>
#include <QString>
#include <QTableView>
#include <QVariant>

#include <memory>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/TabTable.h"

class TStringGrid : public QTableView {
  Q_OBJECT

 public:
  explicit TStringGrid(QWidget* parent = nullptr);
  ~TStringGrid() override;

  int RowCount() const;
  void SetRowCount(int rows);
  int ColCount() const { return columnCount(); }
  void SetColCount(int cols);

  // Empty text outside the grid; setting outside the grid does nothing.
  QString Cells(int col, int row) const;
  void SetCells(int col, int row, const QString& text);
  std::string CellText(int col, int row) const;  // UTF-8
  void SetCellText(int col, int row, std::string_view utf8);
  // A cell's other roles and its flags (row 0: the column's title). An
  // invalid value removes the role. Outside the grid: nothing, and an
  // invalid value or no flags.
  QVariant CellData(int col, int row, int role) const;
  void SetCellData(int col, int row, int role, const QVariant& value);
  Qt::ItemFlags CellFlags(int col, int row) const;
  void SetCellFlags(int col, int row, Qt::ItemFlags flags);
  // Whether the user may edit the cell in place (its other flags stay).
  void SetCellEditable(int col, int row, bool editable);
  // The rows (1..) that hold a selected cell, top to bottom.
  std::vector<int> SelectedRows() const;
  // Opens the cell's editor (the cell is made current first).
  void EditCell(int col, int row);
  // An editor still open puts its text into its cell and closes, as when the
  // focus leaves it; false when none was open.
  bool CommitEditor();

  // For a fill that rewrites every row: the grid gets `rows` rows (title row
  // included) and keeps the items of the rows it has, so that a cell whose
  // text stays the same costs a comparison, not a new item; the selection and
  // the current cell go, as they go when the rows are emptied.
  // The cells set after it (until EndFill) tell the view of their change
  // once at the end, not one by one: the grid ends the fill itself before
  // anything else changes it (rows, columns, sizing, selection) and at the
  // latest when the program returns to its event loop.
  void RefillRows(int rows);
  void EndFill();
  // Rows (title row included) and columns become 0.
  void Clear();
  // Inserts an empty row before `row` (1..RowCount()); appends at RowCount().
  void InsertRowAt(int row);
  // Removes row `row` (1..RowCount()-1); the title row cannot be removed.
  void DeleteRow(int row);
  // Removes `count` rows from `row` on, in one step (nothing when they are
  // not all there): one by one, each removal walks the view's rows again.
  void DeleteRows(int row, int count);
  // Puts the rows below the title row in the order `less` (a comparison of
  // two grid rows, 1..) gives them, rows that compare equal keeping their
  // order. Each row takes its cells along (texts, roles and flags), and so do
  // the selection, the current cell and the start of a Shift range: they
  // stay on the rows they were on, wherever those rows go.
  void SortRows(const std::function<bool(int, int)>& less);

  // The first row (1..) whose column 0 holds the number `id` (as
  // TryStrToInt reads it), or -1. The grid keeps a look-up for this and
  // builds it again after column 0 changed (a fill, a sort, rows inserted or
  // removed), so that finding a file's row costs no walk over the rows.
  int FindRowByID(int32_t id) const;

  // ---- rows that stand for files: column 0 holds each row's file id ----
  // The id in column 0 of `row` (1..), as TryStrToInt reads it; -1 when none.
  int32_t RowID(int row) const;
  int32_t CurrentRowID() const;  // of the current row; -1 when none
  // The ids of the selected rows, top to bottom (-1 for a row whose id cell holds no number).
  std::vector<int32_t> SelectedRowIDs() const;
  // Selects the row of `id` alone and makes it current, in `column` (-1: the
  // current column, which a refill has lost: column 0).
  void SelectRowOfID(int32_t id, int column = -1);
  // After a refill: the rows of `ids` (the selection before it) are selected
  // again when they were several, else the row of `currentID` in `column`;
  // the cursor stands on the row of `currentID` in either case.
  void ReselectRows(const std::vector<int32_t>& ids, int32_t currentID, int column);
  // After the files were numbered anew: a row whose id `newIDs` holds (old
  // id to new id) gets its new id, the other rows go. The selection and the
  // cursor stay on the rows that stay, so that they name the same files.
  void FollowRenumberedRows(const std::map<int32_t, int32_t>& newIDs);
  // The selected rows and the current cell, by file id, and back.
  struct TRowChoice {
    std::vector<int32_t> Selected;
    int32_t CurrentID = -1;
    int Column = -1;
  };
  TRowChoice RowChoice() const;
  void RestoreRowChoice(const TRowChoice& choice);

  // Cells editable by the user (double click, F2, typing); off by default.
  void SetEditing(bool on);

  // The rectangle of a cell in this widget's coordinates; for row 0 the
  // header section of the column. Empty when the column is hidden or
  // outside the grid.
  QRect CellRect(int col, int row) const;

  // Sizes column `col` to its content plus `extra` pixels. A column whose
  // cells, title, row count, fonts, styles and header bounds did not change
  // since its last sizing, and whose width is still the one given then,
  // keeps that width (the same result without measuring every row again).
  void AutoSizeColumn(int col, int extra = 0);

  // The width the column's cells ask for, as the table measures it: over
  // every row shown, or, with more rows than the header's resize precision,
  // over the rows the table itself would sample. Texts are first estimated
  // from their characters' advances and only the cells that may be the
  // widest are measured; a cell that holds only a text (no font, icon, check
  // box or size of its own) is measured once per text for all grids of the
  // same font, style, options and kind of delegate: its width depends on
  // nothing else, and the grids of a thousand files hold the same texts many
  // times (the same time in several columns, "N/F" in many rows). The grids'
  // delegates size a cell by its data alone, as Qt's do.
  int sizeHintForColumn(int column) const override;

  // The whole grid as a table of UTF-8 cells, and back (the grid takes the
  // table's rows and columns).
  TabTable::TTable ToTable() const;
  void FromTable(const TabTable::TTable& utf8);

  // Loads a table file; on failure the grid is unchanged and *error says why
  // (a missing file sets *missing).
  bool LoadFromTable(const std::string& fileName, std::string* error = nullptr,
                     bool* missing = nullptr);
  // Loads the bytes of a table (e.g. an embedded default table).
  void LoadFromTableBytes(std::string_view bytes);
  // Writes every row and column (hidden ones too) as a table file, replacing
  // the file safely; false when any step fails.
  bool SaveToTable(const std::string& fileName, std::string* error = nullptr) const;

  // The table's own terms, rows counted below the title row (0..), as the
  // table widgets of Qt name them.
  int rowCount() const;
  int columnCount() const;
  void setRowCount(int rows);
  void setColumnCount(int columns);
  int currentRow() const;
  int currentColumn() const;
  void setCurrentCell(int row, int column,
                      QItemSelectionModel::SelectionFlags command = QItemSelectionModel::ClearAndSelect);
  void insertRow(int row);
  void removeRow(int row);
  // Every cell's text and roles go (the titles too with clear); rows and columns stay.
  void clearContents();
  void clear();

 signals:
  // Rows and columns of the table (0.. below the title row).
  void cellClicked(int row, int column);
  void cellDoubleClicked(int row, int column);
  void currentCellChanged(int currentRow, int currentColumn, int previousRow, int previousColumn);
  void cellChanged(int row, int column);  // a cell's text, role or flags changed
  void itemSelectionChanged();
  // A mouse button was released over the cells, after the table took the
  // release (a click, or the end of a drag over rows); the current cell is
  // then the one the mouse was last over.
  void mouseReleased(Qt::KeyboardModifiers modifiers);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  class TCells;
  TCells& Store() const { return *FCells; }
  int CellWidth(int row, int col, const QStyleOptionViewItem& option, const QString& measuredFor) const;
  std::vector<int> SampledRows(int most) const;  // the rows a column's width is taken from past `most` rows
  void ColumnsChanged(int first, int last);
  void Filled(int col, bool text);  // a cell of `col` changed within a fill
  bool InGrid(int col, int row) const;  // a cell of the grid, title row included
  void RowsChanged() { FRowOfIDValid = false; }
  TCells* FCells = nullptr;  // the model, a child of the grid
  bool FHasTitleRow = false;
  // Within a fill: the columns whose cells changed without telling the view.
  bool FFilling = false;
  std::vector<bool> FFilledColumns;
  // Per column: the width AutoSizeColumn gave (-1: none or changed since),
  // and the width the header asks for its title (QHeaderView::
  // sectionSizeHint; -1: not asked since the title changed).
  std::vector<int> FSizedWidth;
  std::vector<int> FSizedExtra;
  std::vector<int> FTitleWidth;
  void TitlesChanged(int first, int last);
  // What the widths were measured with besides the cells and titles: when
  // any of it changes, every column is measured again.
  struct TMeasure {
    QFont Font, TitleFont;
    const QStyle* Style = nullptr;
    const QStyle* TitleStyle = nullptr;
    bool SortIndicator = false;
    int LeastSection = 0, MostSection = 0;
    bool operator==(const TMeasure&) const = default;
  } FMeasure;
  // QFont::key writes the font's whole description out: kept for the font
  // it was last made for.
  const QString& FontKey(const QFont& font) const;
  mutable QFont FKeyedFont;
  mutable QString FFontKey;
  // Row (1..) of each number in column 0, the first row where it stands.
  mutable std::unordered_map<int32_t, int> FRowOfID;
  mutable bool FRowOfIDValid = false;
};
