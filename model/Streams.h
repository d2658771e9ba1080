#pragma once
// Byte streams of the media file model: an abstract seekable stream with
// 64-bit positions, a read-only file stream for sources, a checked file stream
// for destinations, an owning memory stream, and a read-only view of shared
// bytes (the bytes of a root `moov`, held once and shared by the boxes below).
//
// Plain Read/Write move what they can and return the count; at the end of the
// data a read simply delivers fewer bytes. I/O failures of the operating
// system raise EStreamError. The raising forms (ReadBuffer, WriteBuffer,
// ReadByte, WriteByte) also raise when fewer bytes than asked were moved.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Base of the model's own exceptions.
class EModelError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A stream could not be opened, read, written or positioned.
class EStreamError : public EModelError {
 public:
  using EModelError::EModelError;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

// True when [offset, offset + len) lies inside [0, size); no overflow.
constexpr bool InBounds(uint64_t offset, uint64_t len, uint64_t size) {
  return offset <= size && len <= size - offset;
}

class TStream {
 public:
  virtual ~TStream() = default;

  // Moves up to count bytes from the position on; returns how many arrived.
  virtual size_t Read(void* buffer, size_t count) = 0;
  // Writes count bytes at the position; returns how many were written.
  virtual size_t Write(const void* buffer, size_t count) = 0;
  virtual int64_t Size() const = 0;
  virtual int64_t Position() const = 0;
  // Sets the position (0 or more; may stand beyond the end).
  virtual void Seek(int64_t position) = 0;
  // The file behind the stream; empty for memory streams.
  virtual std::string FileName() const { return {}; }

  // Bytes from the position to the end; 0 when the position is past it.
  int64_t Remaining() const {
    const int64_t size = Size(), pos = Position();
    return pos < size ? size - pos : 0;
  }
  void SeekRelative(int64_t delta);

  // Raising forms: EReadError / EWriteError when fewer bytes were moved.
  void ReadBuffer(void* buffer, size_t count);
  void WriteBuffer(const void* buffer, size_t count);
  void WriteBuffer(std::span<const uint8_t> bytes) { WriteBuffer(bytes.data(), bytes.size()); }
  uint8_t ReadByte();
  void WriteByte(uint8_t value);
  // Copies count bytes from source's position into this stream, in blocks.
  void CopyFrom(TStream& source, int64_t count);
};

// A source file, opened read-only (O_RDONLY | O_CLOEXEC) and never for
// writing. Small reads are served from a read-ahead buffer; large reads go
// straight to the file.
class TFileReadStream final : public TStream {
 public:
  explicit TFileReadStream(const std::string& fileName);  // EStreamError when it cannot be opened
  // Reads the file open at fd (through a duplicate of the descriptor).
  TFileReadStream(int fd, const std::string& fileName);
  ~TFileReadStream() override;
  TFileReadStream(const TFileReadStream&) = delete;
  TFileReadStream& operator=(const TFileReadStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;  // always raises EWriteError
  int64_t Size() const override { return size_; }
  int64_t Position() const override { return pos_; }
  void Seek(int64_t position) override;
  std::string FileName() const override { return name_; }
  int Fd() const { return fd_; }

 private:
  std::string name_;
  int fd_ = -1;
  int64_t size_ = 0;
  int64_t pos_ = 0;
  std::vector<uint8_t> buf_;
  int64_t bufStart_ = 0;  // file offset of buf_[0]
  size_t bufLen_ = 0;     // valid bytes in buf_
};

// A destination file: created (or truncated) for reading and writing. Every
// write is checked; a short write raises EWriteError. Close() reports a
// failing close; the destructor closes silently.
class TFileWriteStream final : public TStream {
 public:
  explicit TFileWriteStream(const std::string& fileName);  // EStreamError when it cannot be created
  // Writes through a descriptor opened elsewhere for reading and writing
  // (position 0, its current size); the descriptor stays open after Close.
  TFileWriteStream(int fd, const std::string& fileName);
  ~TFileWriteStream() override;
  TFileWriteStream(const TFileWriteStream&) = delete;
  TFileWriteStream& operator=(const TFileWriteStream&) = delete;

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Size() const override { return size_; }
  int64_t Position() const override { return pos_; }
  void Seek(int64_t position) override;
  std::string FileName() const override { return name_; }
  void Close();

 private:
  std::string name_;
  int fd_ = -1;
  bool ownsFd_ = true;
  int64_t size_ = 0;
  int64_t pos_ = 0;
};

// Bytes in memory, owned. Writing past the end grows the stream (a gap is
// filled with zeros). Copies copy the bytes.
class TMemoryStream final : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Size() const override { return static_cast<int64_t>(data_.size()); }
  int64_t Position() const override { return pos_; }
  void Seek(int64_t position) override;

  void Clear() { data_.clear(); pos_ = 0; }
  void SetSize(size_t size) { data_.resize(size); }
  // Replaces the content with a copy of the bytes; position 0.
  void Assign(std::span<const uint8_t> bytes) { data_.assign(bytes.begin(), bytes.end()); pos_ = 0; }
  bool Empty() const { return data_.empty(); }
  const uint8_t* Data() const { return data_.data(); }
  uint8_t* Data() { return data_.data(); }
  std::span<const uint8_t> Bytes() const { return data_; }
  const std::vector<uint8_t>& Vector() const { return data_; }
  // Hands the bytes over and leaves the stream empty.
  std::vector<uint8_t> TakeBytes() { pos_ = 0; return std::move(data_); }

 private:
  std::vector<uint8_t> data_;
  int64_t pos_ = 0;
};

class TViewStream;

// A read-only window on bytes shared by several owners: a buffer held once
// (by shared_ptr) plus offset and length. Copying a view copies no bytes.
class TByteView {
 public:
  TByteView() = default;
  TByteView(std::shared_ptr<const std::vector<uint8_t>> buffer, size_t offset, size_t length);
  explicit TByteView(std::vector<uint8_t> bytes);

  const uint8_t* data() const { return buffer_ ? buffer_->data() + offset_ : nullptr; }
  size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::span<const uint8_t> Span() const { return {data(), length_}; }
  uint8_t operator[](size_t i) const { return data()[i]; }
  // A part of this view; clamped to it.
  TByteView Sub(size_t offset, size_t length) const;
  // A stream reading this view from position 0.
  TViewStream Stream() const;
  std::vector<uint8_t> ToVector() const { return {data(), data() + length_}; }
  // The buffer this view shares (for tests of the sharing).
  const std::vector<uint8_t>* SharedBuffer() const { return buffer_.get(); }

 private:
  std::shared_ptr<const std::vector<uint8_t>> buffer_;
  size_t offset_ = 0;
  size_t length_ = 0;
};

// Reads a TByteView as a stream; writing raises EWriteError. The stream keeps
// the shared bytes alive.
class TViewStream final : public TStream {
 public:
  explicit TViewStream(TByteView view) : view_(std::move(view)) {}

  size_t Read(void* buffer, size_t count) override;
  size_t Write(const void* buffer, size_t count) override;
  int64_t Size() const override { return static_cast<int64_t>(view_.size()); }
  int64_t Position() const override { return pos_; }
  void Seek(int64_t position) override;

 private:
  TByteView view_;
  int64_t pos_ = 0;
};
