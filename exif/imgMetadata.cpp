// TImgInfo: format detection, loading and saving; the reader and writer bases.
#include "exif/imgMetadata.h"
#include "exif/imgExifReadWrite.h"

#include <sys/stat.h>
#include <time.h>

#include <cstring>
#include <filesystem>
#include <utility>

#include "exif/imgJpegSegments.h"
#include "exif/imgUtils.h"
#include "exif/imgstrconsts.h"
#include "platform/AtomicWrite.h"
#include "platform/RuntimeText.h"

// The EXIF and IPTC stores live in their own units. Until a unit exists, a
// store that holds nothing stands in for it here.
#if __has_include("exif/imgExifData.h")
#include "exif/imgExifData.h"
#else
// Loads an image's metadata into memory and saves it by merging it into a source JPEG. Loading
// detects the format, then walks the JPEG segments or opens the TIFF directly, and passes EXIF and
// IPTC data to the readers supplied by MetadataCodecs. Saving writes a new header from the stored
// metadata into a memory stream, appends the source's kept segments and compressed data, and only
// then replaces the target file. App0WithExif, set at the end of a full segment walk, later
// decides whether an APP0 segment is written ahead of the EXIF.
class TExifData {
 public:
  explicit TExifData(bool bigEndian) : BigEndian(bigEndian) {}
  int GetTagCount() const { return 0; }
  bool HasThumbnail() const { return false; }
  bool BigEndian = false;
};
#endif
#if __has_include("exif/imgIptcData.h")
#include "exif/imgIptcData.h"
#else
// With a zero tag count and nothing to write, HasIptc stays false and WriteJpegHeader skips the
// IPTC step.
class TIptcData {
 public:
  int GetTagCount() const { return 0; }
  bool HasDataToWrite() const { return false; }
};
#endif
#if __has_include("exif/imgIptcReadWrite.h")
#include "exif/imgIptcReadWrite.h"
#define VELTRANO_HAS_IPTC_CODECS 1
#endif

// ---------------------------------------------------------------------------
// Reader and writer bases

void TBasicMetadataReaderWriter::AddWarning(const std::string& message) {
  ImgInfo->Warnings.push_back(message);
}

void TBasicMetadataReader::Error(const std::string& message) { throw EImgMetaReader(message); }

void TBasicMetadataReader::ReadFromStream(TImgStream&, TImgFormat format) { ImgFormat = format; }

void TBasicMetadataWriter::Error(const std::string& message) { throw EImgMetaWriter(message); }

void TBasicMetadataWriter::WriteToStream(TImgStream&, TImgFormat format) { ImgFormat = format; }

