/*
 * Renders stream bytes as hex, bits, glyphs, GUID or UTF-8 text, and stores text as UTF-16. The
 * functions that read from the start rewind the stream themselves and do not put the old position
 * back. They pull the data through ReadBlocks, whose callback appends one block at a time to the
 * result. ReadBitText instead goes on from the current position, and BufferToHexText works on
 * plain memory.
 */
#include "model/StreamTexts.h"

#include <algorithm>
#include <vector>

#include "platform/RuntimeText.h"

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendHex(std::string& out, uint8_t b) {
  out.push_back(kHex[b >> 4]);
  out.push_back(kHex[b & 0x0F]);
}

// n bytes of the stream from the start: count, or the whole stream for 0 or
// a count past its end.
int64_t HeadLength(const TStream& stream, int64_t count) {
  int64_t size = stream.Size();
  return count <= 0 || count > size ? size : count;
}

// Reads up to n bytes from the position in blocks, handing each to `sink`.
template <typename Sink>
void ReadBlocks(TStream& stream, int64_t n, Sink sink) {
  // At most 64 KiB; for n of 0 or less the block is empty and the loop does not run.
  std::vector<uint8_t> block(size_t(std::clamp<int64_t>(n, 0, 1 << 16)));
  while (n > 0) {
    size_t want = size_t(std::min<int64_t>(n, int64_t(block.size())));
    size_t got = stream.Read(block.data(), want);
    // A stream may end before its stated size; without this stop n would never reach 0.
    if (got == 0) break;
    // The block is reused for the next read, so a sink must copy what it wants to keep.
    sink(block.data(), got);
    n -= int64_t(got);
  }
}

std::string HeadBytes(TStream& stream, int64_t count) {
  int64_t n = HeadLength(stream, count);
  stream.Seek(0);
  std::string out;
  out.reserve(size_t(std::max<int64_t>(n, 0)));
  ReadBlocks(stream, n, [&](const uint8_t* p, size_t len) {
    out.append(reinterpret_cast<const char*>(p), len);
  });
  return out;
}

void AppendBits(std::string& out, uint8_t b) {
  for (int bit = 7; bit >= 0; --bit) out.push_back((b >> bit) & 1 ? '1' : '0');
}

}  // namespace

std::string StreamToHexText(TStream& stream, int64_t count) {
  int64_t n = HeadLength(stream, count);
  stream.Seek(0);
  std::string out;
  out.reserve(size_t(std::max<int64_t>(n, 0)) * 2);
  ReadBlocks(stream, n, [&](const uint8_t* p, size_t len) {
    for (size_t i = 0; i < len; ++i) AppendHex(out, p[i]);
  });
  return out;
}

std::string BufferToHexText(std::span<const uint8_t> buffer, int64_t lastIndex) {
  std::string out;
  if (lastIndex < 0) return out;
  size_t n = std::min<uint64_t>(uint64_t(lastIndex) + 1, buffer.size());
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) AppendHex(out, buffer[i]);
  return out;
}

std::string StreamHeadToText(TStream* stream, int64_t count) {
  return stream ? HeadBytes(*stream, count) : std::string();
}

std::string StreamToText(TStream& stream) { return HeadBytes(stream, 0); }

std::string StringStreamToText(TStream& stream) {
  std::string bytes = HeadBytes(stream, 0);
  std::u16string units;
  // An odd last byte has no partner and is dropped: 5 bytes give at most 2 units.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char16_t u = char16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8);
    if (u == 0) break;
    units.push_back(u);
  }
  return Utf16ToUtf8(units);
}

std::string StreamToDisplayText(TStream& stream, bool hex, int64_t cap) {
  std::string text = hex ? StreamToHexText(stream, cap)
                         : ControlBytesToGlyphs(StreamHeadToText(&stream, cap));
  // The cap counts stream bytes, not characters: 100 bytes as hex with a cap of 64 give 128 digits
  // and then the suffix.
  if (cap != 0 && stream.Size() > cap) text += "..(capped at" + IntToStr(cap) + ")";
  return text;
}

