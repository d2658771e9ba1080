// Text forms of times, shifts and locations. All numbers and dates go
// through the runtime-text layer, so the process locale never matters.
#include "model/VideoTime.h"

#include <cmath>
#include <string_view>
#include <vector>

#include "platform/RuntimeText.h"

namespace {

constexpr const char* kNotFound = "N/F";

// Value holds UTC once an offset is known, so local time is Value plus the hours as a fraction of
// a day: +1 adds 1/24. Without an offset, Value goes out as stored.
double LocalValue(const TVideoTime& t) {
  return t.HasOffset ? t.Value + t.ZoneOffset / 24.0 : t.Value;
}

std::string RemoveChar(std::string s, char c) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s)
    if (ch != c) out.push_back(ch);
  return out;
}

// "hh:nn" of a number of hours (its absolute value).
std::string HoursToHHNN(double hours) {
  // Days are the unit the formatter takes, so 5.5 hours go in as 0.229 and come out as "05:30".
  // The sign is lost here and callers must add it.
  return FormatDateTime("hh:nn", std::fabs(hours) / 24.0);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view s) {
  // An empty text does not count as digits, so callers need no length check of their own.
  if (s.empty()) return false;
  for (char c : s)
    if (!IsDigit(c)) return false;
  return true;
}

// "hh:nn:ss" or "hhnnss": the forms a fraction of a second may follow.
bool IsWholeSecondsTime(std::string_view t) {
  // The length is tested before any index is used, so short texts never reach t[2] or t[5].
  if (t.size() == 6) return AllDigits(t);
  return t.size() == 8 && t[2] == ':' && t[5] == ':' && AllDigits(t.substr(0, 2)) &&
         AllDigits(t.substr(3, 2)) && AllDigits(t.substr(6, 2));
}

// Words of `s` split at any of `delims`, each with the delimiter character
// in front of it (0 when the word starts the text). Empty words are skipped.
struct TWord {
  char Lead = 0;
  std::string Text;
};

// Text such as "+48.8+2.3" split at "+-" gives {'+', "48.8"} and {'+', "2.3"}. In a run of
// delimiters the last one becomes the Lead, and delimiters at the end of the text add no word.
std::vector<TWord> SplitWords(std::string_view s, std::string_view delims) {
  std::vector<TWord> words;
  size_t i = 0;
  while (i < s.size()) {
    char lead = 0;
    while (i < s.size() && delims.find(s[i]) != std::string_view::npos) lead = s[i++];
    size_t start = i;
    while (i < s.size() && delims.find(s[i]) == std::string_view::npos) ++i;
    if (i > start) words.push_back({lead, std::string(s.substr(start, i - start))});
  }
  return words;
}

// An index past the end gives an empty text instead of failing, which lets TextToGeotag ask for an
// altitude or CRS that may be absent.
std::string WordWithLead(const std::vector<TWord>& words, size_t index) {
  if (index >= words.size()) return "";
  const TWord& w = words[index];
  return w.Lead ? std::string(1, w.Lead) + w.Text : w.Text;
}

// The coordinate text with an explicit "+" for values that do not show a "-".
std::string SignedFixed(const std::string& text) {
  return !text.empty() && text[0] == '-' ? text : "+" + text;
}