void TBasicMetadataWriter::UpdateSegmentSize(TImgStream& stream, int64_t segmentStart) {
  if (segmentStart < 0) return;
  // The stream must stand at the segment's end on entry. The two marker bytes are not counted: a
  // segment starting at 0 with the position at 20 has length 18.
  const int64_t length = stream.Position() - (segmentStart + 2);
  if (length > MaxJpegSegmentLength) {
    Error(Format(rsSegmentTooLarge, {length + 2}));
    throw EImgMetaWriter(Format(rsSegmentTooLarge, {length + 2}));  // an override must not go on
  }
  stream.SetPosition(segmentStart + 2);
  const uint8_t be[2] = {static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  stream.Write(be, 2);
  stream.SetPosition(stream.Size());
}

TMetadataCodecs& MetadataCodecs() {
  // Built on the first call, once even when threads race for it, and returned by reference, so a
  // hook changed later is seen by every caller.
  static TMetadataCodecs codecs = [] {
    TMetadataCodecs c;
    InstallExifCodecs(c);
#ifdef VELTRANO_HAS_IPTC_CODECS
    c.CreateIptcReader = [](TImgInfo& info) -> std::unique_ptr<TBasicMetadataReader> {
      return std::make_unique<TIPTCReader>(info);
    };
    c.CreateIptcWriter = [](TImgInfo& info) -> std::unique_ptr<TBasicMetadataWriter> {
      return std::make_unique<TIPTCWriter>(info);
    };
#endif
    return c;
  }();
  return codecs;
}

// ---------------------------------------------------------------------------
// TImgInfo

TImgInfo::TImgInfo() = default;
TImgInfo::~TImgInfo() = default;

void TImgInfo::Error(const std::string& message) const { throw EImgMeta(message); }

// Creating a store keeps the warnings met so far (those of earlier
// segments of the same load); loading clears them at its start.
TExifData* TImgInfo::CreateExifData(bool bigEndian) {
  // The old store is destroyed here, so a pointer from an earlier call must not be used any more.
  // The returned pointer stays owned by ExifData.
  ExifData.reset();
  ExifData = std::make_unique<TExifData>(bigEndian);
  return ExifData.get();
}

TIptcData* TImgInfo::CreateIptcData() {
  IptcData.reset();
  IptcData = std::make_unique<TIptcData>();
  return IptcData.get();
}

bool TImgInfo::HasExif() const { return ExifData && ExifData->GetTagCount() > 0; }
bool TImgInfo::HasIptc() const { return IptcData && IptcData->GetTagCount() > 0; }

bool TImgInfo::HasThumbnail() const {
  if (ExifData && ExifData->HasThumbnail()) return true;
  return !JfxxThumbnail.empty();
}

std::string TImgInfo::GetWarnings() {
  std::string text;
  for (const std::string& w : Warnings) text += w + "\n";
  Warnings.clear();
  return text;
}

// Peeks at up to eight bytes and puts the position back, so the caller can read on from the same
// place. The count guards short streams: two bytes are enough for JPEG, while TIFF needs four,
// "II" or "MM" followed by 42 in the matching byte order.
TImgFormat TImgInfo::DetectImageFormat(TImgStream& stream) {
  const int64_t start = stream.Position();
  uint8_t b[8] = {};
  const int64_t got = stream.Read(b, 8);
  stream.SetPosition(start);
  if (got >= 2 && b[0] == 0xFF && b[1] == 0xD8) return ifJpeg;
  if (got >= 4 && b[0] == 'I' && b[1] == 'I' && b[2] == 0x2A && b[3] == 0x00) return ifTiff;
  if (got >= 4 && b[0] == 'M' && b[1] == 'M' && b[2] == 0x00 && b[3] == 0x2A) return ifTiff;
  return ifUnknown;
}

void TImgInfo::ReadFileInfo(const std::string& fileName) {
  struct stat st {};
  // On failure FileName, FileSize and FileDate keep their former values.
  if (::stat(fileName.c_str(), &st) != 0) return;
  FileName = fileName;
  FileSize = static_cast<int64_t>(st.st_size);
  struct tm local {};
  const time_t seconds = st.st_mtim.tv_sec;
  ::localtime_r(&seconds, &local);
  // Adding the zone offset turns UTC into local time before the conversion to days; one hour east
  // of UTC adds 3600 seconds.
  const double unixSeconds = static_cast<double>(st.st_mtim.tv_sec) + local.tm_gmtoff +
                             static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
  FileDate = UnixSecondsToDayCount(unixSeconds);
}

void TImgInfo::LoadFromFile(const std::string& fileName) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(fileName, ec)) Error(Format(rsFileNotFound, {fileName}));
  Warnings.clear();
  // Sets FileName, which SaveToFile later takes as its source when no image file is given.
  ReadFileInfo(fileName);
  TImgFileReadStream stream(fileName);
  LoadFromStream(stream);
}

void TImgInfo::LoadFromStream(TImgStream& stream) {
  Warnings.clear();
  ImgFormat = DetectImageFormat(stream);
  switch (ImgFormat) {
    case ifJpeg: ReadJpeg(stream); break;
    case ifTiff: ReadTiff(stream); break;
    default: Error(std::string(rsUnknownImageFormat));
  }
}

namespace {
// Reads up to `count` bytes; bytes that the stream does not hold are zeros.
TBytes ReadPayload(TImgStream& stream, int64_t count) {
  TBytes bytes(static_cast<size_t>(count), 0);
  if (count > 0) stream.Read(bytes.data(), count);
  return bytes;
}

// The length is passed in because the compared texts contain a zero byte, at which strlen would
// stop.
bool StartsWith(const TBytes& bytes, const char* text, size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), text, length) == 0;
}

// Keeps only the low 16 bits, high byte first, so callers compare the length with
// MaxJpegSegmentLength beforehand.
void WriteBE16(TImgStream& stream, uint32_t value) {
  const uint8_t be[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  stream.Write(be, 2);
}
}  // namespace

