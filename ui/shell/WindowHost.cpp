#include "ui/shell/WindowHost.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <algorithm>
#include <string_view>

#include "model/MediaFile.h"
#include "ui/shell/DebugLogWindow.h"
#include "ui/shell/Dialogs.h"
#include "ui/MainWindow.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/processing/ProcessingLogic.h"
#include "ui/widgets/ModelTexts.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

// QProgressBar::setValue paints the bar at once, and with it whatever else
// of the window waits for a paint; with the bar's updates off the new value
// is painted at the next pump, with the rest.
void SetProgressValue(QProgressBar& bar, int value) {
  if (bar.value() == value) return;
  bar.setUpdatesEnabled(false);
  bar.setValue(value);
  bar.setUpdatesEnabled(true);  // asks for the paint
}
}  // namespace

TWindowHost::TWindowHost(TForm1& form) : FForm(form) {}

TWindowHost::~TWindowHost() = default;

TProcessingPage& TWindowHost::Page() { return *FForm.ProcessingPage(); }

// ---- batching ----

bool TWindowHost::ShowDue() {
  if (FSinceShown.isValid() && FSinceShown.elapsed() < TForm1::kPaintInterval) return false;
  FSinceShown.start();
  return true;
}

void TWindowHost::Pump() {
  QCoreApplication::processEvents();
  FSincePump.start();
  FReportsSincePump = 0;
}

bool TWindowHost::HasHeld() const {
  return !FDebugLines.empty() || FSuccessLog.Lines > 0 || FErrorLog.Lines > 0 || FPhoto != TPhoto::Unchanged ||
         FProgressHeld;
}

void TWindowHost::Flush() {
  FlushShown();
  FClosing = false;
  if (FSuccessLog.Lines > 0 || FErrorLog.Lines > 0) {
    Page().AppendProcessLogLines(FSuccessLog.Text, FSuccessLog.Lines, FErrorLog.Text, FErrorLog.Lines);
    FSuccessLog.Clear();
    FErrorLog.Clear();
  }
}

void TWindowHost::FlushBeforeWindowState() { FClosing ? FlushShown() : Flush(); }

void TWindowHost::FlushShown() {
  if (!FDebugLines.empty()) {
    FForm.DebugLogLines(std::move(FDebugLines));  // moves the lines out, not the buffer
    FDebugLines.clear();
  }
  ShowHeldProgress();
  if (FPhoto == TPhoto::Cleared) Page().ClearPhotoView();
  if (FPhoto == TPhoto::Shown) Page().ShowPhotoView(FPhotoWidth, FPhotoHeight, FPhotoRgb);
  FPhoto = TPhoto::Unchanged;
}

// ---- messages, options, stop key, progress ----

// A load of files logs for each file too: its lines are held as a run's
// are, put out once per interval, and at its end (the window flushes then).
void TWindowHost::DebugLog(const std::string& line) {
  if (!FBatching && !FForm.FLoadingFiles) return FForm.DebugLog(line);
  FDebugLines.emplace_back(LocalTimeOfDay(QDateTime::currentMSecsSinceEpoch()), line);
  if (!FBatching && ShowDue()) Flush();
}

void TWindowHost::MessageBox(const std::string& text) {
  Flush();
  Dialogs::ShowMessage(&FForm, Text(text));
}

std::string TWindowHost::NikonTagName(const std::string& family, const std::string& number) {
  return FForm.NikonTagName(family, number);
}

bool TWindowHost::Option(std::string_view controlName) { return FForm.Option(controlName); }

bool TWindowHost::EscPressed() {
  FEscAsked = true;
  return FForm.EscPressed();
}

// Only a load of the window's own lets the queue run within a file: there
// the file is not yet in the list, and what the user may do meanwhile is
// what they may do between two files.
void TWindowHost::ProcessMessages() {
  if (FForm.LoadPumpDue()) FForm.PumpLoad();
}

// Speed, file name and status word in the status bar, percent in
// ProgressBar1. A report is held and shown once per interval (and at every
// flush); so is a clear during a run (each copy clears the display at its
// end, and the next one fills it a moment later), while another clear shows
// at once. The message queue is pumped every kReportsPerPump reports of a
// loop that asks for the stop key between them, so that Esc reaches the
// window between the blocks of even a fast copy, and at the first report
// once kPumpInterval has passed: the compare of a small copy reports about
// 50 times in a millisecond, and a pump at every fourth would cost more than
// the compare.
void TWindowHost::ShowCopyProgress(const std::string& status, const std::string& fileName, int32_t percent,
                                   int32_t mbps, bool clear) {
  if (clear && !FBatching) {
    FProgressHeld = false;
    ClearProgressDisplay();
  } else {
    // Into the held report's own strings: a run reports thousands of times.
    FProgress.Status.assign(clear ? std::string_view() : std::string_view(status));
    FProgress.FileName.assign(clear ? std::string_view() : std::string_view(fileName));
    FProgress.Percent = percent;
    FProgress.Mbps = mbps;
    FProgress.Clear = clear;
    FProgressHeld = true;
  }
  if (FProgressHeld && ShowDue()) Flush();
  if (std::exchange(FEscAsked, false)) ++FReportsSincePump;
  if (FReportsSincePump >= kReportsPerPump || !FSincePump.isValid() || FSincePump.elapsed() >= kPumpInterval)
    Pump();
}

