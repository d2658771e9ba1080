#pragma once
// TForm1, the main window: the pages, the file list and the current file, and the
// signals the pages follow. Its code is spread over files by area; the pages'
// own code is in their folders.
//   MainWindow.cpp                         construction, options by control name
//   FileList.cpp                           opening files, the current file, selection, removal
//   FileGrids.cpp                          filling and drawing sgMain, sgDates, sgGeotag
//   MainWindowPagesDatesLocations.cpp      pages 0 (dates) and 1 (locations)
//   MainWindowPagesMetadataProcessing.cpp  pages 2 (metadata) and 3 (processing)
//   MainWindowPageBoxes.cpp                page 4 (boxes; the page itself is boxes/BoxesPage.h)
//   dates/       root source, reference, desired time and offset; the shift presets
//   locations/   the location editor and its presets
//   metadata/    the item editor and the metadata-key lists
//   processing/  the target folder, the process list and the write run
//   viewer/      page 5, the video preview and the general information
//   boxes/       the box inspector
//   shell/       the model's host, start-up and shut-down, layout, menus, tabs,
//                messages, data tables, side windows, settings, parked controls
//   widgets/     panels, grids, check-box headers, faders, hex view
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "model/ModelHost.h"
#include "model/VideoTime.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QDial;
class QDialog;
class QImage;
class QTime;
class QColor;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTableWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TPanel;
class TShape;
class TStringGrid;
class TCheckBoxHeader;
class TMP4File;
class TMP4List;
class TForm3;
class TVideoPreview;
class TBoxesPage;
class TMessageLine;
class TDebugLogWindow;
class TSpecialOptionsDialog;
class TColumnViews;

