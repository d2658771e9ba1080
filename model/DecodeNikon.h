#pragma once
// Parts of the Nikon NCTG decoder that tests and the photo side reach.
#include <cstdint>
#include <string>
#include <vector>

#include "model/VideoTime.h"

class TBoxFields;

// The value texts of the GPS tags of one NCTG box; empty for an absent tag.
struct TEXIFGPS {
  std::string Version;
  std::string LatitudeRef;
  std::string Latitude;
  std::string LongitudeRef;
  std::string Longitude;
  std::string AltitudeRef;
  std::string Altitude;
  std::string MapDatum;
};

// The value text of one tag of TIFF type 1 to 5 read from the reader's
// position: numbers followed by a blank each, ASCII bytes as characters,
// rationals as float texts; blanks and control characters trimmed off both
// ends; Windows-1252 bytes given as UTF-8.
std::string ReadNCTGValue(TBoxFields& fields, uint16_t type, uint16_t count);

// The location of the GPS texts: degrees-minutes-seconds with the signs of
// the references, 4 decimals, the altitude when it parses; range-checked.
TGeotag NCTGGPSToGeotag(const TEXIFGPS& gps);

// The entries of an NCTG box (its bytes after the box header) without the
// GPS position tags (latitude, longitude and altitude with their
// references): what a copy keeps of them when its place was set or cleared,
// so that it states no second place. The walk stops where the decoder's
// does (a type of unknown size, a value past the end); from there on the
// bytes are kept as they are.
std::vector<uint8_t> NCTGWithoutPosition(const std::vector<uint8_t>& entries);
