/*
 * Turns the rows of a configuration grid into the columns of another grid and into per-view flags.
 * BindToGrid sets captions and widths and stores the sort kinds as a property on the target grid,
 * where ColumnTag finds them without needing the configurator.
 */
#include "ui/shell/ColumnConfigurator.h"

#include <QHeaderView>

#include "ui/widgets/StringGridAdapter.h"

namespace {

constexpr const char* kTagProperty = "veltranoColumnTags";

int CellInt(const TStringGrid& grid, int col, int row) {
  bool ok = false;
  const int v = grid.Cells(col, row).trimmed().toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

void TMainGridConfigurator::BindToGrid(TStringGrid& grid) const {
  if (!ConfigGrid) return;
  const int rows = ConfigGrid->RowCount();
  // A table of 34 rows gives 31 columns; one with title rows alone gives 0, not a negative count.
  const int cols = rows > FirstDataRow ? rows - FirstDataRow : 0;
  grid.SetColCount(0);
  grid.SetColCount(cols);
  if (grid.RowCount() < 1) grid.SetRowCount(1);
  QList<QVariant> tags;
  for (int c = 0; c < cols; ++c) {
    const int r = FirstDataRow + c;
    grid.SetCells(c, 0, ConfigGrid->Cells(1, r));
    tags.append(CellInt(*ConfigGrid, 4, r));
    grid.setColumnWidth(c, std::max(0, CellInt(*ConfigGrid, 5, r)));
  }
  grid.setProperty(kTagProperty, tags);
}

int TMainGridConfigurator::ColumnTag(const TStringGrid& grid, int column) {
  const QList<QVariant> tags = grid.property(kTagProperty).toList();
  return column >= 0 && column < tags.size() ? tags[column].toInt() : 0;
}

void TMainGridConfigurator::ReadColumnOption(int view, int column, TColumnOption& option) const {
  if (!ConfigGrid) return;
  const int row = FirstDataRow + column;
  // Clamped before the cast, since -1 would otherwise become 4294967295.
  option.Column = static_cast<uint32_t>(std::max(0, CellInt(*ConfigGrid, 0, row)));
  // For view 2 this is 6 + 5 * 2 = 16, so its flags are read from cells 16 to 19.
  const int first = FirstOptionCell + CellsPerView * view;
  auto flag = [&](int i) -> uint8_t { return CellInt(*ConfigGrid, first + i, row) == 1 ? 1 : 0; };
  option.Option = flag(0);
  option.Mandatory = flag(1);
  option.DefaultVisible = flag(2);
  option.CurrentVisible = flag(3);
}
