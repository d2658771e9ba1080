/*
 * Formats colours, sizes, ratios and stream bytes for display, and parses Exp-Golomb numbers out
 * of a bit text. Most stream functions rewind, then pull bytes through ReadBlocks and append each
 * byte as hex digits, bits or plain characters; ReadBitText instead starts at the current
 * position. The characters "0" and "1" it yields are the form the Exp-Golomb readers take, which
 * move the caller's position on from one code to the next. The only state kept between calls is
 * the colour resolver, and the file-system calls are handed on to the platform layer.
 */
#include "model/CustomUtils.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/FileTimes.h"
#include "platform/FolderTest.h"
#include "platform/RuntimeText.h"

namespace {

TColorResolver gColorResolver = nullptr;

int32_t Clamp255(int32_t v) { return std::clamp(v, 0, 255); }

// Works on each 8-bit channel by itself after system colours are resolved. With percent 20 a
// channel of 100 darkens to 100 - 20 = 80 and lightens to 100 + 31 = 131.
TColor ShadeChannels(TColor colour, int32_t percent, bool lighten) {
  TColor rgb = ColorToRGB(colour);
  TColor out = 0;
  for (int shift : {0, 8, 16}) {
    int32_t c = int32_t((rgb >> shift) & 0xFF);
    int32_t n = lighten ? c + MulDiv(255 - c, percent, 100) : c - MulDiv(c, percent, 100);
    // The clamp must come before the shift: darkening 200 by 150 percent gives -100, whose sign
    // bits would otherwise spill into the channels above.
    out |= TColor(Clamp255(n)) << shift;
  }
  return out;
}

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
  // The block is at most 65536 bytes, so a long stream is not held twice in memory: 100000 bytes
  // arrive as 65536 and then 34464. A negative n gives an empty block and skips the loop.
  std::vector<uint8_t> block(size_t(std::clamp<int64_t>(n, 0, 1 << 16)));
  while (n > 0) {
    size_t want = size_t(std::min<int64_t>(n, int64_t(block.size())));
    size_t got = stream.Read(block.data(), want);
    // A stream that ends before n bytes stops the loop without an error; callers get what was
    // there.
    if (got == 0) break;
    sink(block.data(), got);
    n -= int64_t(got);
  }
}

std::string HeadBytes(TStream& stream, int64_t count) {
  int64_t n = HeadLength(stream, count);
  stream.Seek(0);
  std::string out;
  // The lower bound of 0 matters because a negative length cast to size_t would ask for a huge
  // reservation.
  out.reserve(size_t(std::max<int64_t>(n, 0)));
  ReadBlocks(stream, n, [&](const uint8_t* p, size_t len) {
    out.append(reinterpret_cast<const char*>(p), len);
  });
  return out;
}

void AppendBits(std::string& out, uint8_t b) {
  for (int bit = 7; bit >= 0; --bit) out.push_back((b >> bit) & 1 ? '1' : '0');
}

struct TAspectRow {
  double Ratio;
  const char* Name;
};
// The order counts: the first row also serves a width of 0, and on equal deviation the earlier row
// wins.
constexpr std::array<TAspectRow, 8> kAspectRatios = {{
    {1.33333, "4:3"},
    {1.777777778, "16:9"},
    {1.666666667, "5:3"},
    {1.85, "1.85:1"},
    {2.0, "2:1"},
    {2.15, "2.15:1"},
    {2.33, "21:9"},
    {2.2, "11:5"},
}};

}  // namespace

// ---------------------------------------------------------------------------
// Colours

void SetSystemColorResolver(TColorResolver resolver) { gColorResolver = resolver; }

TColor ColorToRGB(TColor colour) {
  // The result is masked as well, so callers get a clear high byte whatever the resolver returns.
  if ((colour & 0xFF000000u) != 0 && gColorResolver) return gColorResolver(colour) & 0xFFFFFFu;
  return colour & 0xFFFFFFu;
}

TColor DarkenColor(TColor colour, int32_t percent) { return ShadeChannels(colour, percent, false); }

