/*
 * Compares two files byte by byte and records where they differ as runs of adjacent bytes. Compare
 * and CompareRange clear the old result, open both files, settle the length and hand over to Run.
 * Run reads equal chunks from both, checks them block by block and passes only differing blocks on
 * to RecordBlock and AddByte, which must see offsets in rising order to join them into runs. A
 * true return means the comparison reached its end, not that the files match: DiffCount tells
 * that, and only for the length compared.
 */
#include "model/filecompare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

#include "model/ModelHost.h"

namespace {

// Rounds to the nearest integer, halves to even.
int64_t RoundEven(double v) { return static_cast<int64_t>(std::nearbyint(v)); }

// An open read-only file that closes itself.
class TReadFd {
 public:
  // A failed open is not reported here; it leaves a negative descriptor, which Size turns into -1.
  explicit TReadFd(const std::string& name) : fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~TReadFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor a second time.
  TReadFd(const TReadFd&) = delete;
  TReadFd& operator=(const TReadFd&) = delete;
  int Fd() const { return fd_; }
  // Size of a regular file; -1 for anything else.
  int64_t Size() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return st.st_size;
  }

 private:
  int fd_;
};

// Reads up to n bytes at offset; returns how many arrived (short only at the
// end of the file), -1 on a read error.
int64_t ReadAt(int fd, uint8_t* buf, size_t n, uint64_t offset) {
  size_t got = 0;
  while (got < n) {
    // One pread may deliver less than asked, so the loop continues behind the bytes already
    // received.
    ssize_t r = ::pread(fd, buf + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      // A signal interrupted the call before data arrived; this is no read error, so the read is
      // repeated.
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(got);
}

// The digits are filled in from the end of the buffer. A 64-bit value needs at most 20 of the 24
// places, and the do loop yields "0" for zero.
std::string DecimalText(uint64_t v) {
  char buf[24];
  char* p = buf + sizeof buf;
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  return std::string(p, buf + sizeof buf);
}

}  // namespace

bool TFilecompare::Compare(const std::string& first, const std::string& second, int32_t blockSize) {
  Reset();
  TReadFd a(first), b(second);
  int64_t sa = a.Size(), sb = b.Size();
  if (sa < 0 || sb < 0) {
    Message = "At least one file not found";
    return false;
  }
  bool firstIsShorter = sa <= sb;
  ShorterName = firstIsShorter ? first : second;
  // The shorter file goes first and sets the length, so extra bytes of the longer one are not
  // looked at. When the second file is shorter, Bytes1 of each run therefore comes from that one.
  return firstIsShorter ? Run(a.Fd(), b.Fd(), uint64_t(sa), blockSize)
                        : Run(b.Fd(), a.Fd(), uint64_t(sb), blockSize);
}

bool TFilecompare::CompareRange(const std::string& first, const std::string& second,
                                int32_t blockSize, uint64_t length) {
  Reset();
  TReadFd a(first), b(second);
  int64_t sa = a.Size(), sb = b.Size();
  if (sa < 0 || sb < 0) {
    Message = "At least one file not found";
    return false;
  }
  if (uint64_t(sa) < length || uint64_t(sb) < length) {
    Message = "File shorter than the part to compare ";
    return false;
  }
  // No swap happens here: Bytes1 belongs to the first file, and ShorterName merely carries its
  // name.
  ShorterName = first;
  return Run(a.Fd(), b.Fd(), length, blockSize);
}

bool TFilecompare::Run(int fd1, int fd2, uint64_t length, int32_t blockSize) {
  const size_t bs = blockSize > 0 ? size_t(blockSize) : 4096;
  // Logical blocks of bs bytes; the files are read in chunks of many blocks.
  const size_t blocksPerChunk = bs >= (1u << 20) ? 1 : (1u << 20) / bs;
  // A chunk is a whole number of blocks, so no block straddles two reads and blockNo * bs is the
  // file offset. With 3000-byte blocks it holds 349 of them, 1,047,000 bytes.
  const size_t chunk = bs * blocksPerChunk;
  std::unique_ptr<uint8_t[]> buf1(new uint8_t[chunk]), buf2(new uint8_t[chunk]);
  ::posix_fadvise(fd1, 0, 0, POSIX_FADV_SEQUENTIAL);
  ::posix_fadvise(fd2, 0, 0, POSIX_FADV_SEQUENTIAL);

  // Approximates the block count rounded up: 10000 bytes in 4096-byte blocks give 2.94, so 3. It
  // feeds only the progress figures; the loop itself is bounded by length.
  const int64_t blocks = RoundEven(double(length) / double(bs) + 0.5);
  int64_t interval = RoundEven(double(blocks) / 50.0);
  // Also keeps the modulo below from dividing by zero when there are few blocks.
  if (interval < 1) interval = 1;
  using Clock = std::chrono::steady_clock;
  auto lastReport = Clock::now();

  uint64_t pos = 0;
  uint64_t blockNo = 0;
  while (pos < length) {
    size_t want = size_t(std::min<uint64_t>(chunk, length - pos));
    int64_t n1 = ReadAt(fd1, buf1.get(), want, pos);
    int64_t n2 = n1 < 0 ? -1 : ReadAt(fd2, buf2.get(), size_t(n1), pos);
    // Catches a file that shrank after its size was taken. Without the test for zero, pos would
    // stop advancing and the loop would not end.
    if (n1 <= 0 || n2 != n1) {
      // The block of the first byte that did not arrive from both files.
      uint64_t at = blockNo + (n1 > 0 && n2 > 0 ? uint64_t(std::min(n1, n2)) / bs : 0);
      ModelHost().MessageBox("early  exit, this should never happen" + DecimalText(at));
      Message = "Read error while comparing ";
      return false;
    }
    for (size_t off = 0; off < size_t(n1); off += bs, ++blockNo) {
      size_t n = std::min(bs, size_t(n1) - off);
      // The quick comparison spares equal blocks the walk through single bytes.
      if (std::memcmp(buf1.get() + off, buf2.get() + off, n) != 0)
        RecordBlock(buf1.get() + off, buf2.get() + off, n, blockNo * bs);
      if (int64_t(blockNo) % interval == 0) {
        auto now = Clock::now();
        double secs = std::chrono::duration<double>(now - lastReport).count();
        // The unit is millions of bytes per second, measured since the last report.
        if (secs > 0) Speed = int32_t(RoundEven(double(interval) * double(bs) / (secs * 1e6)));
        Percent = int32_t(RoundEven(double(blockNo) / double(blocks) * 100.0));
        Progress();
        lastReport = now;
      }
    }
    pos += uint64_t(n1);
  }
  // Set before the last Progress call so that the receiver sees the finished state.
  Finished = true;
  Progress();
  return true;
}

void TFilecompare::RecordBlock(const uint8_t* b1, const uint8_t* b2, size_t n,
                               uint64_t blockOffset) {
  for (size_t i = 0; i < n; ++i)
    if (b1[i] != b2[i]) AddByte(blockOffset + i, b1[i], b2[i]);
}

// Adds one differing byte: it extends the current run when it follows that
// run directly (also across a block border), else it starts a new run.
void TFilecompare::AddByte(uint64_t offset, uint8_t c1, uint8_t c2) {
  // The DiffCount test is needed because lastDiff_ starts at 0; without it, a first difference at
  // offset 1 would seem to continue a run.
  bool extends = DiffCount > 0 && lastDiff_ + 1 == offset;
  lastDiff_ = offset;
  if (extends) {
    // DiffCount counts all runs, Diffs holds at most MaxRunsKept. Once a run is not kept the two
    // differ for good, and its later bytes must not be added to the last kept run.
    if (DiffCount == Diffs.size()) {  // the current run is a kept one
      TDiff& d = Diffs.back();
      d.Last = int64_t(offset);
      // Only the stored bytes are capped; Last still follows the run to its true end.
      if (d.Bytes1.size() < RunBytesKept) {
        d.Bytes1.push_back(char(c1));
        d.Bytes2.push_back(char(c2));
      }
    }
    return;
  }
  ++DiffCount;
  if (Diffs.size() < MaxRunsKept)
    Diffs.push_back({std::string(1, char(c1)), std::string(1, char(c2)), int64_t(offset),
                     int64_t(offset)});
}

void TMP4ValidateCopy::Progress() {
  TFilecompare::Progress();
  if (ReportToHost) ModelHost().ShowCopyProgress("Validating", ShorterName, Percent, Speed, Finished);
}

// ShorterName is not cleared here; Compare and CompareRange set it after their size checks pass.
void TFilecompare::Reset() {
  Message.clear();
  Diffs.clear();
  DiffCount = 0;
  Finished = false;
  Percent = 0;
  Speed = 0;
  lastDiff_ = 0;
}
