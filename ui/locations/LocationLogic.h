#pragma once
// The location editor's rules that need no widget: a typed location to a
// TGeotag, and the numbers of the web-map address.
#include <string>

#include "model/VideoTime.h"

// The text of the location input, read as the user types it, so that what
// is taken is the place the text states:
//  - blanks are ignored, but not inside a number ("52,3 4,8" is refused);
//    a trailing "," reads as ",0";
//  - with a comma: decimal degrees "lat,lon[,alt]" (52.37,4.89), two or
//    three numbers in plain decimals (52, 052.5, .5, -4.25; no exponent),
//    read as degrees whatever their digits (1234.5 is out of range, not
//    degrees and minutes);
//  - without: ISO 6709 text ("+52.37+004.89+12.5/"), height included, only
//    in the shape TextToGeotag reads as written (nothing after the "/",
//    minutes and seconds below 60); a position in minutes or seconds keeps
//    five decimals of degrees;
//  - nothing typed: no location (invalid, no message).
// True with `geotag` parsed (valid or not: out of range, LimitAltitude);
// false when the text is not such a location, with the reason in `message`
// and `geotag` untouched.
bool TypedTextToGeotag(const std::string& typed, TGeotag& geotag, std::string& message);

// A location preset's text, which the table file holds as ISO 6709 text and
// a hand may have edited: read as typed ISO 6709 text is (a text with a
// comma is not one). A text that does not read gives no location, with the
// reason in its `Message` and the text as its `Source`.
TGeotag PresetTextToGeotag(const std::string& text);

// A valid location whose altitude a photo's GPS tags cannot hold (beyond
// +-2147483647 m) becomes invalid, "Alt out range".
void LimitAltitude(TGeotag& geotag);

// "lat,lon" of a location in the shortest plain decimals that read back as
// its numbers (never an exponent), always with a "." whatever the locale.
// Empty for an invalid location.
std::string MapPlaceCoordinates(const TGeotag& geotag);