class TWindowHost;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // configFolder: the configuration folder to use (tests pass a temporary
  // folder). Empty: the environment variable VELTRANO_CONFIG_DIR when set,
  // else the folder that ChooseConfigFolder finds.
  explicit TForm1(const QString& configFolder = QString(), QWidget* parent = nullptr);
  ~TForm1() override;

  // ---- what the model's host (ui/shell/WindowHost.h) asks of the window ----
  void DebugLog(const std::string& line);
  // Lines stamped with the times they were logged at, appended in one go.
  void DebugLogLines(const std::vector<std::pair<QTime, QString>>& lines);
  // Name of a Nikon NCTG tag from the Nikon-tag table; the number text when not there.
  std::string NikonTagName(const std::string& family, const std::string& number);
  // State of an option check box or check menu item by its control name; unknown names are false.
  bool Option(std::string_view controlName);
  // Sets an option by its control name (a check box's handler runs, a menu item's does not).
  void SetOption(std::string_view controlName, bool value);
  bool EscPressed();

  // ---- start-up and shut-down ----
  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void FormClose();
  void FormDestroy();
  void ChooseConfigFolder();
  void TimerShowInitialDialogTimer();
  // The configuration folder rule: the program's folder when a file can be
  // created there, else the per-user application folder (created when
  // missing) when a file can be created there, else empty. Folders given
  // with or returned with a trailing '/'.
  static QString FindConfigFolder(const QString& programFolder, const QString& appConfigFolder);
  // Asks the application to end. Queued: it also works before the event loop runs.
  void RequestTerminate();
  bool TerminateRequested() const { return FTerminateRequested; }
  bool FormShowDone() const { return FFormShowDone; }
  // The menu-hint window (created by the main program) and its show time of the splash.
  void SetMenuHintWindow(TForm3* window) { FMenuHintWindow = window; }
  int SplashMilliseconds = 800;

  // ---- message line, dialogs, stop key, menu hints, debug log ----
  void ShowMessageLine(const QString& text, int level, bool flash);
  bool InfoDialog(const QString& text, bool showCheck);
  bool YesNoDialog(const QString& text);
  bool ShowProcessFinishedDialog();
  void ShowMenuHint(const QString& text);
  void FormKeyUp(int key);
  void actViewDebugLogExecute();
  TDebugLogWindow* DebugLogWindow() const { return FDebugLogWindow; }
  bool OpenInTextEditor(const QString& fileName);  // false when no editor took it

  // ---- tabs, layout, appearance ----
  void ShowTab(int index);
  void RefreshCurrentTab();
  void RefreshFileViews();
  void ArrangeTabPanels(int index);
  void HighlightTabButton(int index);
  void PlaceTutorialCallouts();
  void MainTABButtonClick(int tag);
  void FontSizeStepChange();
  void ApplyGridFontSize(int pointSize);
  void StyleCaptionLabels();
  void StyleSplitters();
  void SetFillPanelWidthEqualToLeft(TPanel* sender);
  void pnlRightT2_FillMetaResize();
  void lblDeltaTOffsetResize();
  void memFadeTextIn(QWidget* sender);
  void memFadeTextOut(QWidget* sender);
  void Label3MouseEnter();
  void Label3MouseLeave();
  void Image12MouseEnter();
  void Image12MouseLeave();
  void optmiTutorial1ShowClick();
  void optmi30minOffsetStepClick();
  void miAboutClick();
  int CurrentPage() const;

  // ---- column views ----
  TColumnViews* ColumnViews() const { return FColumnViews; }

  // ---- data tables ----
  void LoadGeotagPresets();
  void LoadNikonTags();
  void LoadMetadataKeys();
  void LoadDeltaTPresets();
  void LoadMainGridColumns();
  void SaveDeltaTPresets();
  void SaveGeotagPresets();
  bool BackupGeotagPresets();
  void btnExternaliseItemlistClick();
  void SGTagsSelectCell(int column, int row);

  // ---- metadata tab: the item editor (MetadataEditor.cpp) and the key lists
  // of the metadata-key table (MetadataKeyLists.cpp) ----
  void FillMetadataTab();
  void ClearMetadataGrids();
  void FillMeta2Grid();
  void FillMeta1Grid();
  void FillUdtaGrid();
  void FillXtraGrid();
  void FillExifGrid();
  void AddMeta2Item(int entry, bool force);
  void AddMeta1Item(int entry, bool force);
  void AddUdtaItem(int entry, bool force);
  void AddXtraItem(int entry, bool force);
  void cboxMeta2ItemsSelect();
  void cboxMeta1ItemsSelect();
  void cboxUdtaItemsSelect();
  void cboxXtraItemsSelect();
  void btnFillAllMetaVariablesClick();
  void sgMD_Meta2SelectCell(int col, int row);
  void sgMD_Meta1SelectCell(int col, int row);
  void sgMD_UDTASelectCell(int col, int row);
  void sgMD_XtraSelectCell(int col, int row);
  void sgMD_Meta2EditingDone();
  void sgMD_Meta1EditingDone();
  void sgMD_UDTAEditingDone();
  void sgMD_XtraEditingDone();
  void sgMD_Meta2KeyUp(int key);
  void sgMD_Meta1KeyUp(int key);
  void sgMD_UDTAKeyUp(int key);
  void sgMD_XtraKeyUp(int key);
  void optmiNonPrintAsHexClick();
  // Builds the four key lists after checking the table; a faulty table ends the program.
  void BuildMetaKeyCombos();
  // False (after the dialog, "errorstory.txt", the text editor and the quit request) on a faulty row.
  bool ValidateMetaKeyTable();
  void optcbUseExtendedTagListClick();
  // ---- video preview and general information (MainWindowPageViewer.cpp) ----
  // The file-change hub calls StartPreviewDelayed after each change of the
  // current file (the preview follows 50 ms later) and StopPreviewForRemoval
  // before the current file is removed.
  void StartPreviewDelayed();
  void StopPreviewForRemoval();
  void CreateVideoPlayer();          // at the first show
  void StopVideoPlayerAtShutdown();  // waits at most 1000 ms
  void RefreshPreviewForTab(int index);
  void PlacePlayerInHolder(TPanel* holder);
  void vlcPlayerMediaPlayerOpening();
  void vlcPlayerMediaPlayerPlaying();
  void vlcPlayerMediaPlayerLengthChanged(qint64 milliseconds);
  void vlcPlayerMediaPlayerTimeChanged(qint64 milliseconds);
  void vlcPlayerMediaPlayerEndReached();
  void vlcPlayerMediaPlayerEncounteredError(const QString& text);
  void tmrVideoDelayTriggered();
  void EnsurePlayerHandle();
  void EnablePlayerControls();
  void ResizePreviewForTab(int index);
  void ApplyNeverShowPreview();
  void optmiNeverShowVideoPreviewClick();
  void SetVolume(int value);
  void btnPlayPauseClick();
  void btnStopClick();
  void btnSkipToStartClick();
  void btnRepeatClick();
  void trkPosition2MouseDown();
  void trkPosition2MouseUp();
  void rpbVolumeMouseDown(int y);
  void rpbVolumeMouseMove(int y);
  void rpbVolumeMouseUp();
  void btnBOOLPreviewClick(int tab);
  void aPnlVideoHolderResize(TPanel* holder);
  void pnlPreviewT5Resize();
  void pnlRightT5Resize();
  void optmiAutoAdjustPreviewHeightClick();
  void pnlVideoControlsResize();
  int VideoHeightForWidth(int width) const;
  int PlayState() const;  // the image index of btnPlayPause: 2 playing, 0 paused or stopped
  void SetPlayState(int state);
  void FillGeneralInfo();
  void FillGeneralInfoVideo();
  void FillGeneralInfoPhoto();
  TVideoPreview* FVideoPreview = nullptr;  // the player (also vlcPlayer)
  QToolButton *btnBOOLPreviewTAB1 = nullptr, *btnBOOLPreviewTAB2 = nullptr, *btnBOOLPreviewTAB3 = nullptr;
  QLabel* lblTime = nullptr;  // the control bar's time label
  bool FVolumeDragging = false;
  int FVolumeDragStartY = 0;
  // ---- processing tab and write run (ProcessingTab.cpp) ----
  TMP4List* FileList() const { return FFileList.get(); }
  bool PrecheckTargetFolder();
  void SetGoButtonState(bool enabled, const std::string& reason);
  // The two process logs: one line each call; clearing empties both.
  void ProcessLogSuccess(const std::string& line);
  void ProcessLogError(const std::string& line);
  void ClearProcessLogs();
  void ClearPhotoView();
  // Shows a decoded photo (rows of RGB bytes, width * 3 per row) in the photo view.
  void ShowPhotoView(int32_t width, int32_t height, const std::vector<uint8_t>& rgb);
  void ShowPhotoView(const QImage& image);
  // Pumps the message queue once, then turns a pending Esc into the stop flag.
  bool StopRequested();
  void ClearStopRequested();
  QString ChooseTargetFolder();
  void SetTargetFolder(const QString& folder);
  void OnSelectTargetFolderClick();
  void PrepareProcessList();
  int ApplyDateToFileNames();
  int ApplyGPExtensionWorkaround();
  int CountConflictingTargetFiles();
  int CountTargetFolderFiles();
  void AddProcessWarning(int count, const QString& text);
  void FillProcessGrid();
  void btnGoProcessDeltaTClick();
  void MarkTargetFolderUsed();
  // The "file was just written" banners of the metadata tab, for its current file.
  void ShowSavedInfoBanner(const TMP4File& file);
  void tmrOpenProcessedFilesTimerTimer();
  void ttCheckDeletedFilesTargetFolderTimer();
  void Button4aClick();
  int CountRevertibleFiles();
  void RevertFiles();
  void optcbCircumventGPbugChange();
  void optcbAddDateToFileNameChange();
  void optcbReplaceExistingDateInFileNameChange();
  // After a run: the sources of the ids given leave the list and the written
  // copies are loaded.
  void ReloadWrittenFiles(const std::vector<std::string>& names, const std::vector<int32_t>& removedSources);
  void ConnectProcessingHandlers();

  // ---- write status rows, grid keys and clicks, stop-request lifetime ----
  // Rows the run did not reach ("Queued") read "Not written".
  void MarkUnreachedRowsNotWritten();
  QToolButton *btnGreyOutLevel1 = nullptr, *btnGreyOutLevel2 = nullptr;  // beside levels 0 and 3
  bool FTargetFolderValid = false;
  int FTargetFileCount = 0;
  int FProcessLogErrors = 0;
  bool FFillingMainGrid = false;  // sgMain's column widths change in a fill
  bool FDuplicateDestNames = false;

  // ---- location editing and presets (LocationEditing.cpp, LocationPresets.cpp) ----
  TGeotag FGeotag;  // the editor's location, the one that apply puts into files
  void OnGeotagCheckBoxHeaderChange();
  void ApplyGeotagSourceToSelectedRows(int kind);
  TGeotag ReadGeotagCell(int col, int row);
  void ShowEditedGeotag();
  void AddTypedGeotagPreset();
  void ClearFileGeotag(int32_t id);
  void OpenMapPlace(const TGeotag& geotag);
  void btnUseSelectedGeotagPresetClick();
  void btnUseAutoSelectedGeotagClick();
  void btnClearSelectedGeotagsClick();
  void btnAddToGeotagPresetListClick();
  void miAddGeotagToPresetListClick();
  void misgGeotagPresetListDeleteRowClick();
  void sgGeotagPresetListSelectCell(int col, int row);
  void sgGeotagPresetListEditingDone();
  void edtGeoTagInputKeyUp();
  void btnOpenInGoogleMapsClick();
  // Ids of the rows of sgGeotag whose column-0 cell is selected (-1 for a row without one).
  std::vector<int32_t> SelectedGeotagRowIDs() const;
  void PrepareGeotagPresetList();
  void ConnectLocationHandlers();
  // ---- file list and current file (FileList.cpp) ----
  void OpenFilesFromMenu();
  void CollectExeFolderFiles(QStringList& list);
  void CollectDialogFiles(QStringList& list);
  void LoadFiles(const QStringList& names);
  void SetCurrentFile(int32_t id);
  TMP4File* FindFileByID(int32_t id) const;
  static int GetRowFileID(const TStringGrid* grid, int row);
  static int GetSelectedRowFileID(const TStringGrid* grid);
  static int FindGridRowByID(const TStringGrid* grid, int32_t id);
  // column: the current column to keep (-1: the grid's own, which a refill has lost).
  void SelectCurrentFileRow(TStringGrid* grid, int column = -1);
  // The ids of a file grid's selected rows (-1 for a row whose id cell is no number).
  static std::vector<int32_t> SelectedGridRowIDs(const TStringGrid* grid);
  // After a refill: a selection of several rows is selected again, else the current file's row in
  // column, the current column before the refill.
  void ReselectRows(TStringGrid* grid, const std::vector<int32_t>& ids, int column);
  static void ClearGridRows(TStringGrid* grid);
  void SelectFileByGridRow(TStringGrid* grid, int row);
  void SyncGridSelections(TStringGrid* sender);
  void HandleFileGridClick(int col, int row, TStringGrid* grid);
  void SelectAllGridRows(TStringGrid* grid);
  void RemoveSelectedFiles(TStringGrid* grid);
  void RemoveAllFiles();
  void RemoveMissingFiles();
  void RemoveFilesByID(const std::vector<int32_t>& ids);
  void StopPreviewForRemovedFile();
  void ResortFileList(TStringGrid* grid);
  void GeneralGridMouseUp(TStringGrid* grid, Qt::KeyboardModifiers modifiers);
  void WorkGridKeyUp(TStringGrid* grid, int key, Qt::KeyboardModifiers modifiers);
  void GeneralSGHeaderClickToResortG_MP4List(TStringGrid* grid, int column);
  void ttCheckDeletedFilesTimer();
  // A load, a removal or a write run is under way: the deleted-file watch
  // waits, and opening, deleting and sorting are refused.
  bool FileListBusy() const { return FLoadingFiles || FRemovingFiles || FBusyProcessing; }
  void ConnectFileList();
  int32_t FReferenceFileID = 0;
  bool FLoadingFiles = false;
  bool FCloseAfterLoad = false;  // the window was closed during a load
  bool FHoldRefresh = false;     // the end of a load refreshes the tab once

  // ---- file grids (FileGrids.cpp) ----
  void SetupFileGrids();
  void FillMainGrid();
  void FillDatesGrid();
  void FillGeotagGrid();
  void FillFileGrids();
  QColor GreyOutColor() const;
  void AlignDatesToolbar();
  void ClampColumnWidth(TStringGrid* grid, int index);
  void SelectGreyOut(QAction* item);
  void btnGreyOutLevelClick(int level);
  QString FileGridHint(const TStringGrid* grid, int column) const;
  // Background of a cell of sgDates' difference column (invalid: the grid's own).
  QColor DifferenceCellColor(int row) const;

  // ---- date and time correction (DateCorrection.cpp) ----
  void ConnectDateCorrection();
  void OnMainCheckBoxHeaderChange();
  void ChooseReferenceFile();
  void SetReferenceFile(int32_t id);
  void UseSelectedRowAsReference();
  void ShowReferenceInPicker();
  void SetPickerAndOffset(const TVideoTime& time, bool detach);
  void DateOrOffsetChange();
  void ApplyDeltaTToAllFiles(bool zero);
  void ZeroDeltaT();
  void WriteDeltaTLabels();
  double ReadOffsetHours() const;
  void SetOffsetEdit(double hours);
  void edtSpinTimeZoneKeyDown(int key);
  void btnZeroDeltaTClick();
  void btnRowxAsReferenceTimeClick();
  void cbAutZeroRootTimeClick(bool ctrlHeld);
  int FindRootSourceByCaption(const QString& caption) const;
  void UpdateDateRangeWarning();
  TVideoTime RootTimeOf(const TMP4File& file) const;
  int32_t FRootTimeSource = 3;
  TVideoTime FReferenceTime;
  TDeltaTRecord FDeltaT;
  bool FPickerDetached = false;

  // ---- shift presets (ShiftPresets.cpp) ----
  void ConnectShiftPresets();
  void AddDeltaTPreset();
  void btnUseSelectedPresetClick();
  void misgPresetListDeleteSelectedRowsClick();
  void sgDeltaTPresetListEditingDone();
  void optmiShowDeltaTPresetBoxClick();
  void ShowPresetList(bool show);
  void SizePresetPanel();
  void SchedulePresetListPlacement();
  void tmrDelayedPresetListPositionTick();
  void SizePresetListColumns();

  // ---- fields shared by the window's parts ----
  QString FVersionText;
  int FBaseFontSize = 9;
  QString FConfigFolder;  // with a trailing '/', or empty
  TCheckBoxHeader* FTimeSourceHeader = nullptr;
  TCheckBoxHeader* FGeotagSourceHeader = nullptr;
  std::unique_ptr<TMP4List> FFileList;
  TMP4File* FCurrentFile = nullptr;  // owned by FFileList; null when none
  int FOffsetStepMinutes = 60;
  bool FFirstPreview = true;
  bool FVlcAvailable = true;
  bool optDisclaimerAgreed = false;
  bool FBusyProcessing = false;
  bool FEscPending = false;
  bool FStopRequested = false;
  bool FRemovingFiles = false;
  bool FUseCustomSelectDirectoryDialog = true;
  bool FPreventAppCrashByClosingPlayer = true;
  QString FTargetFolder = QStringLiteral("*invalid folder*");
  QString FSettingsFileName;
  QString FLayoutFileName;

  // ---- controls (objectName = member name, but the top bar's, the menu entries' and the message line's kept names: see their builders) ----
  QMenuBar* MainMenu1 = nullptr;
  QAction *miOpenFiles = nullptr, *miExit = nullptr, *miCopyTreeView = nullptr, *actCopyTreeview = nullptr,
          *miViewDebugLog = nullptr, *miColumnVisibilities = nullptr, *actShowColumnOptions = nullptr,
          *optmiDatesSeparators = nullptr, *optmiNonPrintAsHex = nullptr, *optmiGreyOutNonFocus = nullptr,
          *optmiGreyOutLevel0 = nullptr, *optmiGreyOutLevel1 = nullptr, *optmiGreyOutLevel2 = nullptr,
          *optmiGreyOutLevel3 = nullptr, *optmiNeverShowVideoPreview = nullptr,
          *optmiAutoAdjustPreviewHeight = nullptr, *optmiShowDeltaTPresetBox = nullptr,
          *optmi30minOffsetStep = nullptr, *optmiDontLookForVLC = nullptr, *miAbout = nullptr,
          *optmiTutorial1Show = nullptr;
  QActionGroup* GreyOutGroup = nullptr;

  // top bar and status bars
  TPanel *pnlTop = nullptr, *pnlTopLeftFill = nullptr;
  TMessageLine* MessageLine() const { return FMessageLine; }
  QToolButton *TabButton0 = nullptr, *TabButton1 = nullptr, *TabButton2 = nullptr, *TabButton3 = nullptr,
              *TabButton4 = nullptr, *TabButton5 = nullptr, *TabButton6 = nullptr,
              *TabButton7 = nullptr, *btnSpecialOptions = nullptr;
  QSpinBox* spinFontSizeStep = nullptr;
  QStatusBar *StatusBar1 = nullptr, *StatusBar2 = nullptr;
  QLabel *StatusBar1Panel0 = nullptr, *StatusBar1Panel1 = nullptr, *StatusBar1Panel2 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QTabWidget* ShadowPagecontrol = nullptr;
  QWidget *TAB0_Dates = nullptr, *TAB1_Loc = nullptr, *TAB2_Meta = nullptr, *TAB3_process = nullptr,
          *TAB4_Atom = nullptr, *TAB5_Viewer = nullptr, *TAB6_Stuff = nullptr, *TAB7_Stuff2 = nullptr,
          *TabSheet1 = nullptr;
  TPanel *tutHint1 = nullptr, *tutHint2 = nullptr, *tutHint3 = nullptr, *tutHint4 = nullptr,
         *tutHint5 = nullptr, *tutHint6 = nullptr;

  // timers
  QTimer *TimerShowInitialDialog = nullptr, *ttCheckDeletedFiles = nullptr,
         *ttCheckDeletedFilesTargetFolder = nullptr, *tmrVideoDelay = nullptr,
         *tmrOpenProcessedFilesTimer = nullptr, *tmrDelayedPresetListPosition = nullptr;

  // shared controls and their holders
  TStringGrid *sgMain = nullptr, *sgGeneralInfo = nullptr;
  TPanel* pnlVideoControls = nullptr;
  QWidget* vlcPlayer = nullptr;
  QToolButton *btnPlayPause = nullptr, *btnStop = nullptr, *btnSkipToStart = nullptr,
              *bntFastBackward = nullptr, *btnFastForward = nullptr, *btnRepeat = nullptr;
  QSlider* trkPosition2 = nullptr;
  QDial* rpbVolume = nullptr;
  TPanel *pnlLeftT0 = nullptr, *pnlLeftT1 = nullptr, *pnlLeftT2 = nullptr, *pnlLeftT3 = nullptr,
         *pnlLeftT4 = nullptr, *pnlLeftT5 = nullptr, *pnlLeftT6 = nullptr, *pnlLeftT7 = nullptr;
  TPanel *pnlFileStringgridHOLDER0 = nullptr, *pnlFileStringgridHOLDER1 = nullptr,
         *pnlFileStringgridHOLDER2 = nullptr, *pnlFileStringgridHOLDER4 = nullptr,
         *pnlFileStringgridHOLDER5 = nullptr, *pnlFileStringgridHOLDER6 = nullptr;
  TPanel *pnlGenerelFineInfoHolder0 = nullptr, *pnlGenerelFineInfoHolder1 = nullptr,
         *pnlGenerelFineInfoHolder2 = nullptr, *pnlGenerelFineInfoHolder3 = nullptr,
         *pnlGenerelFineInfoHolder4 = nullptr, *pnlGenerelFineInfoHolder5 = nullptr;
  TPanel *pnlVideoHOLDER0 = nullptr, *pnlVideoHOLDER1 = nullptr, *pnlVideoHOLDER2 = nullptr,
         *pnlVideoHOLDER3 = nullptr, *pnlVideoHOLDER4 = nullptr, *pnlVideoHOLDER5 = nullptr,
         *pnlVideoHOLDER_PARK = nullptr;
  TPanel *pnlVideoControlsHolder0 = nullptr, *pnlVideoControlsHolder1 = nullptr,
         *pnlVideoControlsHolder2 = nullptr, *pnlVideoControlsHolder3 = nullptr,
         *pnlVideoControlsHolder4 = nullptr, *pnlVideoControlsHolder5 = nullptr,
         *pnlVideoControlsHolder6_PARK = nullptr;
  QSplitter *SplitterT0 = nullptr, *SplitterT1 = nullptr, *SplitterT2 = nullptr, *SplitterT3 = nullptr,
            *SplitterT4 = nullptr, *SplitterT5 = nullptr, *SplitterT6 = nullptr, *SplitterT7 = nullptr;
  // The left columns of pages 0 to 4: the preview between the grid (pages 2
  // and 4) and the general information, its height set by the user.
  QSplitter *SplitterLeftT0 = nullptr, *SplitterLeftT1 = nullptr, *SplitterLeftT2 = nullptr,
            *SplitterLeftT3 = nullptr, *SplitterLeftT4 = nullptr;

  // page 0: dates
  TPanel *pnlSGCheckBoxes1 = nullptr, *pnlSGCheckBoxes2 = nullptr, *pnlFilesT1 = nullptr,
         *pnlDesiredTime = nullptr, *pnl_lblDeltaT = nullptr, *pnlAutZeroRootTime = nullptr,
         *pnlDeltaTPresets = nullptr, *Panel10 = nullptr, *pnlWarningDateMax = nullptr;
  TStringGrid *sgDates = nullptr, *sgDeltaTPresetList = nullptr;
  QDateTimeEdit* dtPicker = nullptr;
  QLineEdit* edtSpinTimeZone = nullptr;  // read-only; value in its "tag" (hundredths of hours)
  QLabel *lblDeltaTOffset = nullptr, *lblDeltaT = nullptr, *lblRefTime = nullptr, *lblRootTimeSource = nullptr;
  QCheckBox *cbAutZeroRootTime = nullptr, *optcbAutoHideEmptyColumns = nullptr;
  QToolButton *btnZeroDeltaT = nullptr, *btnRowxAsReferenceTime = nullptr,
              *btnShowDeltaTPresetList = nullptr, *btnAddToPresetList = nullptr,
              *btnUseSelectedPreset = nullptr, *btnBOOLPreviewTAB0 = nullptr, *btnGreyOutLevel0 = nullptr,
              *btnGreyOutLevel3 = nullptr;
  QMenu* sgDeltaTPresetListPopupMenu = nullptr;
  QAction* misgPresetListDeleteSelectedRows = nullptr;

  // page 1: locations
  TStringGrid *sgGeotag = nullptr, *sgGeotagPresetList = nullptr;
  QLineEdit *edtNewGeotag = nullptr, *edtGeoTagInput = nullptr;
  QToolButton *btnUseSelectedGeotagPreset = nullptr, *btnUseAutoSelectedGeotag = nullptr,
              *btnOpenInGoogleMaps = nullptr, *btnClearSelectedGeotags = nullptr,
              *btnAddToGeotagPresetList = nullptr;
  QMenu *sgGeotagPresetListPopupMenu = nullptr, *sgChangedGeotagPopupMenu = nullptr;
  QAction *misgGeotagPresetListDeleteRow = nullptr, *miAddGeotagToPresetList = nullptr;

  // page 2: metadata
  TPanel *pnlRightT2_HOLDER = nullptr, *pnlRightT2_FillMeta = nullptr, *pnlRightT2_FillEXIF = nullptr,
         *Panel58 = nullptr, *Panel61 = nullptr, *Panel67 = nullptr, *ParkingpnlRightT2 = nullptr;
  // The "file was just written" banners over the four video lists.
  TPanel *Panel104 = nullptr, *Panel105 = nullptr, *Panel106 = nullptr, *Panel107 = nullptr;
  QSplitter *Splitter3 = nullptr, *Splitter4 = nullptr, *Splitter3b = nullptr;
  TStringGrid *sgMD_Meta1 = nullptr, *sgMD_Meta2 = nullptr, *sgMD_UDTA = nullptr, *sgMD_Xtra = nullptr,
              *sgMD_EXIF = nullptr, *sgMD_Meta2_addit = nullptr, *sgMD_udta_addit = nullptr,
              *sgMD_EXIF_addit = nullptr, *sgMD_Meta4 = nullptr, *sgMD_UDTA1 = nullptr,
              *sgMD_Xtra1 = nullptr, *sgMD_udta_addit1 = nullptr;
  QComboBox *cboxMeta1Items = nullptr, *cboxMeta2Items = nullptr, *cboxUdtaItems = nullptr,
          *cboxXtraItems = nullptr, *cboxMeta1Items1 = nullptr, *cboxMeta2Items1 = nullptr,
          *cboxUdtaItems1 = nullptr, *cboxXtraItems1 = nullptr;
  QToolButton *btnFillMetaVariables = nullptr, *bntCopyRightSymbol = nullptr,
              *btnExternaliseItemlist = nullptr;
  QCheckBox *optcbUseExtendedTagList = nullptr, *optcbAllowDuplicateKeysInMeta = nullptr;

  // page 3: processing
  QLineEdit* edtTargetFolder = nullptr;
  QToolButton *btnSelectTargetFolder = nullptr, *btnGoProcess = nullptr, *btnRevertFiles = nullptr;
  TPanel *pnlNoValidTargetFolderOrange = nullptr, *pnlShowDisabledGoButtonInfo = nullptr;
  QPlainTextEdit *memDisabledGoButtonInfo1 = nullptr, *memDisabledGoButtonInfo2 = nullptr,
                 *memProcessLogSuccess = nullptr, *memProcessLogErrors = nullptr;
  QLabel *Image12 = nullptr, *Label3 = nullptr, *Label10 = nullptr;  // Label10: the banner's countdown
  QLabel* Image2 = nullptr;  // the photo view: each photo copy as it is checked
  TStringGrid *sgProcessList = nullptr, *sgProcessWarnings = nullptr;
  QCheckBox *optcbAddDateToFileName = nullptr, *optcbReplaceExistingDateInFileName = nullptr,
            *optcbCircumventGPbug = nullptr, *optcbCircumventGPbugRemMP4 = nullptr;

  // page 4: boxes (ui/boxes/BoxesPage.h); the shared panels' holders stand on its left
  QToolButton* btnBOOLPreviewTAB4 = nullptr;
  TBoxesPage* BoxesPage() const { return FBoxesPage; }

  // page 5: viewer
  TPanel* pnlPreviewT5 = nullptr;

  // page 6: parked controls, data tables, special options
  TPanel* Panel12 = nullptr;
  TStringGrid *SGTags = nullptr, *sgAvailableMetaItems = nullptr, *sgMainGridConfig = nullptr;
  QLineEdit* edtTagCell = nullptr;
  QPushButton* Button1 = nullptr;
  TSpecialOptionsDialog* SpecialOptions() const { return FSpecialOptions; }

 signals:
  // What the pages follow. They never reach into each other's widgets.
  // The file list changes (a load starts, the current file is removed):
  // whatever points into a file's boxes lets go of it.
  void FileListChanged();
  // The current file changed (a click, a load, a removal, a sort) or its
  // values did; null when there is none. Emitted on the one path every view
  // follows (RefreshFileViews).
  void CurrentFileChanged(TMP4File* file);
  // A write run starts (every edit control is locked until it ends) and ends.
  void RunStarted();
  void RunEnded();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // the side windows (MainWindowSideWindows.cpp)
  void DoShowSplash();
  void DoShowDisclaimer();
  // building (MainWindowLayout.cpp and the page files)
  void BuildControls();
  void BuildMenu();
  void BuildTopBar(QWidget* parent);
  void BuildStatusBars(QWidget* parent);
  void BuildTimers();
  void BuildSharedControls();
  void BuildTutorialCallouts();
  void BuildPageDates();
  void BuildPageLocations();
  void BuildPageMeta();
  void BuildPageProcess();
  void BuildPageAtoms();
  void BuildPageViewer();
  void BuildVideoPreview();
  void SplitPreviewColumns();
  void BuildPageParking();
  void BuildDebugLogWindow();
  void BuildColumnViews();
  void ConnectHandlers();
  void CollectOptionControls();
  TStringGrid* NewGrid(const char* name, QWidget* parent);
  QSplitter* NewPageSplitter(QWidget* page, const char* name, TPanel* left, QWidget* right);
  // tables (MainWindowTables.cpp)
  bool LoadTableFile(TStringGrid* grid, const QString& fileName, const char* resource,
                     bool (*fits)(const TStringGrid&), bool endsProgramWhenUnreadable,
                     const QString& unreadableMessage, bool* fromFile);
  // layout file
  void RestoreLayout();
  void StoreLayout();
  void MoveInto(QWidget* control, QWidget* holder);

  // metadata tab (MetadataEditor.cpp, MetadataKeyLists.cpp)
  void ConnectMetadataHandlers();
  void FillItemGrid(int section);
  void AddSectionItem(int section, int entry, bool force);
  void SectionSelectCell(int section, int col, int row);
  void SectionEditingDone(int section);
  void SectionKeyUp(int section, int key);
  void ShowMetaPanel(TPanel* shown, TPanel* parked);
  TStringGrid* SectionGrid(int section) const;
  QComboBox* SectionCombo(int section) const;
  QString FConfigFolderGiven;
  TForm3* FMenuHintWindow = nullptr;
  bool FFormShowDone = false;
  std::vector<std::pair<QString, QObject*>> FOptionControls;  // check boxes and option menu items
  bool FShownOnce = false;
  bool FCloseAccepted = false;
  bool FTerminateRequested = false;
  bool FDestroyed = false;
  TBoxesPage* FBoxesPage = nullptr;
  TMessageLine* FMessageLine = nullptr;
  TDebugLogWindow* FDebugLogWindow = nullptr;
  TSpecialOptionsDialog* FSpecialOptions = nullptr;
  TColumnViews* FColumnViews = nullptr;
  std::unique_ptr<TWindowHost> FHost;  // the model's host while this window lives
};

// The main window of the program (set by the main program; null without one).
extern TForm1* Form1;
