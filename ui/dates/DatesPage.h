#pragma once
// The dates page (tab "Date"): the new times of all loaded files, the
// desired-time picker and zone-offset edit that set the one shift of every
// file, the reference file and the root source the shift is measured from,
// the shift presets and the date-range warning.
//
// The page owns its widgets (object names as the settings and tests know
// them), builds them and handles their events. The window's shared controls
// (the main grid's holder with the time-source check boxes, the preview
// button) are given to it to stand in its tool rows; of them it only reads
// the main grid's titles and follows and checks the time-source boxes. It
// asks the window only through THost; the window asks it
// through the public calls below (the file grids' refill, the reference
// across removals, the root source after a load).
//   DatesPage.cpp        building, the grid's fill and drawing, the tool row
//   DateCorrection.cpp   root source, reference, desired time and offset, new times
//   ShiftPresets.cpp     the shift presets
//   DateCorrectionLogic.h the arithmetic and texts, without widgets
#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/VideoTime.h"
#include "ui/FileViewHost.h"

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QTimer;
class QToolButton;
class TCheckBoxHeader;
class TMP4File;
class TMP4List;
class TPanel;
class TStringGrid;

class TDatesPage : public QWidget {
  Q_OBJECT

 public:
  // What the page asks of the window, besides what every file view asks (TFileViewHost).
  class THost : public TFileViewHost {
   public:
    // The level of the file grids' grey-out that the page's buttons choose.
    virtual void SelectGreyOutLevel(int level) = 0;
    virtual QString MainGridHint(int column) = 0;  // the grids share the id and name columns
    virtual void SavePresetTable() = 0;  // after a preset was deleted or renamed
  };

  // previewButton and mainGridHolder are the window's; they stand in the tool
  // row and above the dates grid.
  TDatesPage(std::unique_ptr<THost> host, QWidget* previewButton, QWidget* mainGridHolder, QWidget* parent);

  // ---- what the window asks of the page ----
  TStringGrid* DatesGrid() const { return sgDates; }  // one of the window's file grids
  // The shift-preset table, which the window loads at start and saves.
  TStringGrid* PresetTable() const { return sgPresetList; }
  // Connects the page's handlers. The window calls it once its start has
  // loaded the preset table and the settings, so that their loading runs none.
  void ConnectHandlers();
  // The main grid's time-source check boxes (the window's, given once they
  // exist) and the main grid, whose title row names the sources; the page
  // follows the boxes' changes and checks the root source's box.
  void FollowTimeSourceHeader(TCheckBoxHeader* header, const TStringGrid* mainGrid);
  void FillDatesGrid();
  // The time-source header changed (a click, or the start after a load).
  void OnMainCheckBoxHeaderChange();
  // After a load: the root source is set to `column`, then as after a header change.
  void RestartAtRootSource(int column);
  int32_t RootTimeSource() const { return FRootTimeSource; }
  TVideoTime RootTimeOf(const TMP4File& file) const;
  // The reference file across removals: its id, its new id after the list
  // was renumbered, and a new reference when it was removed.
  int32_t ReferenceFileID() const { return FReferenceFileID; }
  void RenumberReference(int32_t id) { FReferenceFileID = id; }
  void OnReferenceRemoved();
  void UseSelectedRowAsReference();  // also Ctrl at a click on the grid
  const TDeltaTRecord& DeltaT() const { return FDeltaT; }
  // The background of a cell of the difference column (invalid: the grid's own).
  QColor DifferenceCellColor(int row) const;
  void SetOffsetEdit(double hours);
  double ReadOffsetHours() const;
  int FindRootSourceByCaption(const QString& caption) const;
  // The grey-out level the window's menu chose (its button stays down).
  void ShowGreyOutLevel(int level);
  void ApplyPresetBoxOption(bool show);  // the window's "Show DeltaT preset box"
  void ClosePresetList();
  // Ends an open edit of a preset's name as its editor's closing does (at the window's close).
  void EndPresetNameEdit();
  void ApplyFontSize(int pointSize);  // the picker, the offset and the shift labels
  // Where the window's tutorial callouts stand.
  QWidget* DesiredTimePanel() const;
  QWidget* LastGridTool() const;

