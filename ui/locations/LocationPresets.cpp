// The locations page's preset list: add (the editor's location, or a grid
// cell's from the grid's pop-up menu), delete, rename, pick; the table is
// saved after an add of the editor's location, a deletion, a description edit
// and, for what is not saved yet, when the window closes.
#include <QAction>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>

#include "ui/locations/LocationLogic.h"
#include "ui/locations/LocationsPage.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/widgets/ModelTexts.h"

namespace {

const char* const kNewPresetName = "...give your Preset a name...";

// A new first preset row; its location cell is not edited in place.
void InsertPresetRow(TStringGrid& grid, const QString& location) {
  grid.InsertRowAt(1);
  grid.SetCells(0, 1, QString::fromLatin1(kNewPresetName));
  grid.SetCells(1, 1, location);
  grid.SetCellEditable(1, 1, false);
}

// A description edit starts with the caret where it was, its text not selected.
class TPresetEditDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
      QTimer::singleShot(0, line, [line] {
        if (line->hasSelectedText()) line->deselect();
      });
    return editor;
  }
};

}  // namespace

void TLocationsPage::PickPreset(int row) {
  if (row < 1 || row >= FPresetGrid->RowCount()) return;
  // The table file may be edited by hand: a part that does not read (which
  // would count as 0) gives no location rather than another place.
  FEditedLocation = PresetTextToGeotag(FPresetGrid->CellText(1, row));
  ShowEditedLocation();
}

void TLocationsPage::AddEditedLocationToPresets() {
  const std::string text = FEditedLocationText->text().toStdString();
  if (!TextToGeotag(text).Valid) {
    FHost->ShowMessageLine(QString::fromLatin1(kNoValidLocation), 1, true);
    FEditedLocationText->setText(QStringLiteral("Sorry, it was not valid"));
    return;
  }
  InsertPresetRow(*FPresetGrid, Text(text));
  SavePresets();
}

void TLocationsPage::AddCellLocationToPresets() {
  const QString caption = FAddCellToPresetsAction->text();
  const int colon = caption.indexOf(QLatin1Char(':'));
  const QString location = caption.mid(colon + 1).trimmed();
  if (colon < 0 || location.isEmpty()) return;
  InsertPresetRow(*FPresetGrid, location);
  // Saved with the next description edit, deletion or add of the editor's
  // location, or when the window closes.
  FPresetAddUnsaved = true;
}

void TLocationsPage::DeleteCurrentPreset() {
  const int row = FPresetGrid->currentRow() + 1;  // grid row of the current table row
  if (row < 1 || row >= FPresetGrid->RowCount()) return;
  FPresetGrid->DeleteRow(row);
  SavePresets();
}

void TLocationsPage::SavePresets() {
  FPresetAddUnsaved = false;
  FHost->SavePresets();
}

void TLocationsPage::EndPresetEdits() {
  if (FPresetGrid->CommitEditor() || FPresetAddUnsaved) SavePresets();
}

void TLocationsPage::PreparePresetList() {
  // Descriptions are edited in place; the locations are not.
  FPresetGrid->SetEditing(true);
  auto* delegate = new TPresetEditDelegate(FPresetGrid);  // owned by the grid
  FPresetGrid->setItemDelegate(delegate);
  connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { SavePresets(); });
  FPresetGrid->setToolTip(QStringLiteral(
      "Select a preset here, then use apply preset. You can also edit description here. If you want to add: then "
      "enter a value in the edit frame and use the + button."));
  for (int r = 1; r < FPresetGrid->RowCount(); ++r)
    FPresetGrid->SetCellEditable(1, r, false);
  FPresetGrid->resizeColumnsToContents();
}
