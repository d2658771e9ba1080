// The shift presets: stored shifts with the root source they were found
// for, in the list sgPresetList under the preset box of the dates page.
#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include "ui/dates/DateCorrectionLogic.h"
#include "ui/dates/DatesPage.h"
#include "ui/shell/Dialogs.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/widgets/ModelTexts.h"

namespace {
// Only the name cell of a preset row is editable.
void LockPresetRow(TStringGrid* grid, int row) {
  for (int c = 1; c < grid->ColCount(); ++c)
    grid->SetCellEditable(c, row, false);
}
}  // namespace

void TDatesPage::ConnectShiftPresets() {
  sgPresetList->setToolTip(QStringLiteral("You can edit the name. Delete a row with right mouse."));
  sgPresetList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed);
  sgPresetList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(sgPresetList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { FPresetListMenu->popup(sgPresetList->viewport()->mapToGlobal(at)); });
  connect(FDeletePresetAction, &QAction::triggered, this, &TDatesPage::DeleteSelectedPreset);
  // Only the name is edited. The table is saved when the name changes and
  // whenever its editor closes, also when the name offered for a new preset
  // is kept as it stands.
  connect(sgPresetList, &TStringGrid::cellChanged, this, [this](int, int column) {
    if (column == 0) PresetNameEdited();
  });
  connect(sgPresetList->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
          [this] { PresetNameEdited(); });
  connect(btnAddPreset, &QToolButton::clicked, this, &TDatesPage::AddDeltaTPreset);
  connect(btnUsePreset, &QToolButton::clicked, this, &TDatesPage::UseSelectedPreset);
  connect(btnShowPresetList, &QToolButton::toggled, this, [this](bool down) { ShowPresetList(down); });
  FPresetListPlacementTimer->setSingleShot(true);
  connect(FPresetListPlacementTimer, &QTimer::timeout, this, &TDatesPage::PlacePresetList);
  for (int r = 1; r < sgPresetList->RowCount(); ++r) LockPresetRow(sgPresetList, r);
}


void TDatesPage::AddDeltaTPreset() {
  const std::vector<std::string> cells = DateCorrection::MakePresetRow(
      FDeltaT, MainGridTitles().value(FRootTimeSource).toStdString(), FRootTimeSource);
  {
    const QSignalBlocker block(sgPresetList);
    if (sgPresetList->ColCount() < 6) sgPresetList->SetColCount(6);
    sgPresetList->InsertRowAt(1);
    for (size_t c = 0; c < cells.size(); ++c) sgPresetList->SetCellText(static_cast<int>(c), 1, cells[c]);
    sgPresetList->SetCells(0, 1, QStringLiteral("...give your Preset a name..."));
    LockPresetRow(sgPresetList, 1);
  }
  btnShowPresetList->setChecked(true);
  ShowPresetList(true);
  sgPresetList->setFocus();
  sgPresetList->setCurrentCell(0, 0);
  QCoreApplication::processEvents();
  sgPresetList->EditCell(0, 1);
  SizePresetListColumns();
}

void TDatesPage::UseSelectedPreset() {
  const int row = sgPresetList->currentRow() + 1;
  if (row < 1) return;
  std::vector<std::string> cells;
  for (int c = 0; c < sgPresetList->ColCount(); ++c) cells.push_back(sgPresetList->CellText(c, row));
  DateCorrection::TPresetValues values;
  const std::string error = DateCorrection::ReadPresetRow(cells, values);
  if (!error.empty()) {
    Dialogs::InfoDialog(window(), QStringLiteral("Error in preset file (not visible in this view): ") +
                                      Text(error), false);
    return;
  }
  const QStringList titles = MainGridTitles();
  std::vector<std::string> captions;
  for (const QString& title : titles) captions.push_back(title.toStdString());
  const int root = DateCorrection::ResolvePresetRoot(values.Root, cells.size() > 2 ? cells[2] : std::string(), captions);
  if (root < 0) {
    Dialogs::InfoDialog(window(), QStringLiteral("Cannot find rootsource of preset.."), false);
    return;
  }
  if (root != FRootTimeSource) {
    const QString caption = titles.value(root);
    if (Dialogs::YesNoDialog(window(), QStringLiteral("This deltaT was applied to the rootsource ") + caption +
                                           QStringLiteral(" in the past. Should I switch to that rootsource?"))) {
      FRootTimeSource = root;
      CheckTimeSource(root);
      lblRootTimeSource->setText(QLatin1Char('[') + caption + QLatin1Char(']'));
      ChooseReferenceFile();
    }
  }
  FDeltaT.Delta = values.Delta;
  FDeltaT.ZoneOffset = values.ZoneOffset;
  WriteDeltaTLabels();
  btnShowPresetList->setChecked(false);
  ShowPresetList(false);
  ApplyDeltaTToAllFiles(false);
  FHost->RefreshCurrentTab();
  ShowReferenceInPicker();
}

void TDatesPage::DeleteSelectedPreset() {
  const int row = sgPresetList->currentRow() + 1;
  if (row < 1) return;
  sgPresetList->DeleteRow(row);
  FHost->SavePresetTable();
}

void TDatesPage::EndPresetNameEdit() {
  // The name typed so far is taken, and the table saved also when it is
  // the one offered: the new preset has not been saved before.
  if (sgPresetList->CommitEditor()) FHost->SavePresetTable();
}

void TDatesPage::PresetNameEdited() {
  // The editor has closed by now; the table follows the new name.
  FHost->SavePresetTable();
}

// The list drops down from the box: hidden with the box, it would stand
// open without the button that closes it.
void TDatesPage::ApplyPresetBoxOption(bool show) {
  pnlPresetBox->setVisible(show);
  if (!show) ClosePresetList();
}

// Also when the button is up already (it is at start): the list follows it.
void TDatesPage::ClosePresetList() {
  btnShowPresetList->setChecked(false);
  ShowPresetList(false);
}

void TDatesPage::ShowPresetList(bool show) {
  if (show) {
    sgPresetList->setVisible(true);
    btnUsePreset->setVisible(true);
    SchedulePresetListPlacement();
  } else {
    sgPresetList->setVisible(false);
    btnUsePreset->setVisible(false);
  }
}

void TDatesPage::SizePresetPanel() {
  if (!pnlPresetBox->isVisible()) return;
  // The page stands in for Panel12, the box's holder.
  QWidget* holder = this;
  const int w1 = holder->width() - (sgDates->columnViewportPosition(5) + sgDates->columnWidth(5));
  const int w2 = holder->width() - (FDeltaTPanel->x() + FDeltaTPanel->width());
  const int w = w1 > 380 ? w1 : w2 - 100;
  if (w > 0) {
    pnlPresetBox->setMaximumWidth(w);
    sgPresetList->setMaximumWidth(w);
  }
  SchedulePresetListPlacement();
}

void TDatesPage::SchedulePresetListPlacement() {
  if (sgPresetList->isVisible()) FPresetListPlacementTimer->start();
}

void TDatesPage::PlacePresetList() {
  FPresetListPlacementTimer->stop();
  // The list stands in its holder right under the preset box (the layouts place it).
  sgPresetList->setMaximumWidth(std::max(pnlPresetBox->width(), 200));
  SizePresetListColumns();
}

void TDatesPage::SizePresetListColumns() {
  for (int c = 1; c <= 3; ++c) sgPresetList->resizeColumnToContents(c);
  const int rest = sgPresetList->viewport()->width() - sgPresetList->columnWidth(1) -
                   sgPresetList->columnWidth(2) - sgPresetList->columnWidth(3) - 10;
  sgPresetList->setColumnWidth(0, std::max(rest, 60));
}
