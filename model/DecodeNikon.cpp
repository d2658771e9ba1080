// Decoder of Nikon's NCTG box: a list of TIFF-typed tags with inline values.
// Every tag becomes a row named through the host's Nikon-tag table; the
// creation time, the GPS date and time and the GPS position feed time
// sources 9 and 10 and location source 21.
#include <string>

#include "model/AtomDecoders.h"
#include "model/DecodeNikon.h"
#include "model/DecodeSupport.h"
#include "model/ModelHost.h"
#include "model/MediaFile.h"
#include "model/VideoTime.h"
#include "platform/RuntimeText.h"

namespace {

// DecodeNCTG reads tags as 32-bit numbers and compares them with these constants. The low byte of
// the GPS ones is the tag number EXIF uses in its GPS block, such as 0x12 for the map datum and
// 0x1d for the date.
constexpr uint32_t kTagCreateDate = 17;
constexpr uint32_t kGPSVersion = 0x1200000;
// The six position tags from here to kGPSAltitude are consecutive, and NCTGWithoutPosition drops
// them by testing that range. A constant moved in or out of the range changes what a copy loses.
constexpr uint32_t kGPSLatitudeRef = 0x1200001;
constexpr uint32_t kGPSLatitude = 0x1200002;
constexpr uint32_t kGPSLongitudeRef = 0x1200003;
constexpr uint32_t kGPSLongitude = 0x1200004;
constexpr uint32_t kGPSAltitudeRef = 0x1200005;
constexpr uint32_t kGPSAltitude = 0x1200006;
constexpr uint32_t kGPSTimeStamp = 0x1200007;
constexpr uint32_t kGPSMapDatum = 0x1200012;
constexpr uint32_t kGPSDateStamp = 0x120001d;

// TIFF 6.0 field sizes by type; 0 for type 0 and for types not in TIFF.
constexpr uint32_t kTypeSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// "h m s" with blanks turned into ":" read as a time of day; fixed
// separators, seconds may carry a fraction.
bool ParseGPSTimeText(const std::string& text, double& time) {
  // ReadNCTGValue puts one blank between rationals, so "12 30 15.5" becomes "12:30:15.5" and then
  // 45015.5 seconds divided by kSecsPerDay.
  std::string t = ReplaceAll(text, " ", ":");
  const size_t c1 = t.find(':');
  const size_t c2 = c1 == std::string::npos ? std::string::npos : t.find(':', c1 + 1);
  // Anything but exactly two separators is left to the general time parser.
  if (c1 == std::string::npos || c2 == std::string::npos || t.find(':', c2 + 1) != std::string::npos)
    return TryStrToTime(t, time);
  double h = 0, m = 0, s = 0;
  if (!TryStrToFloat(t.substr(0, c1), h) || !TryStrToFloat(t.substr(c1 + 1, c2 - c1 - 1), m) ||
      !TryStrToFloat(t.substr(c2 + 1), s))
    return false;
  if (h < 0 || h >= 24 || m < 0 || m >= 60 || s < 0 || s >= 60) return false;
  // Only the seconds may have a fraction; an hour of 12.5 is refused instead of being spread over
  // the minutes.
  if (h != static_cast<int>(h) || m != static_cast<int>(m)) return false;
  // The result is a fraction of a day, which lets DecodeNCTG add it to the date.
  time = (h * 3600.0 + m * 60.0 + s) / kSecsPerDay;
  return true;
}

}  // namespace

std::string ReadNCTGValue(TBoxFields& f, uint16_t type, uint16_t count) {
  std::string text;
  // Each pass moves the reader by the size of one value of the type. Types outside 1 to 5 move
  // nothing, so the caller must skip those values itself.
  for (uint32_t i = 0; i < count && f.Ok(); ++i) {
    switch (type) {
      case 1: text += UIntToStr(f.U8("value")) + " "; break;
      case 2: text += static_cast<char>(f.U8("value")); break;
      case 3: text += UIntToStr(f.U16("value")) + " "; break;
      case 4: text += UIntToStr(f.U32("value")) + " "; break;
      case 5: {
        const auto num = static_cast<int32_t>(f.U32("numerator"));
        const auto den = static_cast<int32_t>(f.U32("denominator"));
        // A zero denominator gives 0 instead of an infinity, and each rational still yields one
        // part of the text.
        const double v = num == 0 || den == 0 ? 0.0 : static_cast<double>(num) / den;
        text += FloatToStr(v) + " ";
        break;
      }
      default: break;
    }
  }
  // Text bytes are Windows-1252; the row text is UTF-8.
  return AnsiToUtf8(Trim(text));
}

TGeotag NCTGGPSToGeotag(const TEXIFGPS& gps) {
  TGeotag g;
  // Absent texts are joined as empty ones, so the source text keeps its order whatever tags were
  // there.
  g.Source = gps.LatitudeRef + " " + gps.Latitude + " " + gps.LongitudeRef + " " + gps.Longitude + " " +
             gps.AltitudeRef + " " + gps.Altitude + " " + gps.MapDatum;
  g.CRS = gps.MapDatum;
  // Only "S", "W" and an altitude reference of "1" turn a sign. A missing or other reference
  // counts as north, east or above sea level.
  const double latSign = gps.LatitudeRef == "S" ? -1.0 : 1.0;
  const double lonSign = gps.LongitudeRef == "W" ? -1.0 : 1.0;
  const double altSign = gps.AltitudeRef == "1" ? -1.0 : 1.0;
  g.Lat = DMSToDecimal(gps.Latitude) * latSign;
  g.LatDecimals = 4;
  g.Lon = DMSToDecimal(gps.Longitude) * lonSign;
  g.LonDecimals = 4;
  // HasAlt tells an absent or unreadable altitude from one of 0.
  if (!gps.Altitude.empty()) {
    double alt = 0.0;
    if (TryStrToFloat(gps.Altitude, alt)) {
      g.Alt = alt;
      g.HasAlt = true;
    }
    g.Alt = g.Alt * altSign;
  }
  // The check comes after the signs are applied, so it sees the final coordinates. DecodeNCTG
  // stores the result only when Valid is set.
  ValidateGeotag(g);
  return g;
}