void TWindowHost::ClearProgressDisplay() {
  FForm.ProgressBar1->setMaximum(100);
  SetProgressValue(*FForm.ProgressBar1, 0);
  // An empty label is left alone: a clear paints it again all the same.
  for (QLabel* panel : {FForm.StatusBar1Panel0, FForm.StatusBar1Panel1, FForm.StatusBar1Panel2})
    if (!panel->text().isEmpty()) panel->clear();
}

void TWindowHost::ShowHeldProgress() {
  if (!FProgressHeld) return;
  FProgressHeld = false;
  const TProgress& p = FProgress;
  if (p.Clear) return ClearProgressDisplay();
  FForm.ProgressBar1->setMaximum(100);
  FForm.StatusBar1Panel2->setText(Text(p.Status));
  FForm.StatusBar1Panel1->setText(Text(p.FileName));
  FForm.StatusBar1Panel0->setText(QString::number(p.Mbps) + QStringLiteral(" MB/s"));
  SetProgressValue(*FForm.ProgressBar1, std::clamp(p.Percent, 0, 100));
}

// ---- the write-all run ----

TMP4List* TWindowHost::FileList() { return FForm.FileList(); }

bool TWindowHost::PrecheckTargetFolder() {
  Flush();
  return Page().PrecheckTargetFolder();
}

void TWindowHost::SetGoButtonState(bool enabled, const std::string& reason) {
  FlushBeforeWindowState();
  Page().SetGoButtonState(enabled, reason);
}

void TWindowHost::ProcessLogSuccess(const std::string& line) {
  if (!FBatching && !FClosing) return Page().ProcessLogSuccess(line);
  FSuccessLog.Add(line);
}

void TWindowHost::ProcessLogError(const std::string& line) {
  if (!FBatching && !FClosing) return Page().ProcessLogError(line);
  FErrorLog.Add(line);
}

void TWindowHost::THeldLog::Add(const std::string& line) {
  if (Lines++ > 0) Text += '\n';
  Text += line;
}

void TWindowHost::THeldLog::Clear() {
  Text.clear();  // the buffer stays
  Lines = 0;
}

void TWindowHost::ClearProcessLogs() {
  FSuccessLog.Clear();
  FErrorLog.Clear();
  Page().ClearProcessLogs();
}

// The held error lines count as logged.
int32_t TWindowHost::ProcessLogErrorCount() {
  return Page().ProcessLogErrorCount() + FErrorLog.Lines;
}

// A mark shows at once: the user stops a run by what the list shows.
void TWindowHost::MarkProcessListSuccess(int32_t fileID) { SetWriteStatus(fileID, kWriteStatusSuccess); }

void TWindowHost::MarkProcessListFailed(int32_t fileID) { SetWriteStatus(fileID, kWriteStatusFailed); }

void TWindowHost::SetWriteStatus(int32_t fileID, const char* status) { Page().SetWriteStatus(fileID, status); }

void TWindowHost::SetMainGridEnabled(bool enabled) {
  if (FForm.sgMain->testAttribute(Qt::WA_ForceDisabled) == !enabled) return;  // as asked already
  FForm.sgMain->setEnabled(enabled);
}

void TWindowHost::SetStatusText(const std::string& text) {
  ShowHeldProgress();  // a held report came first
  FForm.StatusBar1Panel1->setText(Text(text));
}

void TWindowHost::ClearPhotoView() {
  FPhoto = TPhoto::Cleared;
  if (!FBatching) Flush();
}

void TWindowHost::ShowPhotoView(int32_t width, int32_t height, const std::vector<uint8_t>& rgb) {
  if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) return;
  // A copy: the bytes are the caller's; kept in one buffer from photo to
  // photo. Only the last photo before the next flush is drawn.
  FPhotoRgb.assign(rgb.begin(), rgb.end());
  FPhotoWidth = width;
  FPhotoHeight = height;
  FPhoto = TPhoto::Shown;
  if (!FBatching) Flush();
}

void TWindowHost::SetBusyProcessing(bool busy) {
  // At a run's end its last log lines stay held with the closing ones (see
  // FClosing); the rest is shown before the busy flag drops.
  const bool closing = !busy && FBatching;
  closing ? FlushShown() : Flush();
  FClosing = closing;
  FBatching = busy;
  FSinceShown.invalidate();  // the first report of a run shows at once
  const bool was = FForm.FBusyProcessing;
  FForm.SetRunBusy(busy);
  if (busy && !was) emit FForm.RunStarted();
  if (!busy && was) emit FForm.RunEnded();
}

// Asked before each file of a run. The message queue is pumped first, as long
// loops do before each item, so that an Esc pressed meanwhile is seen: a run
// of photos pumps nowhere else.
bool TWindowHost::StopRequested() {
  if (HasHeld() && ShowDue()) Flush();
  Pump();
  FForm.EscPressed();
  return FForm.FStopRequested;
}

void TWindowHost::ClearStopRequested() { FForm.ClearStopRequested(); }

int32_t TWindowHost::CurrentFileID() { return FForm.FCurrentFile ? FForm.FCurrentFile->FileID : -1; }

void TWindowHost::SetCurrentFile(int32_t fileID) {
  FlushBeforeWindowState();
  FForm.SetCurrentFile(fileID);
}

bool TWindowHost::ShowProcessFinishedDialog() {
  Flush();
  return FForm.ShowProcessFinishedDialog();
}

bool TWindowHost::InfoDialog(const std::string& text, bool withDontShowAgain) {
  Flush();
  return FForm.InfoDialog(Text(text), withDontShowAgain);
}

void TWindowHost::SetOption(std::string_view controlName, bool value) {
  Flush();
  FForm.SetOption(controlName, value);
}
