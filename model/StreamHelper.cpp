/*
 * Turns big-endian box fields into numbers, text and day counts, and writes them back. Most reads
 * build a short-lived TBoundedReader at the stream's current position; ReadBE_LengthString uses
 * the stream's raising reads directly instead. The stream's position is the only state that passes
 * from one call to the next, so fields have to be read in the order they are stored. Numbers are
 * put together and taken apart by shifts, which makes the result independent of the host's byte
 * order.
 */
#include "model/StreamHelper.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/ModelHost.h"
#include "platform/RuntimeText.h"

namespace {

template <class T>
std::string Decimal(T value) {
  // A 64-bit number needs at most 20 characters, so 24 suffice and the error code of to_chars
  // needs no test.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

}  // namespace

std::string FourCCText(uint32_t code) {
  std::string s(4, '\0');
  s[0] = static_cast<char>(code >> 24);
  s[1] = static_cast<char>(code >> 16);
  s[2] = static_cast<char>(code >> 8);
  s[3] = static_cast<char>(code);
  return s;
}

// --- TBoundedReader ------------------------------------------------------

TBoundedReader::TBoundedReader(TStream& stream) : stream_(stream), limit_(stream.Size()) {}

TBoundedReader::TBoundedReader(TStream& stream, int64_t limit)
    : stream_(stream), limit_(std::min(limit, stream.Size())) {}

int64_t TBoundedReader::Remaining() const {
  const int64_t pos = stream_.Position();
  return pos < limit_ ? limit_ - pos : 0;
}

size_t TBoundedReader::Read(void* dst, size_t count) {
  // Asked anew on each read, so a stream moved from outside is still held to the limit. It is
  // never negative, which the unsigned comparison below relies on.
  const int64_t left = Remaining();
  const size_t want = static_cast<uint64_t>(left) < count ? static_cast<size_t>(left) : count;
  const size_t got = want ? stream_.Read(dst, want) : 0;
  if (got < count) {
    // BE passes an uninitialised array and counts on this fill: if only 12 34 of four bytes
    // arrive, the value is 0x12340000.
    std::memset(static_cast<uint8_t*>(dst) + got, 0, count - got);
    // Stays set for the reader's life, so one Short() after several reads covers them all.
    short_ = true;
  }
  return got;
}

uint64_t TBoundedReader::BE(unsigned bytes) {
  uint8_t b[8];
  bytes = std::min(bytes, 8u);
  Read(b, bytes);
  uint64_t v = 0;
  for (unsigned i = 0; i < bytes; ++i) v = v << 8 | b[i];
  return v;
}

std::string TBoundedReader::Bytes(size_t count) {
  const int64_t left = Remaining();
  // Cut before the string is made, so a huge count allocates no more than the stream has left.
  const size_t n = static_cast<uint64_t>(left) < count ? static_cast<size_t>(left) : count;
  std::string s(n, '\0');
  const size_t got = n ? stream_.Read(s.data(), n) : 0;
  s.resize(got);
  if (got < count) short_ = true;
  return s;
}

bool PeekBE(TStream& stream, int64_t offset, unsigned bytes, int64_t limit, uint64_t& value) {
  const int64_t end = std::min(limit, stream.Size());
  // The sign tests come before the casts, where -1 would turn into a huge offset. With offset 6, 4
  // bytes and end 8, only 2 bytes fit, so the result is false and value is untouched.
  if (offset < 0 || end < 0 || !InBounds(static_cast<uint64_t>(offset), bytes, static_cast<uint64_t>(end)))
    return false;
  const int64_t keep = stream.Position();
  stream.Seek(offset);
  TBoundedReader r(stream);
  value = r.BE(bytes);
  stream.Seek(keep);
  return !r.Short();
}

// --- TStreamHelper -------------------------------------------------------

uint32_t TStreamHelper::ReadBE_UInt32() {
  TBoundedReader r(stream_);
  // The test only warns; the read below still runs, and three bytes AA BB CC give 0xAABBCC00.
  if (r.Remaining() < 4)
    ModelHost().MessageBox("function TStreamHelper.ReadBE_UInt32: uint32;  less than 4 bytes to go till end");
  return r.U32();
}

uint16_t TStreamHelper::ReadUI16() {
  TBoundedReader r(stream_);
  if (r.Remaining() < 2)
    ModelHost().MessageBox("function TStreamHelper.ReadUI16: ;  less than 2 bytes to go till end");
  return r.U16();
}

uint32_t TStreamHelper::ReadBE_UInt24() { return TBoundedReader(stream_).U24(); }

std::string TStreamHelper::ReadChars4() { return TBoundedReader(stream_).Bytes(4); }

void TStreamHelper::WriteBE_UInt32(uint32_t value) {
  const uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  stream_.Write(b, 4);
}

void TStreamHelper::WriteBE_UInt16(uint16_t value) {
  const uint8_t b[2] = {uint8_t(value >> 8), uint8_t(value)};
  stream_.Write(b, 2);
}

void TStreamHelper::WriteRawText(std::string_view text) { WriteTextToStream(stream_, text); }

// --- free reads ----------------------------------------------------------

uint32_t ReadBE_UInt32Plain(TStream& stream) { return TBoundedReader(stream).U32(); }
uint16_t ReadBE_UInt16Plain(TStream& stream) { return TBoundedReader(stream).U16(); }
uint8_t ReadUInt8(TStream& stream) { return TBoundedReader(stream).U8(); }
uint64_t ReadBE_UInt64(TStream& stream) { return TBoundedReader(stream).U64(); }

double ReadFixed16_16(TStream& stream) {
  TStreamHelper h(stream);
  // Two statements fix the order of the reads; as operands of one expression they could run in
  // either order.
  const uint16_t whole = h.ReadUI16();
  const uint16_t fraction = h.ReadUI16();
  return whole + fraction / 65535.0;
}

double ReadBE_Ratio(TStream& stream) {
  // Both fields are consumed before the zero test, so the next field is reached whatever the
  // values are. The casts make FFFFFFFF count as -1.
  const auto num = static_cast<int32_t>(ReadBE_UInt32Plain(stream));
  const auto den = static_cast<int32_t>(ReadBE_UInt32Plain(stream));
  if (num == 0 || den == 0) return 0.0;
  return static_cast<double>(num) / den;
}

std::string ReadBE_LengthString(TStream& stream) {
  uint8_t b[4];
  // A length cut off by the end of the data raises here, where a bounded read would fill it with
  // zeros.
  stream.ReadBuffer(b, 4);
  const uint32_t n = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
  if (n == 0) return {};
  if (static_cast<uint64_t>(stream.Remaining()) < n) throw EReadError("Counted text longer than the data");
  std::string s(n, '\0');
  stream.ReadBuffer(s.data(), n);
  return s;
}

std::string ReadBytesAsText(TStream& stream, int64_t count) {
  if (count <= 0) return {};
  return TBoundedReader(stream).Bytes(static_cast<size_t>(std::min<int64_t>(count, stream.Remaining())));
}

std::string ReadUInt8Text(TStream& stream) { return Decimal(ReadUInt8(stream)); }
std::string ReadBE_UInt16Text(TStream& stream) { return Decimal(ReadBE_UInt16Plain(stream)); }
std::string ReadBE_UInt32Text(TStream& stream) { return Decimal(ReadBE_UInt32Plain(stream)); }
std::string ReadBE_RatioText(TStream& stream) { return FloatToStr(ReadBE_Ratio(stream)); }

// --- writes --------------------------------------------------------------

void WriteTextToStream(TStream& stream, std::string_view text) {
  for (char c : text) stream.WriteByte(static_cast<uint8_t>(c));
}

void WriteTypeAt(int64_t position, TStream& stream, std::string_view type) {
  stream.Seek(position);
  WriteTextToStream(stream, type);
}

void PatchBoxSize(TStream& stream) {
  // The size covers the whole stream, so the content must be complete by now: 300 bytes give 00 00
  // 01 2C.
  const auto size = static_cast<uint32_t>(static_cast<uint64_t>(stream.Size()));
  stream.Seek(0);
  const uint8_t b[4] = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)};
  stream.WriteBuffer(b, 4);
  stream.Seek(0);
}

