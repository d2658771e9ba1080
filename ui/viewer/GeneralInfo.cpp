// The general-information grid: the main facts of the current file.
#include <QHeaderView>

#include "model/MediaFile.h"
#include "ui/viewer/GeneralInfoLogic.h"
#include "ui/MainWindow.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

// The grid has no title row of its own: the adapter's row 0 (the header) is
// hidden and the rows follow it.
void ShowRows(TStringGrid& grid, const std::vector<TGeneralInfoRow>& rows) {
  grid.SetRowCount(1 + static_cast<int>(rows.size()));
  grid.horizontalHeader()->hide();  // setting the row count shows it again
  for (size_t i = 0; i < rows.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    grid.SetCellText(0, row, rows[i].first);
    grid.SetCellText(1, row, rows[i].second);
    for (int col = 0; col < 2; ++col)
      if (QTableWidgetItem* item = grid.item(row - 1, col)) item->setToolTip(item->text());  // the cell's own text
  }
}

}  // namespace

void TForm1::FillGeneralInfo() {
  sgGeneralInfo->verticalHeader()->hide();
  sgGeneralInfo->setTextElideMode(Qt::ElideRight);
  sgGeneralInfo->setWordWrap(false);
  sgGeneralInfo->setColumnWidth(0, 125);
  sgGeneralInfo->setColumnWidth(1, 225);
  sgGeneralInfo->SetRowCount(1);  // blank: no rows
  sgGeneralInfo->horizontalHeader()->hide();
  if (!FCurrentFile) return;
  if (FCurrentFile->IsMP4) FillGeneralInfoVideo();
  else FillGeneralInfoPhoto();
}

void TForm1::FillGeneralInfoVideo() { ShowRows(*sgGeneralInfo, GeneralInfoVideoRows(*FCurrentFile)); }

void TForm1::FillGeneralInfoPhoto() { ShowRows(*sgGeneralInfo, GeneralInfoPhotoRows(*FCurrentFile)); }
