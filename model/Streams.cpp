/*
 * Implements the streams over files, memory and shared buffers. Each class keeps its own position
 * and supplies Read, Write and Seek; the TStream functions build the raising, single-byte and
 * copying forms on top of these. Reads ask Available how many bytes lie between the position and
 * the size, so a position past the end delivers nothing. The file streams pass their own position
 * with each transfer and go by the size they recorded, not by what others have made of the file
 * since.
 */
#include "model/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/WholeReadWrite.h"

namespace {

constexpr size_t kReadAhead = 64 * 1024;

// Bytes that can be moved from pos on in a stream of the given size.
size_t Available(int64_t pos, int64_t size, size_t count) {
  if (pos >= size) return 0;
  const uint64_t left = static_cast<uint64_t>(size - pos);
  return left < count ? static_cast<size_t>(left) : count;
}

// pread until count bytes arrived or the file ends; raises on an I/O error.
size_t PreadAll(int fd, uint8_t* dst, size_t count, int64_t offset, const std::string& name) {
  const int64_t got = ReadFullAt(fd, dst, count, offset);
  if (got < 0) throw EReadError(ErrnoText("Cannot read", name, errno));
  return static_cast<size_t>(got);
}

}  // namespace

// --- TStream -------------------------------------------------------------

void TStream::SeekRelative(int64_t delta) {
  const int64_t pos = Position();
  // Compared before adding, since signed overflow is undefined; pos is not negative, so a negative
  // delta cannot overflow. Position 10 with delta -11 raises and leaves the position at 10.
  if ((delta > 0 && pos > std::numeric_limits<int64_t>::max() - delta) || pos + delta < 0)
    throw EStreamError("Seek outside the stream");
  Seek(pos + delta);
}

void TStream::ReadBuffer(void* buffer, size_t count) {
  // Bytes moved before the shortfall stay consumed; the position is not put back.
  if (Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, size_t count) {
  if (Write(buffer, count) != count) throw EWriteError("Stream write error");
}

uint8_t TStream::ReadByte() {
  uint8_t b = 0;
  ReadBuffer(&b, 1);
  return b;
}

void TStream::WriteByte(uint8_t value) { WriteBuffer(&value, 1); }

void TStream::CopyFrom(TStream& source, int64_t count) {
  std::vector<uint8_t> block(static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(count, 0), 1 << 20)));
  while (count > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(block.size())));
    // Raises when the source ends early; blocks copied before that stay written.
    source.ReadBuffer(block.data(), n);
    WriteBuffer(block.data(), n);
    count -= static_cast<int64_t>(n);
  }
}

// --- TFileReadStream -----------------------------------------------------

TFileReadStream::TFileReadStream(int fd, const std::string& fileName) : name_(fileName) {
  fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
    // Saved because close can change errno. The close has to happen here, as no destructor runs
    // for an object whose constructor throws.
    const int err = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    throw EStreamError(ErrnoText("Cannot open", fileName, err));
  }
  size_ = static_cast<int64_t>(st.st_size);
}

TFileReadStream::TFileReadStream(const std::string& fileName) : name_(fileName) {
  struct stat st {};
  fd_ = OpenRegularFileToRead(fileName, &st);
  if (fd_ < 0) throw EStreamError(OpenFailureText("Cannot open", fileName, errno));
  size_ = static_cast<int64_t>(st.st_size);
}

TFileReadStream::~TFileReadStream() {
  if (fd_ >= 0) ::close(fd_);
}

size_t TFileReadStream::Read(void* buffer, size_t count) {
  const size_t want = Available(pos_, size_, count);
  if (want == 0) return 0;
  auto* dst = static_cast<uint8_t*>(buffer);
  size_t got = 0;
  // Served from the read-ahead buffer when it holds the position.
  if (pos_ >= bufStart_ && pos_ < bufStart_ + static_cast<int64_t>(bufLen_)) {
    // With 1000..1499 buffered, a read of 200 at 1400 takes 100 bytes from here and the other 100
    // from a refill at 1500.
    const size_t at = static_cast<size_t>(pos_ - bufStart_);
    got = std::min(want, bufLen_ - at);
    std::memcpy(dst, buf_.data() + at, got);
    pos_ += static_cast<int64_t>(got);
  }
  if (got < want) {
    const size_t rest = want - got;
    // A large rest goes straight to the caller's memory; the buffer keeps its old bytes, which
    // stay usable after a later seek back.
    if (rest >= kReadAhead) {
      const size_t n = PreadAll(fd_, dst + got, rest, pos_, name_);
      got += n;
      pos_ += static_cast<int64_t>(n);
    } else {
      // The buffer never grows past the file, so small files stay cheap.
      const size_t ahead = Available(pos_, size_, kReadAhead);
      if (buf_.size() < ahead) buf_.resize(ahead);
      bufStart_ = pos_;
      bufLen_ = PreadAll(fd_, buf_.data(), ahead, pos_, name_);
      const size_t n = std::min(rest, bufLen_);
      std::memcpy(dst + got, buf_.data(), n);
      got += n;
      pos_ += static_cast<int64_t>(n);
    }
  }
  return got;
}

size_t TFileReadStream::Write(const void*, size_t) {
  throw EWriteError("Source file is read-only: " + name_);
}

void TFileReadStream::Seek(int64_t position) {
  if (position < 0) throw EStreamError("Seek before the start of " + name_);
  pos_ = position;
}

