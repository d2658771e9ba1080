#include "ui/locations/LocationLogic.h"

#include <charconv>

bool TypedTextToGeotag(const std::string& typed, TGeotag& geotag, std::string& message) {
  std::string s;
  for (char c : typed)
    if (c != ' ' && c != '\t') s += c;
  if (!s.empty() && s.back() == ',') s += '0';
  std::string iso = s;
  if (s.find(',') != std::string::npos && !DecimalLatLonToText(s, iso)) {
    message = iso;
    return false;
  }
  geotag = TextToGeotag(iso);
  return true;
}

namespace {
std::string ShortestNumber(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);  // locale-free, shortest round trip
  return std::string(buf, r.ptr);
}
}  // namespace

std::string MapPlaceCoordinates(const TGeotag& geotag) {
  if (!geotag.Valid) return {};
  return ShortestNumber(geotag.Lat) + "," + ShortestNumber(geotag.Lon);
}
