// The location tab's editing: the location held by the editor (FGeotag),
// typed or picked from a grid cell, applied to, put back on or cleared from
// the selected files; the location-source header; the web map.
#include "ui/locations/LocationEditing.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "model/MediaFile.h"
#include "ui/widgets/CheckBoxHeader.h"
#include "ui/locations/LocationLogic.h"
#include "ui/MainWindow.h"
#include "ui/widgets/StringGridAdapter.h"

QUrl MapPlaceUrl(const TGeotag& geotag) {
  const std::string c = MapPlaceCoordinates(geotag);
  if (c.empty()) return {};
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(QStringLiteral("www.google.com"));
  const QString place = QString::fromStdString(c);
  url.setPath(QStringLiteral("/maps/place/") + place + QStringLiteral("/@") + place + QStringLiteral(",12z"));
  return url;
}

std::vector<int32_t> TForm1::SelectedGeotagRowIDs() const { return SelectedGridRowIDs(sgGeotag); }

void TForm1::ShowEditedGeotag() {
  edtNewGeotag->setText(QString::fromStdString(GeotagToISO6709(FGeotag, false)));
}

void TForm1::edtGeoTagInputKeyUp() {
  std::string message;
  if (!TypedTextToGeotag(edtGeoTagInput->text().toStdString(), FGeotag, message)) {
    edtNewGeotag->setText(QString::fromStdString(message));
    return;
  }
  ShowEditedGeotag();
}

TGeotag TForm1::ReadGeotagCell(int col, int row) {
  const TGeotag geotag = TextToGeotag(sgGeotag->CellText(col, row));
  miAddGeotagToPresetList->setEnabled(geotag.Valid);
  miAddGeotagToPresetList->setText(QStringLiteral(" Add to Presetlist: ") +
                                   (geotag.Valid ? QString::fromStdString(GeotagToISO6709(geotag, false)) : QString()));
  return geotag;
}

void TForm1::OnGeotagCheckBoxHeaderChange() {
  const int checked = FGeotagSourceHeader->GetCheckedIndex();
  if (checked < 0) {
    InfoDialog(QStringLiteral(
                   "You hardly ever need the Geotag checkboxes. Therefore they only work when Ctrl is pressed when "
                   "clicking. With the box you could replace a geotag in the selected row, but in most cases "
                   "autoselected, clearing or manual editing is all you need."),
               false);
    return;
  }
  ApplyGeotagSourceToSelectedRows(checked);
  RefreshCurrentTab();
}

void TForm1::ApplyGeotagSourceToSelectedRows(int kind) {
  if (!FFileList || FFileList->Empty()) return;
  for (int32_t id : SelectedGeotagRowIDs()) {
    TMP4File* file = FFileList->FindByID(id);
    if (!file) continue;
    file->Geotag = file->GeotagTub.GetGeotag(kind);  // valid or not
    file->GeotagChanged = true;
  }
}

void TForm1::btnUseSelectedGeotagPresetClick() {
  FGeotag.Origin = 3;
  ValidateGeotag(FGeotag);
  if (!FGeotag.Valid) {
    // An invalid location would drop a file's own location items from its copy.
    ShowMessageLine(QStringLiteral("Sorry, no valid location data.."), 1, true);
    return;
  }
  for (int32_t id : SelectedGeotagRowIDs()) {
    TMP4File* file = FFileList ? FFileList->FindByID(id) : nullptr;
    if (!file) return;  // ends without a refresh
    file->Geotag = FGeotag;
    file->HasGeotag = true;
    file->GeotagChanged = true;
  }
  RefreshCurrentTab();
}

void TForm1::btnUseAutoSelectedGeotagClick() {
  for (int32_t id : SelectedGeotagRowIDs()) {
    TMP4File* file = FFileList ? FFileList->FindByID(id) : nullptr;
    if (!file) return;
    if (!file->GeotagTub.Chosen.Valid) continue;
    file->Geotag = file->GeotagTub.Chosen;
    file->GeotagChanged = false;
    file->HasGeotag = true;
  }
  RefreshCurrentTab();
}

