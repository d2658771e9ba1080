/*
 * Gives the metadata classes their low-level conversions: little-endian stream values, UTF-16 byte
 * swaps, rationals and angles, delimited text and lookup tables, JPEG dimensions, and IPTC dates
 * and times. The functions keep no state between calls; those taking a stream move its position,
 * except GetJpegImageSize, which puts it back. Failure is mostly reported through the result, as
 * false, -1, 0 or an empty text, while FloatToRational throws for a value out of range. Both
 * lookup directions share one table walker, and both IPTC parsers share one strict digit reader.
 */
#include "exif/imgUtils.h"
#include "exif/imgJpegSegments.h"

#include <time.h>

#include <cmath>
#include <cstring>

#include "exif/imgstrconsts.h"
#include "platform/RuntimeText.h"

// ---------------------------------------------------------------------------
// Stream helpers

uint8_t ReadByteFromStream(TImgStream& stream) {
  uint8_t b = 0;
  stream.Read(&b, 1);
  return b;
}

uint16_t ReadWordFromStream(TImgStream& stream) {
  uint8_t b[2] = {0, 0};
  stream.Read(b, 2);
  // The shifts fix the order as low byte first: bytes 12 34 give 0x3412, which a caller reading
  // big-endian data passes through BEtoN16 to get 0x1234.
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t ReadDWordFromStream(TImgStream& stream) {
  uint8_t b[4] = {0, 0, 0, 0};
  stream.Read(b, 4);
  // Each byte is widened to uint32_t first; as a plain int, a top byte of 0x80 or more shifted by
  // 24 would run into the sign bit.
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void WriteByteToStream(TImgStream& stream, uint8_t value) { stream.Write(&value, 1); }

void WriteWordToStream(TImgStream& stream, uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  stream.Write(b, 2);
}

void WriteDWordToStream(TImgStream& stream, uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  stream.Write(b, 4);
}

// ---------------------------------------------------------------------------
// UTF-16 byte order

namespace {
std::u16string SwapUnits(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = static_cast<char16_t>(SwapBytes16(static_cast<uint16_t>(c)));
  return out;
}
}  // namespace

std::u16string WideBEtoN(std::u16string_view text) { return SwapUnits(text); }
std::u16string WideNtoBE(std::u16string_view text) { return SwapUnits(text); }
// UTF-16LE already matches the little-endian host, so a plain copy is enough in both directions.
std::u16string WideLEtoN(std::u16string_view text) { return std::u16string(text); }
std::u16string WideNtoLE(std::u16string_view text) { return std::u16string(text); }

// ---------------------------------------------------------------------------
// Rationals and angles

TExifRational FloatToRational(double value, double precision) {
  if (std::isnan(value)) return TExifRational{1, 0};
  if (value < -2147483648.0 || value > 2147483647.0) throw ERangeError(std::string(rsRangeCheckError));
  constexpr double kMin = 1.0 / 2147483648.0;  // 2^-31
  precision = std::fabs(precision);
  const double absValue = std::fabs(value);
  // A double carries about 16 significant digits, so a finer precision could not be met: 2e9 with
  // 1e-9 is relaxed to 2e-7. This also replaces a precision of 0 for non-zero values.
  if (absValue / precision > 1e15) precision = absValue / 1e16;
  if (precision < kMin) precision = kMin;
  if (absValue <= kMin) {
    // Values this small have no closer 32-bit fraction than zero or one over the largest
    // denominator; the cut lies at half of 2^-31.
    if (absValue < kMin / 2) return TExifRational{0, 1};
    return TExifRational{value < 0 ? -1 : 1, 2147483647};
  }
  constexpr double kMax = 2147483647.0;
  // h/k is the current convergent and h1/k1 the one before it. For 0.75 the terms 0, 1, 3 give
  // 0/1, 1/1 and then 3/4. Floor, not truncation, keeps the rest non-negative, so the denominator
  // stays positive for negative values too: -0.75 gives -1/1, then -3/4.
  double h = 1, h1 = 0, k = 0, k1 = 1;
  double y = value;
  double a = std::floor(y);
  for (int step = 0; step < 64; ++step) {  // 32-bit terms converge long before
    const double hn = a * h + h1;
    const double kn = a * k + k1;
    h1 = h;
    h = hn;
    k1 = k;
    k = kn;
    if (std::fabs(h / k - value) < precision) break;
    const double rest = y - a;
    y = std::fabs(rest) < 1e-30 ? 1e30 : 1.0 / rest;
    if (y > kMax) break;
    const double an = std::floor(y);
    // The next numerator and denominator are tested before the term is accepted, so h and k still
    // fit the 32-bit casts after the loop.
    if (std::fabs(an * h + h1) > kMax || std::fabs(an * k + k1) > kMax) break;
    a = an;
  }
  return TExifRational{static_cast<int32_t>(h), static_cast<int32_t>(k)};
}

void DecimalToDegMin(double value, double& degrees, double& minutes) {
  // The sign is lost here, so a caller that needs the hemisphere must keep it: -12.5 gives 12
  // degrees and 30 minutes.
  const double v = std::fabs(value);
  degrees = std::trunc(v);
  minutes = (v - degrees) * 60.0;
}

void DecimalToDegMinSec(double value, double& degrees, double& minutes, double& seconds) {
  DecimalToDegMin(value, degrees, minutes);
  // Minutes must keep their fraction until the seconds are computed: 12.5125 gives 30.75 minutes,
  // split into 30 minutes and about 45 seconds.
  const double whole = std::trunc(minutes);
  seconds = (minutes - whole) * 60.0;
  minutes = whole;
}

bool TryStrToGPS(std::string_view text, double& value) {
  value = NAN;
  if (text.empty()) return false;
  auto isNumberChar = [](char c) {
    return c == '+' || c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9');
  };
  // Missing minutes and seconds count as 0, but missing degrees stay NaN. "50 30 36" gives 50 +
  // 0.5 + 0.01 = 50.51; a fourth number is not read.
  double parts[3] = {NAN, 0.0, 0.0};
  bool anyNumber = false;
  size_t pos = 0;
  for (double& part : parts) {
    while (pos < text.size() && !isNumberChar(text[pos])) ++pos;
    std::string run;
    while (pos < text.size() && isNumberChar(text[pos])) {
      // A comma is a decimal sign, so "12,5" is one number and cannot separate degrees from
      // minutes.
      run += text[pos] == ',' ? '.' : text[pos];
      ++pos;
    }
    if (run.empty()) continue;
    double number = 0;
    if (!TryStrToFloat(run, number)) return false;
    part = number;
    anyNumber = true;
  }
  // A text without a number is no position.
  if (!anyNumber) return false;
  const double degrees = parts[0], minutes = parts[1], seconds = parts[2];
  if (std::isnan(degrees)) return false;
  if (minutes < 0 || seconds < 0) return false;
  auto hasFraction = [](double v) { return std::fabs(v - std::trunc(v)) > 0; };
  // Fractions are allowed only in the last non-zero part: "12.5 0 0" is accepted, "12.5 30" is
  // not.
  if (seconds != 0) {
    if (hasFraction(degrees) || hasFraction(minutes)) return false;
  } else if (minutes != 0) {
    if (hasFraction(degrees)) return false;
  }
  if (!(minutes < 60 && seconds < 60)) return false;
  value = std::fabs(degrees) + minutes / 60.0 + seconds / 3600.0;
  return true;
}

// ---------------------------------------------------------------------------
// Text and bytes

int CountChar(char c, std::string_view text) {
  int n = 0;
  for (char x : text) n += x == c;
  return n;
}

std::string InsertSpaces(std::string_view text) {
  if (text.size() < 3) return std::string(text);
  auto isBreak = [](char c) { return (c >= 'A' && c <= 'Z') || c == '\0' || c == '/'; };
  std::string out(1, text[0]);
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    const char p = text[i - 1];
    // The end of the text counts as a break, which keeps closing capitals together: "ImageID"
    // becomes "Image ID". Inside a run only the last capital before a small letter gets a space,
    // so "GPSInfo" becomes "GPS Info".
    const char n = i + 1 < text.size() ? text[i + 1] : '\0';
    if (isBreak(c) && !(isBreak(p) && isBreak(n)) && c != ' ' && p != ' ' && n != ' ')
      out += ' ';
    out += c;
  }
  return out;
}

std::vector<std::string> SplitStr(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  // An empty separator would match everywhere without moving forward, so the text is returned
  // whole instead.
  if (text.empty() || separator.empty()) {
    if (!text.empty()) parts.emplace_back(text);
    return parts;
  }
  std::string current;
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, separator.size(), separator) == 0) {
      parts.push_back(std::move(current));
      // A moved-from string has an unspecified value, so it is cleared before collecting the next
      // part.
      current.clear();
      i += separator.size();
    } else {
      current += text[i++];
    }
  }
  parts.push_back(std::move(current));
  return parts;
}

