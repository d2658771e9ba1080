#pragma once
// TForm1, the main window: the pages, the file list and the current file, and the
// signals the pages follow. Its code is spread over files by area; the pages'
// own code is in their folders.
//   MainWindow.cpp                         construction, options by control name
//   FileList.cpp                           opening files, the current file, selection, removal
//   FileGrids.cpp                          filling and drawing sgMain; drawing sgGeotag
//   MainWindowPagesDatesLocations.cpp      pages 0 (dates; the page is dates/DatesPage.h) and 1 (locations)
//   MainWindowPagesMetadataProcessing.cpp  pages 2 (metadata) and 3 (processing)
//   MainWindowPageBoxes.cpp                page 4 (boxes; the page itself is boxes/BoxesPage.h)
//   dates/       the dates page: its grid, root source, reference, desired time and offset; the shift presets
//   locations/   page 1 itself (locations/LocationsPage.h): the location grid, editor and presets
//   metadata/    the metadata page: the item editor and the metadata-key lists
//   processing/  the processing page: target folder, process list, Go, revert
//   viewer/      page 5, the video preview and the general information
//   boxes/       the box inspector
//   shell/       the model's host, start-up and shut-down, layout, menus, tabs,
//                messages, data tables, side windows, settings, parked controls
//   widgets/     panels, grids, check-box headers, faders, hex view
#include <QElapsedTimer>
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
class TGeneralInfoGrid;
class TPreview;
class TViewerPage;
class TBoxesPage;
class TLocationsPage;
class TMetadataPage;
class TProcessingPage;
class TDatesPage;
class TMessageLine;
class TDebugLogWindow;
class TSpecialOptionsDialog;
class TColumnViews;
class TDataTables;
class TMainMenu;

