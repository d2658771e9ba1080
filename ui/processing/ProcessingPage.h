#pragma once
// The processing page (tab "Pre-Process"): the target folder and its check,
// the naming options, the destination names with their notes and warnings,
// the queue in sgProcessList with the write status of each file, Go, the
// reload of the written copies with its banner, revert, the two process logs
// and the photo view that shows each photo copy as it is checked.
//
// The page owns its widgets (object names as the settings and tests know
// them), builds them and handles their events. The model's host (TWindowHost)
// reaches the logs, the photo view and the write status through the window's
// ProcessingPage(); the page asks the window only through THost.
//   ProcessingPage.cpp       target folder, destination names, the process list, Go, revert
//   ProcessingPageViews.cpp  building, wiring, hover texts, logs, photo view, write status
//   ProcessingLogic.h        the page's rules and texts, without widgets
//   FolderPicker.h           the folder picker
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/FileViewHost.h"

class QCheckBox;
class QImage;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTimer;
class QToolButton;
class TMP4File;
class TMP4List;
class THintFence;
class TPanel;
class TStringGrid;

class TProcessingPage : public QWidget {
  Q_OBJECT

 public:
  // What the page asks of the window, besides what every file view asks (TFileViewHost).
  class THost : public TFileViewHost {
   public:
    virtual bool PageShown() = 0;  // the processing tab is the current tab
    // A write run or a revert is under way (the window's busy flag). A revert
    // sets it without the window's run signals.
    virtual bool RunBusy() = 0;
    virtual void SetRevertBusy(bool busy) = 0;
    // Files load, leave the list or a run writes: Go and revert wait.
    virtual bool FileListBusy() = 0;
    // An option of the window by its control name (the reload options of the special options).
    virtual bool Option(std::string_view controlName) = 0;
    // The write-all run over the loaded files, with the model's host; what
    // the host still holds is shown before it returns.
    virtual void WriteAllFiles() = 0;
    // The files of these ids leave the list (nothing is deleted from disk).
    virtual void RemoveFiles(const std::vector<int32_t>& ids) = 0;
    virtual void LoadFiles(const QStringList& names) = 0;
  };

  TProcessingPage(std::unique_ptr<THost> host, QWidget* parent);

  // The photo view (in its holder) stands in the window's left column of the page.
  QWidget* PhotoView() const;
  // sgProcessList is one of the window's file grids (selection, sorting).
  TStringGrid* ProcessGrid() const { return sgProcessList; }
  // The anchors of the tutorial callouts 5 and 6.
  QWidget* SelectFolderButton() const;
  QWidget* GoButton() const;

  // ---- target folder ----
  QString TargetFolder() const { return FTargetFolder; }
  void SetTargetFolder(const QString& folder);
  // The folder of the settings file: set, and shown in the field as stored.
  void LoadTargetFolder(const QString& folder);
  bool UseCustomFolderPicker() const { return FUseCustomSelectDirectoryDialog; }
  void SetUseCustomFolderPicker(bool custom) { FUseCustomSelectDirectoryDialog = custom; }
  QString ChooseTargetFolder();
  bool PrecheckTargetFolder();
  void SetGoButtonState(bool enabled, const std::string& reason);
  // Starts the watch of the target folder (at the window's first show).
  void StartTargetFolderWatch();

  // ---- destination names, notes and warnings, the queue ----
  void PrepareProcessList();
  // Go (also what a click on btnGoProcess does).
  void Go();
  // Revert (what a click on btnRevertFiles does).
  void Revert();
  // One second of the reload banner's countdown.
  void CountDownBanner();