int64_t PosInBytes(std::string_view text, const uint8_t* bytes, size_t size) {
  if (text.empty() || size == 0 || text.size() > size) return -1;
  for (size_t i = 0; i + text.size() <= size; ++i)
    if (std::memcmp(bytes + i, text.data(), text.size()) == 0) return static_cast<int64_t>(i);
  return -1;
}

namespace {
// Walks the items of a lookup table; `match(key, value)` returns true to stop.
template <class Match>
bool WalkLookup(std::string_view table, Match match) {
  // Collects characters into the key until a key separator, then into the value; an item without
  // one is matched with an empty value.
  if (table.empty()) return false;
  std::string key, value;
  bool inValue = false;
  for (char c : table) {
    if (c == LookupItemSeparator) {
      if (match(key, value)) return true;
      key.clear();
      value.clear();
      inValue = false;
    } else if (c == LookupKeySeparator) {
      value.clear();
      inValue = true;
    } else if (inValue) {
      value += c;
    } else {
      key += c;
    }
  }
  // The last item has no separator after it, so it is tested here.
  return match(key, value);
}
}  // namespace

std::string LookupValue(std::string_view key, std::string_view table, TLookupCompareFn compare) {
  // Starting with the key makes an unmatched lookup return its input unchanged.
  std::string result(key);
  WalkLookup(table, [&](const std::string& k, const std::string& v) {
    if (!compare(k, key)) return false;
    result = v;
    return true;
  });
  return result;
}

