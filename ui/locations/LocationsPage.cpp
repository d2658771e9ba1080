// The locations page: its building, the fill of its file grid, the
// location-source check boxes and the wiring of its controls.
#include "ui/locations/LocationsPage.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <array>

#include "model/MediaFile.h"
#include "platform/PathNames.h"
#include "ui/widgets/CheckBoxHeader.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/ModelTexts.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

// The order here is the column order: FillLocationGrid writes its cells by the fixed numbers 0 to
// 5, and TakeClickedLocation takes 2 as the first location column. A title moved or inserted needs
// both changed with it. The array's size also sets the grid's column count.
constexpr std::array<const char*, 6> kLocationTitles = {"#",           "File name",   "Auto-or-New Geotag",
                                                        "Auto selected", "Source text", "IsTouched"};

}  // namespace

// The controls must be built before the handlers are connected: until BuildControls has run, the
// widget pointers are null, and ConnectHandlers also asks the preset grid for its selection model.
TLocationsPage::TLocationsPage(std::unique_ptr<THost> host, QWidget* mainGridHolder, QWidget* parent)
    : QWidget(parent), FHost(std::move(host)) {
  setObjectName(QStringLiteral("LocationsPage"));
  BuildControls(mainGridHolder);
  ConnectHandlers();
}

void TLocationsPage::BuildControls(QWidget* mainGridHolder) {
  auto* v = VBox(this, 0, 2);
  // The stretch factors share out the spare height: 3 parts to the main grid, 2 to the file grid
  // and 2 to the preset list, while the edit row takes none. Without a holder the two grids of the
  // page share it equally.
  if (mainGridHolder) v->addWidget(mainGridHolder, 3);
  NEW_CONTROL(FLocationGrid, "sgGeotag", TStringGrid, this);
  FLocationGrid->SetColCount(static_cast<int>(kLocationTitles.size()));
  // The titles go into row 0, so the grid needs at least that row before they are written.
  if (FLocationGrid->RowCount() < 1) FLocationGrid->SetRowCount(1);
  for (size_t c = 0; c < kLocationTitles.size(); ++c)
    FLocationGrid->SetCells(static_cast<int>(c), 0, QString::fromLatin1(kLocationTitles[c]));
  v->addWidget(FLocationGrid, 2);

  auto* edit = Named(new TPanel(this), "pnlGeotagEdit");
  auto* e = HBox(edit, 2, 4);
  e->addWidget(Named(new QLabel(QStringLiteral("Location:"), edit), "lblGeotagInput"));
  NEW_CONTROL(FLocationInput, "edtGeoTagInput", QLineEdit, edit);
  FLocationInput->setPlaceholderText(QStringLiteral("ISO 6709, e.g. +48.867+002.333/"));
  NEW_CONTROL(FEditedLocationText, "edtNewGeotag", QLineEdit, edit);
  // Read-only for the user, but more than a display: AddEditedLocationToPresets parses this text
  // again with TextToGeotag and stores it as the preset, so what is shown here has to stay
  // readable as a location.
  FEditedLocationText->setReadOnly(true);
  NEW_CONTROL(FApplyButton, "btnUseSelectedGeotagPreset", QToolButton, edit);
  SpeedButton(FApplyButton, QStringLiteral("Use preset"), QStringLiteral("Apply the validated tag to the selected row."));
  NEW_CONTROL(FUseAutoSelectedButton, "btnUseAutoSelectedGeotag", QToolButton, edit);
  SpeedButton(FUseAutoSelectedButton, QStringLiteral(" Use autoselected "),
              QStringLiteral("Only on selected rows. Will erase your manual changes..."));
  NEW_CONTROL(FMapButton, "btnOpenInGoogleMaps", QToolButton, edit);
  SpeedButton(FMapButton, QStringLiteral("Map"), QStringLiteral("Show the location on a web map"));
  NEW_CONTROL(FClearButton, "btnClearSelectedGeotags", QToolButton, edit);
  SpeedButton(FClearButton, QStringLiteral(" Clear "), QStringLiteral("Clear location (only selected row(s))"));
  NEW_CONTROL(FAddPresetButton, "btnAddToGeotagPresetList", QToolButton, edit);
  SpeedButton(FAddPresetButton, QStringLiteral("Add to presets"),
              QStringLiteral("Add the validated location to the preset list."));
  for (QWidget* w : std::initializer_list<QWidget*>{FLocationInput, FEditedLocationText, FApplyButton,
                                                    FUseAutoSelectedButton, FMapButton, FClearButton,
                                                    FAddPresetButton})
    e->addWidget(w);
  v->addWidget(edit);

  NEW_CONTROL(FPresetGrid, "sgGeotagPresetList", TStringGrid, this);
  v->addWidget(FPresetGrid, 2);

  NEW_CONTROL(FPresetMenu, "sgGeotagPresetListPopupMenu", QMenu, this);
  FDeletePresetAction =
      Named(FPresetMenu->addAction(QStringLiteral("Delete selected row.")), "misgGeotagPresetListDeleteRow");
  NEW_CONTROL(FLocationGridMenu, "sgChangedGeotagPopupMenu", QMenu, this);
  FAddCellToPresetsAction =
      Named(FLocationGridMenu->addAction(QStringLiteral("Add to preset list")), "miAddGeotagToPresetList");
  // Nothing to add yet: AddCellLocationToPresets takes the location from the caption, after its
  // colon, and the caption given here has no colon.
  FAddCellToPresetsAction->setEnabled(false);
}

