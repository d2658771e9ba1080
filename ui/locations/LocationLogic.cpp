#include "ui/locations/LocationLogic.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/RuntimeText.h"

namespace {

const char* const kNotDecimal = "Cannot convert to float values, sorry..";
const char* const kNotISO6709 = "Not ISO 6709 text, sorry..";

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
bool IsNumberChar(char c) { return IsDigitChar(c) || c == '.'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A blank between two parts of a number ("52,3 4,8", "52.3 7") would join
// them into another number once the blanks are gone.
bool BlankInsideNumber(std::string_view typed) {
  for (size_t i = 0; i < typed.size(); ++i) {
    if (!IsBlank(typed[i]) || i == 0 || !IsNumberChar(typed[i - 1])) continue;
    size_t j = i;
    while (j < typed.size() && IsBlank(typed[j])) ++j;
    if (j < typed.size() && IsNumberChar(typed[j])) return true;
    i = j;
  }
  return false;
}

// One number in plain decimals: an optional sign, digits with an optional
// point, at least one digit (52, 52., .5, -004.25). Sets the digits after
// the point.
bool PlainDecimal(std::string_view w, int32_t& decimals) {
  size_t i = 0;
  if (i < w.size() && (w[i] == '+' || w[i] == '-')) ++i;
  size_t digits = 0, point = std::string_view::npos;
  for (; i < w.size(); ++i) {
    if (IsDigitChar(w[i])) {
      ++digits;
    } else if (w[i] == '.' && point == std::string_view::npos) {
      point = i;
    } else {
      return false;
    }
  }
  decimals = point == std::string_view::npos ? 0 : int32_t(w.size() - point - 1);
  return digits > 0;
}

// "lat,lon[,alt]" in decimal degrees, built from the numbers themselves (an
// ISO 6709 word of four or more digits before its point would be read as
// degrees and minutes).
bool DecimalDegrees(const std::string& s, TGeotag& geotag) {
  std::vector<std::string_view> words;
  std::string_view rest(s);
  for (;;) {
    const size_t comma = rest.find(',');
    words.push_back(rest.substr(0, comma));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  if (words.size() == 3 && words[2].empty()) words.pop_back();  // "lat,lon," has no altitude
  if (words.size() < 2 || words.size() > 3) return false;       // decimal commas give four
  double values[3] = {};
  int32_t decimals[3] = {};
  for (size_t i = 0; i < words.size(); ++i)
    if (!PlainDecimal(words[i], decimals[i]) || !TryStrToFloat(words[i], values[i])) return false;
  std::string source;
  if (!DecimalLatLonToText(s, source)) return false;
  TGeotag g;
  g.Source = source;
  g.Lat = values[0];
  g.LatDecimals = decimals[0];
  g.Lon = values[1];
  g.LonDecimals = decimals[1];
  g.HasAlt = words.size() == 3;
  g.Alt = values[2];
  g.DegreesForm = true;
  ValidateGeotag(g);
  geotag = g;
  return true;
}

// One signed ISO 6709 coordinate at `pos`: digits before the point in one of
// the forms the reader knows (1..3 degrees, 4/5 with minutes, 6/7 with
// seconds), minutes and seconds below 60. Sets whether it was in degrees.
bool ISO6709Coordinate(std::string_view s, size_t& pos, bool& degrees) {
  if (pos >= s.size() || (s[pos] != '+' && s[pos] != '-')) return false;
  const size_t start = ++pos;
  while (pos < s.size() && IsDigitChar(s[pos])) ++pos;
  const size_t k = pos - start;
  if (k < 1 || k > 7) return false;
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    while (pos < s.size() && IsDigitChar(s[pos])) ++pos;
  }
  degrees = k <= 3;
  const std::string_view whole = s.substr(start, k);
  const auto part = [&](size_t from) { return (whole[from] - '0') * 10 + (whole[from + 1] - '0'); };
  const size_t degreeDigits = (k == 5 || k == 7) ? 3 : 2;
  if (k >= 4 && part(degreeDigits) >= 60) return false;
  if (k >= 6 && part(degreeDigits + 2) >= 60) return false;
  return true;
}

// A plain altitude: a sign, digits and an optional fraction.
bool ISO6709Altitude(std::string_view s, size_t& pos) {
  if (pos >= s.size() || (s[pos] != '+' && s[pos] != '-')) return false;
  const size_t start = ++pos;
  while (pos < s.size() && IsNumberChar(s[pos])) ++pos;
  int32_t decimals = 0;
  return PlainDecimal(s.substr(start, pos - start), decimals);
}

// Comma-free text: ISO 6709, "+DD.D+DDD.D[+ALT][CRSname][/]", taken only in
// the shape the reader reads as written (a part it cannot read would count
// as 0); a position in minutes or seconds keeps five decimals of degrees.
bool ISO6709Text(const std::string& s, TGeotag& geotag) {
  size_t pos = 0;
  bool latDegrees = false, lonDegrees = false;
  if (!ISO6709Coordinate(s, pos, latDegrees) || !ISO6709Coordinate(s, pos, lonDegrees)) return false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-') && !ISO6709Altitude(s, pos)) return false;
  if (s.compare(pos, 3, "CRS") == 0) {
    pos += 3;
    while (pos < s.size() && (std::isalnum(static_cast<unsigned char>(s[pos])) || s[pos] == '_' || s[pos] == ':' ||
                              s[pos] == '.'))
      ++pos;
  }
  if (pos < s.size() && s[pos] == '/') ++pos;
  if (pos != s.size()) return false;
  TGeotag g = TextToGeotag(s);
  if (!latDegrees) g.LatDecimals = 5;
  if (!lonDegrees) g.LonDecimals = 5;
  geotag = g;
  return true;
}

}  // namespace

TGeotag PresetTextToGeotag(const std::string& text) {
  TGeotag geotag;
  std::string message;
  if (text.find(',') == std::string::npos && TypedTextToGeotag(text, geotag, message)) return geotag;
  geotag = TGeotag{};
  geotag.Message = message.empty() ? kNotISO6709 : message;
  geotag.Source = text;
  return geotag;
}

void LimitAltitude(TGeotag& geotag) {
  // The largest altitude a photo's GPS tag holds (a rational of 32-bit terms).
  constexpr double kMaxAltitude = 2147483647.0;
  if (geotag.Valid && geotag.HasAlt && !(std::fabs(geotag.Alt) <= kMaxAltitude)) {
    geotag.Valid = false;
    geotag.Message = "Alt out range";
  }
}

bool TypedTextToGeotag(const std::string& typed, TGeotag& geotag, std::string& message) {
  std::string s;
  for (char c : typed)
    if (!IsBlank(c)) s += c;
  if (s.empty()) {
    geotag = TGeotag{};
    return true;
  }
  const bool decimal = s.find(',') != std::string::npos;
  if (BlankInsideNumber(typed)) {
    message = decimal ? kNotDecimal : kNotISO6709;
    return false;
  }
  if (s.back() == ',') s += '0';
  TGeotag g;
  if (decimal ? !DecimalDegrees(s, g) : !ISO6709Text(s, g)) {
    message = decimal ? kNotDecimal : kNotISO6709;
    return false;
  }
  LimitAltitude(g);
  geotag = g;
  return true;
}

namespace {
// The shortest plain decimals that read back as v (never an exponent).
std::string ShortestNumber(double v) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);  // locale-free
  return std::string(buf, r.ptr);
}
}  // namespace

std::string MapPlaceCoordinates(const TGeotag& geotag) {
  if (!geotag.Valid) return {};
  return ShortestNumber(geotag.Lat) + "," + ShortestNumber(geotag.Lon);
}