 private:
  void BuildControls(QWidget* previewButton, QWidget* mainGridHolder);
  void SetUpDatesGrid();
  void ConnectDateCorrection();
  void ConnectShiftPresets();
  void AlignDatesToolbar();
  void ClampDatesColumnWidth(int index);

  // date correction (DateCorrection.cpp)
  int CheckedTimeSource() const;  // the column of the checked time-source box, -1 for none
  void CheckTimeSource(int column);
  QStringList MainGridTitles() const;
  void ChooseReferenceFile();
  void SetReferenceFile(int32_t id);
  void ShowReferenceInPicker();
  void SetPickerAndOffset(const TVideoTime& time, bool detach);
  void DateOrOffsetChange();
  void ApplyDeltaTToAllFiles(bool zero);
  void ZeroDeltaT();
  void WriteDeltaTLabels();
  void StepOffset(int key);
  void ZeroShift();
  void ToggleAutoZero(bool ctrlHeld);
  void UpdateDateRangeWarning();

  // shift presets (ShiftPresets.cpp)
  void AddDeltaTPreset();
  void UseSelectedPreset();
  void DeleteSelectedPreset();
  void PresetNameEdited();
  void ShowPresetList(bool show);
  void SizePresetPanel();
  void SchedulePresetListPlacement();
  void PlacePresetList();
  void SizePresetListColumns();

  friend class TDatesGridDelegate;

  std::unique_ptr<THost> FHost;
  QPointer<TCheckBoxHeader> FTimeSourceHeader;  // the window's; it goes before the page
  const TStringGrid* FMainGrid = nullptr;
  int32_t FRootTimeSource;      // the main grid's column of the root source (the header time at first)
  int32_t FReferenceFileID = 0;
  TVideoTime FReferenceTime;    // the reference file's root-source time
  // The least and the most of the differences to the reference in the grid
  // (0 within), found at the first cell painted after a fill.
  mutable std::optional<std::pair<double, double>> FDifferenceRange;
  TDeltaTRecord FDeltaT;        // the shift of every file

  // the tool row over the main grid
  TPanel* FGridToolRow = nullptr;
  QCheckBox* optcbAutoHideEmptyColumns = nullptr;
  QToolButton* FGreyOutButtons[4] = {};  // btnGreyOutLevel0..3
  TStringGrid* sgDates = nullptr;
  // the date toolbar under the grid
  QWidget* FDatesToolbar = nullptr;
  TPanel* pnlDesiredTime = nullptr;  // picker and offset, over "New Time"
  QDateTimeEdit* dtPicker = nullptr;
  QLineEdit* edtZoneOffset = nullptr;  // read-only; value in its "tag" (hundredths of hours)
  TPanel* FDeltaTPanel = nullptr;        // pnl_lblDeltaT, the shift's labels
  QLabel *lblShift = nullptr, *lblOffsetChange = nullptr, *lblRefTime = nullptr, *lblRootTimeSource = nullptr;
  QToolButton *btnZeroDeltaT = nullptr, *btnRowAsReference = nullptr;
  TPanel* pnlAutoZeroOnNewReference = nullptr;
  QCheckBox* cbAutoZeroOnNewReference = nullptr;
  TPanel* pnlDateRangeWarning = nullptr;
  // the shift presets
  TPanel* pnlPresetBox = nullptr;
  QToolButton *btnShowPresetList = nullptr, *btnAddPreset = nullptr,
              *btnUsePreset = nullptr;
  TPanel* FPresetListHolder = nullptr;  // Panel10, where the list drops down
  TStringGrid* sgPresetList = nullptr;
  QMenu* FPresetListMenu = nullptr;
  QAction* FDeletePresetAction = nullptr;
  QTimer* FPresetListPlacementTimer = nullptr;  // lets the layout settle before the list is placed
};
