#pragma once
// The one way a file the user keeps is written: a copy, a write-back, a
// table or settings file.
//
// The bytes go to a hidden temporary beside the destination
// (".veltrano-XXXXXX.part", created O_CREAT | O_EXCL | O_NOFOLLOW with the
// permissions a new file gets, and held under an flock while it lives, so
// that another run into the same folder never takes it for a leftover).
// The commit then brings the data to the disk (fdatasync), sets the file
// times on the descriptor (futimens), renames the file to its destination
// name (renameat) and syncs the folder (fsync), each step checked. A file
// is durable under its destination name only when all of them passed; a
// failed step fails the write with its message and leaves nothing under the
// destination name that this write made.
#include <cstdint>
#include <string>
#include <vector>

class TDurableFile {
 public:
  // Creates the temporary beside `destName`; Ok() is false (Error() says
  // why) when none can be made.
  explicit TDurableFile(const std::string& destName);
  // Removes the temporary unless it was renamed.
  ~TDurableFile();
  TDurableFile(const TDurableFile&) = delete;
  TDurableFile& operator=(const TDurableFile&) = delete;

  bool Ok() const { return fd_ >= 0; }
  const std::string& Error() const { return error_; }
  // The temporary's path; empty once renamed.
  const std::string& Name() const { return name_; }
  const std::string& DestName() const { return destName_; }
  int Fd() const { return fd_; }

  // The whole commit: Rename, then SyncFolder. utcDayCount: the file times
  // (access and modification) to set, a day count taken as UTC; 0.0 leaves
  // the times as written.
  bool Commit(std::string* error, double utcDayCount = 0.0);
  // The first half of Rename: fdatasync and futimens (when utcDayCount is
  // not 0.0), nothing under the destination name yet; false with *error
  // when a step fails. Another thread may flush a file that the owner's
  // thread renames afterwards.
  bool Flush(std::string* error, double utcDayCount = 0.0);
  // Flush (unless done; its utcDayCount then stands) and renameat, but only
  // while the folder's name still leads to the folder the temporary was
  // made in (a folder moved away and replaced meanwhile fails the rename:
  // the copy would stand where its name does not lead); false with *error
  // when a step fails (the temporary is then removed).
  bool Rename(std::string* error, double utcDayCount = 0.0);
  // Rename, but only to a name that nothing holds yet (renameat2 with
  // RENAME_NOREPLACE): a file of that name is never replaced. Renamed:
  // the copy stands under its name (SyncFolder still to come). Held: a file
  // of that name exists (or the file system cannot rename so), nothing was
  // done, and Rename is left to do it. Failed: a step failed, *error says
  // why.
  enum class TNewName { Renamed, Held, Failed };
  TNewName RenameToNewName(std::string* error, double utcDayCount = 0.0);
  // fsync of the folder after Rename. When it fails the destination name
  // is removed again and *error says why.
  bool SyncFolder(std::string* error);
  // SyncFolder for several renamed files: each folder among them synced
  // once. errors[i] is the failure of files[i], empty when it stands.
  static void SyncFolders(const std::vector<TDurableFile*>& files, std::vector<std::string>& errors);

  // Removes the destination name again after a commit that is not to
  // stand (a stop before the copy was reported).
  void Withdraw();

  // Names of the temporaries: ".veltrano-" ... ".part".
  static bool IsTempName(const std::string& baseName);
  static constexpr const char* kPrefix = ".veltrano-";
  static constexpr const char* kSuffix = ".part";

 private:
  bool Fail(std::string* error, const std::string& what, int err);
  // Whether the folder's name still leads to the folder of the temporary.
  bool FolderStands(std::string* error) const;
  // The steps before either rename: the temporary still there, flushed, its folder standing.
  bool ReadyToRename(std::string* error, double utcDayCount);

  std::string destName_;
  std::string dir_;       // the folder's name
  std::string name_;
  std::string base_;      // the temporary's name in the folder
  std::string destBase_;  // the destination's name in the folder
  std::string error_;
  int dirFd_ = -1;
  int fd_ = -1;
  bool flushed_ = false;
  bool renamed_ = false;
};

// Removes the leftover temporaries (regular files named as TDurableFile
// names them whose lock can be taken: no live write holds them) from a
// folder; returns their names.
std::vector<std::string> RemoveLeftoverTempFiles(const std::string& folder);

// Fault seams for tests: while a hook is set, each step asks it first and
// fails with the errno it returns (0: the step runs).
enum class TDurableStep { Flush, FileTimes, Rename, FolderSync };
using TDurableFaultHook = int (*)(TDurableStep step, const std::string& destName);
void SetDurableFaultHook(TDurableFaultHook hook);