// --- box times -----------------------------------------------------------

double ReadMP4Time(TStream& stream, int version) {
  uint64_t seconds;
  if (version == 0)
    seconds = ReadBE_UInt32Plain(stream);
  else if (version == 1)
    seconds = ReadBE_UInt64(stream);
  else
    return 0.0;
  if (seconds == 0) return 0.0;
  // 129600 seconds are 1.5 days and give 1463.5.
  return kMP4Epoch + static_cast<double>(seconds) / 86400.0;
}

uint64_t MP4TimeSeconds(double value, int version) {
  if (value == -1.0 || value == 0.0 || !(value == value)) return 0;
  const double seconds = std::nearbyint((value - kMP4Epoch) * 86400.0);  // halves to even
  if (!(seconds > 0.0)) return 0;
  // The cap is tested before the cast, because casting a double outside the target's range is
  // undefined.
  if (version == 0) return seconds >= 4294967295.0 ? 4294967295u : static_cast<uint64_t>(seconds);
  // 2^64 and beyond cannot be held; stop at the largest field value.
  return seconds >= 18446744073709551616.0 ? std::numeric_limits<uint64_t>::max()
                                           : static_cast<uint64_t>(seconds);
}

void WriteMP4Time(TStream& stream, double value, int version) {
  if (version != 0 && version != 1) return;
  const uint64_t s = MP4TimeSeconds(value, version);
  uint8_t b[8];
  const int n = version == 0 ? 4 : 8;
  // With n = 4 the shifts are 24, 16, 8 and 0.
  for (int i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(s >> (8 * (n - 1 - i)));
  stream.Write(b, static_cast<size_t>(n));
}
