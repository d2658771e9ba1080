// The block copy of the copy writer, with progress and the stop key.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <vector>

#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"
#include "platform/RuntimeText.h"
#include "platform/WholeReadWrite.h"

namespace {

constexpr int64_t kCopyBlockSize = 131072;

// Counters and display of one copy; the display is emptied when it ends,
// also when a stream error passes.
class TCopyProgress {
 public:
  TCopyProgress(const TStream& source, int64_t blockSize) : TCopyProgress(source.FileName(), source.Size(), blockSize) {}
  TCopyProgress(const std::string& name, int64_t size, int64_t blockSize)
      : name_(name), blockSize_(blockSize), last_(Clock::now()) {
    totalBlocks_ = RoundBankers(double(size) / double(blockSize) + 0.5);
    step_ = RoundBankers(double(totalBlocks_) / 50.0);
    if (step_ < 1) step_ = 1;
  }
  ~TCopyProgress() { ModelHost().ShowCopyProgress("...", name_, 0, 0, true); }
  TCopyProgress(const TCopyProgress&) = delete;
  TCopyProgress& operator=(const TCopyProgress&) = delete;

  void BlockDone() {
    ++blocksDone_;
    if (blocksDone_ % step_ != 0) return;
    auto now = Clock::now();
    double elapsedUs = std::chrono::duration<double, std::micro>(now - last_).count();
    // Bytes per microsecond: MB/s. A step of holes or of shared extents can
    // pass faster than the 32-bit speed can tell; it shows the highest.
    if (elapsedUs > 0) {
      const double mbps = double(blockSize_) / elapsedUs * double(step_);
      speed_ = mbps < double(INT32_MAX) ? int32_t(RoundBankers(mbps)) : INT32_MAX;
    }
    int32_t percent =
        totalBlocks_ > 0 ? int32_t(RoundBankers(double(blocksDone_) / double(totalBlocks_) * 100.0)) : 0;
    ModelHost().ShowCopyProgress("Copying", name_, percent, speed_, false);
    last_ = now;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::string name_;
  int64_t blockSize_;
  int64_t totalBlocks_ = 0;
  int64_t step_ = 1;
  int64_t blocksDone_ = 0;
  int32_t speed_ = 0;
  Clock::time_point last_;
};

// Copies [from, to) of the source to the same offsets of the destination:
// by copy_file_range while the kernel takes it, else through a buffer.
class TRangeCopier {
 public:
  TRangeCopier(int dest, int source, const std::string& sourceName, const std::string& destName)
      : dest_(dest), source_(source), sourceName_(sourceName), destName_(destName) {}

  void Copy(int64_t from, int64_t to) {
    while (from < to) {
      if (const int err = WriteFault(dest_, size_t(to - from)))
        throw EWriteError(ErrnoText("Cannot write", destName_, err));
      if (kernel_) {
        loff_t in = from, out = from;
        const ssize_t n = ::copy_file_range(source_, &in, dest_, &out, size_t(to - from), 0);
        if (n > 0) {
          from += n;
          continue;
        }
        if (n == 0) throw EReadError("The source ended early: " + sourceName_);
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != EBADF)
          throw EWriteError(ErrnoText("Cannot write", destName_, errno));
        kernel_ = false;  // not between these two files: read and write
      }
      if (buffer_.empty()) buffer_.resize(kBufferBytes);
      const size_t want = size_t(std::min<int64_t>(int64_t(buffer_.size()), to - from));
      const ssize_t r = ::pread(source_, buffer_.data(), want, off_t(from));
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) throw EReadError(ErrnoText("Cannot read", sourceName_, errno));
      if (r == 0) throw EReadError("The source ended early: " + sourceName_);
      for (ssize_t done = 0; done < r;) {
        const ssize_t w = ::pwrite(dest_, buffer_.data() + done, size_t(r - done), off_t(from + done));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) throw EWriteError(ErrnoText("Cannot write", destName_, w < 0 ? errno : ENOSPC));
        done += w;
      }
      from += r;
    }
  }

 private:
  static constexpr size_t kBufferBytes = 1u << 20;
  int dest_, source_;
  const std::string& sourceName_;
  const std::string& destName_;
  bool kernel_ = true;
  std::vector<uint8_t> buffer_;
};

