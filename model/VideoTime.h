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
