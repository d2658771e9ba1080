#pragma once
// The metadata of one image file (TImgInfo): format detection, the JPEG
// segment walk that hands the EXIF (APP1), IPTC (APP13) and comment (COM)
// segments to their readers, and saving, which merges new metadata segments
// with the kept segments and the compressed image data of a source JPEG.
// Also the bases of the metadata readers and writers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exif/imgGlobal.h"
#include "exif/imgStream.h"

class TImgInfo;
class TExifData;
class TIptcData;

// ---------------------------------------------------------------------------
// Reader and writer bases

class TBasicMetadataReaderWriter {
 public:
  explicit TBasicMetadataReaderWriter(TImgInfo& imgInfo) : ImgInfo(&imgInfo) {}
  virtual ~TBasicMetadataReaderWriter() = default;
  TBasicMetadataReaderWriter(const TBasicMetadataReaderWriter&) = delete;
  TBasicMetadataReaderWriter& operator=(const TBasicMetadataReaderWriter&) = delete;

  // Appends the message to the image's warnings.
  void AddWarning(const std::string& message);

  TImgInfo* ImgInfo = nullptr;  // not owned
  TImgFormat ImgFormat = ifUnknown;
};

class TBasicMetadataReader : public TBasicMetadataReaderWriter {
 public:
  using TBasicMetadataReaderWriter::TBasicMetadataReaderWriter;
  // Raises EImgMetaReader; the maker-note reader turns errors into warnings.
  virtual void Error(const std::string& message);
  // The base only stores the format.
  virtual void ReadFromStream(TImgStream& stream, TImgFormat format);
};

// Largest JPEG segment: the 16-bit length counts itself and the payload.
inline constexpr int64_t MaxJpegSegmentLength = 65535;

class TBasicMetadataWriter : public TBasicMetadataReaderWriter {
 public:
  using TBasicMetadataReaderWriter::TBasicMetadataReaderWriter;
  // Raises EImgMetaWriter.
  virtual void Error(const std::string& message);
  // The base only stores the format.
  virtual void WriteToStream(TImgStream& stream, TImgFormat format);

  // Fills the length field of the segment whose FF marker stands at
  // `segmentStart` (nothing for a negative start) with the count of the
  // length field and everything after it, then moves to the stream's end.
  // A length above 65535 raises EImgMetaWriter: such a segment cannot be
  // written.
  void UpdateSegmentSize(TImgStream& stream, int64_t segmentStart);
};

// ---------------------------------------------------------------------------
// The EXIF and IPTC readers and writers live in their own units; they plug in
// here. A hook that is not set means the kind is not handled: its segments
// are skipped on reading, and saving data of that kind raises EImgMeta.

struct TMetadataCodecs {
  // Creates the EXIF reader for one APP1 payload (jpeg) or a TIFF file
  // (!jpeg) with the stream at the payload's start or the file's start.
  // Checks the "Exif" header (JPEG only) and the TIFF header; returns the
  // reader with `bigEndian` set and the stream at IFD0, or nullptr when a
  // check fails.
  std::function<std::unique_ptr<TBasicMetadataReader>(TImgInfo&, TImgStream&, bool jpeg,
                                                      bool& bigEndian)>
      OpenExifReader;
  // Writes the EXIF APP1 segment of the image's EXIF data.
  std::function<std::unique_ptr<TBasicMetadataWriter>(TImgInfo&)> CreateExifWriter;
  std::function<std::unique_ptr<TBasicMetadataReader>(TImgInfo&)> CreateIptcReader;
  std::function<std::unique_ptr<TBasicMetadataWriter>(TImgInfo&)> CreateIptcWriter;
};
// The process-wide hooks (set once at start-up by the units that provide them).
TMetadataCodecs& MetadataCodecs();

// ---------------------------------------------------------------------------
// One image's metadata

class TImgInfo {
 public:
  TImgInfo();
  ~TImgInfo();
  TImgInfo(const TImgInfo&) = delete;
  TImgInfo& operator=(const TImgInfo&) = delete;

  // Raises EImgMeta "File \"%s\" not found." for a missing file.
  void LoadFromFile(const std::string& fileName);
  // From the stream's current position.
  void LoadFromStream(TImgStream& stream);
  // Writes the image with the metadata in memory to `fileName`; the
  // compressed image data come from `imageFileName` (FileName when empty).
  // The result is written to a temporary file beside the target and renamed
  // over it, so a failed save leaves the target as it was.
  void SaveToFile(const std::string& fileName, const std::string& imageFileName = {});

  TExifData* CreateExifData(bool bigEndian);
  TIptcData* CreateIptcData();

  bool HasExif() const;
  bool HasIptc() const;
  bool HasComment() const { return !Comment.empty(); }
  bool HasThumbnail() const;
  bool HasWarnings() const { return !Warnings.empty(); }
  // The warnings, each followed by a line break; clears the list.
  std::string GetWarnings();
  [[noreturn]] void Error(const std::string& message) const;

  static TImgFormat DetectImageFormat(TImgStream& stream);
  void ReadJpeg(TImgStream& stream);
  void ReadTiff(TImgStream& stream);
  void MergeToJpegStream(TImgStream& source, TImgStream& destination);
  void WriteJpegHeader(TImgStream& stream);

  std::string FileName;
  double FileDate = 0;   // last-write time, local, day count
  int64_t FileSize = 0;
  TImgFormat ImgFormat = ifUnknown;
  int32_t ImgWidth = 0;
  int32_t ImgHeight = 0;
  std::vector<std::string> Warnings;
  TMetadataKinds MetadataKinds = DefaultMetadataKinds;
  TBytes JfifSegment;
  TBytes JfxxThumbnail;
  bool App0WithExif = false;
  std::string Comment;
  std::unique_ptr<TExifData> ExifData;
  std::unique_ptr<TIptcData> IptcData;

 private:
  void ReadFileInfo(const std::string& fileName);
  bool ReadJpegSegments(TImgStream& stream);
};
