// Reads and writes that go on until every byte is moved.
#include "platform/WholeReadWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Shared by the whole process and atomic, because reads and writes on several threads may load a
// hook while another thread sets it.
std::atomic<TReadFaultHook> gReadFault{nullptr};
std::atomic<TWriteFaultHook> gWriteFault{nullptr};

}  // namespace

std::string ErrorText(int err) {
  char buffer[256] = {};
  // The GNU strerror_r gives its text (maybe not in the buffer).
  return ::strerror_r(err, buffer, sizeof buffer);
}

std::string ErrnoText(std::string_view what, const std::string& name, int err) {
  return std::string(what) + " " + name + ": " + ErrorText(err);
}

int OpenRegularFileToRead(const std::string& path, struct stat* info) {
  // O_NONBLOCK keeps the open of a named pipe from waiting. The type is then checked on the
  // descriptor, not the path, so the file checked is the one opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // close may change errno, so the fstat error is kept across it.
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
    return -1;
  }
  // The flag was needed for the open alone; callers get a descriptor in blocking mode.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (info != nullptr) *info = st;
  return fd;
}

std::string OpenFailureText(std::string_view what, const std::string& name, int err) {
  return err == ENXIO ? std::string(what) + " " + name + ": not a regular file" : ErrnoText(what, name, err);
}

void SetReadFaultHook(TReadFaultHook hook) { gReadFault.store(hook); }
void SetWriteFaultHook(TWriteFaultHook hook) { gWriteFault.store(hook); }

int WriteFault(int fd, size_t count) {
  const TWriteFaultHook fault = gWriteFault.load(std::memory_order_relaxed);
  return fault ? fault(fd, count) : 0;
}

// pread leaves the descriptor's file position alone. An error after some bytes have arrived still
// returns -1, so the partial count is not reported.
int64_t ReadFullAt(int fd, void* buffer, size_t count, int64_t offset) {
  auto* at = static_cast<unsigned char*>(buffer);
  size_t got = 0;
  while (got < count) {
    if (const TReadFaultHook fault = gReadFault.load(std::memory_order_relaxed)) {
      if (const int err = fault(fd, offset + int64_t(got), count - got)) {
        errno = err;
        return -1;
      }
    }
    const ssize_t n = ::pread(fd, at + got, count - got, static_cast<off_t>(offset + int64_t(got)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(got);
}

namespace {

// The fstat size is only a first guess: a failed fstat or a size of 0 starts with an empty buffer
// and relies on the one-byte probe. On false, `bytes` is left at its working size and is not a
// usable result.
template <class TBuffer>
bool ReadWhole(int fd, TBuffer& bytes) {
  struct stat st {};
  bytes.clear();
  if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.resize(size_t(st.st_size));
  size_t got = 0;
  for (;;) {
    const int64_t n = ReadFullAt(fd, bytes.data() + got, bytes.size() - got, int64_t(got));
    if (n < 0) return false;
    got += size_t(n);
    // A read short of the buffer means the file has ended, perhaps having shrunk since fstat.
    if (got < bytes.size()) break;
    // One byte more tells whether the file grew.
    char next = 0;
    const int64_t more = ReadFullAt(fd, &next, 1, int64_t(got));
    if (more < 0) return false;
    if (more == 0) break;
    // Doubling keeps the number of resizes low, and the minimum makes room when the buffer is
    // empty: 0 grows to 65536, 100000 to 200000. The probed byte is already consumed, so it is
    // stored before reading goes on behind it.
    bytes.resize(std::max<size_t>(bytes.size() * 2, 65536));
    bytes[got++] = static_cast<typename TBuffer::value_type>(next);
  }
  // Cuts off the zero filling that no read reached.
  bytes.resize(got);
  return true;
}

}  // namespace

bool ReadWholeFd(int fd, std::vector<uint8_t>& bytes) { return ReadWhole(fd, bytes); }
bool ReadWholeFd(int fd, std::string& bytes) { return ReadWhole(fd, bytes); }

// The hook is asked again before each partial write, with the bytes still to go. On false, some of
// the data may already have been written.
bool WriteFull(int fd, const void* buffer, size_t count) {
  const auto* at = static_cast<const unsigned char*>(buffer);
  size_t done = 0;
  while (done < count) {
    if (const int err = WriteFault(fd, count - done)) {
      errno = err;
      return false;
    }
    const ssize_t n = ::write(fd, at + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write of nothing sets no errno and would repeat forever, so it is turned into an error
    // here.
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}
