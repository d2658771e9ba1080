#pragma once
// Value records for one point in time, one time shift and one location, and
// their text forms (grid texts, ISO 8601, file-name times, shift texts,
// ISO 6709). All functions here are pure and locale-independent.
#include <cstdint>
#include <string>

// One point in time from one source. Value is a day count since
// 1899-12-30 00:00:00; 0.0 means "not found". With HasOffset set, Value holds
// UTC and the local time is Value + ZoneOffset / 24.
struct TVideoTime {
  double Value = 0.0;
  double ZoneOffset = 0.0;  // hours, local time minus UTC
  bool HasOffset = false;
  int32_t TrackID = 0;
  std::string Label;
  bool Valid = false;
  std::string Text;
};

// A labelled time shift: Delta in days plus a zone-offset change in hours.
struct TDeltaTRecord {
  std::string Label;
  double Delta = 0.0;
  double ZoneOffset = 0.0;
};

// One location. Origin: 0 udta "\xA9xyz" item, 1 meta location key,
// 2 Nikon NCTG tags, 4 EXIF GPS tags.
struct TGeotag {
  bool Valid = false;
  std::string Message;
  double Lat = 0.0;
  int32_t LatDecimals = 0;
  double Lon = 0.0;
  int32_t LonDecimals = 0;
  double Alt = 0.0;
  bool HasAlt = false;
  std::string CRS;
  std::string Source;
  int32_t Origin = 0;
  bool DecimalsClamped = false;
  bool DegreesForm = false;
};

// ---------------------------------------------------------------------------
// Times. Every text form gives "N/F" when Value is exactly 0.0.

// "YYYY-MM-DD HH:MM:SS" (wide: five blanks between date and time) or, without
// separators, "YYYYMMDD     HHMMSS". With HasOffset the local time
// (Value + ZoneOffset/24) followed by the zone "+01:00"; without separators
// every ":" is then removed ("+0100").
std::string VideoTimeToText(const TVideoTime& time, bool separators, bool wide);
// "YYYYMMDD_HHMMSS" of the local time, no zone text.
std::string VideoTimeToFileNameText(const TVideoTime& time);
// "YYYY-MM-DD HH:MM:SS" (separators) or "YYYYMMDD HHMMSS" of Value as stored.
std::string VideoTimeToUTCText(const TVideoTime& time, bool separators);
// "2021-03-04T12:34:56" without offset; with offset the local time and the
// zone without ":" ("2021-03-04T13:34:56+0100").
std::string VideoTimeToISO8601(const TVideoTime& time);
// Parses a (loosely written) ISO 8601 date-time into `time`: Text, Valid,
// Value, ZoneOffset and HasOffset are set, TrackID and Label kept. With a
// zone Value holds UTC. Fractional seconds are dropped (Value holds whole
// seconds, like every other time source); a zone after them is kept.
// An invalid text leaves Value 0.0 ("not found").
void ISO8601ToVideoTime(const std::string& text, TVideoTime& time);
// Rewrites "2021:03:04 12:34:56", "20210304_123456", "...Z", "+1", "+0100"
// and the like into YYYY-MM-DDTHH:MM:SS[+hh:mm]. The text ends at its first
// NUL byte; control characters and blanks around it are dropped.
std::string NormalizeISO8601Text(const std::string& text);
// "20210304_123456..." (the ninth character "_") to a day count.
bool FileNameToDateTime(const std::string& fileName, double& dateTime);

// ---------------------------------------------------------------------------
// Shifts and zone offsets

// "+3d  +06:00:00", "-12:00:00", "+0d  +12:00:00" (always-show-days).
std::string DeltaTToText(double days, bool alwaysShowDays);
// DeltaTToText of Delta, with the offset flag followed by "+01:00".
std::string DeltaTRecordToText(const TDeltaTRecord& record, bool withOffset, bool alwaysShowDays);
// "+01:00" / "-05:30" of the record's ZoneOffset.
std::string DeltaTOffsetToText(const TDeltaTRecord& record);
// "+01:00", "-05:30", "+00:00" (also for a negative offset that shows as 00:00).
std::string ZoneOffsetToText(double hours);
// The shift text of a - b (days), no offset, days only when not zero.
std::string TimeDifferenceToText(double a, double b);
// Reads back every DeltaTToText text ("+3d  +06:00:00", "-12:00:00"); a text
// that does not convert throws EConvertError.
double TextToDeltaT(const std::string& text);

// ---------------------------------------------------------------------------
// Locations

// ISO 6709 text ("+48.85837+2.29448+35.00CRSWGS84/") to a checked location.
TGeotag TextToGeotag(const std::string& text);
// One signed ISO 6709 coordinate word: decimal degrees (+DD.D, +DDD.D),
// +DDMM.M, +DDDMM.M, +DDMMSS.S or +DDDMMSS.S. -999.0 without a sign.
// Sets degreesForm for the decimal-degree forms.
double ParseISO6709Coordinate(const std::string& word, bool& degreesForm);
// Characters after the last "." (0 without a point).
int32_t CountDecimals(const std::string& word);
// The ISO 6709 text of a valid location; else its Message, or "NF".
std::string GeotagToISO6709(const TGeotag& geotag, bool withCRS);
// Range check (inclusive; NaN fails) and the clamp of the decimals to 3..5.
void ValidateGeotag(TGeotag& geotag);
// "12.5,-3.25,100" (blanks already removed) to "+12.5-3.25+100" for
// TextToGeotag; false with result = the message when a number does not convert.
bool DecimalLatLonToText(const std::string& text, std::string& result);
// "48 51 30" (degrees, minutes, seconds) to decimal degrees; 999.0 when the
// text is not three numbers.
double DMSToDecimal(const std::string& text);