TColor LightenColor(TColor colour, int32_t percent) { return ShadeChannels(colour, percent, true); }

// ---------------------------------------------------------------------------
// Sizes

std::string FileSizeToText(int64_t count) {
  constexpr int64_t kKB = 1024, kMB = 1048576, kGB = 1073741824;
  // The comparisons are strict, so an exact boundary stays in the smaller unit: 1048576 is not
  // above kMB and reads "1024 KB".
  if (count > kGB) return FormatFloat("#.##", double(count) / double(kGB)) + " GB";
  if (count > kMB) return FormatFloat("#.##", double(count) / double(kMB)) + " MB";
  if (count > kKB) return FormatFloat("#.##", double(count) / double(kKB)) + " KB";
  // "#.##" shows nothing for 0; a size of nothing still reads "0 bytes".
  return IntToStr(count) + " bytes";
}

// ---------------------------------------------------------------------------
// Stream texts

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
  // lastIndex is inclusive, hence the + 1; doing it in unsigned 64 bits keeps the largest index
  // from overflowing before the buffer size limits it.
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
  // Takes two bytes at a time, low byte first, so an odd byte at the end is ignored. The bytes 41
  // 00 42 00 00 00 give "AB".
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
  // A cap of 0 means the whole stream, which needs no marker. With cap 64 and 100 bytes in hex,
  // 128 digits come before it.
  if (cap != 0 && stream.Size() > cap) text += "..(capped at" + IntToStr(cap) + ")";
  return text;
}

std::string ControlBytesToGlyphs(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    uint8_t b = uint8_t(ch);
    char32_t cp;
    // Each branch relies on the ones above having taken the lower bytes, so its offset counts from
    // the first byte of its own range: 13 becomes 0x2492 + 2 = U+2494. Bytes are mapped singly, so
    // a multi-byte UTF-8 character turns into several glyphs.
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
    // Once a byte is found the checks stop but the reading goes on, so the stream ends up at its
    // end either way. Bytes above 127 do not count here, unlike in ReplaceNonPrintable.
    for (size_t i = 0; i < len && !found; ++i) found = p[i] < 32;
  });
  return found;
}

void StreamToGUIDText(TStream& stream, std::string& text) {
  if (stream.Size() != 16) return;
  std::string b = HeadBytes(stream, 16);
  // Size() alone does not prove that 16 bytes were read; this check keeps the fixed indexes below
  // inside the string.
  if (b.size() != 16) return;
  auto hex = [&](std::initializer_list<int> order) {
    std::string s;
    for (int i : order) AppendHex(s, uint8_t(b[size_t(i)]));
    return s;
  };
  // The index lists undo the little-endian order of the first three groups: bytes 33 22 11 00 read
  // "00112233". The last two groups keep stream order.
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
  // Tested before the allocation, so an oversized lastIndex raises the error instead of first
  // claiming memory for it.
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
  for (char16_t u : units) {
    bytes.push_back(uint8_t(u & 0xFF));
    bytes.push_back(uint8_t(u >> 8));
  }
  // The zero unit is written even for an empty text, and it is where StringStreamToText stops. "A"
  // becomes 41 00 00 00.
  bytes.push_back(0);
  bytes.push_back(0);
  stream.WriteBuffer(bytes.data(), bytes.size());
}

// ---------------------------------------------------------------------------
// Clipboard texts

std::string CharsToTabbedText(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // One character: a UTF-8 lead byte and its continuation bytes.
    size_t len = 1;
    // Continuation bytes are joined only to a lead byte and only up to four bytes in all, so a
    // stray continuation byte in malformed text stands as a character of its own.
    while (i + len < text.size() && (uint8_t(text[i + len]) & 0xC0) == 0x80 &&
           (uint8_t(text[i]) & 0xC0) == 0xC0 && len < 4)
      ++len;
    if (!out.empty()) out.push_back('\t');
    out.append(text, i, len);
    i += len;
  }
  return out;
}