void TLocationsPage::ConnectHandlers() {
  // textEdited comes only from the user's typing, not from setText, so code that fills or empties
  // the input does not set off a reading of it.
  connect(FLocationInput, &QLineEdit::textEdited, this, &TLocationsPage::ReadTypedLocation);
  connect(FApplyButton, &QToolButton::clicked, this, &TLocationsPage::ApplyEditedLocationToSelected);
  connect(FUseAutoSelectedButton, &QToolButton::clicked, this, &TLocationsPage::PutBackAutoSelected);
  connect(FClearButton, &QToolButton::clicked, this, &TLocationsPage::ClearSelectedLocations);
  connect(FMapButton, &QToolButton::clicked, this, &TLocationsPage::OpenEditedLocationOnMap);
  connect(FAddPresetButton, &QToolButton::clicked, this, &TLocationsPage::AddEditedLocationToPresets);
  connect(FAddCellToPresetsAction, &QAction::triggered, this, &TLocationsPage::AddCellLocationToPresets);
  connect(FDeletePresetAction, &QAction::triggered, this, &TLocationsPage::DeleteCurrentPreset);
  // A preset is taken when the user picks it: a click (also on the preset
  // already selected), or a key that selects another. The cursor that the
  // list puts on its first row when it gets the focus, or that a deletion
  // moves on, selects nothing and takes nothing.
  connect(FPresetGrid, &TStringGrid::cellClicked, this, [this](int row, int) { PickPreset(row + 1); });
  // A click on a preset not yet selected can arrive both here and through cellClicked. PickPreset
  // then reads the same row twice, with the same result.
  connect(FPresetGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection&) {
            // Qt counts table rows from 0 without the title row, the grid's own methods count the
            // title as row 0: table row 0 is grid row 1, hence the + 1.
            const QModelIndex current = FPresetGrid->currentIndex();
            if (current.isValid() && selected.contains(current)) PickPreset(current.row() + 1);
          });
  FPresetGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(FPresetGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { FPresetMenu->popup(FPresetGrid->viewport()->mapToGlobal(at)); });
  FLocationGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  // The pop-up offers the location of the cell under the mouse.
  connect(FLocationGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Outside the cells, as below the last row, indexAt gives an invalid index, and no location is
    // offered from it.
    if (const QModelIndex cell = FLocationGrid->indexAt(at); cell.isValid())
      OfferCellLocation(cell.column(), cell.row() + 1);
    FLocationGridMenu->popup(FLocationGrid->viewport()->mapToGlobal(at));
  });
}

std::vector<int32_t> TLocationsPage::SelectedFileIDs() const { return FLocationGrid->SelectedRowIDs(); }

// Rewrites every row from the list of loaded files. The selection is remembered as file IDs, not
// row numbers, because a file may stand in another row afterwards. Without a list the grid is left
// as it is.
void TLocationsPage::FillLocationGrid() {
  const TMP4List* files = FHost->LoadedFiles();
  if (!files) return;
  // Selection and current column have to be read before RefillRows and the new cell texts replace
  // what they are read from.
  const std::vector<int32_t> selected = SelectedFileIDs();
  const int column = FLocationGrid->currentColumn();
  // One row more than there are files, for the titles: 3 files give 4 rows, and the file at index
  // 0 goes into row 1.
  FLocationGrid->RefillRows(static_cast<int>(files->Count()) + 1);
  TRepeatedText locationText, sourceText;  // the location and the chosen one are mostly one
  for (size_t i = 0; i < files->Count(); ++i) {
    const TMP4File& f = (*files)[i];
    const int r = static_cast<int>(i) + 1;
    FLocationGrid->SetCells(0, r, QString::number(f.FileID));
    FLocationGrid->SetCells(1, r, Text(BaseName(f.FileName)));
    FLocationGrid->SetCells(2, r, locationText(GeotagToISO6709(f.Geotag, false)));
    FLocationGrid->SetCells(3, r, locationText(GeotagToISO6709(f.GeotagTub.Chosen, false)));
    // The source belongs to the location in column 2, the file's present one, not to the automatic
    // choice in column 3.
    FLocationGrid->SetCells(4, r, sourceText(f.Geotag.Source));
    FLocationGrid->SetCells(5, r, f.GeotagChanged ? QStringLiteral("Y") : QStringLiteral("N"));
  }
  // Sized after the fill, so that the widths suit the new texts; the ID and file name columns keep
  // theirs.
  for (int c = 2; c < FLocationGrid->ColCount(); ++c) FLocationGrid->AutoSizeColumn(c);
  FLocationGrid->ReselectRows(selected, FHost->CurrentFileID(), column);
}

// A click on the title row, or a row past the end, leaves the editor's location as it was.
void TLocationsPage::TakeClickedLocation(int col, int row) {
  if (row < 1 || row >= FLocationGrid->RowCount()) return;
  // Columns 0 and 1 hold no location, so a click there counts as one on column 2; a click on
  // column 3 stays 3 and takes the automatic choice. The same call sets the pop-up menu's item to
  // this cell.
  FEditedLocation = OfferCellLocation(std::max(col, 2), row);
  ShowEditedLocation();
}

void TLocationsPage::AttachSourceBoxes(QWidget* panel, TStringGrid* mainGrid) {
  FSourceBoxes = new TCheckBoxHeader(this);
  FSourceBoxes->SetPanel(panel);
  FSourceBoxes->SetGrid(mainGrid);
  FSourceBoxes->RequiredShiftState = Qt::ControlModifier;
  connect(FSourceBoxes, &TCheckBoxHeader::Changed, this, &TLocationsPage::SourceBoxClicked);
}

// The main grid's layout may change before AttachSourceBoxes has been called; there are no boxes
// to place then.
void TLocationsPage::UpdateSourceBoxes() {
  if (FSourceBoxes) FSourceBoxes->Update();
}
