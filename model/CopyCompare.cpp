#include "model/CopyCompare.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <new>
#include <string>

#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"
#include "platform/FileTimes.h"
#include "platform/PathNames.h"
#include "platform/RuntimeText.h"
#include "platform/WholeReadWrite.h"

namespace {

// Bytes read from each file at a time, and how far ahead the disk is asked to
// read a file read through the page cache. Memory stays flat whatever the
// file size: a few chunks of each file (those read ahead and the one being
// compared).
constexpr size_t kChunkBytes = 4u << 20;
constexpr size_t kReadAhead = 16u << 20;
// Offsets, lengths and buffers of direct reads are multiples of this (the
// largest logical block size of common disks).
constexpr size_t kDirectAlign = 4096;

// An open read-only file that closes itself.
class TReadFd {
 public:
  explicit TReadFd(const std::string& name) : fd_(OpenRegularFileToRead(name)) {}
  ~TReadFd() {
    if (fd_ >= 0) ::close(fd_);
  }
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

// The stretch of a file that starts at `at`: data up to End, or a hole up to
// End (SEEK_DATA/SEEK_HOLE). Where the file system cannot tell, or the file
// ended under us, the rest reads as data, so a read shows what is there.
struct TStretch {
  bool Data = true;
  uint64_t End = UINT64_MAX;
};

TStretch StretchAt(int fd, uint64_t at) {
  const off_t d = ::lseek(fd, off_t(at), SEEK_DATA);
  if (d < 0) {
    struct stat st {};
    if (errno == ENXIO && ::fstat(fd, &st) == 0 && uint64_t(st.st_size) > at) return {false, UINT64_MAX};
    return {};
  }
  if (uint64_t(d) > at) return {false, uint64_t(d)};
  const off_t h = ::lseek(fd, off_t(at), SEEK_HOLE);
  return {true, h > d ? uint64_t(h) : UINT64_MAX};
}

// Asks the disk to read ahead what follows this chunk in the same stretch of
// data (a hole read ahead would only fill the cache with zeros).
void ReadAhead(int fd, const TStretch& s, uint64_t from) {
  if (!s.Data || s.End <= from) return;
  ::posix_fadvise(fd, off_t(from), off_t(std::min<uint64_t>(kReadAhead, s.End - from)), POSIX_FADV_WILLNEED);
}

// An aligned buffer for direct reads. A large one is asked for in huge pages
// where the kernel has them: faulting in a fresh buffer page by page can cost
// more than reading a small file.
struct TAlignedFree {
  void operator()(uint8_t* p) const { std::free(p); }
};
using TAlignedBuffer = std::unique_ptr<uint8_t, TAlignedFree>;

TAlignedBuffer AlignedBuffer(size_t bytes) {
  constexpr size_t kHugePage = 2u << 20;
  const size_t align = bytes >= kHugePage ? kHugePage : kDirectAlign;
  const size_t n = (bytes + align - 1) / align * align;
  auto* p = static_cast<uint8_t*>(std::aligned_alloc(align, n));
  if (p && align == kHugePage) ::madvise(p, n, MADV_HUGEPAGE);
  return TAlignedBuffer(p);
}

// Reads one file of a compare chunk by chunk, its next chunks (up to `ahead`
// of them, each on a thread of its own) while the caller compares the one
// before, so that the disk always has reads to do. With `fromDisk` it
// reads a second descriptor of the file opened with O_DIRECT: the bytes come
// from the disk whatever the page cache holds, without filling the cache.
// Where the file system takes no direct reads, or an offset is not aligned,
// it reads through the cache.
class TAheadReader {
 public:
  TAheadReader(int fd, size_t chunk, bool fromDisk, size_t ahead)
      : fd_(fd), chunk_(chunk), most_(std::clamp<size_t>(ahead, 1, kMostAhead)) {
    if (fromDisk) {
      const std::string self = "/proc/self/fd/" + std::to_string(fd);
      direct_ = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT);
    }
    directOk_ = direct_ >= 0;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);  // for what is read through the cache
  }
  ~TAheadReader() {
    Drain();
    if (direct_ >= 0) ::close(direct_);
  }
  TAheadReader(const TAheadReader&) = delete;
  TAheadReader& operator=(const TAheadReader&) = delete;

  bool Direct() const { return directOk_; }

