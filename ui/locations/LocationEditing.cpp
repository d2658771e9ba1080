// The locations page's editor: the location it holds (FEditedLocation),
// typed or picked from a grid cell, applied to, put back on or cleared from
// the selected files; the location-source boxes; the web map.
#include "ui/locations/LocationEditing.h"

#include <QAction>
#include <QDesktopServices>
#include <QLineEdit>

#include <unordered_map>
#include <vector>

#include "model/MediaFile.h"
#include "ui/locations/LocationLogic.h"
#include "ui/locations/LocationsPage.h"
#include "ui/shell/Dialogs.h"
#include "ui/widgets/CheckBoxHeader.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/widgets/ModelTexts.h"

namespace {

// The files of the ids, each found in one step (nullptr for an id the list
// does not hold, or for every id without a list): a selection of thousands
// of rows costs no walk over the list per row.
std::vector<TMP4File*> FilesOfIDs(const TMP4List* files, const std::vector<int32_t>& ids) {
  std::unordered_map<int32_t, TMP4File*> byID;
  if (files) {
    byID.reserve(files->Count());
    for (const auto& f : *files) byID.emplace(f->FileID, f.get());  // the first file of an id, as FindByID
  }
  std::vector<TMP4File*> found;
  found.reserve(ids.size());
  for (int32_t id : ids) {
    const auto at = byID.find(id);
    found.push_back(at == byID.end() ? nullptr : at->second);
  }
  return found;
}

void ClearLocationOf(TMP4File* file) {
  if (!file || !file->Geotag.Valid) return;
  file->Geotag = TGeotag{};
  file->GeotagChanged = true;
  file->HasGeotag = false;
}

}  // namespace

QUrl MapPlaceUrl(const TGeotag& geotag) {
  const std::string c = MapPlaceCoordinates(geotag);
  if (c.empty()) return {};
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(QStringLiteral("www.google.com"));
  const QString place = Text(c);
  url.setPath(QStringLiteral("/maps/place/") + place + QStringLiteral("/@") + place + QStringLiteral(",12z"));
  return url;
}

void TLocationsPage::ShowEditedLocation() {
  FEditedLocationText->setText(Text(GeotagToISO6709(FEditedLocation, false)));
}

void TLocationsPage::ReadTypedLocation() {
  const std::string typed = FLocationInput->text().toStdString();
  std::string message;
  if (!TypedTextToGeotag(typed, FEditedLocation, message)) {
    // What was read a key earlier is no longer what the editor shows: it
    // holds nothing to apply, map or add until the text reads again.
    FEditedLocation = TGeotag{};
    FEditedLocation.Message = message;
    FEditedLocation.Source = typed;
  }
  ShowEditedLocation();
}

TGeotag TLocationsPage::OfferCellLocation(int col, int row) {
  const TGeotag geotag = TextToGeotag(FLocationGrid->CellText(col, row));
  FAddCellToPresetsAction->setEnabled(geotag.Valid);
  FAddCellToPresetsAction->setText(QStringLiteral(" Add to Presetlist: ") +
                                   (geotag.Valid ? Text(GeotagToISO6709(geotag, false)) : QString()));
  return geotag;
}

void TLocationsPage::SourceBoxClicked() {
  const int checked = FSourceBoxes->GetCheckedIndex();
  if (checked < 0) {
    Dialogs::InfoDialog(window(), QStringLiteral(
        "You hardly ever need the Geotag checkboxes. Therefore they only work when Ctrl is pressed when "
        "clicking. With the box you could replace a geotag in the selected row, but in most cases "
        "autoselected, clearing or manual editing is all you need."), false);
    return;
  }
  ApplySourceToSelectedFiles(checked);
  FHost->RefreshCurrentTab();
}

void TLocationsPage::ApplySourceToSelectedFiles(int source) {
  TMP4List* files = FHost->LoadedFiles();
  if (!files || files->Empty()) return;
  for (TMP4File* file : FilesOfIDs(files, SelectedFileIDs())) {
    if (!file) continue;
    file->Geotag = file->GeotagTub.GetGeotag(source);  // valid or not
    file->GeotagChanged = true;
  }
}

void TLocationsPage::ApplyEditedLocationToSelected() {
  FEditedLocation.Origin = 3;
  // The range check alone would pass a location that holds no place at all
  // (nothing typed yet, a text that did not read: latitude and longitude 0)
  // or one whose altitude the check does not look at.
  if (FEditedLocation.Valid) ValidateGeotag(FEditedLocation);
  LimitAltitude(FEditedLocation);  // a preset or a file's own location, too
  if (!FEditedLocation.Valid) {
    // An invalid location would drop a file's own location items from its copy.
    FHost->ShowMessageLine(QString::fromLatin1(kNoValidLocation), 1, true);
    return;
  }
  TMP4List* files = FHost->LoadedFiles();
  for (TMP4File* file : FilesOfIDs(files, SelectedFileIDs())) {
    if (!file) return;  // ends without a refresh
    file->Geotag = FEditedLocation;
    file->HasGeotag = true;
    file->GeotagChanged = true;
  }
  FHost->RefreshCurrentTab();
}

void TLocationsPage::PutBackAutoSelected() {
  TMP4List* files = FHost->LoadedFiles();
  for (TMP4File* file : FilesOfIDs(files, SelectedFileIDs())) {
    if (!file) return;
    if (!file->GeotagTub.Chosen.Valid) continue;
    file->Geotag = file->GeotagTub.Chosen;
    file->GeotagChanged = false;
    file->HasGeotag = true;
  }
  FHost->RefreshCurrentTab();
}

void TLocationsPage::ClearSelectedLocations() {
  for (TMP4File* file : FilesOfIDs(FHost->LoadedFiles(), SelectedFileIDs())) ClearLocationOf(file);
  FHost->RefreshCurrentTab();
}

void TLocationsPage::OpenEditedLocationOnMap() {
  const QUrl url = MapPlaceUrl(FEditedLocation);
  if (url.isEmpty()) {
    FHost->ShowMessageLine(QString::fromLatin1(kNoValidLocation), 1, true);
    return;
  }
  QDesktopServices::openUrl(url);
}
