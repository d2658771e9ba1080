#include "platform/DurableFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <utility>

#include "platform/FileTimes.h"
#include "platform/PathNames.h"
#include "platform/WholeReadWrite.h"

namespace fs = std::filesystem;

namespace {

std::atomic<TDurableFaultHook> gFault{nullptr};

// The errno a test makes the step fail with; 0 when it runs.
int InjectedFault(TDurableStep step, const std::string& destName) {
  const TDurableFaultHook hook = gFault.load(std::memory_order_relaxed);
  return hook ? hook(step, destName) : 0;
}

// Six letters and digits that are new each time.
std::string RandomPart() {
  static std::atomic<uint64_t> counter{0};  // files are also made on worker threads
  uint64_t v = uint64_t(::getpid()) * 0x9E3779B97F4A7C15ull ^
               uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ (++counter << 40);
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string out;
  for (int i = 0; i < 6; ++i) {
    v = v * 6364136223846793005ull + 1442695040888963407ull;
    out.push_back(kChars[(v >> 33) % 62]);
  }
  return out;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

void SetDurableFaultHook(TDurableFaultHook hook) { gFault.store(hook); }

TDurableFile::TDurableFile(const std::string& destName) : destName_(destName), dir_(FolderOf(destName)) {
  const std::string& dir = dir_;
  destBase_ = BaseName(destName);
  if (destBase_.empty()) {
    error_ = "no file name in " + destName;
    return;
  }
  dirFd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd_ < 0) {
    error_ = "cannot open the folder " + dir + ": " + ErrorText(errno);
    return;
  }
  int err = 0;
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    base_ = std::string(kPrefix) + RandomPart() + kSuffix;
    // The permissions an ordinarily created file gets (the umask applies).
    fd_ = ::openat(dirFd_, base_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      err = errno;
      if (err != EEXIST) break;
      continue;
    }
    // Locked, and still the file of that name: a leftover sweep of another
    // run may have taken the name in between (then a new one is made).
    struct stat mine {}, named {};
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_, &mine) != 0 ||
        ::fstatat(dirFd_, base_.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !SameFile(mine, named)) {
      err = errno ? errno : EEXIST;
      ::close(fd_);
      fd_ = -1;
    }
  }
  if (fd_ < 0) {
    error_ = "cannot create a file in " + dir + ": " + ErrorText(err);
    ::close(dirFd_);
    dirFd_ = -1;
    return;
  }
  name_ = (fs::path(dir) / base_).string();
}

TDurableFile::~TDurableFile() {
  if (!renamed_ && !name_.empty()) ::unlinkat(dirFd_, base_.c_str(), 0);
  if (fd_ >= 0) ::close(fd_);  // also lets go of the lock
  if (dirFd_ >= 0) ::close(dirFd_);
}

bool TDurableFile::Fail(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + ErrorText(err);
  return false;
}

bool TDurableFile::Commit(std::string* error, double utcDayCount) {
  return Rename(error, utcDayCount) && SyncFolder(error);
}

bool TDurableFile::Flush(std::string* error, double utcDayCount) {
  if (fd_ < 0 || renamed_ || name_.empty()) {
    if (error) *error = "no file to commit for " + destName_;
    return false;
  }
  int err = InjectedFault(TDurableStep::Flush, destName_);
  if (err != 0 || ::fdatasync(fd_) != 0)
    return Fail(error, "cannot flush the copy of " + destName_, err ? err : errno);
  struct timespec times[2];
  if (platform::UTCDayCountToTimespec(utcDayCount, times[0])) {
    times[1] = times[0];
    err = InjectedFault(TDurableStep::FileTimes, destName_);
    if (err != 0 || ::futimens(fd_, times) != 0)
      return Fail(error, "cannot set the file times of " + destName_, err ? err : errno);
  }
  flushed_ = true;
  return true;
}

// What both renames need first: a temporary not yet renamed, flushed with
// its file times, in the folder its destination name still leads to.
bool TDurableFile::ReadyToRename(std::string* error, double utcDayCount) {
  if (fd_ < 0 || renamed_ || name_.empty()) {
    if (error) *error = "no file to commit for " + destName_;
    return false;
  }
  if (!flushed_ && !Flush(error, utcDayCount)) return false;
  return FolderStands(error);
}

bool TDurableFile::Rename(std::string* error, double utcDayCount) {
  if (!ReadyToRename(error, utcDayCount)) return false;
  const int err = InjectedFault(TDurableStep::Rename, destName_);
  if (err != 0 || ::renameat(dirFd_, base_.c_str(), dirFd_, destBase_.c_str()) != 0)
    return Fail(error, "cannot rename the copy to its destination name " + destName_, err ? err : errno);
  renamed_ = true;
  name_.clear();
  return true;
}

