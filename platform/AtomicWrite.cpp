#include "platform/AtomicWrite.h"
#include "platform/WholeReadWrite.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace {

void SetError(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + std::strerror(err);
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
  std::string tmpl = path + ".tmp-XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    SetError(error, "cannot create a temporary file beside " + path, errno);
    return false;
  }
  const std::string tmp(name.data());
  auto fail = [&](const std::string& what) {
    int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    SetError(error, what, err);
    return false;
  };
  if (!WriteFull(fd, bytes.data(), bytes.size())) return fail("cannot write " + tmp);
  if (::fchmod(fd, mode) != 0) return fail("cannot set the permissions of " + tmp);
  if (::fsync(fd) != 0) return fail("cannot flush " + tmp);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    SetError(error, "cannot close " + tmp, err);
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    SetError(error, "cannot replace " + path, err);
    return false;
  }
  // Make the new name durable too (best effort: the data is already safe).
  std::string folder = std::filesystem::path(path).parent_path().string();
  int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    (void)::fsync(dirFd);
    ::close(dirFd);
  }
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, bool* missing) {
  bytes.clear();
  if (missing) *missing = false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (missing && errno == ENOENT) *missing = true;
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      bytes.clear();
      return false;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}