std::string HexPairsToTabbedText(const std::string& hex) {
  // substr accepts a text shorter than two characters, even an empty one. "A1B2C" gives A1 and B2.
  std::string out = hex.substr(0, 2);
  for (size_t i = 2; i + 1 < hex.size(); i += 2) {
    out.push_back('\t');
    out.append(hex, i, 2);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Aspect ratio

std::string AspectRatioName(uint32_t width, uint32_t height) {
  if (height == 0) return "";
  // Must return before the loop, which divides by the ratio.
  if (width == 0) return std::string(kAspectRatios[0].Name) + " (100.0%)";
  double r = double(width) / double(height);
  size_t best = 0;
  double bestDev = 0.0;
  for (size_t i = 0; i < kAspectRatios.size(); ++i) {
    // The deviation is relative to the actual ratio, not the named one. For 1000 x 700, r is
    // 1.4286 and 4:3 deviates by 0.0952 / 1.4286, giving "4:3 (6.7%)".
    double dev = std::fabs(r - kAspectRatios[i].Ratio) / r;
    if (i == 0 || dev < bestDev) {
      best = i;
      bestDev = dev;
    }
  }
  return Format("%s (%.1f%%)", {std::string(kAspectRatios[best].Name), 100.0 * bestDev});
}

// ---------------------------------------------------------------------------
// File system

double GetFileModificationTime(const std::string& fileName) {
  return platform::GetFileModificationTime(fileName);
}

double GetFileCreationTime(const std::string& fileName) {
  return platform::GetFileCreationTime(fileName);
}

bool SetFileDateTime(const std::string& fileName, double dateTime) {
  if (dateTime == 0.0) return false;
  return platform::SetFileTimesUTC(fileName, dateTime).AccessAndModificationSet;
}

bool IsFolderWritable(const std::string& folder) { return platform::IsFolderWritable(folder); }

// ---------------------------------------------------------------------------
// Exp-Golomb

bool TryReadExpGolombUE(const std::string& bits, int32_t& position, uint32_t& value) {
  // Works on a local 1-based position, so a failed read leaves both the caller's position and
  // value as they were. For "00101" from position 1, k is 2, the bits after the one give b = 1,
  // the value is 1 + 3 = 4 and the position becomes 6.
  const int64_t len = int64_t(bits.size());
  int64_t pos = std::max<int64_t>(position, 1);
  int32_t k = 0;
  while (pos < len && bits[size_t(pos - 1)] == '0') {
    // With at most 31 zeros the largest value is 2^32 - 2, so the sum below fits 32 bits and the
    // shift stays below the type's width.
    if (++k > 31) return false;
    ++pos;
  }
  ++pos;  // the "1"
  uint32_t b = 0;
  for (int32_t i = 0; i < k && pos <= len; ++i, ++pos) b = (b << 1) | (bits[size_t(pos - 1)] == '1');
  value = b + ((uint32_t(1) << k) - 1u);
  position = int32_t(std::min<int64_t>(pos, INT32_MAX));
  return true;
}

uint32_t ReadExpGolombUE(const std::string& bits, int32_t& position) {
  uint32_t v = 0;
  if (!TryReadExpGolombUE(bits, position, v))
    throw EBitTextError("Exp-Golomb code with more than 31 leading zero bits");
  return v;
}

bool TryReadExpGolombSE(const std::string& bits, int32_t& position, int32_t& value) {
  uint32_t u = 0;
  if (!TryReadExpGolombUE(bits, position, u)) return false;
  // Odd codes are positive and even ones negative: 3 gives 2, 4 gives -2. As the unsigned code is
  // at most 2^32 - 2, half never exceeds 2147483647 and fits int32_t with either sign.
  int64_t half = (int64_t(u) + 1) / 2;
  value = int32_t(u % 2 == 1 ? half : -half);
  return true;
}

int32_t ReadExpGolombSE(const std::string& bits, int32_t& position) {
  int32_t v = 0;
  if (!TryReadExpGolombSE(bits, position, v))
    throw EBitTextError("Exp-Golomb code with more than 31 leading zero bits");
  return v;
}
