#pragma once
// What the media file model needs from the window. The model never includes
// Qt: the main window implements this interface, tests use a recording fake
// (tests/support/FakeHost.h). Later work adds operations here as the model
// needs them; keep each one narrow and free of window types.
#include <cstdint>
#include <string>
#include <string_view>

class IModelHost {
 public:
  virtual ~IModelHost() = default;

  // One line to the debug log.
  virtual void DebugLog(const std::string& line) = 0;
  // A modal message box with an OK button.
  virtual void MessageBox(const std::string& text) = 0;
  // Name of a Nikon NCTG tag: looked up by family and number text in the
  // Nikon-tag table; the number text itself when the tag is not there.
  virtual std::string NikonTagName(const std::string& family, const std::string& number) = 0;
  // State of a write option check box, by its control name
  // (e.g. "optcbDontWriteMETABox"). Unknown names are false.
  virtual bool Option(std::string_view controlName) = 0;
  // The stop key: true once after Esc was pressed (see the window's stop protocol).
  virtual bool EscPressed() = 0;
  // Progress display of the block copy and of the copy compare.
  virtual void ShowCopyProgress(const std::string& status, const std::string& fileName,
                                int32_t percent, int32_t mbps, bool clear) = 0;
};

// The host the model reports to. Never null: without a window a silent host
// answers (no log, no options set, no stop).
IModelHost& ModelHost();
// Installs a host (nullptr restores the silent one). Returns the previous one.
IModelHost* SetModelHost(IModelHost* host);
