/*
 * Routes the model's calls through one replaceable global pointer, falling back to a built-in
 * object whose answers are all neutral.
 */
#include "model/ModelHost.h"

namespace {

class TSilentHost final : public IModelHost {
 public:
  void DebugLog(const std::string&) override {}
  void MessageBox(const std::string&) override {}
  std::string NikonTagName(const std::string&, const std::string& number) override { return number; }
  bool Option(std::string_view) override { return false; }
  bool EscPressed() override { return false; }
  void ShowCopyProgress(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
};

TSilentHost gSilentHost;
// Not owned: a host must stay alive until another, or nullptr, is installed.
IModelHost* gHost = nullptr;

}  // namespace

IModelHost& ModelHost() { return gHost ? *gHost : gSilentHost; }

IModelHost* SetModelHost(IModelHost* host) {
  // Null if the silent host was answering; passing it back restores that state.
  IModelHost* prev = gHost;
  gHost = host;
  return prev;
}
