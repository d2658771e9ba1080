// The write-all run: one proven copy per loaded file, reported to the
// window's process logs.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"
#include "model/PhotoCopiesAhead.h"
#include "model/PhotoWriting.h"
#include "platform/DurableFile.h"
#include "platform/FileIdentity.h"
#include "platform/PathNames.h"

namespace {

// Resets the busy flag however the run ends.
class TBusyGuard {
 public:
  TBusyGuard() { ModelHost().SetBusyProcessing(true); }
  ~TBusyGuard() { ModelHost().SetBusyProcessing(false); }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;
};

// Removes the temporary files a stopped or crashed earlier run left in the
// folders this run writes to, with one log line each.
void RemoveLeftovers(const std::vector<TCopyOrder>& orders) {
  std::set<std::string> folders;
  for (const TCopyOrder& o : orders) {
    if (!o.DestName.empty()) folders.insert(FolderOf(o.DestName));
  }
  for (const std::string& folder : folders)
    for (const std::string& name : RemoveLeftoverTempFiles(folder))
      ModelHost().ProcessLogSuccess("Removed the leftover temporary file " + name + " from " + folder);
}

// The file's CopyValidated follows its copy; a file the list no longer holds
// gets nothing. The orders stand in the list's order, so the file is looked
// for at its order's place first: a walk of the list for each file made a
// run of thousands quadratic.
void MarkValidated(const TMP4List& files, size_t at, int32_t id, bool valid) {
  TMP4File* f = at < files.Count() && files[at].FileID == id ? &files[at] : files.FindByID(id);
  if (f) f->CopyValidated = valid;
}

}  // namespace

void ProcessAllFiles() {
  IModelHost& host = ModelHost();
  TMP4List* files = host.FileList();
  if (!files || !host.PrecheckTargetFolder()) return;

  // What every copy is to hold and the options, as they stand at Go: the
  // window may change its files while the run pumps its queue.
  std::vector<TCopyOrder> orders;
  orders.reserve(files->Count());
  for (const auto& f : *files) orders.push_back(TakeCopyOrder(*f));
  const TWriteOptions options = ReadWriteOptions();
  // The files of every source of the run: no copy takes the name of one (a
  // source reached through a symbolic link from another folder may stand in
  // the target folder; the copy would replace it).
  TFileIdentitySet sources;
  for (const TCopyOrder& o : orders) sources.Add(o.FileName);

  host.ClearProcessLogs();
  host.SetGoButtonState(false, "Button disabled while processing. Esc stops process");
  // A stop asked for before this run started does not stop it.
  host.ClearStopRequested();
  {
    TBusyGuard busy;
    RemoveLeftovers(orders);
    // Copies not taken when the run stops are removed.
    TPhotoCopiesAhead photos(orders, !options.DontChangeFileSystemTime);
    for (size_t i = 0; i < orders.size(); ++i) {
      if (host.StopRequested()) {
        host.SetStatusText("Writing stopped by Esc...");
        host.ClearStopRequested();
        break;
      }
      host.SetMainGridEnabled(false);
      const TCopyOrder& order = orders[i];
      auto mark = [&](bool valid) {
        MarkValidated(*files, i, order.FileID, valid);
        if (valid)
          host.MarkProcessListSuccess(order.FileID);
        else
          host.MarkProcessListFailed(order.FileID);
      };
      try {
        std::string reason;
        bool writable = CheckBeforeWrite(order, &reason);
        if (writable && sources.Contains(order.DestName)) {
          writable = false;
          reason = kDestinationIsAnotherSource;
        }
        if (!writable) {
          if (!order.IsMP4) photos.Refuse(i);
          host.ProcessLogError(BaseName(order.FileName) + "     ERROR: not written: " + reason);
          mark(false);
          continue;
        }
        host.ClearPhotoView();
        if (!order.IsMP4) {
          // Made and proven by the look-ahead (committed there when its name was
          // free), committed in its turn when a file held the name; reported here.
          TJPGCopyJob job = photos.Take(i);
          mark(ReportJPGCopy(order.FileName, job));
          continue;
        }
        // The file times are set on the copy before its rename: a copy is
        // reported good once it stands durable, times and all.
        const double fileTime = options.DontChangeFileSystemTime ? 0.0 : order.NewTime.Value;
        mark(WriteAndValidateMP4Copy(order, options, fileTime));
      } catch (const std::exception& e) {
        host.ProcessLogError(BaseName(order.FileName) + "     ERROR: " + e.what());
        mark(false);
      } catch (...) {
        host.ProcessLogError(BaseName(order.FileName) + "     ERROR: unknown failure");
        mark(false);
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
