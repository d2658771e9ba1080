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

// Writes, proves and commits the photos from `first` on whose copies are
// made: the one at `first` (waited for) and those after it whose copies the
// workers already finished. Their folder is synced once for all of them;
// each is then reported in the list's order; a stop between two of them
// takes back the copies not reported. Returns the last index done.
size_t WritePhotoGroup(TMP4List& files, size_t first, TPhotoCopiesAhead& photos) {
  IModelHost& host = ModelHost();
  struct TTurn {
    TMP4File* File;
    TJPGCopyJob Job;
    std::string Refused;    // the check before writing failed
    std::string Committed;  // the rename's or the folder sync's failure
  };
  std::vector<TTurn> group;
  for (size_t i = first; i < files.Count(); ++i) {
    TMP4File& file = files[i];
    if (i > first && (file.IsMP4 || !photos.Ready(i) || host.StopRequested())) break;
    TTurn turn{&file, {}, {}, {}};
    if (!CheckBeforeWrite(file, &turn.Refused)) turn.Refused = "not written: " + turn.Refused;
    turn.Job = photos.Take(i);
    group.push_back(std::move(turn));
  }
  std::vector<TDurableFile*> renamed;
  std::vector<TTurn*> renamedTurns;
  for (TTurn& turn : group) {
    if (!turn.Refused.empty()) {
      turn.Job.Temp.reset();
      continue;
    }
    if (!turn.Job.Error.empty() || !turn.Job.Check.Valid || !turn.Job.Temp) continue;
    if (turn.Job.Temp->Rename(&turn.Committed, CopyFileTime(*turn.File))) {
      renamed.push_back(turn.Job.Temp.get());
      renamedTurns.push_back(&turn);
    }
  }
  std::vector<std::string> errors;
  TDurableFile::SyncFolders(renamed, errors);
  for (size_t k = 0; k < renamedTurns.size(); ++k) renamedTurns[k]->Committed = errors[k];
  for (size_t k = 0; k < group.size(); ++k) {
    TTurn& turn = group[k];
    if (k > 0 && host.StopRequested()) {
      // Stopped: the copies not reported yet do not stand.
      for (size_t rest = k; rest < group.size(); ++rest)
        if (group[rest].Job.Temp) group[rest].Job.Temp->Withdraw();
      return first + k - 1;
    }
    if (!turn.Refused.empty()) {
      host.ProcessLogError(BaseName(turn.File->FileName) + "     ERROR: " + turn.Refused);
      continue;
    }
    host.ClearPhotoView();
    if (ReportJPGCopy(*turn.File, turn.Job, turn.Committed)) host.MarkProcessListSuccess(turn.File->FileID);
  }
  return first + group.size() - 1;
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
        if (!file.IsMP4) {
          i = WritePhotoGroup(*files, i, photos);
          continue;
        }
        std::string reason;
        if (!CheckBeforeWrite(file, &reason)) {
          host.ProcessLogError(BaseName(file.FileName) + "     ERROR: not written: " + reason);
          continue;
        }
        host.ClearPhotoView();
        // The file times are set on the copy before its rename: a copy is
        // reported good once it stands durable, times and all.
        if (WriteAndValidateMP4Copy(file, CopyFileTime(file))) host.MarkProcessListSuccess(file.FileID);
      } catch (const std::exception& e) {
        host.ProcessLogError(BaseName(file.FileName) + "     ERROR: " + e.what());
      } catch (...) {
        host.ProcessLogError(BaseName(file.FileName) + "     ERROR: unknown failure");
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
