#pragma once
// Free functions shared by the photo metadata classes: stream bytes and
// words, UTF-16 byte order, rationals, GPS angles, the JPEG image size,
// lookup tables, text splitting, and the IPTC date, time and zone texts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exif/imgGlobal.h"
#include "exif/imgStream.h"

// ---------------------------------------------------------------------------
// Stream helpers: values in memory order (the host is little-endian); the
// caller swaps. A short read gives 0 for the missing bytes.

uint8_t ReadByteFromStream(TImgStream& stream);
uint16_t ReadWordFromStream(TImgStream& stream);
uint32_t ReadDWordFromStream(TImgStream& stream);
void WriteByteToStream(TImgStream& stream, uint8_t value);
void WriteWordToStream(TImgStream& stream, uint16_t value);
void WriteDWordToStream(TImgStream& stream, uint32_t value);

// Byte order of 16-bit values.
constexpr uint16_t SwapBytes16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
constexpr uint32_t SwapBytes32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
constexpr uint16_t BEtoN16(uint16_t v) { return SwapBytes16(v); }
constexpr uint16_t NtoBE16(uint16_t v) { return SwapBytes16(v); }
constexpr uint32_t BEtoN32(uint32_t v) { return SwapBytes32(v); }
constexpr uint32_t NtoBE32(uint32_t v) { return SwapBytes32(v); }

// ---------------------------------------------------------------------------
// UTF-16 code units: big-endian <-> host order swaps every unit; the
// little-endian forms return the text as it is.

std::u16string WideBEtoN(std::u16string_view text);
std::u16string WideNtoBE(std::u16string_view text);
std::u16string WideLEtoN(std::u16string_view text);
std::u16string WideNtoLE(std::u16string_view text);

// ---------------------------------------------------------------------------
// Numbers and angles

// The error FloatToRational raises for a value outside the 32-bit range.
class ERangeError : public std::range_error {
 public:
  using std::range_error::range_error;
};

// The nearest rational within the precision by a continued fraction of
// 32-bit terms. NaN gives 1/0; a value outside the signed 32-bit range
// raises ERangeError "Range check error.".
TExifRational FloatToRational(double value, double precision);
// Degrees = whole part of |value|, minutes = its fraction * 60.
void DecimalToDegMin(double value, double& degrees, double& minutes);
// As above, then seconds = fraction of minutes * 60, minutes whole.
void DecimalToDegMinSec(double value, double& degrees, double& minutes, double& seconds);
// Up to three numbers (degrees, minutes, seconds) separated by anything but
// "+,-." and digits; value in decimal degrees, never negative. False for an
// empty text, a text without a number, a bad number, negative or >= 60
// minutes or seconds, and fractions before a non-zero later part.
bool TryStrToGPS(std::string_view text, double& value);

// ---------------------------------------------------------------------------
// Text and bytes

int CountChar(char c, std::string_view text);
// A space before each capital that starts a new word ("YCbCr" -> "Y Cb Cr").
std::string InsertSpaces(std::string_view text);
// The parts between occurrences of the separator; empty text: no part; a
// trailing separator gives an empty last part.
std::vector<std::string> SplitStr(std::string_view text, std::string_view separator);
// 0-based index of the first place the text's bytes stand in the array, or -1.
int64_t PosInBytes(std::string_view text, const uint8_t* bytes, size_t size);
inline int64_t PosInBytes(std::string_view text, const TBytes& bytes) {
  return PosInBytes(text, bytes.data(), bytes.size());
}

// Lookup tables: items "key:value" separated by ",". The comparison gets
// (candidate, searched text).
using TLookupCompareFn = bool (*)(std::string_view candidate, std::string_view searched);
// The value text of the first item whose key matches, else the key itself.
std::string LookupValue(std::string_view key, std::string_view table, TLookupCompareFn compare);
// The key of the first item whose value text matches, else the empty text.
std::string LookupKey(std::string_view value, std::string_view table, TLookupCompareFn compare);

// Width and height of the first start-of-frame (C0..C3) segment; the stream
// position is put back. False when none is found.
bool GetJpegImageSize(TImgStream& stream, int32_t& width, int32_t& height);

// ---------------------------------------------------------------------------
// IPTC texts

// "yyyymmdd" -> day count, 0 for every failure.
double IptcDateToDate(std::string_view text);
// "hhnnss..." -> time of day, 0 for every failure.
double IptcTimeToTime(std::string_view text);
// The local zone's offset from UTC now: "+0200", "-0500".
std::string TimeZoneText();
// The same for a given offset in minutes (local time minus UTC).
std::string TimeZoneTextOf(int32_t offsetMinutes);
