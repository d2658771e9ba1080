// Writing and checking photo copies.
#include "model/PhotoWriting.h"

#include <turbojpeg.h>

#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "exif/imgExifData.h"
#include "exif/imgExifSpecialTags.h"
#include "exif/imgMetadata.h"
#include "exif/imgTags.h"
#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"
#include "model/MyTypes.h"
#include "model/PhotoLoading.h"
#include "platform/RuntimeText.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Tag IDs: directory word (IFD0 0x0001, EXIF 0x8769, GPS 0x8825) and tag number.
constexpr uint32_t kDateTime = 0x00010132;
constexpr uint32_t kDateTimeOriginal = 0x87699003;
constexpr uint32_t kDateTimeDigitized = 0x87699004;
constexpr uint32_t kOffsetTimes[] = {0x87699010, 0x87699011, 0x87699012};
constexpr uint32_t kGPSTimeStamp = 0x88250007;
constexpr uint32_t kGPSDateStamp = 0x8825001D;
// GPSLatitudeRef, GPSLatitude, GPSLongitudeRef, GPSLongitude, GPSAltitudeRef, GPSAltitude.
constexpr uint32_t kGPSPositionTags[] = {0x88250001, 0x88250002, 0x88250003,
                                         0x88250004, 0x88250005, 0x88250006};

std::string BaseName(const std::string& name) {
  return std::filesystem::path(name).filename().string();
}

TExifData& ExifOf(TImgInfo& info) {
  if (!info.ExifData) info.CreateExifData(false);
  return *info.ExifData;
}

TTag& TagOf(TExifData& exif, uint32_t id) {
  TTag* tag = exif.GetTagByID(id);
  if (!tag) throw EImgMetaWriter("cannot create the EXIF tag " + IntToHex(int64_t(id), 8));
  return *tag;
}

void SetDateTime(TExifData& exif, uint32_t id, double value) {
  TTag& tag = TagOf(exif, id);
  if (auto* dt = dynamic_cast<TDateTimeTag*>(&tag))
    dt->SetAsDateTime(value);
  else
    tag.SetAsString(FormatDateTime("yyyy:mm:dd hh:nn:ss", value));
}

// A day count rounded to the nearest whole second.
double WholeSeconds(double value) {
  return double(RoundHalfAway(value * kSecondsPerDay)) / kSecondsPerDay;
}

std::vector<uint8_t> ReadAll(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return {};
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Closes a turbojpeg handle however the decode ends.
struct TTjHandle {
  tjhandle Handle = tjInitDecompress();
  ~TTjHandle() {
    if (Handle) tjDestroy(Handle);
  }
  TTjHandle() = default;
  TTjHandle(const TTjHandle&) = delete;
  TTjHandle& operator=(const TTjHandle&) = delete;
};

}  // namespace

// ---- EXIF steps ----

void WriteJPGGPSDateTime(TImgInfo& info, double utc) {
  TExifData& exif = ExifOf(info);
  const TDateParts p = DecodeDateTime(utc);
  TagOf(exif, kGPSDateStamp)
      .SetAsString(Format("%.4d:%.2d:%.2d", {int64_t(p.Year), int64_t(p.Month), int64_t(p.Day)}));
  TagOf(exif, kGPSTimeStamp)
      .SetAsRationalArray({{p.Hour, 1}, {p.Minute, 1}, {p.Second, 1}});
}

void WriteJPGTimes(TImgInfo& info, double local) {
  TExifData& exif = ExifOf(info);
  for (uint32_t id : {kDateTimeOriginal, kDateTimeDigitized, kDateTime}) SetDateTime(exif, id, local);
}

void WriteJPGZoneOffsets(TImgInfo& info, double zoneOffsetHours) {
  if (!info.ExifData) return;
  const std::string text = ZoneOffsetToText(zoneOffsetHours);
  for (uint32_t id : kOffsetTimes)
    if (TTag* tag = info.ExifData->FindTagByID(id)) tag->SetAsString(text);
}

void WriteJPGGeotag(TImgInfo& info, const TGeotag& geotag) {
  TExifData& exif = ExifOf(info);
  if (geotag.HasAlt) exif.SetGPSPosition(gcAltitude, geotag.Alt);
  exif.SetGPSPosition(gcLatitude, geotag.Lat);
  exif.SetGPSPosition(gcLongitude, geotag.Lon);
}

void RemoveJPGGeotag(TImgInfo& info) {
  if (!info.ExifData) return;
  TTagList& tags = info.ExifData->TagList;
  for (uint32_t id : kGPSPositionTags)
    for (int i = tags.IndexOfTagID(id); i >= 0; i = tags.IndexOfTagID(id)) tags.Delete(i);
}

// ---- Writing ----

void WriteJPGCopy(TMP4File& file, const std::string& copyName) {
  TImgInfo info;
  info.App0WithExif = true;
  info.LoadFromFile(file.FileName);
  if (file.TimeChanged && file.NewTime.Value != 0.0) {
    // One whole-second instant for every tag, so the UTC and local tags agree.
    const double utc = WholeSeconds(file.NewTime.Value);
    WriteJPGGPSDateTime(info, utc);
    WriteJPGTimes(info, WholeSeconds(file.NewTime.Value + file.NewTime.ZoneOffset / 24.0));
    WriteJPGZoneOffsets(info, file.NewTime.ZoneOffset);
  }
  if (file.Geotag.Valid)
    WriteJPGGeotag(info, file.Geotag);
  else if (file.GeotagChanged)
    RemoveJPGGeotag(info);  // the location was cleared
  info.SaveToFile(copyName, file.FileName);
}

// ---- Checking ----

