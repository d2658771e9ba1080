// The shift presets: stored shifts with the root source they were found
// for, in the list sgDeltaTPresetList under the preset box of the dates page.
#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "ui/widgets/CheckBoxHeader.h"
#include "ui/dates/DateCorrectionLogic.h"
#include "ui/shell/Dialogs.h"
#include "ui/MainWindow.h"
#include "ui/widgets/MainWindowWidgets.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {
// Only the name cell of a preset row is editable.
void LockPresetRow(TStringGrid* grid, int row) {
  for (int c = 1; c < grid->ColCount(); ++c)
    if (QTableWidgetItem* item = grid->item(row - 1, c)) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
}
}  // namespace

void TForm1::ConnectShiftPresets() {
  sgDeltaTPresetList->setToolTip(QStringLiteral("You can edit the name. Delete a row with right mouse."));
  sgDeltaTPresetList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed);
  sgDeltaTPresetList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(sgDeltaTPresetList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { sgDeltaTPresetListPopupMenu->popup(sgDeltaTPresetList->viewport()->mapToGlobal(at)); });
  connect(misgPresetListDeleteSelectedRows, &QAction::triggered, this, &TForm1::misgPresetListDeleteSelectedRowsClick);
  // Only the name is edited. The table is saved when the name changes and
  // whenever its editor closes, also when the name offered for a new preset
  // is kept as it stands.
  connect(sgDeltaTPresetList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (item->column() == 0) sgDeltaTPresetListEditingDone();
  });
  connect(sgDeltaTPresetList->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this] { sgDeltaTPresetListEditingDone(); });
  connect(btnAddToPresetList, &QToolButton::clicked, this, &TForm1::AddDeltaTPreset);
  connect(btnUseSelectedPreset, &QToolButton::clicked, this, &TForm1::btnUseSelectedPresetClick);
  connect(btnShowDeltaTPresetList, &QToolButton::toggled, this, [this](bool down) { ShowPresetList(down); });
  connect(optmiShowDeltaTPresetBox, &QAction::triggered, this, &TForm1::optmiShowDeltaTPresetBoxClick);
  tmrDelayedPresetListPosition->setSingleShot(true);
  connect(tmrDelayedPresetListPosition, &QTimer::timeout, this, &TForm1::tmrDelayedPresetListPositionTick);
  for (int r = 1; r < sgDeltaTPresetList->RowCount(); ++r) LockPresetRow(sgDeltaTPresetList, r);
}


void TForm1::AddDeltaTPreset() {
  const std::vector<std::string> cells =
      DateCorrection::MakePresetRow(FDeltaT, sgMain->CellText(FRootTimeSource, 0), FRootTimeSource);
  {
    const QSignalBlocker block(sgDeltaTPresetList);
    if (sgDeltaTPresetList->ColCount() < 6) sgDeltaTPresetList->SetColCount(6);
    sgDeltaTPresetList->InsertRowAt(1);
    for (size_t c = 0; c < cells.size(); ++c) sgDeltaTPresetList->SetCellText(static_cast<int>(c), 1, cells[c]);
    sgDeltaTPresetList->SetCells(0, 1, QStringLiteral("...give your Preset a name..."));
    LockPresetRow(sgDeltaTPresetList, 1);
  }
  btnShowDeltaTPresetList->setChecked(true);
  ShowPresetList(true);
  sgDeltaTPresetList->setFocus();
  sgDeltaTPresetList->setCurrentCell(0, 0);
  QCoreApplication::processEvents();
  sgDeltaTPresetList->editItem(sgDeltaTPresetList->item(0, 0));
  SizePresetListColumns();
}

