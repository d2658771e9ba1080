// The write-all run: one proven copy per loaded file, reported to the
// window's process logs.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "model/CustomUtils.h"
#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"
#include "model/PhotoCopiesAhead.h"
#include "model/PhotoWriting.h"
#include "platform/DurableFile.h"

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

// The file times a copy gets: the new time taken as UTC, unless the option
// keeps the times as written (0.0).
double CopyFileTime(const TMP4File& file) {
  if (ModelHost().Option("optcbDontChangeFileSystemTime")) return 0.0;
  return file.NewTime.Value;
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
    for (const std::string& name : RemoveLeftoverTempFiles(folder))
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
    RemoveLeftovers(*files);
    // Copies not taken when the run stops are removed.
    TPhotoCopiesAhead photos(*files, !host.Option("optcbDontChangeFileSystemTime"));
    for (size_t i = 0; i < files->Count(); ++i) {
      if (host.StopRequested()) {
        host.SetStatusText("Writing stopped by Esc...");
        host.ClearStopRequested();
        break;
      }
      host.SetMainGridEnabled(false);
      TMP4File& file = (*files)[i];
      try {
        std::string reason;
        if (!CheckBeforeWrite(file, &reason)) {
          if (!file.IsMP4) photos.Refuse(i);
          host.ProcessLogError(BaseName(file.FileName) + "     ERROR: not written: " + reason);
          host.MarkProcessListFailed(file.FileID);
          continue;
        }
        host.ClearPhotoView();
        if (!file.IsMP4) {
          // Made, proven and committed by the look-ahead; reported here.
          TJPGCopyJob job = photos.Take(i);
          if (ReportJPGCopy(file, job))
            host.MarkProcessListSuccess(file.FileID);
          else
            host.MarkProcessListFailed(file.FileID);
          continue;
        }
        // The file times are set on the copy before its rename: a copy is
        // reported good once it stands durable, times and all.
        if (WriteAndValidateMP4Copy(file, CopyFileTime(file)))
          host.MarkProcessListSuccess(file.FileID);
        else
          host.MarkProcessListFailed(file.FileID);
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
