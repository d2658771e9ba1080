/*
 * Replaces or reads a whole file in one call. A write settles the real target and its permissions
 * first, then fills a TDurableFile and commits it. Each return before the commit lets that
 * object's destructor remove the temporary, so the old file stays as it was. A read that fails
 * hands back an empty buffer, even when some bytes had already arrived.
 */
#include "platform/AtomicWrite.h"
#include "platform/DurableFile.h"
#include "platform/WholeReadWrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

void SetError(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + ErrorText(err);
}

}  // namespace

bool AtomicWriteFile(const std::string& pathGiven, std::string_view bytes, std::string* error) {
  if (pathGiven.empty()) {
    if (error) *error = "no file name";
    return false;
  }
  // A symbolic link stays a link: the file it points to is replaced.
  std::string path = pathGiven;
  {
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
      auto target = std::filesystem::weakly_canonical(path, ec);
      if (!ec) path = target.string();
    }
  }
  // Keep the permissions of a file that is replaced; new files get 0644.
  mode_t mode = 0644;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      if (error) *error = path + " is a folder";
      return false;
    }
    mode = st.st_mode & 07777;
  }
  TDurableFile file(path);
  if (!file.Ok()) {
    if (error) *error = file.Error();
    return false;
  }
  if (!WriteFull(file.Fd(), bytes.data(), bytes.size())) {
    SetError(error, "cannot write " + path, errno);
    return false;
  }
  // The temporary was created under the umask, so its mode is set here. fchmod ignores the umask:
  // a new file gets exactly 0644. Done before Commit, so the file never stands under its final
  // name with other permissions.
  if (::fchmod(file.Fd(), mode) != 0) {
    SetError(error, "cannot set the permissions of " + path, errno);
    return false;
  }
  return file.Commit(error);
}

bool ReadWholeFile(const std::string& path, std::string& bytes, bool* missing) {
  bytes.clear();
  if (missing) *missing = false;
  const int fd = OpenRegularFileToRead(path);
  if (fd < 0) {
    if (missing && errno == ENOENT) *missing = true;
    return false;
  }
  const bool read = ReadWholeFd(fd, bytes);
  if (!read) bytes.clear();
  ::close(fd);
  return read;
}
