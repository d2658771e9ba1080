#include "ui/shell/WindowHost.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>

#include "model/MyTypes.h"
#include "ui/Dialogs.h"
#include "ui/MainWindow.h"
#include "ui/ProcessingLogic.h"
#include "ui/StringGridAdapter.h"

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

TWindowHost::TWindowHost(TForm1& form) : FForm(form) {}

TWindowHost::~TWindowHost() = default;

// ---- messages, options, stop key, progress ----

void TWindowHost::DebugLog(const std::string& line) { FForm.DebugLog(line); }

void TWindowHost::MessageBox(const std::string& text) { Dialogs::ShowMessage(&FForm, Q(text)); }

std::string TWindowHost::NikonTagName(const std::string& family, const std::string& number) {
  return FForm.NikonTagName(family, number);
}

bool TWindowHost::Option(std::string_view controlName) { return FForm.Option(controlName); }

bool TWindowHost::EscPressed() { return FForm.EscPressed(); }

// Speed, file name and status word in the status bar, percent in
// ProgressBar1. Each report pumps the message queue, so the window repaints
// and Esc reaches it between blocks.
void TWindowHost::ShowCopyProgress(const std::string& status, const std::string& fileName, int32_t percent,
                                   int32_t mbps, bool clear) {
  FForm.ProgressBar1->setMaximum(100);
  FForm.StatusBar1Panel2->setText(Q(status));
  FForm.StatusBar1Panel1->setText(Q(fileName));
  FForm.StatusBar1Panel0->setText(QString::number(mbps) + QStringLiteral(" MB/s"));
  FForm.ProgressBar1->setValue(std::clamp(percent, 0, 100));
  if (clear) {
    FForm.ProgressBar1->setValue(0);
    FForm.StatusBar1Panel0->clear();
    FForm.StatusBar1Panel1->clear();
    FForm.StatusBar1Panel2->clear();
  }
  FForm.ProgressBar1->repaint();
  QCoreApplication::processEvents();
}

// ---- the write-all run ----

TMP4List* TWindowHost::FileList() { return FForm.FileList(); }

bool TWindowHost::PrecheckTargetFolder() { return FForm.PrecheckTargetFolder(); }

void TWindowHost::SetGoButtonState(bool enabled, const std::string& reason) {
  FForm.SetGoButtonState(enabled, reason);
}

void TWindowHost::ProcessLogSuccess(const std::string& line) { FForm.ProcessLogSuccess(line); }

void TWindowHost::ProcessLogError(const std::string& line) { FForm.ProcessLogError(line); }

void TWindowHost::ClearProcessLogs() { FForm.ClearProcessLogs(); }

int32_t TWindowHost::ProcessLogErrorCount() { return FForm.FProcessLogErrors; }

void TWindowHost::MarkProcessListSuccess(int32_t fileID) { FForm.SetWriteStatus(fileID, kWriteStatusSuccess); }

void TWindowHost::MarkProcessListFailed(int32_t fileID) { FForm.SetWriteStatus(fileID, kWriteStatusFailed); }

void TWindowHost::SetMainGridEnabled(bool enabled) { FForm.sgMain->setEnabled(enabled); }

void TWindowHost::SetStatusText(const std::string& text) { FForm.StatusBar1Panel1->setText(Q(text)); }

void TWindowHost::ClearPhotoView() { FForm.ClearPhotoView(); }

void TWindowHost::ShowPhotoView(int32_t width, int32_t height, const std::vector<uint8_t>& rgb) {
  FForm.ShowPhotoView(width, height, rgb);
}

void TWindowHost::SetBusyProcessing(bool busy) { FForm.FBusyProcessing = busy; }

bool TWindowHost::StopRequested() { return FForm.StopRequested(); }

void TWindowHost::ClearStopRequested() { FForm.ClearStopRequested(); }

int32_t TWindowHost::CurrentFileID() { return FForm.FCurrentFile ? FForm.FCurrentFile->FileID : -1; }

void TWindowHost::SetCurrentFile(int32_t fileID) { FForm.SetCurrentFile(fileID); }

bool TWindowHost::ShowProcessFinishedDialog() { return FForm.ShowProcessFinishedDialog(); }

bool TWindowHost::InfoDialog(const std::string& text, bool withDontShowAgain) {
  return FForm.InfoDialog(Q(text), withDontShowAgain);
}

void TWindowHost::SetOption(std::string_view controlName, bool value) { FForm.SetOption(controlName, value); }
