// The general-information grid: the main facts of the current file.
#include "ui/viewer/GeneralInfoGrid.h"

#include <QHeaderView>

#include "model/MediaFile.h"
#include "ui/viewer/GeneralInfoLogic.h"

TGeneralInfoGrid::TGeneralInfoGrid(QWidget* parent) : TStringGrid(parent) {
  setObjectName(QStringLiteral("sgGeneralInfo"));
  SetColCount(2);
  SetRowCount(1);
  SetCells(0, 0, QStringLiteral("Item"));
  SetCells(1, 0, QStringLiteral("Value"));
}

void TGeneralInfoGrid::Clear() {
  verticalHeader()->hide();
  setTextElideMode(Qt::ElideRight);
  setWordWrap(false);
  setColumnWidth(0, 125);
  setColumnWidth(1, 225);
  SetRowCount(1);  // blank: no rows
  horizontalHeader()->hide();
}

void TGeneralInfoGrid::ShowFile(const TMP4File* file) {
  Clear();
  if (!file) return;
  // The grid has no title row of its own: the adapter's row 0 (the header)
  // is hidden and the rows follow it.
  const std::vector<TGeneralInfoRow> rows = GeneralInfoRows(*file);
  SetRowCount(1 + static_cast<int>(rows.size()));
  horizontalHeader()->hide();  // setting the row count shows it again
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    SetCellText(0, row, rows[i].first);
    SetCellText(1, row, rows[i].second);
    for (int col = 0; col < 2; ++col)
      SetCellData(col, row, Qt::ToolTipRole, Cells(col, row));  // the cell's own text
  }
}