class TWindowHost;

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  // ---- the window's interface: what the program, the pages' tests and the
  // benches use. Everything else below is the window's own. ----

  // configFolder: the configuration folder to use (tests pass a temporary
  // folder). Empty: the environment variable VELTRANO_CONFIG_DIR when set,
  // else the folder that ChooseConfigFolder finds.
  explicit TForm1(const QString& configFolder = QString(), QWidget* parent = nullptr);
  ~TForm1() override;

  // start-up and shut-down
  // The configuration folder rule: the program's folder when a file can be
  // created there, else the per-user application folder (created when
  // missing) when a file can be created there, else empty. Folders given
  // with or returned with a trailing '/'.
  static QString FindConfigFolder(const QString& programFolder, const QString& appConfigFolder);
  QString ConfigFolder() const { return FConfigFolder; }  // with a trailing '/', or empty
  QString VersionText() const { return FVersionText; }    // "Veltrano …", the window's title
  bool DisclaimerAgreed() const { return optDisclaimerAgreed; }
  // Asks the application to end. Queued: it also works before the event loop runs.
  void RequestTerminate();
  bool TerminateRequested() const { return FTerminateRequested; }
  bool FormShowDone() const { return FFormShowDone; }
  // The menu-hint window (created by the main program) and its show time of the splash.
  void SetMenuHintWindow(TForm3* window) { FMenuHintWindow = window; }
  int SplashMilliseconds = 800;

  // the file list and the current file
  void LoadFiles(const QStringList& names);  // as the open dialog's choice
  TMP4List* FileList() const { return FFileList.get(); }
  void SetCurrentFile(int32_t id);
  TMP4File* CurrentFile() const { return FCurrentFile; }  // null when none
  int32_t CurrentFileID() const;                          // -1 when none
  // A load, a removal or a write run (up to the end it shows, and until the
  // processing page has completed its marks) is under way: the deleted-file
  // watch waits, and opening, deleting and sorting are refused.
  bool FileListBusy() const;
  // Fills sgMain, sgDates and sgGeotag from the file list again (what a sort or
  // an option of the grids does; the benches time it).
  void FillFileGrids();

  // the pages and the window's parts
  void ShowTab(int index);
  int CurrentPage() const;
  TDatesPage* DatesPage() const { return FDatesPage; }
  TLocationsPage* LocationsPage() const { return FLocationsPage; }
  TMetadataPage* MetadataPage() const { return FMetadataPage; }
  TProcessingPage* ProcessingPage() const { return FProcessingPage; }
  TBoxesPage* BoxesPage() const { return FBoxesPage; }
  TViewerPage* ViewerPage() const { return FViewerPage; }
  TPreview* Preview() const { return FPreview; }
  TGeneralInfoGrid* GeneralInfo() const { return FGeneralInfo; }
  TColumnViews* ColumnViews() const { return FColumnViews; }
  TMessageLine* MessageLine() const { return FMessageLine; }
  TDebugLogWindow* DebugLogWindow() const { return FDebugLogWindow; }
  TSpecialOptionsDialog* SpecialOptions() const { return FSpecialOptions; }

  // what the model's host and the pages ask of the window
  void DebugLog(const std::string& line);
  // Name of a Nikon NCTG tag from the Nikon-tag table; the number text when not there.
  std::string NikonTagName(const std::string& family, const std::string& number);
  // State of an option check box or check menu item by its control name; unknown names are false.
  bool Option(std::string_view controlName);
  // Sets an option by its control name (a check box's handler runs, a menu item's does not).
  void SetOption(std::string_view controlName, bool value);
  // True once per Esc pressed since the last call; it also sets the stop of a run.
  bool EscPressed();
  void ShowMessageLine(const QString& text, int level, bool flash);
  bool InfoDialog(const QString& text, bool showCheck);
  bool YesNoDialog(const QString& text);
  bool ShowProcessFinishedDialog();

 private:
  // ---- the window's own ----

  // ---- what the model's host (ui/shell/WindowHost.h) asks of the window ----
  // Lines stamped with the times they were logged at, appended in one go.
  // The lines are moved out; the caller's vector keeps its buffer.
  void DebugLogLines(std::vector<std::pair<QTime, std::string>>&& lines);

  // ---- start-up and shut-down ----
  void FormCreate();
  void FormShow();
  bool FormCloseQuery();
  void FormClose();
  void FormDestroy();
  void ChooseConfigFolder();
  void TimerShowInitialDialogTimer();

  // ---- message line, dialogs, stop key, menu hints, debug log ----
  void ShowMenuHint(const QString& text);
  void FormKeyUp(int key);
  void actViewDebugLogExecute();
  bool OpenInTextEditor(const QString& fileName);  // false when no editor took it

  // ---- tabs, layout, appearance ----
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


  // ---- video preview and general information (MainWindowPageViewer.cpp) ----
  // The player with its control bar and the general information follow the
  // current file and the page shown; the window moves them into the page's holders.
  void ApplyNeverShowPreview();
  // ---- processing tab (processing/ProcessingPage.h) and write run ----
  // Pumps the message queue once, then turns a pending Esc into the stop flag.
  bool StopRequested();
  void ClearStopRequested();
  // The write-all run with the model's host; what the host holds is shown before it returns.
  void WriteAllFiles();

  // ---- grid keys and clicks ----
  bool FFillingMainGrid = false;  // sgMain's column widths change in a fill

  // ---- file list and current file (FileList.cpp) ----
  void OpenFilesFromMenu();
  void CollectExeFolderFiles(QStringList& list);
  void CollectDialogFiles(QStringList& list);
  TMP4File* FindFileByID(int32_t id) const;
  // column: the current column to keep (-1: the grid's own, which a refill has lost).
  void SelectCurrentFileRow(TStringGrid* grid, int column = -1);
  void SelectFileByGridRow(TStringGrid* grid, int row);
  void SyncGridSelections(TStringGrid* sender);
  void HandleFileGridClick(int col, int row, TStringGrid* grid);
  void SelectAllGridRows(TStringGrid* grid);
  void RemoveSelectedFiles(TStringGrid* grid);
  // Delete on a file grid: the selected files go, and the file then in the
  // cursor's row becomes current.
  void RemoveSelectedFilesKeepingCursorRow(TStringGrid* grid);
  void RemoveAllFiles();
  void RemoveMissingFiles();
  void RemoveFilesByID(const std::vector<int32_t>& ids);
  void StopPreviewForRemovedFile();
  void ResortFileList(TStringGrid* grid);
  void GeneralGridMouseUp(TStringGrid* grid, Qt::KeyboardModifiers modifiers);
  void WorkGridKeyUp(TStringGrid* grid, int key, Qt::KeyboardModifiers modifiers);
  void GeneralSGHeaderClickToResortG_MP4List(TStringGrid* grid, int column);
  void ttCheckDeletedFilesTimer();
  void ConnectFileList();
  // A load lets the queue run at most once per pump interval, between files
  // and (through the model's host) within a file of many boxes.
  bool LoadPumpDue() const;
  void PumpLoad();
  bool FLoadingFiles = false;
  QElapsedTimer FLoadSincePump;
  bool FCloseAfterLoad = false;  // the window was closed during a load
  bool FHoldRefresh = false;     // the end of a load refreshes the tab once

  // ---- file grids (FileGrids.cpp) ----
  void SetupFileGrids();
  void FillMainGrid();
  void ClampColumnWidth(TStringGrid* grid, int index);
  void SelectGreyOut(int level);  // the grids' titles and the dates page follow a grey-out level chosen
  QString FileGridHint(const TStringGrid* grid, int column) const;

  // ---- fields shared by the window's parts ----
  QString FVersionText;
  int FBaseFontSize = 9;
  QString FConfigFolder;  // with a trailing '/', or empty
  TCheckBoxHeader* FTimeSourceHeader = nullptr;
  std::unique_ptr<TMP4List> FFileList;
  TMP4File* FCurrentFile = nullptr;  // owned by FFileList; null when none
  bool optDisclaimerAgreed = false;
  bool FBusyProcessing = false;
  // The write-all run from its start to its end shown (the current file
  // again, the finished dialog): the list holds the run's marks meanwhile.
  bool FWritingAll = false;
  void SetRunBusy(bool busy);
  // While files load or a run writes, the window is painted at most once per
  // kPaintInterval, the first time one interval after the work began: each
  // pump of the queue would paint whatever changed since the last one (a
  // status text, a mark, the progress), file after file. The work's end
  // paints what is held at once.
  static constexpr qint64 kPaintInterval = 100;  // ms: ten pictures a second
  void StartPacedPaints();
  bool HoldPaint();
  void ReleaseHeldPaint();
  QElapsedTimer FSincePaint;
  bool FPaintHeld = false;
  bool FEscPending = false;
  bool FStopRequested = false;
  bool FRemovingFiles = false;
  // From the splash until the disclaimer is answered on a start before it
  // was agreed: the window and its controls take no input (see eventFilter).
  bool FAwaitingDisclaimer = false;
  unsigned FFileListChanges = 0;  // counts the loads and removals begun
  bool FPreventAppCrashByClosingPlayer = true;
  QString FSettingsFileName;
  QString FLayoutFileName;

  // ---- controls (objectName = member name, but the top bar's, the menu entries' and the message line's kept names: see their builders) ----
  TMainMenu* FMainMenu = nullptr;  // MainMenu1 (ui/shell/MainMenu.h)

  // top bar and status bars
  TPanel *pnlTop = nullptr, *pnlTopLeftFill = nullptr;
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
  QTimer *TimerShowInitialDialog = nullptr, *ttCheckDeletedFiles = nullptr;

  // shared controls and their holders
  TStringGrid* sgMain = nullptr;
  TPanel *pnlLeftT0 = nullptr, *pnlLeftT1 = nullptr, *pnlLeftT2 = nullptr, *pnlLeftT3 = nullptr,
         *pnlLeftT4 = nullptr, *pnlLeftT5 = nullptr, *pnlLeftT6 = nullptr, *pnlLeftT7 = nullptr;
  TPanel *pnlFileStringgridHOLDER0 = nullptr, *pnlFileStringgridHOLDER1 = nullptr,
         *pnlFileStringgridHOLDER2 = nullptr, *pnlFileStringgridHOLDER4 = nullptr,
         *pnlFileStringgridHOLDER5 = nullptr, *pnlFileStringgridHOLDER6 = nullptr;
  TPanel *pnlGeneralInfoHolder0 = nullptr, *pnlGeneralInfoHolder1 = nullptr,
         *pnlGeneralInfoHolder2 = nullptr, *pnlGeneralInfoHolder3 = nullptr,
         *pnlGeneralInfoHolder4 = nullptr, *pnlGeneralInfoHolder5 = nullptr;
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

  // page 0: dates (ui/dates/DatesPage.h); the window's preview button and the main
  // grid's holder with the time-source check boxes stand in its columns
  TPanel *pnlSGCheckBoxes1 = nullptr, *pnlSGCheckBoxes2 = nullptr;
  QToolButton* btnBOOLPreviewTAB0 = nullptr;

  // page 1: locations (ui/locations/LocationsPage.h); the shared panels' holders stand on its left and above it

  // page 2: metadata (ui/metadata/MetadataPage.h); the shared panels' holders stand on its left

  // page 3: processing (ui/processing/ProcessingPage.h); the shared panels' holders and
  // the page's photo view stand on its left

  // page 4: boxes (ui/boxes/BoxesPage.h); the shared panels' holders stand on its left
  QToolButton* btnBOOLPreviewTAB4 = nullptr;

  // page 5: viewer (ui/viewer/ViewerPage.h); the shared panels' holders stand on its left

  // page 6: parked controls, data tables (ui/shell/DataTables.h), special options
  TDataTables* FDataTables = nullptr;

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
  // The window's side of each page's and part's host (in the files that build them),
  // and of the model's host. What the pages' hosts share is answered once (TPageHost).
  template <class TBase>
  class TPageHost;
  class TDatesHost;
  class TLocationsHost;
  class TMetadataHost;
  class TProcessingHost;
  class TBoxesHost;
  class TPreviewHost;
  class TDebugLogHost;
  class TColumnViewsHost;
  class TDataTablesHost;
  friend class TWindowHost;
  // The file grids' cell painting and their keys, focus and the close during a load.
  class TFileGridDelegate;
  class TFileListWatch;
  // The settings unit reads and writes the window's options and panels.
  friend void LoadSettings(TForm1& form, const QString& fileName);
  friend bool SaveSettings(TForm1& form, const QString& fileName);
  friend void ReadWindowLayout(TForm1& form, const QString& fileName);
  friend bool WriteWindowLayout(const TForm1& form, const QString& fileName);
  // Sort tag of a file grid's column (sgMain's from its column table).
  int FileGridColumnTag(const TStringGrid* grid, int column) const;

  // the side windows (MainWindowSideWindows.cpp)
  void DoShowSplash();
  void DoShowDisclaimer();
  void DoShowAbout();
  // building (MainWindowLayout.cpp and the page files)
  void BuildControls();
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
  void BuildPreview();
  void BuildPageViewer();
  void BuildVideoPreview();
  void ParkPreview();
  void SplitPreviewColumns();
  void BuildPageParking();
  void BuildDebugLogWindow();
  void BuildColumnViews();
  void ConnectHandlers();
  void CollectOptionControls();
  TStringGrid* NewGrid(const char* name, QWidget* parent);
  QSplitter* NewPageSplitter(QWidget* page, const char* name, TPanel* left, QWidget* right);
  // layout file
  void RestoreLayout();
  void StoreLayout();
  void MoveInto(QWidget* control, QWidget* holder);

  QString FConfigFolderGiven;
  TForm3* FMenuHintWindow = nullptr;
  bool FFormShowDone = false;
  std::vector<std::pair<QString, QObject*>> FOptionControls;  // check boxes and option menu items
  bool FShownOnce = false;
  bool FCloseAccepted = false;
  bool FTerminateRequested = false;
  bool FDestroyed = false;
  TBoxesPage* FBoxesPage = nullptr;
  TLocationsPage* FLocationsPage = nullptr;
  TMetadataPage* FMetadataPage = nullptr;
  TProcessingPage* FProcessingPage = nullptr;
  TPreview* FPreview = nullptr;
  TGeneralInfoGrid* FGeneralInfo = nullptr;
  TViewerPage* FViewerPage = nullptr;
  TDatesPage* FDatesPage = nullptr;
  TMessageLine* FMessageLine = nullptr;
  TDebugLogWindow* FDebugLogWindow = nullptr;
  TSpecialOptionsDialog* FSpecialOptions = nullptr;
  TColumnViews* FColumnViews = nullptr;
  std::unique_ptr<TWindowHost> FHost;  // the model's host while this window lives
};

// The main window of the program (set by the main program; null without one).
extern TForm1* Form1;

// Whether a widget of the window is one a user works with (it shows
// something or takes input), as opposed to a container of such widgets.
bool IsWorkingControl(const QWidget* w);
