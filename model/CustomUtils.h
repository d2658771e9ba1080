#pragma once
// Small stateless utilities of the media file model and the window: colour
// shades, the file-size text, texts of stream contents (hex, bits, glyphs,
// GUID), aspect-ratio names, clipboard texts, file times, the folder write
// test and the Exp-Golomb reader over a bit text.
#include <cstdint>
#include <span>
#include <string>

#include "model/Streams.h"

// ---------------------------------------------------------------------------
// Colours ($00BBGGRR, blue in the high byte)

using TColor = uint32_t;
// Resolves a system colour (high byte not 0, e.g. $80000005) to plain RGB.
// The window installs one; without it the high byte is dropped.
using TColorResolver = TColor (*)(TColor);
void SetSystemColorResolver(TColorResolver resolver);
TColor ColorToRGB(TColor colour);
// Each channel c becomes c - MulDiv(c, percent, 100) (percent 0..255),
// kept within 0..255.
TColor DarkenColor(TColor colour, int32_t percent);
// Each channel c becomes c + MulDiv(255 - c, percent, 100), kept within 0..255.
TColor LightenColor(TColor colour, int32_t percent);

// ---------------------------------------------------------------------------
// Sizes

// "3 GB", "1024 MB", "1.5 KB", "1024 bytes": at most two decimals.
std::string FileSizeToText(int64_t byteCount);

// ---------------------------------------------------------------------------
// Texts of stream contents. "From the start" reads from position 0; the
// stream is left after the bytes read.

// Two upper-case hex digits per byte of the first `count` bytes (the whole
// stream for 0 or a count past its end).
std::string StreamToHexText(TStream& stream, int64_t count);
// The same for buffer[0..lastIndex] (bounded by the buffer).
std::string BufferToHexText(std::span<const uint8_t> buffer, int64_t lastIndex);
// The first `count` bytes (as above) as they stand; empty for no stream.
std::string StreamHeadToText(TStream* stream, int64_t count);
// The whole stream as bytes.
std::string StreamToText(TStream& stream);
// The bytes as UTF-16LE code units up to the first zero unit, as UTF-8.
std::string StringStreamToText(TStream& stream);
// Hex (flag) or glyph text of the first `cap` bytes; "..(capped at64)" is
// appended when a cap is given and the stream is longer.
std::string StreamToDisplayText(TStream& stream, bool hex, int64_t cap);
// Bytes 32..127 stay; the others become glyphs: 0 U+24FF, 1..10
// U+2776..U+277F, 11..20 U+2492..U+249B, 21..31 U+2780..U+278A,
// 128..206 Greek U+03B1..U+03FF, 207..255 U+0CC0..U+0CF0. Valid UTF-8.
std::string ControlBytesToGlyphs(const std::string& bytes);
// Every byte outside 32..127 replaced by the replacement's first character
// ('.' when it is empty); same length.
std::string ReplaceNonPrintable(const std::string& text, const std::string& replacement);
// True when any byte of the whole stream is below 32.
bool StreamHasNonPrintable(TStream& stream);
// "{00112233-4455-6677-8899-AABBCCDDEEFF}" of a 16-byte stream (first three
// groups little-endian); other streams leave `text` unchanged.
void StreamToGUIDText(TStream& stream, std::string& text);
// "0"/"1" per bit, most significant first, of the whole stream.
std::string StreamToBitText(TStream& stream);
// The same for lastIndex + 1 bytes from the current position; EReadError
// when the stream holds fewer.
std::string ReadBitText(TStream& stream, int64_t lastIndex);
// Empties the stream and writes the text as UTF-16LE plus two zero bytes.
void WriteWideTextToStream(TMemoryStream& stream, const std::string& text);

// ---------------------------------------------------------------------------
// Clipboard texts

// The characters (UTF-8 code points) separated by tabs.
std::string CharsToTabbedText(const std::string& text);
// Two-character pairs separated by tabs; a single character left at the end
// is dropped (the first pair is always taken).
std::string HexPairsToTabbedText(const std::string& hex);

// ---------------------------------------------------------------------------
// Aspect ratio

// "16:9 (0.0%)": the nearest named ratio and the relative deviation; empty
// for height 0; width 0 gives the first name with 100.0%.
std::string AspectRatioName(uint32_t width, uint32_t height);

// ---------------------------------------------------------------------------
// File system (platform/FileTimes.h, platform/FolderTest.h)

// Local time day counts; -1.0 when missing, a folder, or (creation) not
// reported by the file system.
double GetFileModificationTime(const std::string& fileName);
double GetFileCreationTime(const std::string& fileName);
// Sets access and modification time to the value taken as UTC; false for 0.0
// or when the system refuses. The creation time cannot be set on Linux and
// is left as it is.
bool SetFileDateTime(const std::string& fileName, double dateTime);
bool IsFolderWritable(const std::string& folder);

// ---------------------------------------------------------------------------
// Exp-Golomb over a bit text ("0"/"1" characters, 1-based position)

// A run of more than 31 leading zero bits.
class EBitTextError : public EModelError {
 public:
  using EModelError::EModelError;
};

// ue(v): k zeros, a one, k bits b; value b + 2^k - 1. Bits past the end of
// the text are not there (the value uses what remains). Raises EBitTextError
// for k > 31.
uint32_t ReadExpGolombUE(const std::string& bits, int32_t& position);
// se(v): 0, 1, -1, 2, -2, ... for ue 0, 1, 2, 3, 4, ...
int32_t ReadExpGolombSE(const std::string& bits, int32_t& position);
// Non-raising forms: false (position unchanged) where the above raise.
bool TryReadExpGolombUE(const std::string& bits, int32_t& position, uint32_t& value);
bool TryReadExpGolombSE(const std::string& bits, int32_t& position, int32_t& value);
