#pragma once
// Texts of stream contents: hex, bits, glyphs for control bytes, UTF-16
// texts and GUIDs.
#include <cstdint>
#include <span>
#include <string>

#include "model/Streams.h"

// "From the start" reads from position 0; the stream is left after the
// bytes read.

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
