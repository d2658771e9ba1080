/*
 * Appends big-endian fields to one growing byte vector. A box writes a placeholder size and its
 * type, runs its body on the same builder, then patches the size from how far the vector grew, so
 * nested boxes are complete before their parent is measured. The ready-made boxes are built from
 * these same calls, and each call returns the builder for chaining.
 */
#include "support/BoxBuilder.h"

#include <fstream>
#include <iterator>

// The start is kept as an index because the body may make the vector reallocate. A body of 16
// bytes gives 8 + 16 = 24 in the size field. A longer type is cut to four bytes, but a shorter one
// is not padded and would shift what follows.
TBoxBuilder& TBoxBuilder::Box(std::string_view type, const TBody& body, std::optional<uint32_t> declaredSize) {
  const size_t start = bytes_.size();
  BE32(0);
  Chars(type.substr(0, 4));
  if (body) body(*this);
  PatchBE(start, declaredSize ? *declaredSize : static_cast<uint32_t>(bytes_.size() - start), 4);
  return *this;
}

TBoxBuilder& TBoxBuilder::LargeBox(std::string_view type, const TBody& body, std::optional<uint64_t> declaredSize) {
  const size_t start = bytes_.size();
  BE32(1);
  Chars(type.substr(0, 4));
  BE64(0);
  if (body) body(*this);
  // The real size sits after the 4-byte marker and the 4-byte type, hence start + 8; an empty body
  // gives 16.
  PatchBE(start + 8, declaredSize ? *declaredSize : static_cast<uint64_t>(bytes_.size() - start), 8);
  return *this;
}

TBoxBuilder& TBoxBuilder::FullBox(std::string_view type, uint8_t version, uint32_t flags, const TBody& body) {
  // Version and flags are written inside the body, so they count towards the size: an empty full
  // box is 12 bytes.
  return Box(type, [&](TBoxBuilder& b) {
    b.BE8(version).BE24(flags);
    if (body) body(b);
  });
}

TBoxBuilder& TBoxBuilder::BE8(uint8_t v) { PutBE(v, 1); return *this; }
TBoxBuilder& TBoxBuilder::BE16(uint16_t v) { PutBE(v, 2); return *this; }
// The top byte of the value is dropped.
TBoxBuilder& TBoxBuilder::BE24(uint32_t v) { PutBE(v, 3); return *this; }
TBoxBuilder& TBoxBuilder::BE32(uint32_t v) { PutBE(v, 4); return *this; }
TBoxBuilder& TBoxBuilder::BE64(uint64_t v) { PutBE(v, 8); return *this; }

TBoxBuilder& TBoxBuilder::Chars(std::string_view text) {
  bytes_.insert(bytes_.end(), text.begin(), text.end());
  return *this;
}

TBoxBuilder& TBoxBuilder::Zeros(size_t count) {
  bytes_.insert(bytes_.end(), count, 0);
  return *this;
}

TBoxBuilder& TBoxBuilder::Raw(const std::vector<uint8_t>& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

TBoxBuilder& TBoxBuilder::Raw(std::initializer_list<uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

namespace {
// The unit matrix of movie and track headers.
void UnitMatrix(TBoxBuilder& b) {
  b.BE32(0x00010000).BE32(0).BE32(0).BE32(0).BE32(0x00010000).BE32(0).BE32(0).BE32(0).BE32(0x40000000);
}
}  // namespace

TBoxBuilder& TBoxBuilder::Mvhd(uint8_t version, uint64_t creation, uint64_t modification, uint32_t timescale,
                               uint64_t duration, uint32_t nextTrackId) {
  return FullBox("mvhd", version, 0, [&](TBoxBuilder& b) {
    // Only version 1 has 64-bit times and duration; any other version takes the 32-bit layout and
    // loses the upper halves. The whole box is 120 bytes for version 1, otherwise 108.
    if (version == 1) b.BE64(creation).BE64(modification).BE32(timescale).BE64(duration);
    else b.BE32(uint32_t(creation)).BE32(uint32_t(modification)).BE32(timescale).BE32(uint32_t(duration));
    b.BE32(0x00010000).BE16(0x0100).Zeros(10);  // rate, volume, reserved
    UnitMatrix(b);
    b.Zeros(24).BE32(nextTrackId);  // pre-defined
  });
}

TBoxBuilder& TBoxBuilder::Tkhd(uint8_t version, uint32_t trackId, uint64_t creation, uint64_t modification,
                               uint64_t duration, uint16_t width, uint16_t height) {
  return FullBox("tkhd", version, 3, [&](TBoxBuilder& b) {
    if (version == 1) b.BE64(creation).BE64(modification).BE32(trackId).BE32(0).BE64(duration);
    else b.BE32(uint32_t(creation)).BE32(uint32_t(modification)).BE32(trackId).BE32(0).BE32(uint32_t(duration));
    b.Zeros(8).BE16(0).BE16(0).BE16(0).BE16(0);  // reserved, layer, group, volume, reserved
    UnitMatrix(b);
    // The cast comes before the shift so that large sizes do not overflow a signed int; 1920
    // becomes 0x07800000.
    b.BE32(uint32_t(width) << 16).BE32(uint32_t(height) << 16);
  });
}

TBoxBuilder& TBoxBuilder::Mdhd(uint8_t version, uint64_t creation, uint64_t modification, uint32_t timescale,
                               uint64_t duration) {
  return FullBox("mdhd", version, 0, [&](TBoxBuilder& b) {
    if (version == 1) b.BE64(creation).BE64(modification).BE32(timescale).BE64(duration);
    else b.BE32(uint32_t(creation)).BE32(uint32_t(modification)).BE32(timescale).BE32(uint32_t(duration));
    // Three letters of 5 bits, each less 0x60: u = 21, n = 14, d = 4, so 21 * 1024 + 14 * 32 + 4 =
    // 0x55C4.
    b.BE16(0x55C4).BE16(0);  // "und", quality
  });
}

TBoxBuilder& TBoxBuilder::Data(uint32_t dataType, std::string_view value, uint32_t locale) {
  return Box("data", [&](TBoxBuilder& b) { b.BE32(dataType).BE32(locale).Chars(value); });
}

TBoxBuilder& TBoxBuilder::Hdlr(std::string_view handlerType) {
  // Unlike a box type, the handler type is not cut to four bytes, so the caller must pass exactly
  // four.
  return FullBox("hdlr", 0, 0, [&](TBoxBuilder& b) { b.BE32(0).Chars(handlerType).Zeros(12).BE8(0); });
}

TBoxBuilder& TBoxBuilder::Trak(uint32_t trackId, std::string_view handlerType, const TBody& mdiaExtra) {
  return Box("trak", [&](TBoxBuilder& t) {
    t.Tkhd(0, trackId);
    t.Box("mdia", [&](TBoxBuilder& m) {
      m.Hdlr(handlerType);
      if (mdiaExtra) mdiaExtra(m);
    });
  });
}

bool TBoxBuilder::WriteFile(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // If the open failed, the stream is already in a failed state and this write does nothing, so
  // the result is false.
  out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(bytes_.size()));
  return static_cast<bool>(out);
}

void TBoxBuilder::PutBE(uint64_t v, int bytes) {
  // The highest byte goes first: 0x0100 in two bytes is pushed as 01, then 00.
  for (int i = bytes - 1; i >= 0; --i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void TBoxBuilder::PatchBE(size_t at, uint64_t v, int bytes) {
  // Overwrites bytes that must already exist; the vector does not grow here.
  for (int i = 0; i < bytes; ++i) bytes_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The stream-buffer iterators skip no whitespace, so binary data arrives unchanged.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