void TForm1::ClearFileGeotag(int32_t id) {
  TMP4File* file = FFileList ? FFileList->FindByID(id) : nullptr;
  if (!file || !file->Geotag.Valid) return;
  file->Geotag = TGeotag{};
  file->GeotagChanged = true;
  file->HasGeotag = false;
}

void TForm1::btnClearSelectedGeotagsClick() {
  for (int32_t id : SelectedGeotagRowIDs()) ClearFileGeotag(id);
  RefreshCurrentTab();
}

void TForm1::OpenMapPlace(const TGeotag& geotag) {
  const QUrl url = MapPlaceUrl(geotag);
  if (url.isEmpty()) {
    ShowMessageLine(QStringLiteral("Sorry, no valid location data.."), 1, true);
    return;
  }
  QDesktopServices::openUrl(url);
}

void TForm1::btnOpenInGoogleMapsClick() { OpenMapPlace(FGeotag); }

void TForm1::ConnectLocationHandlers() {
  btnUseSelectedGeotagPreset->setToolTip(QStringLiteral("Apply the validated tag to the selected row."));
  btnUseAutoSelectedGeotag->setText(QStringLiteral(" Use autoselected "));
  btnUseAutoSelectedGeotag->setToolTip(QStringLiteral("Only on selected rows. Will erase your manual changes..."));
  btnClearSelectedGeotags->setText(QStringLiteral(" Clear "));
  btnClearSelectedGeotags->setToolTip(QStringLiteral("Clear location (only selected row(s))"));
  btnAddToGeotagPresetList->setToolTip(QStringLiteral("Add the validated location to the preset list."));
  misgGeotagPresetListDeleteRow->setText(QStringLiteral("Delete selected row."));
  miAddGeotagToPresetList->setEnabled(false);
  connect(edtGeoTagInput, &QLineEdit::textEdited, this, &TForm1::edtGeoTagInputKeyUp);
  connect(btnUseSelectedGeotagPreset, &QToolButton::clicked, this, &TForm1::btnUseSelectedGeotagPresetClick);
  connect(btnUseAutoSelectedGeotag, &QToolButton::clicked, this, &TForm1::btnUseAutoSelectedGeotagClick);
  connect(btnClearSelectedGeotags, &QToolButton::clicked, this, &TForm1::btnClearSelectedGeotagsClick);
  connect(btnOpenInGoogleMaps, &QToolButton::clicked, this, &TForm1::btnOpenInGoogleMapsClick);
  connect(btnAddToGeotagPresetList, &QToolButton::clicked, this, &TForm1::btnAddToGeotagPresetListClick);
  connect(miAddGeotagToPresetList, &QAction::triggered, this, &TForm1::miAddGeotagToPresetListClick);
  connect(misgGeotagPresetListDeleteRow, &QAction::triggered, this, &TForm1::misgGeotagPresetListDeleteRowClick);
  connect(sgGeotagPresetList, &QTableWidget::cellClicked, this,
          [this](int row, int col) { sgGeotagPresetListSelectCell(col, row + 1); });
  connect(sgGeotagPresetList, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
    if (row >= 0) sgGeotagPresetListSelectCell(col, row + 1);
  });
  sgGeotagPresetList->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(sgGeotagPresetList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { sgGeotagPresetListPopupMenu->popup(sgGeotagPresetList->viewport()->mapToGlobal(at)); });
  sgGeotag->setContextMenuPolicy(Qt::CustomContextMenu);
  // The pop-up offers the location of the cell under the mouse.
  connect(sgGeotag, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (const QModelIndex cell = sgGeotag->indexAt(at); cell.isValid()) ReadGeotagCell(cell.column(), cell.row() + 1);
    sgChangedGeotagPopupMenu->popup(sgGeotag->viewport()->mapToGlobal(at));
  });
}