  // ---- what the write-all run's host shows ----
  // The two process logs: one line each call; clearing empties both.
  void ProcessLogSuccess(const std::string& line);
  void ProcessLogError(const std::string& line);
  // Lines held during a run, appended in one go to each log: each text is
  // its lines joined by '\n' (UTF-8), and a log given no lines is left alone.
  void AppendProcessLogLines(std::string_view successText, int successLines, std::string_view errorText,
                             int errorLines);
  void ClearProcessLogs();
  int ProcessLogErrorCount() const { return FProcessLogErrors; }
  void ClearPhotoView();
  // Shows a decoded photo (rows of RGB bytes, width * 3 per row) in the photo view.
  void ShowPhotoView(int32_t width, int32_t height, const std::vector<uint8_t>& rgb);
  void ShowPhotoView(const QImage& image);
  // The photo view shows photos only: cleared and hidden for a video or no file.
  void HidePhotoView();
  // The write status of the file's row ("Succes!", ...).
  void SetWriteStatus(int32_t fileID, const char* status);
  // Rows the run did not reach ("Queued") read "Not written".
  void MarkUnreachedRowsNotWritten();
  // From the start of Go's write until its write status column is complete:
  // the list of files stays as the marks name it.
  bool HoldsRunMarks() const { return FMarkingRun; }
  // The texts of the disabled-Go info in their background darkened (at the first show).
  void StyleDisabledGoInfo();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void ConnectHandlers();
  void OnSelectTargetFolderClick();
  // edtTargetFolder's text and hint.
  void ShowTargetFolderText(const QString& text);
  int ApplyDateToFileNames();
  int ApplyGPExtensionWorkaround();
  int CountTargetFolderFiles();
  void AddProcessWarning(int count, const QString& text);
  void FillProcessGrid();
  void MarkTargetFolderUsed();
  // After a run: the sources of the ids given leave the list and the written
  // copies are loaded.
  void ReloadWrittenFiles(const std::vector<std::string>& names, const std::vector<int32_t>& removedSources);
  void TargetFolderWatchTick();
  int CountRevertibleFiles();
  void RevertFiles();
  void optcbCircumventGPbugChange();
  void optcbAddDateToFileNameChange();
  void optcbReplaceExistingDateInFileNameChange();

  std::unique_ptr<THost> FHost;
  QString FTargetFolder = QStringLiteral("*invalid folder*");
  bool FTargetFolderValid = false;
  int FTargetFileCount = 0;  // files in the target folder at the last tick of the watch
  int FProcessLogErrors = 0;
  bool FDuplicateDestNames = false;
  // From the start of Go's write until its write status column is complete:
  // the list holds that run's marks, and nothing fills it anew meanwhile.
  bool FMarkingRun = false;
  bool FGoing = false;  // from Go's start to its end: Go and revert wait
  int FConflictingTargetFiles = 0;  // files of the target folder that copies would replace, at the last list
  bool FUseCustomSelectDirectoryDialog = true;

  QLineEdit* edtTargetFolder = nullptr;
  QToolButton *btnSelectTargetFolder = nullptr, *btnGoProcess = nullptr, *btnRevertFiles = nullptr;
  TPanel *pnlNoValidTargetFolderOrange = nullptr, *pnlShowDisabledGoButtonInfo = nullptr;
  QPlainTextEdit *memDisabledGoButtonInfo1 = nullptr, *memDisabledGoButtonInfo2 = nullptr,
                 *memProcessLogSuccess = nullptr, *memProcessLogErrors = nullptr;
  QLabel* FDisabledGoInfoIcon = nullptr;  // "Image12": its hover shows the reason
  QLabel* FBannerText = nullptr;          // "Label3": the text of the orange banner
  QLabel* FBannerCountdown = nullptr;     // "Label10": the seconds the banner has left
  QLabel* FPhotoView = nullptr;           // "Image2": each photo copy as it is checked
  THintFence* FPhotoHolder = nullptr;     // what is shown and hidden of the photo view
  TStringGrid *sgProcessList = nullptr, *sgProcessWarnings = nullptr;
  QCheckBox *optcbAddDateToFileName = nullptr, *optcbReplaceExistingDateInFileName = nullptr,
            *optcbCircumventGPbug = nullptr, *optcbCircumventGPbugRemMP4 = nullptr;
  QTimer* FTargetFolderWatch = nullptr;   // "ttCheckDeletedFilesTargetFolder", 400 ms
  QTimer* FBannerTimer = nullptr;         // "tmrOpenProcessedFilesTimer", 1000 ms
};