void TImgInfo::ReadJpeg(TImgStream& stream) {
  ReadJpegSegments(stream);
}

// Walks the segments up to the start of scan. Returns true when the load
// ended at once (a JFIF APP0 of another major version), false otherwise.
bool TImgInfo::ReadJpegSegments(TImgStream& stream) {
  TJpegLayout layout;
  // A failed walk ends the load quietly here, whereas MergeToJpegStream raises an error for it.
  if (!WalkJpegSegments(stream, layout)) return false;
  bool app0 = false;
  bool exifRead = false;  // the first EXIF APP1 is the photo's; later ones are carried
  bool iptcRead = false;  // the Photoshop APP13 segments are read as one
  for (const TJpegSegment& s : layout.Segments) {
    if (!s.HasLength()) continue;
    stream.SetPosition(s.PayloadStart);
    const int64_t present = s.Present;
    const uint8_t type = s.Marker;
    if (IsStartOfFrame(type)) {
      TBytes p = ReadPayload(stream, present);
      p.resize(std::max<size_t>(p.size(), 5), 0);  // a short frame header reads as zeros
      // Byte 0 is not used; height and then width follow as two bytes each, high byte first, so 02
      // 58 gives 600.
      ImgHeight = int32_t(p[1]) << 8 | p[2];
      ImgWidth = int32_t(p[3]) << 8 | p[4];
      continue;
    }
    switch (type) {
      case 0xE0: {
        TBytes p = ReadPayload(stream, present);
        app0 = true;
        if (StartsWith(p, "JFIF\0", 5)) {
          JfifSegment = p;
          // A payload too short for a version byte, or a major version other than 1, stops the
          // walk: later segments are not read and App0WithExif keeps its former value. JfifSegment
          // is already stored by then.
          if (p.size() < 6 || p[5] != 1) return true;
        } else if (StartsWith(p, "JFXX\0", 5)) {
          // Skips the five identifier bytes and the one after them. The min covers a payload of
          // exactly five bytes, which gives an empty thumbnail instead of an iterator past the
          // end.
          JfxxThumbnail.assign(p.begin() + std::min<size_t>(6, p.size()), p.end());
        }
        break;
      }
      case 0xE1: {
        if (!(MetadataKinds & (mdkExif | mdkExifNoMakerNotes)) || exifRead) break;
        const auto& open = MetadataCodecs().OpenExifReader;
        if (!open) break;
        TImgMemoryStream segment(ReadPayload(stream, present));
        bool bigEndian = false;
        std::unique_ptr<TBasicMetadataReader> reader = open(*this, segment, true, bigEndian);
        if (!reader) break;  // not EXIF (XMP and others)
        // Set only after the reader accepted the payload, so an XMP segment that comes first does
        // not use up the single EXIF slot.
        exifRead = true;
        CreateExifData(bigEndian);
        try {
          reader->ReadFromStream(segment, ifJpeg);
        } catch (...) {
          // Drops the partly filled store before the error travels on, so HasExif cannot report
          // half-read data.
          ExifData.reset();
          throw;
        }
        // Relies on the opener having matched the six-byte "Exif" header, so the payload is at
        // least that long; SourceBlock then starts at the TIFF header.
        if (ExifData) ExifData->SourceBlock.assign(segment.Bytes().begin() + 6, segment.Bytes().end());
        break;
      }
      case 0xED: {
        if (!(MetadataKinds & mdkIPTC)) break;
        const auto& create = MetadataCodecs().CreateIptcReader;
        if (!create) break;
        TImgMemoryStream segment(ReadPayload(stream, present));
        std::unique_ptr<TBasicMetadataReader> reader = create(*this);
        // std::exchange returns the old flag, so only the first APP13 creates the store. Creating
        // it again for a later one would discard what the earlier segments delivered.
        if (!std::exchange(iptcRead, true)) CreateIptcData();
        try {
          reader->ReadFromStream(segment, ifJpeg);
        } catch (...) {
          IptcData.reset();
          throw;
        }
        break;
      }
      case 0xFE:
        if ((MetadataKinds & mdkComment) && present > 0) {
          TBytes p = ReadPayload(stream, present);
          // Assigning replaces the text, so the last non-empty comment segment wins.
          Comment.assign(reinterpret_cast<const char*>(p.data()), p.size());
        }
        break;
      default: break;
    }
  }
  // Raised after the loop, so what was read from the listed segments is already stored when the
  // caller sees the error.
  if (layout.LengthTooSmall) Error(Format(rsJpegSegmentLengthTooSmall, {int64_t{layout.BadMarker}}));
  App0WithExif = app0 && HasExif();
  return false;
}

