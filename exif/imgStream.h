#pragma once
// Seekable byte streams of the photo metadata library. Reads never go past
// the end: Read returns the bytes that were there.
#include <cstdint>
#include <string>
#include <vector>

class TImgStream {
 public:
  virtual ~TImgStream() = default;
  // Reads up to `count` bytes at the position; returns the number read.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes at the position; returns the number written (0 for a read-only stream).
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Position() const = 0;
  // Any position from 0 on; reading beyond the end reads nothing.
  virtual void SetPosition(int64_t position) = 0;
  virtual int64_t Size() const = 0;

  // Relative seek; returns the new position.
  int64_t Seek(int64_t delta) {
    SetPosition(Position() + delta);
    return Position();
  }
  int64_t Remaining() const {
    const int64_t rest = Size() - Position();
    return rest > 0 ? rest : 0;
  }
  // Copies up to `count` bytes from `source` at its position; returns the
  // number copied (fewer when the source ends or this stream refuses).
  int64_t CopyFrom(TImgStream& source, int64_t count);
};

// A growable stream in memory.
class TImgMemoryStream : public TImgStream {
 public:
  TImgMemoryStream() = default;
  explicit TImgMemoryStream(std::vector<uint8_t> bytes) : FData(std::move(bytes)) {}
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Position() const override { return FPosition; }
  void SetPosition(int64_t position) override { FPosition = position < 0 ? 0 : position; }
  int64_t Size() const override { return static_cast<int64_t>(FData.size()); }
  const std::vector<uint8_t>& Bytes() const { return FData; }
  std::vector<uint8_t>& Bytes() { return FData; }

 private:
  std::vector<uint8_t> FData;
  int64_t FPosition = 0;
};

// A file opened read-only (O_RDONLY | O_CLOEXEC), read through a buffer of
// 4 KiB (the file must not change while it is read); Write refuses. A read
// that the system fails (EIO, ...) raises EImgReadError "Cannot read NAME:
// reason": it never reads as the end of the file.
class TImgFileReadStream : public TImgStream {
 public:
  // Raises EImgMeta "Cannot open file \"%s\"." when the file cannot be opened.
  explicit TImgFileReadStream(const std::string& fileName);
  ~TImgFileReadStream() override;
  TImgFileReadStream(const TImgFileReadStream&) = delete;
  TImgFileReadStream& operator=(const TImgFileReadStream&) = delete;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Position() const override { return FPosition; }
  void SetPosition(int64_t position) override { FPosition = position < 0 ? 0 : position; }
  int64_t Size() const override { return FSize; }

 private:
  static constexpr int64_t kBufferSize = 4096;
  int64_t ReadDirect(uint8_t* out, int64_t count, int64_t at);

  std::string FName;
  int FHandle = -1;
  int64_t FSize = 0;
  int64_t FPosition = 0;
  std::vector<uint8_t> FBuffer;  // the file's bytes from FBufferStart on
  int64_t FBufferStart = 0;
};
