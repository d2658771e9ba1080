// Writing and checking photo copies.
#include "model/PhotoWriting.h"

#include <fcntl.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <cmath>
#include <exception>
#include <filesystem>
#include <memory>
#include <utility>

#include "exif/imgExifData.h"
#include "exif/imgExifSpecialTags.h"
#include "exif/imgJpegCopyCheck.h"
#include "exif/imgJpegSegments.h"
#include "exif/imgMetadata.h"
#include "exif/imgTags.h"
#include "exif/imgXmp.h"
#include "exif/imgstrconsts.h"
#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"
#include "model/MediaFile.h"
#include "model/PhotoLoading.h"
#include "model/Streams.h"
#include "platform/FileTimes.h"
#include "platform/PathNames.h"
#include "platform/RuntimeText.h"
#include "platform/WholeReadWrite.h"

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Tag IDs: directory word (IFD0 0x0001, EXIF 0x8769, GPS 0x8825) and tag number.
constexpr uint32_t kDateTime = 0x00010132;
constexpr uint32_t kDateTimeOriginal = 0x87699003;
constexpr uint32_t kDateTimeDigitized = 0x87699004;
constexpr uint32_t kOffsetTimes[] = {0x87699010, 0x87699011, 0x87699012};
constexpr uint32_t kGPSVersionID = 0x88250000;
constexpr uint32_t kGPSTimeStamp = 0x88250007;
constexpr uint32_t kGPSDateStamp = 0x8825001D;
// GPSLatitudeRef, GPSLatitude, GPSLongitudeRef, GPSLongitude, GPSAltitudeRef, GPSAltitude.
constexpr uint32_t kGPSPositionTags[] = {0x88250001, 0x88250002, 0x88250003,
                                         0x88250004, 0x88250005, 0x88250006};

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
  // Written as the text of 20 bytes readers expect, whatever type the
  // source stored the tag with.
  if (const TTag* old = exif.FindTagByID(id); old != nullptr && old->TagType != ttString)
    exif.TagList.Delete(exif.IndexOfTagID(id));
  TTag& tag = TagOf(exif, id);
  if (auto* dt = dynamic_cast<TDateTimeTag*>(&tag))
    dt->SetAsDateTime(value);
  else
    tag.SetAsString(FormatDateTime("yyyy:mm:dd hh:nn:ss", value));
}

// A GPS version of 2.2 or later as four bytes, which defines every tag written.
bool IsGPSVersionFromTwoTwo(const TTag* tag) {
  return tag != nullptr && tag->TagType == ttUInt8 && tag->RawData.size() == 4 &&
         (tag->RawData[0] > 2 || (tag->RawData[0] == 2 && tag->RawData[1] >= 2));
}

// GPS tags are written under a version that defines them all: the source's
// when it is 2.2 or later, else 2.2.0.0.
void SetGPSVersion(TExifData& exif) {
  if (IsGPSVersionFromTwoTwo(exif.FindTagByID(kGPSVersionID))) return;
  TTag& tag = TagOf(exif, kGPSVersionID);
  tag.TagType = ttUInt8;
  tag.SetRawData(TBytes{2, 2, 0, 0});
  tag.Count = 4;
}

// A day count rounded to the nearest whole second.
double WholeSeconds(double value) {
  return double(RoundHalfAway(value * kSecondsPerDay)) / kSecondsPerDay;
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

// The GPS date stamp's text of a UTC instant (2021:03:04).
std::string GPSDateText(double utc) {
  const TDateParts p = DecodeDateTime(utc);
  return Format("%.4d:%.2d:%.2d", {int64_t(p.Year), int64_t(p.Month), int64_t(p.Day)});
}

}  // namespace

// ---- EXIF steps ----