// Text that does not convert counts as 0.0, so callers cannot tell a bad number from a real zero.
double FloatOrZero(std::string_view s) {
  double v = 0.0;
  return TryStrToFloat(s, v) ? v : 0.0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Times

std::string ZoneOffsetToText(double hours) {
  // The sign goes with the minutes shown: an offset that shows as 00:00 (a
  // sum of offsets a hair below zero) is "+00:00", since "-00:00" states
  // that the offset is unknown.
  const std::string hhnn = HoursToHHNN(hours);
  return (hours >= 0.0 || hhnn == "00:00" ? "+" : "-") + hhnn;
}

std::string VideoTimeToText(const TVideoTime& time, bool separators, bool wide) {
  if (time.Value == 0.0) return kNotFound;
  // The wide flag matters only with separators; the compact form has five blanks in either case.
  const char* pattern = separators ? (wide ? "yyyy-mm-dd     hh:nn:ss" : "yyyy-mm-dd hh:nn:ss")
                                   : "yyyymmdd     hhnnss";
  if (!time.HasOffset) return FormatDateTime(pattern, time.Value);
  std::string text = FormatDateTime(pattern, LocalValue(time)) + ZoneOffsetToText(time.ZoneOffset);
  // The compact pattern holds no ":", so this touches only the zone: "+01:00" becomes "+0100".
  return separators ? text : RemoveChar(text, ':');
}

std::string VideoTimeToFileNameText(const TVideoTime& time) {
  if (time.Value == 0.0) return kNotFound;
  // FileNameToDateTime reads this layout back, but as a bare local time, since the zone is not
  // written.
  return FormatDateTime("yyyymmdd_hhnnss", LocalValue(time));
}

std::string VideoTimeToUTCText(const TVideoTime& time, bool separators) {
  if (time.Value == 0.0) return kNotFound;
  return FormatDateTime(separators ? "yyyy-mm-dd hh:nn:ss" : "yyyymmdd hhnnss", time.Value);
}

std::string VideoTimeToISO8601(const TVideoTime& time) {
  if (time.Value == 0.0) return kNotFound;
  // The quotes keep the "T" as literal text within the pattern.
  std::string text = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", LocalValue(time));
  // The ":" is stripped from the zone before it is appended, because the time part must keep its
  // own.
  if (time.HasOffset) text += RemoveChar(ZoneOffsetToText(time.ZoneOffset), ':');
  return text;
}

// The steps build on each other, so their order matters. "20210304_123456" loses its underscore,
// gets a "T" after eight digits, is cut into date and time, and ends as "2021-03-04T12:34:56".
// ISO8601ToVideoTime then reads the result by fixed positions.
std::string NormalizeISO8601Text(const std::string& input) {
  // The text ends at a string terminator; line ends and blanks around it
  // are no part of the date (a zone "+0100" followed by one would not be
  // read as a zone).
  std::string s = Trim(std::string_view(input).substr(0, input.find('\0')));
  // 1. A date before the first blank: the blank becomes the "T".
  size_t blank = s.find(' ');
  if (blank != std::string::npos) {
    // Only the part before the blank is changed, so the colons of the time survive: "2021:03:04"
    // becomes "2021-03-04". If that part is no date, s stays as it was and step 2 just drops the
    // blank.
    std::string date = ReplaceAll(s.substr(0, blank), ":", "-");
    double d = 0.0;
    if (TryStrToDate(date, d)) {
      std::string rest = s.substr(blank + 1);
      // A text that already has a "T" after the blank must not get a second one.
      s = s.find('T') != std::string::npos ? date + rest : date + "T" + rest;
    }
  }
  // 2. No blanks and underscores; slashes become "-".
  {
    std::string t;
    for (char c : s) {
      // This also closes a gap before the zone, as in "12:34:56 +01:00".
      if (c == ' ' || c == '_') continue;
      t.push_back(c == '/' || c == '\\' ? '-' : c);
    }
    s = t;
  }
  // 3. Eight date digits run straight into the time.
  if (s.find('T') == std::string::npos && s.size() >= 8) s.insert(8, "T");
  // 4. Zulu time.
  size_t z = s.find_first_of("Zz");
  // From here on Zulu time is an ordinary numeric zone, so the later steps need no special case
  // for it.
  if (z != std::string::npos) s.replace(z, 1, "+00:00");
  // 5. Date, time and zone.
  size_t tpos = s.find('T');
  std::string date = tpos == std::string::npos ? s : s.substr(0, tpos);
  std::string rest = tpos == std::string::npos ? "" : s.substr(tpos + 1);
  // The search covers only what follows the "T"; otherwise the dashes of the date would be taken
  // for the sign of a zone.
  size_t sign = rest.find_first_of("+-");
  std::string timePart = rest.substr(0, sign);
  // "N/A" marks a missing zone. A zone that was found starts with its sign, so the two cannot be
  // confused.
  std::string zone = "N/A";
  if (sign != std::string::npos) {
    std::vector<TWord> parts = SplitWords(rest, "+-");
    // The second part of the rest and the sign in front of it.
    size_t second = timePart.empty() ? 0 : 1;
    // For "12:34:56+0100" the words are "12:34:56" and "0100", so index 1 with its Lead gives
    // "+0100". With no time in front of the sign, the zone is word 0. A sign with nothing behind
    // it leaves the zone absent.
    if (parts.size() > second) zone = std::string(1, parts[second].Lead) + parts[second].Text;
  }
  // 6. Zone forms +1, +01, +1:00, +0100 become +01:00.
  if (zone != "N/A") {
    zone = ReplaceAll(zone, ".", ":");
    bool signed_ = !zone.empty() && (zone[0] == '+' || zone[0] == '-');
    // The length tests run as a chain: "+1" grows to "+01" here, and the next line turns that into
    // "+01:00".
    if (zone.size() == 2) zone.insert(1, "0");
    if (zone.size() == 3) zone += ":00";
    // A colon at index 2 means a single hour digit: "+1:00" becomes "+01:00".
    if (signed_ && zone.size() >= 3 && zone[2] == ':') zone.insert(1, "0");
    // Five characters without a colon are sign, hours and minutes: "+0100" becomes "+01:00".
    if (signed_ && zone.find(':') == std::string::npos && zone.size() == 5) zone.insert(3, ":");
  }
  // 7. Dates and times without separators; a fraction of a second is dropped.
  if (date.size() == 8) {
    date.insert(4, "-");
    // Position 7 already counts the dash inserted before it: "20210304", "2021-0304",
    // "2021-03-04".
    date.insert(7, "-");
  }
  size_t frac = timePart.find_first_of(".,");
  // The fraction goes only when whole seconds stand before it and digits after it, so
  // "12:34:56.789" becomes "12:34:56". Left in place, it would push the zone away from position
  // 19, where ISO8601ToVideoTime looks for it.
  if (frac != std::string::npos && IsWholeSecondsTime(std::string_view(timePart).substr(0, frac)) &&
      AllDigits(std::string_view(timePart).substr(frac + 1)))
    timePart.resize(frac);
  if (timePart.size() == 6 && timePart.find(':') == std::string::npos) {
    timePart.insert(2, ":");
    timePart.insert(5, ":");
  } else if (timePart.size() == 5 && timePart[2] == ':') {
    // Missing seconds are filled in for the same reason: the time has to be eight characters long.
    timePart += ":00";
  }
  // 8.
  std::string result = date + "T" + timePart;
  if (zone != "N/A") result += zone;
  return result;
}

// The raw input is kept in Text while the parsing works on the normalized form. Results of an
// earlier call are reset first, so a record can be reused.
void ISO8601ToVideoTime(const std::string& text, TVideoTime& time) {
  time.Text = text;
  time.Valid = true;
  time.ZoneOffset = 0.0;
  time.HasOffset = false;
  std::string s = NormalizeISO8601Text(text);
  std::string datePart = s.substr(0, 10);
  // In the normalized text the date fills positions 0 to 9, the "T" is at 10, the time at 11 to 18
  // and the zone at 19 to 24. The size tests keep substr from throwing on shorter texts.
  std::string timePart = s.size() >= 12 ? s.substr(11, 8) : "";
  std::string zonePart = s.size() >= 20 ? s.substr(19, 6) : "";
  if (!zonePart.empty()) {
    size_t colon = zonePart.find(':');
    double h = FloatOrZero(zonePart.substr(0, colon));
    double m = colon == std::string::npos ? 0.0 : FloatOrZero(zonePart.substr(colon + 1));
    double sign = h > 0.0 ? 1.0 : (h < 0.0 ? -1.0 : 0.0);
    time.ZoneOffset = h + sign * m / 60.0;
    // Set for "+00:00" too, so a time known to be UTC stays distinct from one with no zone.
    time.HasOffset = true;
  }
  double date = 0.0, tod = 0.0;
  time.Valid = TryStrToDate(datePart, date) && TryStrToTime(timePart, tod);
  if (!time.Valid) {
    // The zone fields may already be filled at this point; the 0.0 is what makes the text
    // functions answer "N/F".
    time.Value = 0.0;
    return;
  }
  time.Value = ComposeDateTime(date, tod);
  // Turns the local time into UTC: 13:34:56 with +01:00 is stored as 12:34:56. LocalValue reverses
  // this for display.
  if (time.HasOffset) time.Value -= time.ZoneOffset / 24.0;
}

// Only the first 15 characters are examined, so a suffix or extension may follow.
bool FileNameToDateTime(const std::string& name, double& dateTime) {
  if (name.size() < 15 || name[8] != '_') return false;
  std::string_view s(name);
  // Checking the digits first means StrToInt sees nothing else, neither signs nor blanks.
  if (!AllDigits(s.substr(0, 8)) || !AllDigits(s.substr(9, 6))) return false;
  TDateParts p;
  p.Year = StrToInt(s.substr(0, 4));
  p.Month = StrToInt(s.substr(4, 2));
  p.Day = StrToInt(s.substr(6, 2));
  p.Hour = StrToInt(s.substr(9, 2));
  p.Minute = StrToInt(s.substr(11, 2));
  p.Second = StrToInt(s.substr(13, 2));
  // The result goes through a local variable, so dateTime is untouched whenever the function
  // returns false.
  double v = 0.0;
  if (!TryEncodeDateTime(p, v)) return false;
  dateTime = v;
  return true;
}

// ---------------------------------------------------------------------------
// Shifts

std::string DeltaTToText(double days, bool alwaysShowDays) {
  const char* sign = days >= 0.0 ? "+" : "-";
  // Whole days and the time of day from one rounding to the millisecond, so
  // that 0.9999999 reads as one day, not as zero days and 00:00:00.
  double ms = std::round(std::fabs(days) * kMSecsPerDay);
  double n = std::floor(ms / kMSecsPerDay);
  double rest = ms - n * kMSecsPerDay;
  std::string text;
  text.reserve(24);
  if (n != 0.0 || alwaysShowDays) {
    text += sign;
    // Whole days as an integer's digits, which they are below 2^53.
    text += n < 9.0e15 ? IntToStr(int64_t(n)) : FloatToFixed(n, 0);
    text += "d  ";
  }
  // The sign is written again because TextToDeltaT reads the days and the time as two separately
  // signed parts.
  text += sign;
  text += FormatDateTime("hh:nn:ss", rest / kMSecsPerDay);
  return text;
}

std::string DeltaTOffsetToText(const TDeltaTRecord& record) {
  return ZoneOffsetToText(record.ZoneOffset);
}

std::string DeltaTRecordToText(const TDeltaTRecord& record, bool withOffset, bool alwaysShowDays) {
  std::string text = DeltaTToText(record.Delta, alwaysShowDays);
  if (withOffset) text += DeltaTOffsetToText(record);
  return text;
}

std::string TimeDifferenceToText(double a, double b) {
  TDeltaTRecord r;
  r.Delta = a - b;
  return DeltaTRecordToText(r, false, false);
}

double TextToDeltaT(const std::string& input) {
  // A text without a day part gets a zero one, so both forms take the same path below.
  std::string text = input.find('d') == std::string::npos ? "+0d " + input : input;
  size_t d = text.find('d');
  std::string dayPart = Trim(text.substr(0, d));
  std::string timePart = Trim(text.substr(d + 1));
  // This must come before timePart[0] is looked at; it also turns away a text like "3d" with no
  // time.
  if (timePart.empty()) throw EConvertError("\"" + input + "\" is not a valid time difference");
  double sign = timePart[0] == '-' ? -1.0 : 1.0;
  size_t k = 0;
  while (k < timePart.size() && (timePart[k] == '+' || timePart[k] == '-')) ++k;
  double tod = 0.0;
  int64_t days = 0;
  if (!TryStrToTime(std::string_view(timePart).substr(k), tod) || !TryStrToInt64(dayPart, days))
    throw EConvertError("\"" + input + "\" is not a valid time difference");
  // The day count carries its own sign, so "-1d  -06:00:00" becomes -1 - 0.25 = -1.25.
  return double(days) + sign * tod;
}

// ---------------------------------------------------------------------------
// Locations

int32_t CountDecimals(const std::string& word) {
  size_t dot = word.rfind('.');
  return dot == std::string::npos ? 0 : int32_t(word.size() - dot - 1);
}

// The number of digits before the point selects the form, with two degree digits for latitudes and
// three for longitudes. "+4851.50" has four, so it is 48 degrees and 51.50 minutes, or 48.85833.
double ParseISO6709Coordinate(const std::string& input, bool& degreesForm) {
  // -999.0 is outside both coordinate ranges, so ValidateGeotag rejects a missing or unsigned word
  // without a separate error flag.
  if (input.empty() || (input[0] != '+' && input[0] != '-')) return -999.0;
  // With a point always present, its position equals the number of leading digits, even for whole
  // numbers.
  std::string word = input.find('.') == std::string::npos ? input + ".0" : input;
  double sign = word[0] == '-' ? -1.0 : 1.0;
  std::string_view body = std::string_view(word).substr(1);
  size_t k = body.find('.');
  double deg = 0.0, min = 0.0, sec = 0.0;
  switch (k) {
    case 1:
    case 2:
    case 3:
      deg = FloatOrZero(body);
      break;
    case 4:
      deg = FloatOrZero(body.substr(0, 2));
      min = FloatOrZero(body.substr(2));
      break;
    case 5:
      deg = FloatOrZero(body.substr(0, 3));
      min = FloatOrZero(body.substr(3));
      break;
    case 6:
      deg = FloatOrZero(body.substr(0, 2));
      min = FloatOrZero(body.substr(2, 2));
      sec = FloatOrZero(body.substr(4));
      break;
    case 7:
      deg = FloatOrZero(body.substr(0, 3));
      min = FloatOrZero(body.substr(3, 2));
      sec = FloatOrZero(body.substr(5));
      break;
    default:
      break;
  }
  // The flag is only ever set here, never cleared, so the caller must start it at false. One
  // coordinate in decimal degrees is enough to set it for a location.
  if (k < 4) degreesForm = true;
  // The sign is applied to the finished sum, so minutes and seconds move the value the same way as
  // the degrees.
  return (deg + min / 60.0 + sec / 3600.0) * sign;
}

void ValidateGeotag(TGeotag& g) {
  g.Valid = g.Lat >= -90.0 && g.Lat <= 90.0;
  if (!g.Valid) g.Message = "Lat out range";
  if (g.Valid && !(g.Lon >= -180.0 && g.Lon <= 180.0)) {
    g.Valid = false;
    g.Message += "; Lon out range";
  }
  // The limits apply to invalid locations as well. Two decimals become 3 and seven become 5, and
  // the flag records that the count no longer matches the source.
  for (int32_t* d : {&g.LatDecimals, &g.LonDecimals}) {
    if (*d > 5) {
      *d = 5;
      g.DecimalsClamped = true;
    } else if (*d < 3) {
      *d = 3;
      g.DecimalsClamped = true;
    }
  }
}

TGeotag TextToGeotag(const std::string& text) {
  TGeotag g;
  g.Source = text;
  std::string w = text.substr(0, text.find('/'));
  std::vector<TWord> latWords = SplitWords(w, "+-");
  // "C" is a delimiter here so that a CRS directly behind a number starts its own word:
  // "+35.00CRSWGS84" gives "+35.00" and "CRSWGS84", WordWithLead putting the "C" back.
  std::vector<TWord> words = SplitWords(w, "+-C");
  std::string latWord = WordWithLead(latWords, 0);
  std::string lonWord = WordWithLead(words, 1);
  std::string altWord = WordWithLead(words, 2);
  std::string crsWord = WordWithLead(words, 3);
  // Without an altitude the CRS comes third and lands in altWord. It has to be moved before HasAlt
  // is derived from that word.
  if (altWord.find("CRS") != std::string::npos) {
    crsWord = altWord;
    altWord.clear();
  }
  g.HasAlt = !altWord.empty();
  size_t crs = w.find("CRS");
  // Taking the CRS from the uncut text keeps names that contain "+", "-" or another "C" whole.
  if (crs != std::string::npos) crsWord = w.substr(crs);
  g.DegreesForm = false;
  g.Lat = ParseISO6709Coordinate(latWord, g.DegreesForm);
  g.LatDecimals = CountDecimals(latWord);
  g.Lon = ParseISO6709Coordinate(lonWord, g.DegreesForm);
  g.LonDecimals = CountDecimals(lonWord);
  g.Alt = FloatOrZero(altWord);
  g.CRS = crsWord.size() > 3 ? crsWord.substr(3) : "";
  // Must come last, since it checks the coordinates and changes the decimal counts filled in
  // above.
  ValidateGeotag(g);
  return g;
}

std::string GeotagToISO6709(const TGeotag& g, bool withCRS) {
  if (!g.Valid) return g.Message.empty() ? "NF" : g.Message;
  // The decimal counts after clamping decide the precision, so a coordinate read with five
  // decimals is written with five.
  std::string text = SignedFixed(FloatToFixed(g.Lat, g.LatDecimals)) +
                     SignedFixed(FloatToFixed(g.Lon, g.LonDecimals));
  if (g.HasAlt) text += SignedFixed(FormatFloat("0.00", g.Alt));
  if (withCRS) text += "CRS" + (g.CRS.empty() ? std::string("WGS84") : g.CRS);
  return text + "/";
}

bool DecimalLatLonToText(const std::string& text, std::string& result) {
  std::vector<std::string> words;
  size_t pos = 0;
  // At most three words are taken; anything after a third comma is ignored.
  while (words.size() < 3) {
    size_t comma = text.find(',', pos);
    words.push_back(text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  if (words.size() == 3 && words[2].empty()) words.pop_back();  // "lat,lon," has no altitude
  bool ok = words.size() >= 2;
  for (const std::string& w : words) {
    double v = 0.0;
    ok = ok && TryStrToFloat(w, v);
  }
  if (!ok) {
    // On failure result holds a message instead of coordinates, so callers must look at the return
    // value first.
    result = "Cannot convert to float values, sorry..";
    return false;
  }
  result.clear();
  for (const std::string& w : words) result += (w[0] == '-' || w[0] == '+') ? w : "+" + w;
  return true;
}

// Repeated blanks do no harm, as SplitWords skips empty words. The error value 999.0 lies outside
// both coordinate ranges.
double DMSToDecimal(const std::string& text) {
  std::vector<std::string> words;
  for (const TWord& w : SplitWords(text, " ")) words.push_back(w.Text);
  if (words.size() != 3) return 999.0;
  double d = 0.0, m = 0.0, s = 0.0;
  if (!TryStrToFloat(words[0], d) || !TryStrToFloat(words[1], m) || !TryStrToFloat(words[2], s))
    return 999.0;
  return d + m / 60.0 + s / 3600.0;
}