std::string ControlBytesToGlyphs(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    uint8_t b = uint8_t(ch);
    char32_t cp;
    // The order of the tests matters, as each upper bound relies on the lower values being taken
    // already: 10 gives 0x2776 + 9 = 0x277F, and 206 gives 0x03B1 + 78 = 0x03FF.
    if (b >= 32 && b <= 127) cp = b;
    else if (b == 0) cp = 0x24FF;
    else if (b <= 10) cp = 0x2776 + (b - 1);
    else if (b <= 20) cp = 0x2492 + (b - 11);
    else if (b <= 31) cp = 0x2780 + (b - 21);
    // Greek small alpha onwards; the original wrote these as overlong
    // three-byte sequences, here they are the well-formed characters.
    else if (b <= 206) cp = 0x03B1 + (b - 128);
    else cp = 0x0CC0 + (b - 207);
    AppendUtf8(out, cp);
  }
  return out;
}

std::string ReplaceNonPrintable(const std::string& text, const std::string& replacement) {
  char r = replacement.empty() ? '.' : replacement[0];
  std::string out = text;
  for (char& c : out)
    if (uint8_t(c) < 32 || uint8_t(c) > 127) c = r;
  return out;
}

bool StreamHasNonPrintable(TStream& stream) {
  stream.Seek(0);
  bool found = false;
  ReadBlocks(stream, stream.Size(), [&](const uint8_t* p, size_t len) {
    // Once found is set, later blocks are still read but not examined. Tabs and line breaks count
    // as non-printable, bytes above 127 do not.
    for (size_t i = 0; i < len && !found; ++i) found = p[i] < 32;
  });
  return found;
}

void StreamToGUIDText(TStream& stream, std::string& text) {
  if (stream.Size() != 16) return;
  std::string b = HeadBytes(stream, 16);
  if (b.size() != 16) return;
  // The list holds byte indices, so {3, 2, 1, 0} turns the stored 33 22 11 00 into 00112233.
  auto hex = [&](std::initializer_list<int> order) {
    std::string s;
    for (int i : order) AppendHex(s, uint8_t(b[size_t(i)]));
    return s;
  };
  text = "{" + hex({3, 2, 1, 0}) + "-" + hex({5, 4}) + "-" + hex({7, 6}) + "-" + hex({8, 9}) + "-" +
         hex({10, 11, 12, 13, 14, 15}) + "}";
}

std::string StreamToBitText(TStream& stream) {
  stream.Seek(0);
  std::string out;
  ReadBlocks(stream, stream.Size(), [&](const uint8_t* p, size_t len) {
    for (size_t i = 0; i < len; ++i) AppendBits(out, p[i]);
  });
  return out;
}

std::string ReadBitText(TStream& stream, int64_t lastIndex) {
  std::string out;
  if (lastIndex < 0) return out;
  int64_t n = lastIndex + 1;
  // Tested before the vector is sized, so a count that cannot be met allocates nothing and leaves
  // the position alone.
  if (n > stream.Remaining()) throw EReadError("Stream read error");
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  stream.ReadBuffer(bytes.data(), bytes.size());
  out.reserve(bytes.size() * 8);
  for (uint8_t b : bytes) AppendBits(out, b);
  return out;
}

void WriteWideTextToStream(TMemoryStream& stream, const std::string& text) {
  stream.Clear();
  std::u16string units = Utf8ToUtf16(text);
  std::vector<uint8_t> bytes;
  bytes.reserve(units.size() * 2 + 2);
  // A character beyond U+FFFF takes two units; each goes out low byte first, the order
  // StringStreamToText expects.
  for (char16_t u : units) {
    bytes.push_back(uint8_t(u & 0xFF));
    bytes.push_back(uint8_t(u >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  stream.WriteBuffer(bytes.data(), bytes.size());
}