std::string LookupKey(std::string_view value, std::string_view table, TLookupCompareFn compare) {
  std::string result;
  WalkLookup(table, [&](const std::string& k, const std::string& v) {
    if (!compare(v, value)) return false;
    result = k;
    return true;
  });
  return result;
}

bool GetJpegImageSize(TImgStream& stream, int32_t& width, int32_t& height) {
  width = 0;
  height = 0;
  const int64_t start = stream.Position();
  struct Restore {
    TImgStream& s;
    int64_t p;
    // Runs on each way out, including an exception, because walking the segments moves the stream.
    ~Restore() { s.SetPosition(p); }
  } restore{stream, start};
  TJpegLayout layout;
  if (!WalkJpegSegments(stream, layout)) return false;
  for (const TJpegSegment& s : layout.Segments) {
    if (!IsStartOfFrame(s.Marker)) continue;
    uint8_t f[5];
    stream.SetPosition(s.PayloadStart);
    if (s.Present < 5 || stream.Read(f, 5) != 5) return false;
    // After one byte of sample precision, the frame header holds height and then width, both
    // big-endian: 04 38 gives 4 * 256 + 56 = 1080.
    height = int32_t(f[1]) << 8 | f[2];
    width = int32_t(f[3]) << 8 | f[4];
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// IPTC texts

namespace {
bool DigitsToInt(std::string_view text, int32_t& value) {
  if (text.empty()) return false;
  int32_t v = 0;
  for (char c : text) {
    // Signs and blanks are refused, so "+1" is not a month. There is no overflow test; the callers
    // pass at most four digits.
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  return true;
}
}  // namespace

double IptcDateToDate(std::string_view text) {
  // Characters after the eighth are ignored, and any shorter text fails before substr is used.
  if (text.size() < 8) return 0;
  int32_t year = 0, month = 0, day = 0;
  if (!DigitsToInt(text.substr(0, 4), year) || !DigitsToInt(text.substr(4, 2), month) ||
      !DigitsToInt(text.substr(6, 2), day))
    return 0;
  double date = 0;
  if (!TryEncodeDate(year, month, day, date)) return 0;
  return date;
}

double IptcTimeToTime(std::string_view text) {
  // Only the first six digits count; in "143005+0200" the zone is ignored and the time is
  // 14:30:05.
  if (text.size() < 6) return 0;
  int32_t hour = 0, minute = 0, second = 0;
  if (!DigitsToInt(text.substr(0, 2), hour) || !DigitsToInt(text.substr(2, 2), minute) ||
      !DigitsToInt(text.substr(4, 2), second))
    return 0;
  double time = 0;
  if (!TryEncodeTime(hour, minute, second, 0, time)) return 0;
  return time;
}

std::string TimeZoneTextOf(int32_t offsetMinutes) {
  const char sign = offsetMinutes >= 0 ? '+' : '-';
  // The sign is split off first, since division and remainder of a negative number would both be
  // negative: -330 gives 5 and 30, hence "-0530".
  const int32_t magnitude = offsetMinutes >= 0 ? offsetMinutes : -offsetMinutes;
  return std::string(1, sign) +
         Format("%.2d%.2d", {int64_t{magnitude / 60}, int64_t{magnitude % 60}});
}

std::string TimeZoneText() {
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  // tm_gmtoff is in seconds east of UTC and includes daylight saving time in force now, so the
  // text can change during the year.
  return TimeZoneTextOf(static_cast<int32_t>(local.tm_gmtoff / 60));
}