  // Reads n (at most a chunk) bytes at `offset` into *data, like ReadFullAt,
  // and starts reading the chunks of the `following` bytes after them.
  int64_t Read(uint64_t offset, size_t n, const uint8_t** data, uint64_t following) {
    if (!buffers_[0]) {
      for (size_t i = 0; i < Buffers(); ++i) {
        buffers_[i] = AlignedBuffer(chunk_);
        if (!buffers_[i]) throw std::bad_alloc();
      }
    }
    int64_t got;
    if (!ahead_.empty() && ahead_.front().Offset == offset && ahead_.front().Bytes == n) {
      got = ahead_.front().Got.get();
      current_ = ahead_.front().Buffer;
      ahead_.pop_front();
    } else {
      Drain();
      current_ = (current_ + 1) % Buffers();
      got = ReadAt(buffers_[current_].get(), n, offset);
    }
    *data = buffers_[current_].get();
    if (got != int64_t(n)) {
      Drain();
      return got;
    }
    // What follows this chunk in the same stretch, as far as buffers allow.
    const uint64_t stop = offset + n + following;
    if (ahead_.empty()) planned_ = offset + n;
    while (ahead_.size() < most_ && planned_ < stop) {
      TAhead a;
      a.Offset = planned_;
      a.Bytes = size_t(std::min<uint64_t>(chunk_, stop - planned_));
      a.Buffer = (current_ + 1 + ahead_.size()) % Buffers();
      uint8_t* into = buffers_[a.Buffer].get();
      const uint64_t at = a.Offset;
      const size_t bytes = a.Bytes;
      a.Got = std::async(std::launch::async, [this, into, bytes, at] { return ReadAt(into, bytes, at); });
      planned_ += a.Bytes;
      ahead_.push_back(std::move(a));
    }
    return got;
  }

 private:
  // Direct reads of whole aligned blocks (the last one may reach past n, into
  // the buffer's rounding, the bytes past n are not used), the rest through
  // the page cache. Runs on several threads at once.
  int64_t ReadAt(uint8_t* buf, size_t n, uint64_t offset) {
    size_t got = 0;
    if (directOk_ && offset % kDirectAlign == 0) {
      const size_t whole = (n + kDirectAlign - 1) / kDirectAlign * kDirectAlign;
      while (got < n) {
        const ssize_t r = ::pread(direct_, buf + got, whole - got, off_t(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && errno != EINVAL) return -1;
        if (r < 0) directOk_ = false;  // no direct reads of this file: through the cache
        if (r <= 0) break;             // or the end of the file
        got += size_t(r);
        if (got % kDirectAlign != 0) break;  // the end of the file
      }
      if (got >= n) return int64_t(n);
    }
    const int64_t rest = ReadFullAt(fd_, buf + got, n - got, int64_t(offset + got));
    return rest < 0 ? -1 : int64_t(got) + rest;
  }

  struct TAhead {
    uint64_t Offset = 0;
    size_t Bytes = 0;
    size_t Buffer = 0;
    std::future<int64_t> Got;
  };
  static constexpr size_t kMostAhead = 3;
  size_t Buffers() const { return most_ + 1; }  // those ahead and the caller's

  void Drain() {
    for (auto& a : ahead_) a.Got.wait();
    ahead_.clear();
  }

  int fd_;
  int direct_ = -1;
  std::atomic<bool> directOk_{false};
  size_t chunk_;
  size_t most_;
  TAlignedBuffer buffers_[kMostAhead + 1];
  size_t current_ = 0;
  uint64_t planned_ = 0;       // where the next chunk to read ahead starts
  std::deque<TAhead> ahead_;  // last: waited for before the buffers go
};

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
  return firstIsShorter ? Run(a.Fd(), b.Fd(), uint64_t(sa), blockSize, false)
                        : Run(b.Fd(), a.Fd(), uint64_t(sb), blockSize, false);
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
  ShorterName = first;
  return Run(a.Fd(), b.Fd(), length, blockSize, false);
}

