#pragma once
// TWindowHost: the model's host (IModelHost) for the main window. Every call
// of the model reaches the window through here: options, dialogs, the debug
// log, the stop key, the progress display, and on the processing page the
// process logs, the write-status column of the process list and the photo view.
//
// The message queue is pumped once per file of a run, and during a copy at
// every few progress reports or once kPumpInterval has passed, so that Esc
// stops a run as soon as ever; the compare of a copy, which the stop key does
// not stop, pumps only once kPumpInterval has passed. What a run shows for each
// file and each block is put into the window at most as often as the window is
// painted during a run (TForm1::kPaintInterval) instead, since each change
// there costs the window a layout and a paint: while a write run holds the busy
// flag, the debug-log and process-log lines are held and appended in one go
// (the debug-log lines also while files load; the window flushes at the load's
// end), only the last photo is drawn, and the progress display takes the last
// report or clear. The write-status marks are set at once (the user stops a run
// by what the process list says). The first update after a quiet interval is
// set at once, so a single event is never late. What is held is also put out,
// in the order it came, before anything that shows or reads the window's state
// (a dialog, the current file, the go button, the target check) and when the
// busy flag drops; the log lines only after the run's closing lines
// ("FINISHED"), at the window's flush when the run returns (or a dialog before
// it): appended in one go, a log lays out only the lines it shows, where a
// single line appended after many lays out every line before it.
#include <QElapsedTimer>
#include <QTime>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/ModelHost.h"

class TForm1;
class TProcessingPage;

class TWindowHost final : public IModelHost {
 public:
  // A copy's progress reports pump the message queue every kReportsPerPump
  // reports (a copy reports about 50 steps), or at the first report after
  // kPumpInterval; the reports of a loop that does not ask for the stop key
  // between them (the compare) only at the first after kPumpInterval.
  static constexpr int kReportsPerPump = 4;
  static constexpr int kPumpInterval = 10;  // ms

  explicit TWindowHost(TForm1& form);
  ~TWindowHost() override;
  TWindowHost(const TWindowHost&) = delete;
  TWindowHost& operator=(const TWindowHost&) = delete;

  // Puts every held log line, the photo and the progress report into the
  // window, and ends a run's closing.
  void Flush();

  void DebugLog(const std::string& line) override;
  void MessageBox(const std::string& text) override;
  std::string NikonTagName(const std::string& family, const std::string& number) override;
  bool Option(std::string_view controlName) override;
  bool EscPressed() override;
  void ProcessMessages() override;
  void ShowCopyProgress(const std::string& status, const std::string& fileName, int32_t percent, int32_t mbps,
                        bool clear) override;

  TMP4List* FileList() override;
  bool PrecheckTargetFolder() override;
  void SetGoButtonState(bool enabled, const std::string& reason) override;
  void ProcessLogSuccess(const std::string& line) override;
  void ProcessLogError(const std::string& line) override;
  void ClearProcessLogs() override;
  int32_t ProcessLogErrorCount() override;
  void MarkProcessListSuccess(int32_t fileID) override;
  void MarkProcessListFailed(int32_t fileID) override;
  void SetMainGridEnabled(bool enabled) override;
  void SetStatusText(const std::string& text) override;
  void ClearPhotoView() override;
  void ShowPhotoView(int32_t width, int32_t height, const std::vector<uint8_t>& rgb) override;
  void SetBusyProcessing(bool busy) override;
  bool StopRequested() override;
  void ClearStopRequested() override;
  int32_t CurrentFileID() override;
  void SetCurrentFile(int32_t fileID) override;
  bool ShowProcessFinishedDialog() override;
  bool InfoDialog(const std::string& text, bool withDontShowAgain) override;
  void SetOption(std::string_view controlName, bool value) override;

 private:
  // True (and the clock restarted) when the paint interval has passed since the last update.
  bool ShowDue();
  // What Flush puts out but the process-log lines.
  void FlushShown();
  // Before what shows or reads the window's state: Flush, but during a
  // run's closing only FlushShown.
  void FlushBeforeWindowState();
  bool HasHeld() const;
  // Pumps the message queue: input (Esc), timers, paints.
  void Pump();
  void ClearProgressDisplay();
  void SetWriteStatus(int32_t fileID, const char* status);
  void ShowHeldProgress();
  // The processing page: the process logs, the photo view, the write status, the target check.
  TProcessingPage& Page();

  enum class TPhoto { Unchanged, Cleared, Shown };

  TForm1& FForm;
  bool FBatching = false;  // a write run holds the busy flag
  // The run has dropped the busy flag and logs its closing lines: the
  // process-log lines are held until the next Flush.
  bool FClosing = false;
  // Held lines keep their buffers from run to run: a run logs a few lines per
  // file, and the window's own part of it stays free of their allocations.
  std::vector<std::pair<QTime, std::string>> FDebugLines;  // stamped as they came
  struct THeldLog {
    std::string Text;  // the lines as they came, joined by '\n'
    int32_t Lines = 0;
    void Add(const std::string& line);
    void Clear();
  };
  THeldLog FSuccessLog, FErrorLog;
  TPhoto FPhoto = TPhoto::Unchanged;
  std::vector<uint8_t> FPhotoRgb;  // the photo to draw: rows of RGB bytes
  int32_t FPhotoWidth = 0, FPhotoHeight = 0;
  QElapsedTimer FSinceShown, FSincePump;
  int FReportsSincePump = 0;
  bool FEscAsked = false;  // the stop key was asked for since the last report
  struct TProgress {
    std::string Status, FileName;  // made texts of the window only when shown
    int32_t Percent = 0, Mbps = 0;
    bool Clear = false;  // the display emptied
  };
  TProgress FProgress;  // the last report, not shown yet while FProgressHeld
  bool FProgressHeld = false;
};
