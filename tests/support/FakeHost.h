#pragma once
// A recording host for model tests: keeps every log line and message box,
// answers options from a set, and can be told to report Esc.
#include <map>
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
  bool EscPressed() override { return EscCalls++ == EscAfterCalls; }
  void ShowCopyProgress(const std::string& status, const std::string& fileName, int32_t percent,
                        int32_t mbps, bool clear) override {
    ProgressCalls.push_back({status, fileName, percent, mbps, clear});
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