bool TFilecompare::CompareRange(const std::string& first, int secondFd, const std::string& secondName,
                                int32_t blockSize, uint64_t length) {
  Reset();
  TReadFd a(first);
  struct stat st {};
  int64_t sa = a.Size();
  if (sa < 0 || secondFd < 0 || ::fstat(secondFd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Message = "At least one file not found";
    return false;
  }
  if (uint64_t(sa) < length || uint64_t(st.st_size) < length) {
    Message = "File shorter than the part to compare ";
    return false;
  }
  (void)secondName;
  ShorterName = first;
  return Run(a.Fd(), secondFd, length, blockSize, true);
}

bool TFilecompare::Run(int fd1, int fd2, uint64_t length, int32_t blockSize, bool secondFromDisk) {
  const size_t bs = blockSize > 0 ? size_t(blockSize) : 4096;
  // Logical blocks of bs bytes; the files are read in chunks of many blocks,
  // no more than the range holds.
  const uint64_t rangeBlocks = std::max<uint64_t>(1, (length + bs - 1) / bs);
  const size_t blocksPerChunk = size_t(std::min<uint64_t>(bs >= kChunkBytes ? 1 : kChunkBytes / bs, rangeBlocks));
  const size_t chunk = bs * blocksPerChunk;
  std::unique_ptr<uint8_t[]> zeros;  // a hole's chunk
  // The second file (a copy read from the disk) keeps more reads going; the
  // first (its source, mostly in the cache after the copy) one ahead.
  TAheadReader first(fd1, chunk, false, 1), second(fd2, chunk, secondFromDisk, 3);

  const int64_t blocks = RoundBankers(double(length) / double(bs) + 0.5);
  int64_t interval = RoundBankers(double(blocks) / 50.0);
  if (interval < 1) interval = 1;
  using Clock = std::chrono::steady_clock;
  auto lastReport = Clock::now();

  uint64_t pos = 0;
  while (pos < length) {
    // Each file is read stretch by stretch: a hole reads as zeros without
    // touching the disk, and a stretch that is a hole in both is equal as a
    // whole.
    const TStretch s1 = StretchAt(fd1, pos), s2 = StretchAt(fd2, pos);
    const uint64_t stretchEnd = std::min({length, s1.End, s2.End});
    if (!s1.Data && !s2.Data) {
      pos = stretchEnd;
      Percent = int32_t(RoundBankers(double(pos / bs) / double(blocks) * 100.0));
      Progress();
      continue;
    }
    const uint64_t end = std::min(stretchEnd, pos + chunk);
    const size_t want = size_t(end - pos);
    // Ask for what follows while this chunk is compared, so that the disk
    // keeps reading; each file's next chunks of the same stretch are read
    // while this one is compared.
    ReadAhead(fd1, s1, end);
    if (!second.Direct()) ReadAhead(fd2, s2, end);
    auto read = [&](TAheadReader& reader, const TStretch& s, const uint8_t** data) {
      if (s.Data) return reader.Read(pos, want, data, stretchEnd - end);
      if (!zeros) zeros.reset(new uint8_t[chunk]());
      *data = zeros.get();
      return int64_t(want);
    };
    const uint8_t *p1base = nullptr, *p2base = nullptr;
    int64_t n2 = read(second, s2, &p2base);
    int64_t n1 = read(first, s1, &p1base);
    if (n1 >= 0 && n2 > n1) n2 = n1;  // the shorter read decides, as one read of n1 bytes would
    if (n1 <= 0 || n2 != n1) {
      // The block of the first byte that did not arrive from both files.
      uint64_t at = (pos + (n1 > 0 && n2 > 0 ? uint64_t(std::min(n1, n2)) : 0)) / bs;
      ModelHost().MessageBox("early  exit, this should never happen" + DecimalText(at));
      Message = "Read error while comparing ";
      return false;
    }
    // Block by block at the file's block borders; a stretch may start or end
    // inside a block.
    for (uint64_t at = pos, stop = pos + uint64_t(n1); at < stop;) {
      const uint64_t blockNo = at / bs;
      const bool blockStart = at % bs == 0;
      const size_t n = size_t(std::min<uint64_t>((blockNo + 1) * bs, stop) - at);
      const uint8_t* p1 = p1base + (at - pos);
      const uint8_t* p2 = p2base + (at - pos);
      if (std::memcmp(p1, p2, n) != 0) RecordBlock(p1, p2, n, at);
      if (blockStart && int64_t(blockNo) % interval == 0) {
        auto now = Clock::now();
        double secs = std::chrono::duration<double>(now - lastReport).count();
        if (secs > 0) Speed = int32_t(RoundBankers(double(interval) * double(bs) / (secs * 1e6)));
        Percent = int32_t(RoundBankers(double(blockNo) / double(blocks) * 100.0));
        Progress();
        lastReport = now;
      }
      at += n;
    }
    pos += uint64_t(n1);
  }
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
  bool extends = DiffCount > 0 && lastDiff_ + 1 == offset;
  lastDiff_ = offset;
  if (extends) {
    if (DiffCount == Diffs.size()) {  // the current run is a kept one
      TDiff& d = Diffs.back();
      d.Last = int64_t(offset);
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

void TFilecompare::Reset() {
  Message.clear();
  Diffs.clear();
  DiffCount = 0;
  Finished = false;
  Percent = 0;
  Speed = 0;
  lastDiff_ = 0;
}

// ---- Validation of a video copy ----

namespace {

struct TExpectedRun {
  int64_t First;
  std::string Bytes1, Bytes2;
};

// The bytes after the prefix are the new moov, and nothing follows it.
bool EndsWithMoov(int fd, uint64_t prefix, const std::vector<uint8_t>& moov, std::string& why) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || uint64_t(st.st_size) != prefix + moov.size()) {
    why = "Copy length is not the kept part plus the new moov, ";
    return false;
  }
  std::vector<uint8_t> buf(std::min<size_t>(moov.size(), 1u << 20));
  for (size_t done = 0; done < moov.size();) {
    size_t n = std::min(buf.size(), moov.size() - done);
    if (ReadFullAt(fd, buf.data(), n, int64_t(prefix + done)) != int64_t(n) ||
        std::memcmp(buf.data(), moov.data() + done, n) != 0) {
      why = "Copy does not end with the new moov, ";
      return false;
    }
    done += n;
  }
  return true;
}

}  // namespace

bool ValidateMP4Copy(TMP4CopyJob& job) {
  const TCopyOrder& file = job.Order;
  const std::string name = BaseName(file.FileName);
  TMP4ValidateCopy cmp;
  bool valid = false;
  const int fd = job.Temp ? job.Temp->Fd() : -1;
  if (job.TempName.empty() || fd < 0) {
    cmp.Message = "At least one file not found";
  } else if (cmp.CompareRange(file.FileName, fd, job.TempName, 4096, uint64_t(job.PrefixLength)) &&
             cmp.Finished) {
    std::vector<TExpectedRun> expected;
    if (job.Method != TCopyMethod::UpToMoov)
      expected = {{job.MoovPosition + 4, "moov", "free"}, {job.MvhdPosition + 4, "mvhd", job.Tag}};
    bool runsOk = cmp.DiffCount == expected.size() && cmp.Diffs.size() == expected.size();
    for (size_t i = 0; runsOk && i < expected.size(); ++i)
      runsOk = cmp.Diffs[i].First == expected[i].First && cmp.Diffs[i].Bytes1 == expected[i].Bytes1 &&
               cmp.Diffs[i].Bytes2 == expected[i].Bytes2;
    std::string why;
    valid = runsOk && EndsWithMoov(fd, uint64_t(job.PrefixLength), job.NewMoov, why) &&
            ReadBackMP4Copy(job, fd, why);
    // The source compared must still be the one loaded: one written again
    // since the copy began (also to the same size) gave the copy its bytes,
    // while the new moov was built from the box list of the one loaded.
    const TReadFd source(file.FileName);
    if (!platform::StillAsStamped(source.Fd(), {file.FileSize, file.LoadedModificationNs})) {
      valid = false;
      why = "the source changed since it was loaded, ";
    }
    cmp.Message = why;
  }
  if (valid) {
    std::string why;
    if (!job.Temp->Commit(&why, job.FileTime)) {
      valid = false;
      cmp.Message = why + ", ";
    }
  }
  job.Temp.reset();  // removes a copy that was not proven
  job.TempName.clear();

  if (valid) {
    ModelHost().ProcessLogSuccess(name + "\n\r" +
                                  (file.HasPRIM ? "     OK: Copied/Validated, free-PRIM was already there"
                                                : "     OK: Copied/Validated, standard moov->free replacement"));
  } else {
    std::string line = name + "     ERROR: " + cmp.Message + DecimalText(cmp.DiffCount) + " differences..";
    if (cmp.DiffCount == 2 && cmp.Diffs.size() == 2)
      line += BoxTypeGlyphs(cmp.Diffs[0].Bytes1) + "-->" + BoxTypeGlyphs(cmp.Diffs[0].Bytes2) +
              BoxTypeGlyphs(cmp.Diffs[1].Bytes1) + "-->" + BoxTypeGlyphs(cmp.Diffs[1].Bytes2);
    ModelHost().ProcessLogError(line);
  }
  return valid;
}
