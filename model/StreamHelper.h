#pragma once
// Big-endian access to box fields on any TStream, and box times.
//
// Everything reads through one bounded reader (TBoundedReader): a read never
// passes the end of its stream, or the end of a box when a limit is given,
// and says when the data was short. Bytes that did not arrive count as zero.
// On top of it:
//  - the guarded reads TStreamHelper::ReadBE_UInt32 / ReadUI16 show a message
//    box naming the reader when too few bytes remain, then use what arrived;
//  - the plain reads use what arrived without a word;
//  - the raising reads (ReadBE_LengthString) raise EReadError.
//
// Box times count whole seconds since 1904-01-01 00:00:00 (day 1462 of the
// day count since 1899-12-30); 4 bytes in a version 0 box, 8 in version 1.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/Streams.h"

constexpr uint32_t FourCC(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint8_t(s[3]);
}
// The four bytes of a number, most significant first.
std::string FourCCText(uint32_t code);

// Day count of 1904-01-01 00:00:00, the origin of box times.
inline constexpr double kMP4Epoch = 1462.0;

// The one bounded reader. Reads from the stream's position, never beyond
// min(limit, stream size); each read that delivers fewer bytes than asked
// sets Short() and leaves the missing bytes zero.
class TBoundedReader {
 public:
  explicit TBoundedReader(TStream& stream);
  TBoundedReader(TStream& stream, int64_t limit);

  // Bytes between the stream position and the limit (0 when past it).
  int64_t Remaining() const;
  // Reads up to count bytes into dst; zero-fills what did not arrive.
  size_t Read(void* dst, size_t count);
  // A big-endian unsigned number of 1 to 8 bytes.
  uint64_t BE(unsigned bytes);
  uint8_t U8() { return static_cast<uint8_t>(BE(1)); }
  uint16_t U16() { return static_cast<uint16_t>(BE(2)); }
  uint32_t U24() { return static_cast<uint32_t>(BE(3)); }
  uint32_t U32() { return static_cast<uint32_t>(BE(4)); }
  uint64_t U64() { return BE(8); }
  // Up to count bytes as they stand; shorter when the data ends.
  std::string Bytes(size_t count);
  bool Short() const { return short_; }

 private:
  TStream& stream_;
  int64_t limit_;
  bool short_ = false;
};

// Reads the big-endian number of `bytes` bytes at `offset` without moving the
// stream, only when the whole field lies before `limit` and inside the stream.
bool PeekBE(TStream& stream, int64_t offset, unsigned bytes, int64_t limit, uint64_t& value);

// Box-field access on a stream, in the manner of a stream extension.
class TStreamHelper {
 public:
  explicit TStreamHelper(TStream& stream) : stream_(stream) {}
  TStream& Stream() { return stream_; }

  // Guarded: fewer than 4 (2) bytes left shows a message box, then the bytes
  // that remain form the top of the value.
  uint32_t ReadBE_UInt32();
  uint16_t ReadUI16();
  uint32_t ReadBE_UInt24();
  // Up to four bytes as they stand; shorter at the end of the stream.
  std::string ReadChars4();
  void SeekRelative(int64_t delta) { stream_.SeekRelative(delta); }

  // Plain writes: a short write on a memory stream is not reported; a file
  // stream raises on any failed write.
  void WriteBE_UInt32(uint32_t value);
  void WriteBE_UInt16(uint16_t value);
  // Every byte of the text through the raising write; no length, no end mark.
  void WriteRawText(std::string_view text);

 private:
  TStream& stream_;
};

// Unguarded reads: what did not arrive counts as zero.
uint32_t ReadBE_UInt32Plain(TStream& stream);
uint16_t ReadBE_UInt16Plain(TStream& stream);
uint8_t ReadUInt8(TStream& stream);
uint64_t ReadBE_UInt64(TStream& stream);
// 16.16 fixed point: integer part + fraction / 65535 (two guarded reads).
double ReadFixed16_16(TStream& stream);
// Signed numerator / signed denominator; 0.0 for a zero numerator or a zero
// denominator.
double ReadBE_Ratio(TStream& stream);
// A 32-bit length N, then N bytes. Raises EReadError when the stream holds
// fewer than N bytes (nothing is allocated for a length that cannot be there).
std::string ReadBE_LengthString(TStream& stream);
// count bytes as text; bounded by the bytes that remain.
std::string ReadBytesAsText(TStream& stream, int64_t count);
std::string ReadUInt8Text(TStream& stream);
std::string ReadBE_UInt16Text(TStream& stream);
std::string ReadBE_UInt32Text(TStream& stream);
// The general float text of ReadBE_Ratio.
std::string ReadBE_RatioText(TStream& stream);

void WriteTextToStream(TStream& stream, std::string_view text);
// Overwrites bytes at position with the type's bytes (raising writes); the
// stream is left after them.
void WriteTypeAt(int64_t position, TStream& stream, std::string_view type);
// Writes the low 32 bits of the stream's size big-endian at offset 0 and
// leaves the position at 0.
void PatchBoxSize(TStream& stream);

// Box time of a version 0 (4 bytes) or 1 (8 bytes) box as a day count;
// other versions read nothing and give 0.0, and so does a zero field (no
// time stated, not 1904-01-01).
double ReadMP4Time(TStream& stream, int version);
// Writes a box time field: -1.0, 0.0 and times before 1904 give 0; version 0
// stops at 4294967295; halves round to even. Other versions write nothing.
void WriteMP4Time(TStream& stream, double value, int version);
// The seconds WriteMP4Time would write (for tests and the writer's checks).
uint64_t MP4TimeSeconds(double value, int version);
