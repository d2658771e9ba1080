#pragma once
// The locations page (tab "Location"): the location of each loaded file in
// a file grid, the location editor (typed, picked from a cell or a preset),
// which applies its location to the selected files, puts back their
// automatic choice or clears it, the web map, the location presets and the
// row of location-source check boxes over the window's main grid.
//
// The page owns its widgets (object names as the settings and tests know
// them), builds them and handles their events. The window fills it
// (FillLocationGrid), tells it of a click on its file grid
// (TakeClickedLocation) and of a new layout of the main grid
// (UpdateSourceBoxes); its file grid takes part in the window's selection,
// sorting and removal of files. The page asks the window only through THost.
//   LocationsPage.cpp    building, the file grid, the source boxes
//   LocationEditing.cpp  the editor and what it does to the selected files
//   LocationPresets.cpp  the preset list
//   LocationLogic.h      the editor's rules, without widgets
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "model/VideoTime.h"
#include "ui/FileViewHost.h"

class QAction;
class QLineEdit;
class QMenu;
class QToolButton;
class TCheckBoxHeader;
class TMP4List;
class TStringGrid;

class TLocationsPage : public QWidget {
  Q_OBJECT

 public:
  // What the page asks of the window, besides what every file view asks
  // (TFileViewHost; after the files' locations changed it refreshes the page shown).
  class THost : public TFileViewHost {
   public:
    // Writes the preset list to its data table (the window keeps the tables).
    virtual void SavePresets() = 0;
  };

  // mainGridHolder: the window's holder of its main grid, laid out above the
  // page's own controls (it stays the window's).
  TLocationsPage(std::unique_ptr<THost> host, QWidget* mainGridHolder, QWidget* parent);

  // The file grid (sgGeotag), one row per loaded file; the window's file-grid
  // handling (selection, sorting, removal, grey-out) works on it as on its own.
  TStringGrid* FileGrid() const { return FLocationGrid; }
  // The preset list, which the window's data tables load and save.
  TStringGrid* PresetTable() const { return FPresetGrid; }
  // Before the window closes: a description being typed is taken, and the
  // preset table saved when it holds a change not saved yet.
  void EndPresetEdits();
  // After the preset table was loaded: descriptions editable in place, locations not.
  void PreparePresetList();
  // Fills the file grid from the loaded files, keeping the selection.
  void FillLocationGrid();
  // A click (or a key) on cell (col, row) of the file grid: the editor takes
  // that location; left of the location columns the file's own location.
  void TakeClickedLocation(int col, int row);
  // The location-source check boxes stand on `panel` over the columns of
  // `mainGrid`; a Ctrl-click on one puts that source's location into the
  // selected files.
  void AttachSourceBoxes(QWidget* panel, TStringGrid* mainGrid);
  // Places the source boxes again after the main grid's columns changed.
  void UpdateSourceBoxes();
  // The location the editor holds, the one that apply puts into files.
  const TGeotag& EditedLocation() const { return FEditedLocation; }

 private:
  // The message line of an apply, a map or a preset add without a valid location.
  static constexpr const char* kNoValidLocation = "Sorry, no valid location data..";

  void BuildControls(QWidget* mainGridHolder);
  void ConnectHandlers();
  // Ids of the rows of the file grid whose column-0 cell is selected (-1 for a row without one).
  std::vector<int32_t> SelectedFileIDs() const;
  // editing (LocationEditing.cpp)
  void ReadTypedLocation();
  void ShowEditedLocation();
  // The location of a cell of the file grid, also offered by its pop-up menu item.
  TGeotag OfferCellLocation(int col, int row);
  void ApplyEditedLocationToSelected();
  void PutBackAutoSelected();
  void ClearSelectedLocations();
  void OpenEditedLocationOnMap();
  void SourceBoxClicked();
  void ApplySourceToSelectedFiles(int source);
  // presets (LocationPresets.cpp)
  void PickPreset(int row);
  void AddEditedLocationToPresets();
  void AddCellLocationToPresets();
  void DeleteCurrentPreset();
  void SavePresets();

  std::unique_ptr<THost> FHost;
  TGeotag FEditedLocation;
  TCheckBoxHeader* FSourceBoxes = nullptr;  // over the main grid on this page

  TStringGrid* FLocationGrid = nullptr;          // "sgGeotag"
  TStringGrid* FPresetGrid = nullptr;            // "sgGeotagPresetList"
  bool FPresetAddUnsaved = false;                // a preset added from a cell, not saved since
  QLineEdit* FLocationInput = nullptr;           // "edtGeoTagInput": typed decimal degrees or ISO 6709
  QLineEdit* FEditedLocationText = nullptr;      // "edtNewGeotag": the editor's location, read-only
  QToolButton* FApplyButton = nullptr;           // "btnUseSelectedGeotagPreset"
  QToolButton* FUseAutoSelectedButton = nullptr; // "btnUseAutoSelectedGeotag"
  QToolButton* FMapButton = nullptr;             // "btnOpenInGoogleMaps"
  QToolButton* FClearButton = nullptr;           // "btnClearSelectedGeotags"
  QToolButton* FAddPresetButton = nullptr;       // "btnAddToGeotagPresetList"
  QMenu* FPresetMenu = nullptr;                  // "sgGeotagPresetListPopupMenu"
  QMenu* FLocationGridMenu = nullptr;            // "sgChangedGeotagPopupMenu"
  QAction* FDeletePresetAction = nullptr;        // "misgGeotagPresetListDeleteRow"
  QAction* FAddCellToPresetsAction = nullptr;    // "miAddGeotagToPresetList"
};
