#pragma once
// TWindowHost: the model's host (IModelHost) for the main window. Every call
// of the model reaches the window through here: options, dialogs, the debug
// log, the stop key, the progress display, the process logs, the write-status
// column of the process list and the photo view.
#include <cstdint>
#include <string>
#include <vector>

#include "model/ModelHost.h"

class TForm1;

class TWindowHost final : public IModelHost {
 public:
  explicit TWindowHost(TForm1& form);
  ~TWindowHost() override;
  TWindowHost(const TWindowHost&) = delete;
  TWindowHost& operator=(const TWindowHost&) = delete;

  void DebugLog(const std::string& line) override;
  void MessageBox(const std::string& text) override;
  std::string NikonTagName(const std::string& family, const std::string& number) override;
  bool Option(std::string_view controlName) override;
  bool EscPressed() override;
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
  TForm1& FForm;
};