// The reader works on the file's own stream, not on a copied payload, and SourceBlock is not
// filled here. Without a hook, or when the opener returns nullptr, the method returns without an
// error and leaves ExifData as it was.
void TImgInfo::ReadTiff(TImgStream& stream) {
  const auto& open = MetadataCodecs().OpenExifReader;
  if (!open) return;
  bool bigEndian = false;
  std::unique_ptr<TBasicMetadataReader> reader = open(*this, stream, false, bigEndian);
  if (!reader) return;
  CreateExifData(bigEndian);
  try {
    reader->ReadFromStream(stream, ifTiff);
  } catch (...) {
    ExifData.reset();
    throw;
  }
}

// ---------------------------------------------------------------------------
// Saving

void TImgInfo::SaveToFile(const std::string& fileName, const std::string& imageFileName) {
  const std::string source = imageFileName.empty() ? FileName : imageFileName;
  if (source.empty()) Error(std::string(rsImageDataFileNotSpecified));
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source, ec))
    Error(Format(rsImageDataFileNotExisting, {source}));
  Warnings.clear();
  // The whole result is built in memory, so an error while merging is raised before the target
  // file is touched.
  TImgMemoryStream merged;
  {
    TImgFileReadStream image(source);
    // An object that was never loaded takes its format from the source file; otherwise the format
    // found by the load is kept.
    if (ImgFormat == ifUnknown) ImgFormat = DetectImageFormat(image);
    if (ImgFormat == ifUnknown) Error(std::string(rsImageFormatNotSupported));
    if (ImgFormat == ifTiff) Error(Format(rsWritingNotImplemented, {std::string(rsTiffFormatName)}));
    MergeToJpegStream(image, merged);
  }  // the image file is closed before the target is replaced: both may be one file
  const TBytes& bytes = merged.Bytes();
  std::string error;
  if (!AtomicWriteFile(fileName,
                       std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                       &error))
    Error(Format(rsCannotWriteFile, {fileName}) + (error.empty() ? "" : " " + error));
}

void TImgInfo::WriteJpegHeader(TImgStream& stream) {
  static constexpr uint8_t kSoi[2] = {0xFF, 0xD8};
  stream.Write(kSoi, 2);
  const bool exifKinds = (MetadataKinds & (mdkExif | mdkExifNoMakerNotes)) != 0;
  // APP0 is left out only when there is EXIF data, an EXIF kind is selected and App0WithExif is
  // false. When it is written, the bytes kept from the load take precedence over the default
  // block.
  if (!(HasExif() && exifKinds && !App0WithExif)) {
    if (!JfifSegment.empty()) {
      // JfifSegment holds the payload alone, so 2 is added for the length field: 14 bytes give 16,
      // the 00 10 seen in the default block below.
      const int64_t length = static_cast<int64_t>(JfifSegment.size()) + 2;
      if (length > MaxJpegSegmentLength) throw EImgMetaWriter(Format(rsSegmentTooLarge, {length}));
      static constexpr uint8_t kApp0[2] = {0xFF, 0xE0};
      stream.Write(kApp0, 2);
      WriteBE16(stream, static_cast<uint32_t>(length));
      stream.Write(JfifSegment.data(), static_cast<int64_t>(JfifSegment.size()));
    } else {
      static constexpr uint8_t kDefaultJfif[18] = {0xFF, 0xE0, 0x00, 0x10, 'J',  'F',
                                                   'I',  'F',  0x00, 0x01, 0x02, 0x01,
                                                   0x00, 0x48, 0x00, 0x48, 0x00, 0x00};
      stream.Write(kDefaultJfif, sizeof kDefaultJfif);
    }
  }
  if (HasExif()) {
    const auto& create = MetadataCodecs().CreateExifWriter;
    if (!create) Error(std::string(rsNoExifWriter));
    std::unique_ptr<TBasicMetadataWriter> writer = create(*this);
    writer->WriteToStream(stream, ifJpeg);
  }
  // Kept resource blocks and a kept source segment are written without tags too.
  if ((MetadataKinds & mdkIPTC) && IptcData && IptcData->HasDataToWrite()) {
    const auto& create = MetadataCodecs().CreateIptcWriter;
    if (!create) Error(std::string(rsNoIptcWriter));
    std::unique_ptr<TBasicMetadataWriter> writer = create(*this);
    writer->WriteToStream(stream, ifJpeg);
  }
  if ((MetadataKinds & mdkComment) && HasComment()) {
    const int64_t length = static_cast<int64_t>(Comment.size()) + 2;
    if (length > MaxJpegSegmentLength) throw EImgMetaWriter(Format(rsSegmentTooLarge, {length}));
    static constexpr uint8_t kCom[2] = {0xFF, 0xFE};
    stream.Write(kCom, 2);
    WriteBE16(stream, static_cast<uint32_t>(length));
    stream.Write(Comment.data(), static_cast<int64_t>(Comment.size()));
  }
}

