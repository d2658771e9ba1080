#pragma once
// A recording host for model tests: keeps every log line and message box,
// answers options from a set, and can be told to report Esc.
#include <functional>
#include <map>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

#include "model/ModelHost.h"

class TFakeHost : public IModelHost {
 public:
  std::vector<std::string> Log;
  std::vector<std::string> Messages;
  std::map<std::string, bool, std::less<>> Options;
  std::map<std::string, std::string> NikonNames;  // key: family + "|" + number
  int EscAfterCalls = -1;  // EscPressed answers true on this call (0-based); -1 never
  int EscCalls = 0;
  struct Progress { std::string Status, FileName; int32_t Percent, MBps; bool Clear; };
  std::vector<Progress> ProgressCalls;

  void DebugLog(const std::string& line) override { Log.push_back(line); }
  void MessageBox(const std::string& text) override { Messages.push_back(text); }
  std::string NikonTagName(const std::string& family, const std::string& number) override {
    auto it = NikonNames.find(family + "|" + number);
    return it == NikonNames.end() ? number : it->second;
  }
  bool Option(std::string_view name) override {
    auto it = Options.find(name);
    return it != Options.end() && it->second;
  }
  bool EscPressed() override {
    bool esc = EscCalls++ == EscAfterCalls;
    if (esc) Stop = true;  // as the window: an answered Esc becomes the stop flag
    return esc;
  }
  void ShowCopyProgress(const std::string& status, const std::string& fileName, int32_t percent,
                        int32_t mbps, bool clear) override {
    ProgressCalls.push_back({status, fileName, percent, mbps, clear});
  }

  // ---- write-all run ----
  TMP4List* Files = nullptr;
  bool PrecheckResult = true;
  int PrecheckCalls = 0;
  struct GoState { bool Enabled; std::string Reason; };
  std::vector<GoState> GoStates;
  std::vector<std::string> SuccessLog, ErrorLog;
  // Held while a success line is added, for a test that reads the log from
  // another thread (under the same lock).
  std::mutex* SuccessLogLock = nullptr;
  int ClearLogCalls = 0;
  std::vector<int32_t> MarkedSuccess;
  std::vector<bool> MainGridStates;
  std::vector<std::string> StatusTexts;
  int PhotoViewClears = 0;
  std::vector<std::string> PhotoViewEvents;  // "clear" and "show WxH", in order
  int StopAfterMarks = -1;  // the stop flag goes up once this many files are marked
  std::function<void(int32_t)> OnMarkedSuccess;  // what the window does meanwhile
  std::vector<bool> BusyStates;
  bool Stop = false;
  int32_t CurrentID = -1;
  std::vector<int32_t> CurrentFileSets;
  bool FinishedDialogAnswer = false;
  int FinishedDialogCalls = 0;
  struct Info { std::string Text; bool WithCheck; };
  std::vector<Info> InfoDialogs;
  std::vector<std::pair<std::string, bool>> OptionSets;

  TMP4List* FileList() override { return Files; }
  bool PrecheckTargetFolder() override { ++PrecheckCalls; return PrecheckResult; }
  void SetGoButtonState(bool enabled, const std::string& reason) override {
    GoStates.push_back({enabled, reason});
  }
  void ProcessLogSuccess(const std::string& line) override {
    if (SuccessLogLock == nullptr) {
      SuccessLog.push_back(line);
      return;
    }
    std::lock_guard<std::mutex> lock(*SuccessLogLock);
    SuccessLog.push_back(line);
  }
  void ProcessLogError(const std::string& line) override { ErrorLog.push_back(line); }
  void ClearProcessLogs() override { ++ClearLogCalls; SuccessLog.clear(); ErrorLog.clear(); }
  int32_t ProcessLogErrorCount() override { return int32_t(ErrorLog.size()); }
  void MarkProcessListSuccess(int32_t id) override {
    MarkedSuccess.push_back(id);
    if (int(MarkedSuccess.size()) == StopAfterMarks) Stop = true;
    if (OnMarkedSuccess) OnMarkedSuccess(id);
  }
  void SetMainGridEnabled(bool enabled) override { MainGridStates.push_back(enabled); }
  void SetStatusText(const std::string& text) override { StatusTexts.push_back(text); }
  void ClearPhotoView() override {
    ++PhotoViewClears;
    PhotoViewEvents.push_back("clear");
  }
  void ShowPhotoView(int32_t width, int32_t height, const std::vector<uint8_t>& rgb) override {
    PhotoViewEvents.push_back("show " + std::to_string(width) + "x" + std::to_string(height) +
                              (rgb.size() == size_t(width) * size_t(height) * 3 ? "" : " (short)"));
  }
  void SetBusyProcessing(bool busy) override { BusyStates.push_back(busy); }
  bool StopRequested() override { return Stop; }
  void ClearStopRequested() override { Stop = false; }
  int32_t CurrentFileID() override { return CurrentID; }
  void SetCurrentFile(int32_t id) override { CurrentFileSets.push_back(id); }
  bool ShowProcessFinishedDialog() override { ++FinishedDialogCalls; return FinishedDialogAnswer; }
  bool InfoDialog(const std::string& text, bool withCheck) override {
    InfoDialogs.push_back({text, withCheck});
    return false;
  }
  void SetOption(std::string_view name, bool value) override {
    OptionSets.emplace_back(std::string(name), value);
    Options[std::string(name)] = value;
  }

  bool LogContains(const std::string& part) const {
    for (const auto& l : Log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
};

// Installs a host for the lifetime of a test scope.
class TScopedHost {
 public:
  explicit TScopedHost(IModelHost& host) : prev_(SetModelHost(&host)) {}
  ~TScopedHost() { SetModelHost(prev_); }
  TScopedHost(const TScopedHost&) = delete;
  TScopedHost& operator=(const TScopedHost&) = delete;
 private:
  IModelHost* prev_;
};
