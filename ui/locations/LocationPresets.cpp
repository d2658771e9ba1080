// The location presets of the location tab: add (typed or from the location
// grid's pop-up menu), delete, rename, pick; the table is saved after a typed
// add, a deletion and a description edit.
#include <QAction>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTimer>

#include "ui/MainWindow.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

const char* const kNewPresetName = "...give your Preset a name...";

// A new first preset row; its location cell is not edited in place.
void InsertPresetRow(TStringGrid& grid, const QString& location) {
  grid.InsertRowAt(1);
  grid.SetCells(0, 1, QString::fromLatin1(kNewPresetName));
  grid.SetCells(1, 1, location);
  if (QTableWidgetItem* item = grid.item(0, 1)) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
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

void TForm1::sgGeotagPresetListSelectCell(int /*col*/, int row) {
  if (row < 1 || row >= sgGeotagPresetList->RowCount()) return;
  FGeotag = TextToGeotag(sgGeotagPresetList->CellText(1, row));
  ShowEditedGeotag();
}

void TForm1::AddTypedGeotagPreset() {
  const std::string text = edtNewGeotag->text().toStdString();
  if (!TextToGeotag(text).Valid) {
    ShowMessageLine(QStringLiteral("Sorry, no valid location data.."), 1, true);
    edtNewGeotag->setText(QStringLiteral("Sorry, it was not valid"));
    return;
  }
  InsertPresetRow(*sgGeotagPresetList, QString::fromStdString(text));
  SaveGeotagPresets();
}

void TForm1::btnAddToGeotagPresetListClick() { AddTypedGeotagPreset(); }

void TForm1::miAddGeotagToPresetListClick() {
  const QString caption = miAddGeotagToPresetList->text();
  const int colon = caption.indexOf(QLatin1Char(':'));
  const QString location = caption.mid(colon + 1).trimmed();
  if (colon < 0 || location.isEmpty()) return;
  InsertPresetRow(*sgGeotagPresetList, location);
  // Saved with the next description edit, deletion or typed add.
}

void TForm1::misgGeotagPresetListDeleteRowClick() {
  const int row = sgGeotagPresetList->currentRow() + 1;  // grid row of the current table row
  if (row < 1 || row >= sgGeotagPresetList->RowCount()) return;
  sgGeotagPresetList->DeleteRow(row);
  SaveGeotagPresets();
}

void TForm1::sgGeotagPresetListEditingDone() { SaveGeotagPresets(); }

void TForm1::PrepareGeotagPresetList() {
  // Descriptions are edited in place; the locations are not.
  sgGeotagPresetList->SetEditing(true);
  auto* delegate = new TPresetEditDelegate(sgGeotagPresetList);  // owned by the grid
  sgGeotagPresetList->setItemDelegate(delegate);
  connect(delegate, &QAbstractItemDelegate::closeEditor, this, &TForm1::sgGeotagPresetListEditingDone);
  sgGeotagPresetList->setToolTip(QStringLiteral(
      "Select a preset here, then use apply preset. You can also edit description here. If you want to add: then "
      "enter a value in the edit frame and use the + button."));
  for (int r = 1; r < sgGeotagPresetList->RowCount(); ++r)
    if (QTableWidgetItem* item = sgGeotagPresetList->item(r - 1, 1))
      item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  sgGeotagPresetList->resizeColumnsToContents();
}