void TForm1::btnUseSelectedPresetClick() {
  const int row = sgDeltaTPresetList->currentRow() + 1;
  if (row < 1) return;
  std::vector<std::string> cells;
  for (int c = 0; c < sgDeltaTPresetList->ColCount(); ++c) cells.push_back(sgDeltaTPresetList->CellText(c, row));
  DateCorrection::TPresetValues values;
  const std::string error = DateCorrection::ReadPresetRow(cells, values);
  if (!error.empty()) {
    InfoDialog(QStringLiteral("Error in preset file (not visible in this view): ") + QString::fromStdString(error),
               false);
    return;
  }
  std::vector<std::string> captions;
  for (int c = 0; c < sgMain->ColCount(); ++c) captions.push_back(sgMain->CellText(c, 0));
  const int root = DateCorrection::ResolvePresetRoot(values.Root, cells.size() > 2 ? cells[2] : std::string(), captions);
  if (root < 0) {
    InfoDialog(QStringLiteral("Cannot find rootsource of preset.."), false);
    return;
  }
  if (root != FRootTimeSource) {
    const QString caption = sgMain->Cells(root, 0);
    if (YesNoDialog(QStringLiteral("This deltaT was applied to the rootsource ") + caption +
                    QStringLiteral(" in the past. Should I switch to that rootsource?"))) {
      FRootTimeSource = root;
      if (FTimeSourceHeader) FTimeSourceHeader->SetChecked(root);
      lblRootTimeSource->setText(QLatin1Char('[') + caption + QLatin1Char(']'));
      ChooseReferenceFile();
    }
  }
  FDeltaT.Delta = values.Delta;
  FDeltaT.ZoneOffset = values.ZoneOffset;
  WriteDeltaTLabels();
  btnShowDeltaTPresetList->setChecked(false);
  ShowPresetList(false);
  ApplyDeltaTToAllFiles(false);
  RefreshCurrentTab();
  ShowReferenceInPicker();
}

void TForm1::misgPresetListDeleteSelectedRowsClick() {
  const int row = sgDeltaTPresetList->currentRow() + 1;
  if (row < 1) return;
  sgDeltaTPresetList->DeleteRow(row);
  SaveDeltaTPresets();
}

void TForm1::sgDeltaTPresetListEditingDone() {
  // The editor has closed by now; the table follows the new name.
  SaveDeltaTPresets();
}

void TForm1::optmiShowDeltaTPresetBoxClick() { pnlDeltaTPresets->setVisible(optmiShowDeltaTPresetBox->isChecked()); }

void TForm1::ShowPresetList(bool show) {
  if (show) {
    MoveInto(sgDeltaTPresetList, Panel10);
    sgDeltaTPresetList->setVisible(true);
    btnUseSelectedPreset->setVisible(true);
    SchedulePresetListPlacement();
  } else {
    sgDeltaTPresetList->setVisible(false);
    btnUseSelectedPreset->setVisible(false);
  }
}

void TForm1::SizePresetPanel() {
  if (!pnlDeltaTPresets->isVisible()) return;
  // The box's holder on the dates page stands in for Panel12.
  QWidget* holder = pnlDeltaTPresets->parentWidget();
  const int w1 = holder->width() - (sgDates->columnViewportPosition(5) + sgDates->columnWidth(5));
  const int w2 = holder->width() - (pnl_lblDeltaT->x() + pnl_lblDeltaT->width());
  const int w = w1 > 380 ? w1 : w2 - 100;
  if (w > 0) {
    pnlDeltaTPresets->setMaximumWidth(w);
    sgDeltaTPresetList->setMaximumWidth(w);
  }
  SchedulePresetListPlacement();
}

void TForm1::SchedulePresetListPlacement() {
  if (sgDeltaTPresetList->isVisible()) tmrDelayedPresetListPosition->start();
}

void TForm1::tmrDelayedPresetListPositionTick() {
  tmrDelayedPresetListPosition->stop();
  // The list stands in Panel10 right under the preset box (the layouts place it).
  sgDeltaTPresetList->setMaximumWidth(std::max(pnlDeltaTPresets->width(), 200));
  SizePresetListColumns();
}

void TForm1::SizePresetListColumns() {
  for (int c = 1; c <= 3; ++c) sgDeltaTPresetList->resizeColumnToContents(c);
  const int rest = sgDeltaTPresetList->viewport()->width() - sgDeltaTPresetList->columnWidth(1) -
                   sgDeltaTPresetList->columnWidth(2) - sgDeltaTPresetList->columnWidth(3) - 10;
  sgDeltaTPresetList->setColumnWidth(0, std::max(rest, 60));
}
