/*
 * Moves bytes between files and memory through one seekable interface. CopyFrom pumps blocks
 * through the virtual Read and Write of two streams, and each stream keeps its own position, which
 * successful transfers advance. The file stream reads at explicit offsets, so setting its position
 * makes no system call; the next Read decides whether its buffer or the file serves the bytes.
 */
#include "exif/imgStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "exif/imgGlobal.h"
#include "exif/imgstrconsts.h"
#include "platform/RuntimeText.h"
#include "platform/WholeReadWrite.h"

int64_t TImgStream::CopyFrom(TImgStream& source, int64_t count) {
  uint8_t buffer[65536];
  int64_t copied = 0;
  while (copied < count) {
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(sizeof buffer), count - copied);
    const int64_t got = source.Read(buffer, want);
    if (got <= 0) break;
    const int64_t put = Write(buffer, got);
    copied += put;
    // After a short write the source has already moved past all `got` bytes, so its position can
    // be ahead of the returned count.
    if (put < got) break;
  }
  return copied;
}

int64_t TImgMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0 || FPosition >= Size()) return 0;
  const int64_t n = std::min(count, Size() - FPosition);
  std::memcpy(buffer, FData.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int64_t TImgMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = FPosition + count;
  // Writing beyond the end fills the gap with zeros: 5 bytes at position 15 of a 10-byte stream
  // give size 20, with bytes 10 to 14 zero.
  if (end > Size()) FData.resize(static_cast<size_t>(end));
  std::memcpy(FData.data() + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

TImgFileReadStream::TImgFileReadStream(const std::string& fileName) : FName(fileName) {
  struct stat st {};
  FHandle = OpenRegularFileToRead(fileName, &st);
  if (FHandle < 0) throw EImgMeta(Format(rsCannotOpenFile, {fileName}));
  FSize = static_cast<int64_t>(st.st_size);
}

TImgFileReadStream::~TImgFileReadStream() {
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TImgFileReadStream::ReadDirect(uint8_t* out, int64_t count, int64_t at) {
  const int64_t got = ReadFullAt(FHandle, out, static_cast<size_t>(count), at);
  if (got < 0) throw EImgReadError(ErrnoText("Cannot read", FName, errno));
  return got;
}

// Small reads are served from one buffered block of the file, so that a
// segment walk or an IFD walk makes a few system calls, not one per field.
int64_t TImgFileReadStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  const int64_t bufferEnd = FBufferStart + static_cast<int64_t>(FBuffer.size());
  // The block must hold the whole request. With bytes 0 to 4095 buffered, 10 bytes at 4090 do not
  // fit, and a new block is read from 4090.
  if (FPosition >= FBufferStart && FPosition + count <= bufferEnd) {
    std::memcpy(out, FBuffer.data() + (FPosition - FBufferStart), static_cast<size_t>(count));
    FPosition += count;
    return count;
  }
  // Large reads go straight to the caller's memory and leave the buffered block as it was.
  if (count >= kBufferSize) {
    const int64_t got = ReadDirect(out, count, FPosition);
    FPosition += got;
    return got;
  }
  FBuffer.resize(static_cast<size_t>(kBufferSize));
  FBufferStart = FPosition;
  FBuffer.resize(static_cast<size_t>(ReadDirect(FBuffer.data(), kBufferSize, FPosition)));
  const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(FBuffer.size()));
  if (n > 0) std::memcpy(out, FBuffer.data(), static_cast<size_t>(n));
  FPosition += n;
  return n;
}
