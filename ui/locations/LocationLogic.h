#pragma once
// The location editor's rules that need no widget: a typed location to a
// TGeotag, and the numbers of the web-map address.
#include <string>

#include "model/VideoTime.h"

// The text of the location input, read as the user types it:
//  - blanks are ignored; a trailing "," reads as ",0";
//  - with a comma: decimal degrees "lat,lon[,alt]" (52.37,4.89);
//  - without: ISO 6709 text ("+52.37+004.89+12.5/"), height included.
// True with `geotag` parsed (valid or not, as TextToGeotag says); false when
// decimal numbers do not convert, with their message in `message` and
// `geotag` untouched.
bool TypedTextToGeotag(const std::string& typed, TGeotag& geotag, std::string& message);

// "lat,lon" of a location in the shortest decimal form, always with a "."
// whatever the locale. Empty for an invalid location.
std::string MapPlaceCoordinates(const TGeotag& geotag);