// The folder's name must still lead to the folder that holds the temporary:
// one moved away (and maybe replaced) during the copy would get the copy
// where the destination name does not lead.
bool TDurableFile::FolderStands(std::string* error) const {
  struct stat held {}, named {};
  if (::fstat(dirFd_, &held) == 0 && ::stat(dir_.c_str(), &named) == 0 && SameFile(held, named)) return true;
  if (error)
    *error = "cannot rename the copy to its destination name " + destName_ + ": the folder " + dir_ +
             " was moved or replaced during the write";
  return false;
}

TDurableFile::TNewName TDurableFile::RenameToNewName(std::string* error, double utcDayCount) {
  if (!ReadyToRename(error, utcDayCount)) return TNewName::Failed;
  const int err = InjectedFault(TDurableStep::Rename, destName_);
  if (err != 0) {
    Fail(error, "cannot rename the copy to its destination name " + destName_, err);
    return TNewName::Failed;
  }
  if (::renameat2(dirFd_, base_.c_str(), dirFd_, destBase_.c_str(), RENAME_NOREPLACE) != 0) {
    const int why = errno;
    // A file of that name, or no such rename here: Rename does it in its turn.
    if (why == EEXIST || why == EINVAL || why == ENOSYS || why == EOPNOTSUPP) return TNewName::Held;
    Fail(error, "cannot rename the copy to its destination name " + destName_, why);
    return TNewName::Failed;
  }
  renamed_ = true;
  name_.clear();
  return TNewName::Renamed;
}

bool TDurableFile::SyncFolder(std::string* error) {
  std::vector<std::string> errors;
  SyncFolders({this}, errors);
  if (errors[0].empty()) return true;
  if (error) *error = errors[0];
  return false;
}

void TDurableFile::SyncFolders(const std::vector<TDurableFile*>& files, std::vector<std::string>& errors) {
  errors.assign(files.size(), std::string());
  // folder (device, inode) -> the failure of its sync (errno text), empty when it passed
  std::map<std::pair<dev_t, ino_t>, std::string> synced;
  auto folderOf = [](const TDurableFile& f) {
    struct stat st {};
    return ::fstat(f.dirFd_, &st) == 0 ? std::pair<dev_t, ino_t>{st.st_dev, st.st_ino}
                                       : std::pair<dev_t, ino_t>{0, 0};
  };
  for (size_t i = 0; i < files.size(); ++i) {
    TDurableFile& f = *files[i];
    if (!f.renamed_) {
      errors[i] = "the copy of " + f.destName_ + " was not renamed";
      continue;
    }
    const std::pair<dev_t, ino_t> key = folderOf(f);
    auto it = synced.find(key);
    if (it == synced.end() || key == std::pair<dev_t, ino_t>{0, 0}) {
      std::string why;
      const int err = InjectedFault(TDurableStep::FolderSync, f.destName_);
      if (err != 0 || ::fsync(f.dirFd_) != 0) why = ErrorText(err ? err : errno);
      it = synced.insert_or_assign(key, why).first;
    }
    if (!it->second.empty()) {
      errors[i] = "cannot sync the folder of " + f.destName_ + ": " + it->second;
      // Not durable: the name goes again, so nothing stands there unproven.
      ::unlinkat(f.dirFd_, f.destBase_.c_str(), 0);
    }
  }
}

void TDurableFile::Withdraw() {
  if (renamed_ && dirFd_ >= 0) ::unlinkat(dirFd_, destBase_.c_str(), 0);
  renamed_ = false;
}

bool TDurableFile::IsTempName(const std::string& baseName) {
  const std::string prefix = kPrefix, suffix = kSuffix;
  return baseName.size() > prefix.size() + suffix.size() && baseName.compare(0, prefix.size(), prefix) == 0 &&
         baseName.compare(baseName.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::vector<std::string> RemoveLeftoverTempFiles(const std::string& folder) {
  std::vector<std::string> removed;
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return removed;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string base = it->path().filename().string();
    if (!TDurableFile::IsTempName(base)) continue;
    const int fd = ::openat(dirFd, base.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {}, named {};
    // A live write holds its lock; what is removed is still the file locked.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(dirFd, base.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, named) &&
        ::unlinkat(dirFd, base.c_str(), 0) == 0)
      removed.push_back(base);
    ::close(fd);
  }
  ::close(dirFd);
  return removed;
}