void TImgInfo::MergeToJpegStream(TImgStream& source, TImgStream& destination) {
  destination.SetPosition(0);
  WriteJpegHeader(destination);
  source.SetPosition(0);
  TJpegLayout layout;
  if (!WalkJpegSegments(source, layout)) Error(std::string(rsJpegSegmentMarkerExpected));
  // Saving is stricter than loading, which does not look at Damaged or Truncated: a source with
  // either flag is refused here, before any of its segments are copied.
  if (layout.Damaged) Error(std::string(rsJpegSegmentMarkerExpected));
  if (layout.LengthTooSmall) Error(Format(rsJpegSegmentLengthTooSmall, {int64_t{layout.BadMarker}}));
  if (layout.Truncated) {
    // Tells a last segment whose payload is cut short from a segment header that is itself
    // incomplete.
    if (!layout.Segments.empty() && layout.Segments.back().Present < layout.Segments.back().Declared)
      Error(Format(rsJpegReadWriteErrorInSegment, {int64_t{layout.Segments.back().Marker}}));
    Error(std::string(rsIncompleteJpegSegmentHeader));
  }
  bool exifReplaced = false;
  for (const TJpegSegment& s : layout.Segments) {
    bool keep = true;
    switch (s.Marker) {
      case 0xD8: keep = false; break;  // the start of image is ours
      case 0xE0:
      case 0xED:
      case 0xFE: keep = false; break;  // written from the metadata in memory
      case 0xE1: {
        // The photo's EXIF segment, the first, is replaced by the new one;
        // every other APP1 (later EXIF ones, XMP, extended XMP, ...) is kept.
        uint8_t signature[5] = {};
        source.SetPosition(s.PayloadStart);
        const bool exif = s.Present >= 5 && source.Read(signature, 5) == 5 &&
                          std::memcmp(signature, "Exif\0", 5) == 0;
        // Must be computed before the flag is updated: the first EXIF segment sees false and is
        // dropped, a second one sees true and is kept. An XMP segment is kept and leaves the flag
        // alone.
        keep = exifReplaced || !exif;
        exifReplaced = exifReplaced || exif;
        break;
      }
      default: break;
    }
    if (!keep) continue;
    source.SetPosition(s.Start);
    // A short copy is an error, since the output would otherwise hold a segment shorter than its
    // length field says.
    if (destination.CopyFrom(source, s.WholeLength()) != s.WholeLength())
      Error(Format(rsJpegReadWriteErrorInSegment, {int64_t{s.Marker}}));
  }
  if (layout.EndedAtEOI) {
    static constexpr uint8_t kEoi[2] = {0xFF, 0xD9};
    destination.Write(kEoi, 2);
  }
  // A negative start means there is no scan, and so no compressed data to append.
  if (layout.ScanStart < 0) return;
  source.SetPosition(layout.ScanStart);
  // Everything from the scan start to the end of the source is copied unchanged, including any
  // bytes that follow the image data.
  const int64_t rest = source.Size() - layout.ScanStart;
  if (destination.CopyFrom(source, rest) != rest) Error(std::string(rsJpegCompressedDataWriting));
}