bool JpegImageDataRange(const std::vector<uint8_t>& bytes, size_t& begin, size_t& end) {
  const size_t n = bytes.size();
  // Segments up to the first SOS: FF, marker, 16-bit length counting itself.
  size_t pos = 2;
  if (n < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
  for (;;) {
    while (pos < n && bytes[pos] == 0xFF && pos + 1 < n && bytes[pos + 1] == 0xFF) ++pos;  // fill
    if (pos + 4 > n || bytes[pos] != 0xFF) return false;
    const uint8_t marker = bytes[pos + 1];
    if (marker == 0xDA) break;
    if (marker == 0xD9) return false;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    const size_t length = size_t(bytes[pos + 2]) << 8 | bytes[pos + 3];
    if (length < 2 || length > n - pos - 2) return false;
    pos += 2 + length;
  }
  begin = pos;
  // From SOS on: entropy-coded data (FF 00 and restart markers inside),
  // further marker segments between scans, then EOI.
  while (pos + 1 < n) {
    if (bytes[pos] != 0xFF) {
      ++pos;
      continue;
    }
    const uint8_t marker = bytes[pos + 1];
    if (marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == 0xD9) {
      end = pos + 2;
      return true;
    }
    if (pos + 4 > n) break;
    const size_t length = size_t(bytes[pos + 2]) << 8 | bytes[pos + 3];
    if (length < 2 || length > n - pos - 2) break;
    pos += 2 + length;
  }
  end = n;
  return true;
}

bool ShowJPGCopy(const std::string& copyName) {
  try {
    const std::vector<uint8_t> bytes = ReadAll(copyName);
    if (bytes.empty()) return false;
    TTjHandle tj;
    if (!tj.Handle) return false;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(tj.Handle, bytes.data(), static_cast<unsigned long>(bytes.size()),
                            &width, &height, &subsampling, &colorspace) != 0)
      return false;
    const tjscalingfactor eighth{1, 8};
    const int w = TJSCALED(width, eighth);
    const int h = TJSCALED(height, eighth);
    if (w <= 0 || h <= 0) return false;
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    if (tjDecompress2(tj.Handle, bytes.data(), static_cast<unsigned long>(bytes.size()), rgb.data(),
                      w, 0, h, TJPF_RGB, TJFLAG_FASTDCT) != 0 &&
        tjGetErrorCode(tj.Handle) != TJERR_WARNING)
      return false;
    ModelHost().ShowPhotoView(w, h, rgb);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool ValidateJPGCopy(TMP4File& file, const std::string& copyName) {
  IModelHost& host = ModelHost();
  const std::string name = BaseName(file.FileName);
  TImgInfo copy;
  TImgInfo source;
  bool loaded = true;
  try {
    copy.LoadFromFile(copyName);
  } catch (const std::exception& e) {
    loaded = false;
    copy.Warnings.push_back(e.what());
  }
  try {
    source.LoadFromFile(file.FileName);
  } catch (const std::exception& e) {
    loaded = false;
    copy.Warnings.push_back(std::string("source: ") + e.what());
  }

  bool result = ShowJPGCopy(copyName) && loaded;
  if (file.TimeChanged && file.NewTime.Value != 0.0 && copy.HasExif()) {
    double gps = 0;
    try {
      gps = GetJPGGPSDateTime(copy);
    } catch (const std::exception&) {
      gps = 0;
    }
    if (std::fabs(gps - file.NewTime.Value) > 1.0 / kSecondsPerDay) {
      host.ProcessLogError(name + "     ERROR: time not written correctly in destination");
      result = false;
    }
  }
  // A cleared location takes its position tags out of the copy on purpose.
  int sourceTags = source.HasExif() ? source.ExifData->GetTagCount() : 0;
  if (source.HasExif() && !file.Geotag.Valid && file.GeotagChanged)
    for (uint32_t id : kGPSPositionTags)
      if (source.ExifData->FindTagByID(id)) --sourceTags;
  if (copy.HasExif() && source.HasExif() && sourceTags > copy.ExifData->GetTagCount()) {
    host.ProcessLogError(name + "     ERROR: ..# of sourcetags># of desttags");
    result = false;
  }
  {
    const std::vector<uint8_t> a = ReadAll(file.FileName);
    const std::vector<uint8_t> b = ReadAll(copyName);
    size_t a0 = 0, a1 = 0, b0 = 0, b1 = 0;
    if (!JpegImageDataRange(a, a0, a1) || !JpegImageDataRange(b, b0, b1) ||
        a1 - a0 != b1 - b0 || !std::equal(a.begin() + a0, a.begin() + a1, b.begin() + b0)) {
      host.ProcessLogError(name + "     ERROR: image data differ from the source");
      result = false;
    }
  }

  if (result) {
    host.ProcessLogSuccess(name + "     OK: Copied/Validated, no error reading its metadata  " +
                           (copy.HasExif() ? "Tagcount: " + IntToStr(copy.ExifData->GetTagCount())
                                           : std::string("Tagcount: NO TAGS IN Destination")));
  } else {
    host.ProcessLogError(name + "     ERROR: Something wrong..  " + copy.GetWarnings());
  }
  return result;
}

bool WriteAndValidateJPGCopy(TMP4File& file) {
  file.CopyValidated = false;
  TTempCopy temp(file.DestName);
  WriteJPGCopy(file, temp.Name());
  FlushAndDropCache(temp.Name());
  if (!ValidateJPGCopy(file, temp.Name())) return false;  // the copy is removed
  std::string why;
  if (!CommitCopy(temp.Name(), file.DestName, &why)) {
    ModelHost().ProcessLogError(BaseName(file.FileName) + "     ERROR: " + why);
    return false;
  }
  temp.Release();
  file.CopyValidated = true;
  return true;
}
