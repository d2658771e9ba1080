// Photos: the EXIF and GPS times, the GPS position, the picture size and the
// orientation of a JPEG file.
#include <cmath>
#include <exception>
#include <utility>

#include "exif/imgExifData.h"
#include "exif/imgExifSpecialTags.h"
#include "exif/imgMetadata.h"
#include "exif/imgTags.h"
#include "model/AtomDecoders.h"
#include "model/ModelHost.h"
#include "model/MediaFile.h"
#include "model/PhotoLoading.h"
#include "model/Streams.h"
#include "platform/RuntimeText.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

// The tag of that name in the image's EXIF data; nullptr when none.
TTag* FindExifTag(const TImgInfo& info, std::string_view name) {
  if (!info.HasExif() || !info.ExifData) return nullptr;
  return info.ExifData->FindTagByName(name);
}

// One rational's value; false for a zero denominator.
bool RationalValue(const TExifRational& r, double& value) {
  if (r.Denominator == 0) return false;
  value = double(r.Numerator) / double(r.Denominator);
  return true;
}

}  // namespace

double ExifDateTextToDateTime(const std::string& text) {
  return TDateTimeTag::TextToDateTime(text);
}

void SwapDimensions(uint32_t& width, uint32_t& height) { std::swap(width, height); }

double DerivedZoneOffset(double localTime, double utcTime) {
  const int64_t seconds = RoundHalfAway((localTime - utcTime) * kSecondsPerDay);
  // Tenths of an hour are 360 s; compare in integers so that 19.5 tenths
  // rounds away from zero whatever the binary value of the day counts.
  const int64_t sign = seconds < 0 ? -1 : 1;
  const int64_t tenths = sign * ((sign * seconds * 2 + 360) / 720);
  return double(tenths) / 10.0;
}

double GetJPGDateTimeOriginal(const TImgInfo& info) {
  try {
    TTag* tag = FindExifTag(info, "DateTimeOriginal");
    if (!tag) return 0;
    if (auto* dt = dynamic_cast<TDateTimeTag*>(tag)) return dt->GetAsDateTime();
    return ExifDateTextToDateTime(tag->GetAsString());
  } catch (const std::exception& e) {
    ModelHost().DebugLog(std::string("Exception in GetJPGDateTimeOriginal ") + e.what());
    return 0;
  }
}

double GetJPGGPSDateTime(const TImgInfo& info) {
  TTag* dateTag = FindExifTag(info, "GPSDateStamp");
  if (!dateTag) return 0;
  const double date = ExifDateTextToDateTime(dateTag->GetAsString());
  if (date == 0) return 0;  // a time of day alone names no instant

  // A date stamp without a time stamp names no instant: no midnight is made up.
  auto* timeTag = dynamic_cast<TFloatTag*>(FindExifTag(info, "GPSTimeStamp"));
  if (!timeTag || timeTag->Count != 3) return 0;
  // Nor does one with a part that cannot be read or has no value (n/0).
  TExifRational parts[3];
  for (int i = 0; i < 3; ++i)
    if (!timeTag->GetRational(i, parts[i])) return 0;
  double h = 0, m = 0, s = 0;
  if (!RationalValue(parts[0], h) || !RationalValue(parts[1], m) || !RationalValue(parts[2], s))
    return 0;
  if (!(h >= 0 && h < 24 && m >= 0 && m < 60 && s >= 0 && s < 60))
    throw EModelError("GPSTimeStamp is not a time of day");
  // Rounded as a whole, so 59.6 s carries into the next minute (and day).
  const int64_t seconds = RoundHalfAway(h * 3600 + m * 60 + s);
  return date + double(seconds) / kSecondsPerDay;
}

TGeotag GetJPGGeotag(const TImgInfo& info) {
  TGeotag g;
  if (!info.HasExif() || !info.ExifData) return g;
  const TExifData& exif = *info.ExifData;
  const double alt = exif.GetGPSPosition(gcAltitude);
  const double lat = exif.GetGPSPosition(gcLatitude);
  const double lon = exif.GetGPSPosition(gcLongitude);
  g.HasAlt = !std::isnan(alt);
  g.Alt = g.HasAlt ? alt : 0.0;
  g.Lat = lat;
  g.Lon = lon;
  if (!std::isnan(lat) && !std::isnan(lon)) {
    g.LatDecimals = 5;
    g.LonDecimals = 5;
    g.Origin = 4;
    ValidateGeotag(g);
  } else {
    g.Valid = false;
    g.Lat = 0.0;
    g.Lon = 0.0;
  }
  return g;
}

void TMP4File::ReadJPG(const std::string& fileName) {
  FileName = Source ? Source->FileName() : fileName;
  IsMP4 = false;
  FileSize = Source ? Source->Size() : 0;

  // Each step stands alone: a tag that cannot be read loses only its value.
  // A read error of the file is no fault of a tag: it leaves the file out
  // (LoadFile reports it).
  auto step = [this](auto&& body) {
    try {
      body();
    } catch (const EImgReadError&) {
      throw;
    } catch (const std::exception& e) {
      ModelHost().DebugLog("Exception in reading " + FileName + " " + e.what());
    }
  };

  TImgInfo info;
  step([&] {
    TImgFileReadStream stream(FileName);
    stream.SetPosition(0);
    info.LoadFromStream(stream);
  });
  if (info.ImgWidth > 0 && info.ImgHeight > 0) {
    FrameWidth = uint32_t(info.ImgWidth);
    FrameHeight = uint32_t(info.ImgHeight);
  }
  // A damaged EXIF block can leave part of its tags read; what is there is used.
  if (info.HasExif()) {
    step([&] { TimeTub.Source(kTimeHeader)->Value = GetJPGDateTimeOriginal(info); });
    step([&] { TimeTub.ExifOriginalCopy.Value = GetJPGDateTimeOriginal(info); });
    step([&] {
      const double gps = GetJPGGPSDateTime(info);
      TimeTub.Source(kTimeExifGps)->Value = gps;
      // Without DateTimeOriginal no zone offset follows from the GPS time.
      const double offset =
          gps != 0 && TimeTub.ExifOriginalCopy.Value != 0
              ? DerivedZoneOffset(TimeTub.ExifOriginalCopy.Value, gps)
              : 0.0;
      // Zone offsets run from -12 to +14 hours; a difference beyond is no offset.
      if (gps != 0 && TimeTub.ExifOriginalCopy.Value != 0 && offset >= -12.0 && offset <= 14.0) {
        TimeTub.GpsWork.HasOffset = true;
        TimeTub.GpsWork.ZoneOffset = offset;
        TimeTub.GpsWork.Value = gps;
        *TimeTub.Source(kTimeQtCreation) = TimeTub.GpsWork;
      }
    });
    step([&] {
      const TGeotag g = GetJPGGeotag(info);
      if (g.Valid) *GeotagTub.Source(kPlaceExifGps) = g;
    });
    step([&] {
      const int32_t h = info.ExifData->GetImageHeight();
      const int32_t w = info.ExifData->GetImageWidth();
      if (Height == 0 && h > 0) Height = uint32_t(h);
      if (Width == 0 && w > 0) Width = uint32_t(w);
    });
    step([&] {
      Orientation = uint8_t(info.ExifData->GetOrientation() & 0xFF);
      if (Orientation >= 5 && Orientation <= 8) SwapDimensions(Width, Height);
    });
  }

  ReadFileSystemTimes();
  CollectAppleKeys(*this);
}