// The data of [from, to) of a file: calls copy(start, end) for each stretch
// that is not a hole (the whole range where the file system cannot tell).
template <class Copy>
void ForEachDataStretch(int fd, int64_t from, int64_t to, Copy copy) {
  for (int64_t at = from; at < to;) {
    off_t data = ::lseek(fd, off_t(at), SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) return;  // only a hole up to the end of the file
      data = off_t(at);
    }
    if (data >= to) return;
    off_t hole = ::lseek(fd, data, SEEK_HOLE);
    const int64_t end = hole < 0 || hole <= data ? to : std::min<int64_t>(hole, to);
    copy(int64_t(data), end);
    at = end;
  }
}

}  // namespace

int64_t CopyFileWithProgress(int destFd, int sourceFd, int64_t count, const std::string& sourceName,
                             const std::string& destName) {
  if (count <= 0) return 0;
  struct stat st {};
  if (::fstat(sourceFd, &st) != 0) throw EReadError(ErrnoText("Cannot read", sourceName, errno));
  if (st.st_size < count) throw EReadError("The source is shorter than expected: " + sourceName);
  // About 50 steps of whole copy blocks.
  const int64_t blocks = (count + kCopyBlockSize - 1) / kCopyBlockSize;
  const int64_t step = std::max<int64_t>(1, (blocks + 49) / 50) * kCopyBlockSize;
  TCopyProgress progress(sourceName, count, step);
  // Read front to back: the kernel may read further ahead of a cold source.
  ::posix_fadvise(sourceFd, 0, 0, POSIX_FADV_SEQUENTIAL);
  TRangeCopier copier(destFd, sourceFd, sourceName, destName);
  int64_t pos = 0;
  while (pos < count) {
    if (ModelHost().EscPressed()) break;
    const int64_t end = std::min(count, pos + step);
    ForEachDataStretch(sourceFd, pos, end, [&](int64_t a, int64_t b) { copier.Copy(a, b); });
    pos = end;
    progress.BlockDone();
  }
  // A hole at the end of the copied part: the copy gets its full length.
  if (pos == count) {
    struct stat dst {};
    if (::fstat(destFd, &dst) != 0 || (dst.st_size < count && ::ftruncate(destFd, off_t(count)) != 0))
      throw EWriteError(ErrnoText("Cannot write", destName, errno));
  }
  return pos;
}

int64_t CopyStreamWithProgress(TStream& dest, TStream& source, int64_t count) {
  if (count < 0) return 0;
  if (count == 0) source.Seek(0);
  const int64_t blockSize = count > 0 && count < kCopyBlockSize ? count : kCopyBlockSize;
  std::vector<uint8_t> buffer(static_cast<size_t>(blockSize));
  TCopyProgress progress(source, blockSize);
  int64_t copied = 0;
  if (count == 0) {
    for (;;) {
      if (ModelHost().EscPressed()) break;
      size_t n = source.Read(buffer.data(), buffer.size());
      if (n > 0) dest.WriteBuffer(buffer.data(), n);
      copied += int64_t(n);
      progress.BlockDone();
      if (n < buffer.size()) break;
    }
  } else {
    int64_t remaining = count;
    while (remaining > 0) {
      if (ModelHost().EscPressed()) break;
      size_t n = size_t(std::min(blockSize, remaining));
      source.ReadBuffer(buffer.data(), n);
      dest.WriteBuffer(buffer.data(), n);
      remaining -= int64_t(n);
      copied += int64_t(n);
      progress.BlockDone();
    }
  }
  return copied;
}