std::vector<uint8_t> NCTGWithoutPosition(const std::vector<uint8_t>& entries) {
  std::vector<uint8_t> kept;
  kept.reserve(entries.size());
  size_t at = 0;
  // The subtraction cannot wrap, because an entry's length is checked against the remaining bytes
  // before it is added to the position.
  while (entries.size() - at >= 8) {
    const uint32_t tag = uint32_t(entries[at]) << 24 | uint32_t(entries[at + 1]) << 16 |
                         uint32_t(entries[at + 2]) << 8 | entries[at + 3];
    const uint16_t type = uint16_t(entries[at + 4] << 8 | entries[at + 5]);
    const uint16_t count = uint16_t(entries[at + 6] << 8 | entries[at + 7]);
    if (type >= std::size(kTypeSizes)) break;
    // The head is 8 bytes: tag 4, type 2, count 2. A latitude of three rationals takes 8 + 8 * 3 =
    // 32 bytes.
    const uint64_t length = 8 + uint64_t(kTypeSizes[type]) * count;
    if (length > entries.size() - at) break;
    // The GPS version, time, date and map datum lie outside the range and stay.
    if (tag < kGPSLatitudeRef || tag > kGPSAltitude)
      kept.insert(kept.end(), entries.begin() + ptrdiff_t(at), entries.begin() + ptrdiff_t(at + length));
    at += size_t(length);
  }
  kept.insert(kept.end(), entries.begin() + ptrdiff_t(at), entries.end());
  return kept;
}

void DecodeNCTG(TMP4File& file, size_t index) {
  TAtom& atom = file.Atoms[index];
  TAtomFields f(file, atom);
  // The GPS texts are gathered first and turned into a location after the loop, so a reference may
  // come before or after its value.
  TEXIFGPS gps;
  double gpsDate = 0.0, gpsTime = 0.0;
  bool hasGpsDate = false, hasGpsTime = false;
  f.Seek(8, "first tag");
  while (f.Ok() && f.Pos() < f.Limit() - 1) {
    // Taken before the tag is read, so the row points at the start of the entry and not at its
    // value.
    const auto entryOffset = static_cast<uint32_t>(f.Pos());
    const uint32_t tag = f.U32("tag");
    const uint16_t type = f.U16("tag type");
    const uint16_t count = f.U16("tag count");
    if (!f.Ok()) break;
    if (type >= std::size(kTypeSizes)) {
      // No size is known for such a type, so the entries after it cannot be found.
      f.Overrun("tag type " + UIntToStr(type));
      break;
    }
    const uint64_t valueBytes = static_cast<uint64_t>(kTypeSizes[type]) * count;
    // The whole value is checked before any text is built from it, so a large count in a short box
    // ends the walk here.
    if (!f.Need(valueBytes, "tag value")) break;
    std::string text;
    // Values of other types are passed over, but the tag still gets its row, with an empty text.
    if (type >= 1 && type <= 5)
      text = ReadNCTGValue(f, type, count);
    else
      f.Skip(valueBytes, "tag value");
    if (!f.Ok()) break;
    const std::string name = ModelHost().NikonTagName("NCTG", UIntToStr(tag));
    if (tag == kGPSTimeStamp && type == 5 && count == 3) hasGpsTime = ParseGPSTimeText(text, gpsTime);
    // EXIF writes dates as "2015:06:01"; the date parser gets "2015-06-01".
    if (tag == kGPSDateStamp && type == 2) hasGpsDate = TryStrToDate(ReplaceAll(text, ":", "-"), gpsDate);
    if (tag == kTagCreateDate && type == 2) ISO8601ToVideoTime(text, *file.TimeTub.Source(kTimeNikonOriginal));
    // A coordinate counts only as three rationals: degrees, minutes and seconds. In another form
    // it gets a row but leaves the GPS text unchanged.
    const bool dms = type == 5 && count == 3;
    switch (tag) {
      case kGPSVersion: gps.Version = text; break;
      case kGPSLatitudeRef: gps.LatitudeRef = text; break;
      case kGPSLatitude: if (dms) gps.Latitude = text; break;
      case kGPSLongitudeRef: gps.LongitudeRef = text; break;
      case kGPSLongitude: if (dms) gps.Longitude = text; break;
      case kGPSAltitudeRef: gps.AltitudeRef = text; break;
      case kGPSAltitude: gps.Altitude = text; break;
      case kGPSMapDatum: gps.MapDatum = text; break;
      default: break;
    }
    AddAtomRow(atom, name, text, entryOffset, 0);
  }
  TGeotag g = NCTGGPSToGeotag(gps);
  if (g.Valid) {
    // This only fills the Nikon source. ChooseGeotag takes the last valid source in its order, so
    // this one wins over 22 and 20 and yields to 23.
    g.Origin = 2;
    *file.GeotagTub.Source(kPlaceNikon) = g;
  }
  // A GPS time of 00:00:00 is a time: both parts count when they parsed.
  if (hasGpsDate && hasGpsTime) file.TimeTub.Source(kTimeNikonGps)->Value = gpsDate + gpsTime;
}
