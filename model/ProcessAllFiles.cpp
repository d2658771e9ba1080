// The write-all run: one proven copy per loaded file, reported to the
// window's process logs.
#include <filesystem>
#include <set>

#include "model/CustomUtils.h"
#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"
#include "model/PhotoCopiesAhead.h"
#include "model/PhotoWriting.h"

namespace {

std::string BaseName(const std::string& name) {
  return std::filesystem::path(name).filename().string();
}

// Resets the busy flag however the run ends.
class TBusyGuard {
 public:
  TBusyGuard() { ModelHost().SetBusyProcessing(true); }
  ~TBusyGuard() { ModelHost().SetBusyProcessing(false); }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;
};

// Writes and proves one file's copy; true when the copy stands proven. A
// photo's copy comes made (and checked) from the ones made ahead; a copy
// whose file fails the check before writing is dropped unreported.
bool WriteOneFile(TMP4File& file, size_t index, TPhotoCopiesAhead& photos) {
  IModelHost& host = ModelHost();
  std::string reason;
  if (!CheckBeforeWrite(file, &reason)) {
    host.ProcessLogError(BaseName(file.FileName) + "     ERROR: not written: " + reason);
    return false;
  }
  host.ClearPhotoView();
  if (file.IsMP4) return WriteAndValidateMP4Copy(file);
  TJPGCopyJob job = photos.Take(index);
  return FinishJPGCopy(file, job);
}

// Removes the temporary files a stopped or crashed earlier run left in the
// folders this run writes to, with one log line each.
void RemoveLeftovers(const TMP4List& files) {
  std::set<std::string> folders;
  for (const auto& f : files) {
    if (f->DestName.empty()) continue;
    std::filesystem::path dir = std::filesystem::path(f->DestName).parent_path();
    folders.insert(dir.empty() ? std::string(".") : dir.string());
  }
  for (const std::string& folder : folders)
    for (const std::string& name : RemoveLeftoverTempCopies(folder))
      ModelHost().ProcessLogSuccess("Removed the leftover temporary file " + name + " from " + folder);
}

}  // namespace

void ProcessAllFiles() {
  IModelHost& host = ModelHost();
  TMP4List* files = host.FileList();
  if (!files || !host.PrecheckTargetFolder()) return;

  host.ClearProcessLogs();
  host.SetGoButtonState(false, "Button disabled while processing. Esc stops process");
  // A stop asked for before this run started does not stop it.
  host.ClearStopRequested();
  {
    TBusyGuard busy;
    TFolderSyncBatch folderSync;  // each target folder synced once, after the run
    RemoveLeftovers(*files);
    TPhotoCopiesAhead photos(*files);  // copies not taken when the run stops are removed
    for (size_t i = 0; i < files->Count(); ++i) {
      if (host.StopRequested()) {
        host.SetStatusText("Writing stopped by Esc...");
        host.ClearStopRequested();
        break;
      }
      host.SetMainGridEnabled(false);
      TMP4File& file = (*files)[i];
      try {
        if (WriteOneFile(file, i, photos)) {
          host.MarkProcessListSuccess(file.FileID);
          // File times only on a copy written and proven in this run.
          if (!host.Option("optcbDontChangeFileSystemTime") && file.NewTime.Value != 0.0)
            SetFileDateTime(file.DestName, file.NewTime.Value);
        } else {
          host.MarkProcessListFailed(file.FileID);
        }
      } catch (const std::exception& e) {
        host.ProcessLogError(BaseName(file.FileName) + "     ERROR: " + e.what());
        host.MarkProcessListFailed(file.FileID);
      } catch (...) {
        host.ProcessLogError(BaseName(file.FileName) + "     ERROR: unknown failure");
        host.MarkProcessListFailed(file.FileID);
      }
    }
  }
  host.SetGoButtonState(true, "");
  if (int32_t id = host.CurrentFileID(); id >= 0) host.SetCurrentFile(id);
  host.ProcessLogSuccess("FINISHED");
  host.SetMainGridEnabled(true);
  if (!host.Option("optcbDontShowProcessFinishedDialog") && host.ShowProcessFinishedDialog())
    host.SetOption("optcbDontShowProcessFinishedDialog", true);
  if (host.ProcessLogErrorCount() > 0)
    host.InfoDialog("There was at least one error. Review the Process logs, Errors..", false);
}