// --- TFileWriteStream ----------------------------------------------------

TFileWriteStream::TFileWriteStream(const std::string& fileName) : name_(fileName) {
  fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw EStreamError(ErrnoText("Cannot create", fileName, errno));
}

TFileWriteStream::TFileWriteStream(int fd, const std::string& fileName)
    : name_(fileName), fd_(fd), ownsFd_(false) {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) throw EStreamError("Cannot write to " + fileName);
  size_ = st.st_size;
}

TFileWriteStream::~TFileWriteStream() {
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
}

size_t TFileWriteStream::Read(void* buffer, size_t count) {
  const size_t want = Available(pos_, size_, count);
  if (want == 0) return 0;
  const size_t n = PreadAll(fd_, static_cast<uint8_t*>(buffer), want, pos_, name_);
  pos_ += static_cast<int64_t>(n);
  return n;
}

size_t TFileWriteStream::Write(const void* buffer, size_t count) {
  if (fd_ < 0) throw EWriteError("Write to a closed file: " + name_);
  if (count > static_cast<uint64_t>(std::numeric_limits<int64_t>::max() - pos_))
    throw EWriteError("Write beyond the largest file offset: " + name_);
  const auto* src = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    if (const int err = WriteFault(fd_, count - done)) throw EWriteError(ErrnoText("Cannot write", name_, err));
    const ssize_t n = ::pwrite(fd_, src + done, count - done, static_cast<off_t>(pos_ + static_cast<int64_t>(done)));
    if (n < 0) {
      // Interrupted before anything was written, so the same range is tried again.
      if (errno == EINTR) continue;
      throw EWriteError(ErrnoText("Cannot write", name_, errno));
    }
    // Without this a call that moves nothing would repeat forever.
    if (n == 0) throw EWriteError("Short write to " + name_);
    done += static_cast<size_t>(n);
  }
  // Moved only after the whole range is written; if the loop raises, position and size stay as
  // they were, though part of the bytes may be in the file.
  pos_ += static_cast<int64_t>(done);
  size_ = std::max(size_, pos_);
  return done;
}

void TFileWriteStream::Seek(int64_t position) {
  if (position < 0) throw EStreamError("Seek before the start of " + name_);
  pos_ = position;
}

void TFileWriteStream::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before closing, so neither a second Close nor the destructor closes the same number
  // again, even when close fails.
  fd_ = -1;
  if (ownsFd_ && ::close(fd) != 0) throw EWriteError(ErrnoText("Cannot close", name_, errno));
}

// --- TMemoryStream -------------------------------------------------------

size_t TMemoryStream::Read(void* buffer, size_t count) {
  const size_t n = Available(pos_, Size(), count);
  // Skipped for n = 0, where pos_ may lie past the end and the pointer would be invalid.
  if (n) std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += static_cast<int64_t>(n);
  return n;
}

size_t TMemoryStream::Write(const void* buffer, size_t count) {
  // An empty write past the end does not grow the stream.
  if (count == 0) return 0;
  const uint64_t end = static_cast<uint64_t>(pos_) + count;
  if (end > data_.max_size() || end < count) throw EWriteError("Memory stream too large");
  // May move the storage, so buffer must not point into this stream. Size 4, position 6 and 2
  // bytes give size 8 with bytes 4 and 5 zero.
  if (end > data_.size()) data_.resize(static_cast<size_t>(end));
  std::memcpy(data_.data() + pos_, buffer, count);
  pos_ = static_cast<int64_t>(end);
  return count;
}

void TMemoryStream::Seek(int64_t position) {
  if (position < 0) throw EStreamError("Seek before the start of a memory stream");
  pos_ = position;
}

// --- TByteView / TViewStream ---------------------------------------------

TByteView::TByteView(std::shared_ptr<const std::vector<uint8_t>> buffer, size_t offset, size_t length)
    : buffer_(std::move(buffer)) {
  const size_t total = buffer_ ? buffer_->size() : 0;
  // The offset is cut first so that total - offset_ cannot wrap: total 10, offset 8 and length 5
  // give 2 bytes.
  offset_ = std::min(offset, total);
  length_ = std::min(length, total - offset_);
}

// buffer_ is declared before length_ and so is built first; bytes is already moved from by then,
// which is why the size comes from buffer_.
TByteView::TByteView(std::vector<uint8_t> bytes)
    : buffer_(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))),
      offset_(0),
      length_(buffer_->size()) {}

TByteView TByteView::Sub(size_t offset, size_t length) const {
  // Offsets count from this view: one at 100 with length 50 gives for Sub(10, 100) a view at 110
  // with length 40.
  const size_t off = std::min(offset, length_);
  return TByteView(buffer_, offset_ + off, std::min(length, length_ - off));
}

TViewStream TByteView::Stream() const { return TViewStream(*this); }

size_t TViewStream::Read(void* buffer, size_t count) {
  const size_t n = Available(pos_, Size(), count);
  if (n) std::memcpy(buffer, view_.data() + pos_, n);
  pos_ += static_cast<int64_t>(n);
  return n;
}

size_t TViewStream::Write(const void*, size_t) { throw EWriteError("Box bytes as read are read-only"); }

void TViewStream::Seek(int64_t position) {
  if (position < 0) throw EStreamError("Seek before the start of a byte view");
  pos_ = position;
}
