#pragma once
// Reading the times, the GPS position and the picture size of a JPEG photo
// from its EXIF data (TMP4File::ReadJPG in MP4FileJpg.cpp).
//
// Time source 3 is DateTimeOriginal (the camera clock, local time), source 11
// the GPS date and time stamps (UTC). When both exist, source 5 holds the GPS
// time with the zone offset that the two imply, to a tenth of an hour, when
// that offset lies within -12 ... +14 hours.
#include <cstdint>
#include <string>

#include "model/VideoTime.h"

class TImgInfo;

// "DateTimeOriginal" as a day count; 0 when absent or not a valid date-time.
double GetJPGDateTimeOriginal(const TImgInfo& info);
// "GPSDateStamp" plus "GPSTimeStamp" (UTC) as a day count; 0 without a date
// stamp that parses or without a time stamp of three rationals, and 0 for a
// time stamp with a zero denominator (no midnight is made up). The time of
// day is the sum of the three rationals' seconds rounded to a whole second
// (59.6 s carries into the next minute, 23:59:59.6 into the next day).
// Raises EModelError when a part lies outside a time of day (hour >= 24,
// minute or second >= 60, a negative part).
double GetJPGGPSDateTime(const TImgInfo& info);
// The EXIF GPS position: valid when latitude and longitude exist and pass
// the range check; 5 decimals, origin 4.
TGeotag GetJPGGeotag(const TImgInfo& info);
// "2021:03:04 12:34:56" or "2021:03:04" (midnight) to a day count; 0 when
// the text does not give a valid date and time.
double ExifDateTextToDateTime(const std::string& text);
// The zone offset (hours, to a tenth, half away from zero) of a local time
// against a UTC time, from their difference in whole seconds.
double DerivedZoneOffset(double localTime, double utcTime);
void SwapDimensions(uint32_t& width, uint32_t& height);
