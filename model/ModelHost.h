#pragma once
// What the media file model needs from the window. The model never includes
// Qt: the window implements this interface in its host adapter (ui/shell/WindowHost.h), tests use a recording fake
// (tests/support/FakeHost.h). Later work adds operations here as the model
// needs them; keep each one narrow and free of window types.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TMP4List;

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

  // ---- The write-all run (ProcessAllFiles). The defaults are the silent
  // answers: no file list, no usable target folder, no dialogs, no stop. ----
  // The loaded files, in the order the window shows them; null when none.
  virtual TMP4List* FileList() { return nullptr; }
  // True when the target folder exists, is usable and differs from every
  // source folder; the window reports its own problems.
  virtual bool PrecheckTargetFolder() { return false; }
  // Enables or disables the write button and shows the reason.
  virtual void SetGoButtonState(bool /*enabled*/, const std::string& /*reason*/) {}
  // The two process logs: one line each call; clearing empties both.
  virtual void ProcessLogSuccess(const std::string& /*line*/) {}
  virtual void ProcessLogError(const std::string& /*line*/) {}
  virtual void ClearProcessLogs() {}
  virtual int32_t ProcessLogErrorCount() { return 0; }
  // "Succes!" in the write-status column of the process-list row of this file id
  // (nothing when no row holds the id).
  virtual void MarkProcessListSuccess(int32_t /*fileID*/) {}
  // The same row says that this file's copy failed (refused by the check
  // before writing, not written or not proven).
  virtual void MarkProcessListFailed(int32_t /*fileID*/) {}
  virtual void SetMainGridEnabled(bool /*enabled*/) {}
  // Status bar panel 1.
  virtual void SetStatusText(const std::string& /*text*/) {}
  // Empties the photo view.
  virtual void ClearPhotoView() {}
  // Shows a decoded photo (rows of RGB bytes, width * 3 per row) in the photo view.
  virtual void ShowPhotoView(int32_t /*width*/, int32_t /*height*/,
                             const std::vector<uint8_t>& /*rgb*/) {}
  // While set, the window refuses to close.
  virtual void SetBusyProcessing(bool /*busy*/) {}
  // Called every few thousand boxes while a file is read, so that a window
  // can answer its input during a long load; the host decides whether and
  // how often it lets its queue run.
  virtual void ProcessMessages() {}
  // The stop flag that EscPressed sets; clearing also drops an Esc still pending.
  virtual bool StopRequested() { return false; }
  virtual void ClearStopRequested() {}
  // Id of the current file, -1 when none; making a file current refreshes the views.
  virtual int32_t CurrentFileID() { return -1; }
  virtual void SetCurrentFile(int32_t /*fileID*/) {}
  // The finished dialog; returns the state of its "Do not show again." box.
  virtual bool ShowProcessFinishedDialog() { return false; }
  // An information dialog; returns the state of its "Do not show again." box.
  virtual bool InfoDialog(const std::string& /*text*/, bool /*withDontShowAgain*/) { return false; }
  // Sets an option check box by its control name (its change handler runs).
  virtual void SetOption(std::string_view /*controlName*/, bool /*value*/) {}
};

// The host the model reports to. Never null: without a window a silent host
// answers (no log, no options set, no stop).
IModelHost& ModelHost();
// Installs a host (nullptr restores the silent one). Returns the previous one.
IModelHost* SetModelHost(IModelHost* host);

// How many boxes a file's reading and decoding pass between calls of
// IModelHost::ProcessMessages: a pass over the boxes calls this at each box
// (`step` counting from 0), and the host is called at every
// kBoxesPerBreath-th one.
constexpr size_t kBoxesPerBreath = 4096;
inline void ProcessMessagesEvery(size_t step) {
  if (step % kBoxesPerBreath == kBoxesPerBreath - 1) ModelHost().ProcessMessages();
}