void WriteJPGGPSDateTime(TImgInfo& info, double utc) {
  TExifData& exif = ExifOf(info);
  SetGPSVersion(exif);
  const TDateParts p = DecodeDateTime(utc);
  TagOf(exif, kGPSDateStamp).SetAsString(GPSDateText(utc));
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
  SetGPSVersion(exif);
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

namespace {

// The whole file open at `fd`, from its start, in memory; raises
// EStreamError when it cannot be read.
TBytes ReadWholeFile(int fd, const std::string& name) {
  TBytes bytes;
  if (!ReadWholeFd(fd, bytes)) throw EStreamError(ErrnoText("cannot read", name, errno));
  return bytes;
}

// A write or flush that failed for want of space (or of quota).
class ENoSpace : public EWriteError {
 public:
  using EWriteError::EWriteError;
};

[[noreturn]] void ThrowWriteError(const char* what, const std::string& name, int err) {
  const std::string text = std::string(what) + name + ": " + ErrorText(err);
  if (err == ENOSPC || err == EDQUOT) throw ENoSpace(text);
  throw EWriteError(text);
}

// Writes the bytes to the empty file open at `fd` in one write, brings them
// to the disk and drops their cached pages (a read that follows reads the
// disk); raises EWriteError (ENoSpace for a full disk) naming `name` when
// that fails. The bytes are let go before the flush, which is where a copy
// waits.
void WriteWholeFile(int fd, const std::string& name, TBytes bytes) {
  if (!WriteFull(fd, bytes.data(), bytes.size())) ThrowWriteError("cannot write ", name, errno);
  TBytes().swap(bytes);
  if (::fdatasync(fd) != 0) ThrowWriteError("cannot flush ", name, errno);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
}

// The metadata of JPEG bytes held in memory.
void LoadFromBytes(TImgInfo& info, TBytes& bytes, const std::string& fileName) {
  TImgMemoryStream stream(std::move(bytes));
  info.FileName = fileName;
  try {
    info.LoadFromStream(stream);
  } catch (...) {
    bytes = std::move(stream.Bytes());
    throw;
  }
  bytes = std::move(stream.Bytes());
}

// EXIF data made for a photo that had none get the tags readers require of
// IFD0: the resolution its JFIF header states (its unit 0, 1 or 2 is EXIF's
// 1 none, 2 inches or 3 cm), else 72 dpi; centred chroma. The writer gives
// a new EXIF directory what it requires.
void AddRequiredJPGTags(TImgInfo& info) {
  TExifData& exif = *info.ExifData;
  int32_t x = 72, y = 72, unit = 2;
  const TBytes& jfif = info.JfifSegment;  // "JFIF" 00, version, unit, x and y density
  if (jfif.size() >= 12 && jfif[7] <= 2) {
    const int32_t jx = int32_t(jfif[8]) << 8 | jfif[9], jy = int32_t(jfif[10]) << 8 | jfif[11];
    if (jx > 0 && jy > 0) {
      x = jx;
      y = jy;
      unit = jfif[7] + 1;
    }
  }
  TagOf(exif, 0x0001011A).SetAsRational({x, 1});
  TagOf(exif, 0x0001011B).SetAsRational({y, 1});
  TagOf(exif, 0x00010128).SetAsInteger(unit);
  TagOf(exif, 0x00010213).SetAsInteger(1);
}

bool TimeToWrite(const TCopyOrder& file) { return file.TimeChanged && file.NewTime.Value != 0.0; }

// What a packet kept as it was did not get.
std::string XmpNotUpdated(const TCopyOrder& file) {
  if (!file.GeotagChanged) return "XMP dates";
  return TimeToWrite(file) ? "XMP dates and place" : "XMP place";
}

}  // namespace

std::set<uint32_t> JPGChangedTags(const TCopyOrder& file) {
  std::set<uint32_t> ids;
  if (TimeToWrite(file)) {
    ids.insert({kDateTime, kDateTimeOriginal, kDateTimeDigitized, kGPSTimeStamp, kGPSDateStamp,
                kGPSVersionID});
    ids.insert(std::begin(kOffsetTimes), std::end(kOffsetTimes));
  }
  if (file.GeotagChanged) {
    ids.insert(std::begin(kGPSPositionTags), std::end(kGPSPositionTags));
    if (file.Geotag.Valid) ids.insert(kGPSVersionID);
  }
  return ids;
}

// The XMP date properties get the new local time with its offset, the XMP
// GPS time stamp (a date-time) the new UTC time, as the EXIF tags they
// mirror; the GPS properties follow a location the user changed (its
// altitude only when it has one, as in the EXIF tags) or are removed with a
// cleared one.
std::vector<TXmpEdit> JPGXmpEdits(const TCopyOrder& file) {
  std::vector<TXmpEdit> edits;
  if (TimeToWrite(file)) {
    const double offset = file.NewTime.ZoneOffset;
    const TDateParts p = DecodeDateTime(WholeSeconds(file.NewTime.Value + offset / 24.0));
    const std::string text = XmpDateText(p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second,
                                         int(RoundHalfAway(offset * 60.0)));
    for (const auto& [ns, name] : {std::pair{kXmpNsExif, "DateTimeOriginal"}, {kXmpNsXmp, "CreateDate"},
                                   {kXmpNsPhotoshop, "DateCreated"}, {kXmpNsXmp, "ModifyDate"},
                                   {kXmpNsExif, "DateTimeDigitized"}, {kXmpNsTiff, "DateTime"},
                                   {kXmpNsExif, "DateTime"}})
      edits.push_back({ns, name, false, text});
    const TDateParts u = DecodeDateTime(WholeSeconds(file.NewTime.Value));
    std::string utc = XmpDateText(u.Year, u.Month, u.Day, u.Hour, u.Minute, u.Second, 0);
    utc.replace(utc.size() - 6, 6, "Z");  // "+00:00": UTC
    edits.push_back({kXmpNsExif, "GPSTimeStamp", false, utc});
  }
  if (file.GeotagChanged) {
    const TGeotag& g = file.Geotag;
    const bool set = g.Valid;
    edits.push_back({kXmpNsExif, "GPSLatitude", !set, set ? XmpCoordinateText(g.Lat, true) : ""});
    edits.push_back({kXmpNsExif, "GPSLatitudeRef", !set, g.Lat < 0 ? "S" : "N"});
    edits.push_back({kXmpNsExif, "GPSLongitude", !set, set ? XmpCoordinateText(g.Lon, false) : ""});
    edits.push_back({kXmpNsExif, "GPSLongitudeRef", !set, g.Lon < 0 ? "W" : "E"});
    if (!set || g.HasAlt) {
      edits.push_back({kXmpNsExif, "GPSAltitude", !set, set ? XmpAltitudeText(g.Alt) : ""});
      edits.push_back({kXmpNsExif, "GPSAltitudeRef", !set, g.Alt < 0 ? "1" : "0"});
    }
  }
  return edits;
}

TBytes MakeJPGCopy(const TCopyOrder& file, TBytes& source) {
  TImgInfo info;
  LoadFromBytes(info, source, file.FileName);
  const bool time = TimeToWrite(file);
  // The place is written only when the user changed or cleared it; a
  // location loaded from the source stays as the source's tags state it.
  const bool location = file.GeotagChanged;
  TJpegLayout layout;
  if (!WalkJpegSegments(source, layout)) throw EImgMeta("not a JPEG image");
  const TJpegSegment* oldExif = PhotoExifSegment(source, layout);
  TBytes exifSegment;
  if (oldExif != nullptr && !info.ExifData) {
    // EXIF data this reader cannot read stay as they are, unless they must change.
    if (time || location) throw EImgMeta("the EXIF data cannot be read, so they cannot be changed");
    exifSegment.assign(source.begin() + oldExif->Start,
                       source.begin() + oldExif->Start + oldExif->WholeLength());
  } else {
    const bool newExif = !info.HasExif();
    if (time) {
      // One whole-second instant for every tag, so the UTC and local tags agree.
      const double utc = WholeSeconds(file.NewTime.Value);
      WriteJPGGPSDateTime(info, utc);
      WriteJPGTimes(info, WholeSeconds(file.NewTime.Value + file.NewTime.ZoneOffset / 24.0));
      WriteJPGZoneOffsets(info, file.NewTime.ZoneOffset);
    }
    if (location && file.Geotag.Valid)
      WriteJPGGeotag(info, file.Geotag);
    else if (location)
      RemoveJPGGeotag(info);  // the location was cleared
    if (newExif && info.HasExif()) AddRequiredJPGTags(info);
    if (info.HasExif()) {
      const auto& create = MetadataCodecs().CreateExifWriter;
      std::unique_ptr<TBasicMetadataWriter> writer = create(info);
      info.Warnings.clear();
      TImgMemoryStream segment;
      writer->WriteToStream(segment, ifJpeg);
      if (info.HasWarnings()) throw EImgMetaWriter(info.GetWarnings());
      exifSegment = std::move(segment.Bytes());
    }
  }
  TBytes copy = JpegWithXmpEdits(JpegWithExifSegment(source, layout, exifSegment), JPGXmpEdits(file));
  // Data after the image (previews, AFCP) are found by offsets that count
  // from the start of the file: they must not move. The trailer ends both
  // files, so it stays where it was when the lengths agree.
  if (copy.size() != source.size() && JpegHasTrailer(source, layout))
    throw EImgMeta(std::string(rsTrailerWouldMove));
  return copy;
}

// ---- Checking ----

bool JpegImageDataRange(const std::vector<uint8_t>& bytes, size_t& begin, size_t& end) {
  TJpegLayout layout;
  if (!WalkJpegSegments(bytes, layout) || layout.ScanStart < 0) return false;
  begin = size_t(layout.ScanStart);
  end = size_t(JpegImageEnd(bytes, layout));
  return true;
}

bool DecodeJPGView(const TBytes& bytes, TJPGView& view) {
  view = TJPGView{};
  try {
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
    view.Width = w;
    view.Height = h;
    view.Rgb = std::move(rgb);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

TJPGCheck CheckJPGBytes(const TCopyOrder& file, const TBytes& source, TBytes& copyBytes) {
  TJPGCheck check;
  const std::string name = BaseName(file.FileName);
  auto error = [&](const std::string& line) { check.Lines.push_back({true, name + line}); };
  TImgInfo copy;
  bool loaded = true;
  std::string warnings;
  try {
    LoadFromBytes(copy, copyBytes, file.FileName);
  } catch (const std::exception& e) {
    loaded = false;
    warnings += std::string(e.what()) + "\n";
  }

  check.Decoded = DecodeJPGView(copyBytes, check.View);
  bool result = check.Decoded && loaded;
  if (TimeToWrite(file) && copy.HasExif()) {
    double gps = 0;
    try {
      gps = GetJPGGPSDateTime(copy);
    } catch (const std::exception&) {
      gps = 0;
    }
    if (std::fabs(gps - file.NewTime.Value) > 1.0 / kSecondsPerDay) {
      error("     ERROR: time not written correctly in destination");
      result = false;
    }
  }
  // The XMP properties asked to change; a packet that could not take them
  // must be the source's.
  const std::vector<TXmpEdit> xmpEdits = JPGXmpEdits(file);
  const TXmpProof xmp = CompareJpegXmp(source, copyBytes, xmpEdits);
  for (const std::string& why : xmp.Kept)
    check.Lines.push_back({true, name + "     " + XmpNotUpdated(file) + " not updated: " + why});
  for (const std::string& line : xmp.Errors) {
    error("     ERROR: " + line);
    result = false;
  }
  // The date-time texts and the place asked for, read back.
  if (TimeToWrite(file) && copy.HasExif()) {
    const std::string want =
        FormatDateTime("yyyy:mm:dd hh:nn:ss", WholeSeconds(file.NewTime.Value + file.NewTime.ZoneOffset / 24.0));
    for (uint32_t id : {kDateTimeOriginal, kDateTimeDigitized, kDateTime}) {
      const TTag* tag = copy.ExifData->FindTagByID(id);
      if (tag == nullptr || tag->TagType != ttString || tag->RawData.size() != 20 ||
          std::string(tag->RawData.begin(), tag->RawData.begin() + 19) != want || tag->RawData[19] != 0) {
        error("     ERROR: " + IntToHex(int64_t(id), 8) + " not written correctly in destination");
        result = false;
      }
    }
  }
  // The GPS version (2.2 or later) and references as written: "N" or "S",
  // "E" or "W" with their zero byte, altitude reference 0 or 1.
  auto holds = [&](uint32_t id, uint16_t type, const TBytes& want) {
    const TTag* tag = copy.HasExif() ? copy.ExifData->FindTagByID(id) : nullptr;
    return tag != nullptr && tag->TagType == type && tag->RawData == want;
  };
  if (TimeToWrite(file) && copy.HasExif()) {
    const std::string date = GPSDateText(WholeSeconds(file.NewTime.Value));
    TBytes want(date.begin(), date.end());
    want.push_back(0);
    if (!holds(kGPSDateStamp, ttString, want)) {
      error("     ERROR: " + IntToHex(int64_t(kGPSDateStamp), 8) + " not written correctly in destination");
      result = false;
    }
  }
  if ((TimeToWrite(file) || (file.GeotagChanged && file.Geotag.Valid)) && copy.HasExif() &&
      !IsGPSVersionFromTwoTwo(copy.ExifData->FindTagByID(kGPSVersionID))) {
    error("     ERROR: " + IntToHex(int64_t(kGPSVersionID), 8) + " not written correctly in destination");
    result = false;
  }
  if (file.GeotagChanged && file.Geotag.Valid) {
    const TGeotag& g = file.Geotag;
    const bool refs = holds(kGPSPositionTags[0], ttString, {uint8_t(g.Lat < 0 ? 'S' : 'N'), 0}) &&
                      holds(kGPSPositionTags[2], ttString, {uint8_t(g.Lon < 0 ? 'W' : 'E'), 0}) &&
                      (!g.HasAlt || holds(kGPSPositionTags[4], ttUInt8, {uint8_t(g.Alt < 0 ? 1 : 0)}));
    if (!refs) {
      error("     ERROR: location not written correctly in destination");
      result = false;
    }
    auto near = [&](TGPSCoordinate c, double want) {
      double got = std::nan("");
      try {
        if (copy.HasExif()) got = copy.ExifData->GetGPSPosition(c);
      } catch (const std::exception&) {
      }
      return std::fabs(got - want) < 1e-6;
    };
    if (!near(gcLatitude, file.Geotag.Lat) || !near(gcLongitude, file.Geotag.Lon) ||
        (file.Geotag.HasAlt && !near(gcAltitude, file.Geotag.Alt))) {
      error("     ERROR: location not written correctly in destination");
      result = false;
    }
  }
  // Every tag and segment of the source that was not asked to change.
  for (const std::string& line : CompareJpegCopy(xmp.SourceAsCopied, copyBytes, JPGChangedTags(file))) {
    error("     ERROR: " + line);
    result = false;
  }

  if (result) {
    check.Lines.push_back(
        {false, name + "     OK: Copied/Validated, no error reading its metadata  " +
                    (copy.HasExif() ? "Tagcount: " + IntToStr(copy.ExifData->GetTagCount())
                                    : std::string("Tagcount: NO TAGS IN Destination"))});
  } else {
    error("     ERROR: Something wrong..  " + warnings + copy.GetWarnings());
  }
  check.Valid = result;
  return check;
}

void ReportJPGCheck(const TJPGCheck& check) {
  IModelHost& host = ModelHost();
  if (check.Decoded) host.ShowPhotoView(check.View.Width, check.View.Height, check.View.Rgb);
  for (const auto& [isError, line] : check.Lines) {
    if (isError)
      host.ProcessLogError(line);
    else
      host.ProcessLogSuccess(line);
  }
}

TJPGCopyJob PrepareJPGCopy(const TCopyOrder& file) {
  TJPGCopyJob job;
  try {
    if (DestinationIsSource(file.FileName, file.DestName)) {
      job.Error = "not written: the destination is the source file";
      return job;
    }
    TBytes source;
    {
      const int fd = OpenRegularFileToRead(file.FileName);
      if (fd < 0) throw EStreamError(OpenFailureText("cannot open", file.FileName, errno));
      const bool same = platform::StillAsStamped(fd, {file.FileSize, file.LoadedModificationNs});
      try {
        if (same) source = ReadWholeFile(fd, file.FileName);
      } catch (...) {
        ::close(fd);
        throw;
      }
      ::close(fd);
      if (!same) {
        job.Error = "not written: the source changed since it was loaded";
        return job;
      }
    }
    auto temp = std::make_shared<TTempCopy>(file.DestName);
    // Messages name the destination, not the hidden temporary.
    WriteWholeFile(temp->Fd(), file.DestName, MakeJPGCopy(file, source));
    // Read back from the disk as a stranger would.
    TBytes copy = ReadWholeFile(temp->Fd(), temp->Name());
    job.Check = CheckJPGBytes(file, source, copy);
    if (job.Check.Valid) job.Temp = std::move(temp);  // otherwise the copy is removed now
  } catch (const ENoSpace& e) {
    job.Error = std::string("not written: ") + e.what();
    job.NoSpace = true;
  } catch (const std::exception& e) {
    job.Error = std::string("not written: ") + e.what();
  } catch (...) {
    job.Error = "not written: unknown failure";
  }
  return job;
}

TJPGCopyJob CommitNewJPGCopy(TJPGCopyJob job, double fileTimeUTC) {
  if (!job.Error.empty() || !job.Check.Valid || !job.Temp || job.Committed || !job.CommitError.empty()) return job;
  if (!job.Flushed) job.Flushed = job.Temp->Flush(&job.CommitError, fileTimeUTC);
  if (!job.Flushed) return job;
  switch (job.Temp->RenameToNewName(&job.CommitError)) {
    case TDurableFile::TNewName::Renamed:
      job.Committed = job.Temp->SyncFolder(&job.CommitError);
      break;
    case TDurableFile::TNewName::Held:  // a file of that name: replaced in the photo's turn
    case TDurableFile::TNewName::Failed:
      break;
  }
  return job;
}

TJPGCopyJob CommitJPGCopy(TJPGCopyJob job, double fileTimeUTC) {
  if (job.Error.empty() && job.Check.Valid && job.Temp && !job.Committed && job.CommitError.empty())
    job.Committed = job.Temp->Commit(&job.CommitError, fileTimeUTC);
  return job;
}

bool ReportJPGCopy(const std::string& fileName, TJPGCopyJob& job) {
  auto fail = [&](const std::string& why) {
    ModelHost().ProcessLogError(BaseName(fileName) + "     ERROR: " + why);
    job.Temp.reset();
    return false;
  };
  if (!job.Error.empty()) return fail(job.Error);
  if (!job.Check.Valid || !job.Temp) {
    ReportJPGCheck(job.Check);
    return false;
  }
  if (!job.Committed) {
    // The check's findings but its OK line: the copy did not become durable.
    TJPGCheck check = job.Check;
    std::erase_if(check.Lines, [](const auto& line) { return !line.first; });
    ReportJPGCheck(check);
    return fail(job.CommitError.empty() ? "not committed" : job.CommitError);
  }
  ReportJPGCheck(job.Check);
  job.Temp.reset();
  return true;
}
