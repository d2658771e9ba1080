#pragma once
// Reading and writing of EXIF blocks: the "Exif" header of a JPEG APP1
// segment, the TIFF header and the chain of image file directories (IFDs)
// with their sub-directories, turned into tags of a TExifData store and
// written back as one APP1 segment. The maker-note reader frame and its
// registry (imgMakerNotes.h) plug in here.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "exif/imgGlobal.h"
#include "exif/imgMetadata.h"
#include "exif/imgStream.h"
#include "exif/imgTags.h"

class TExifData;

// One 12-byte directory entry with tag number, type, count and value field
// in host order (the value field as a 32-bit number).
struct TTagEntry {
  uint16_t Tag = 0;
  uint16_t Typ = 0;
  uint32_t Count = 0;
  uint32_t ValueOrOffset = 0;
  uint8_t ValueField[4] = {0, 0, 0, 0};  // the field's bytes as stored
};

// Directory words (the upper half of a tag ID) and the maker-note tag.
inline constexpr uint32_t kIFD0 = 0x00010000;
inline constexpr uint32_t kIFD1 = 0x00020000;
inline constexpr uint32_t kGPS = 0x88250000;
inline constexpr uint32_t kMakerNoteDir = 0x927C0000;
inline constexpr uint32_t kTagMakerNote = 0x8769927C;

// The deepest nesting of directories read (IFD0 -> EXIF -> interoperability
// is three); deeper pointers are ignored with a warning.
inline constexpr int MaxIFDDepth = 8;

// Messages.
inline constexpr std::string_view rsIncompleteIFDRecord =
    "Read incomplete IFD record at stream position %d.";
inline constexpr std::string_view rsIncorrectTagType =
    "Incorrect tag type %d: Index=%d, TagID=$%.04x, File:\"%s\"";
inline constexpr std::string_view rsUnknownTagInvalidType =
    "Unknown tag $%.4x has invalid datatype (%d)";
inline constexpr std::string_view rsMoreThumbnailTags = "More thumbnail tags than expected.";
inline constexpr std::string_view rsIFDVisitedTwice =
    "Directory at offset %d is referenced twice; the cycle is not followed.";
inline constexpr std::string_view rsIFDTooDeep =
    "Directories nested deeper than %d levels are not read.";
inline constexpr std::string_view rsTagDataOutside =
    "Data of tag $%.4x (%d bytes at offset %d) lie outside the EXIF block; tag skipped.";
inline constexpr std::string_view rsTooManyEntries =
    "Directories hold more entries than the EXIF block has room for; the rest is not read.";
inline constexpr std::string_view rsSecondMakerNote =
    "The EXIF directory holds more than one maker note; only the first is read.";
inline constexpr std::string_view rsUnknownTagSkipped =
    "Unknown tag $%.4x of datatype %d skipped.";
inline constexpr std::string_view rsThumbnailSkipped = "Thumbnail skipped: %s";
inline constexpr std::string_view rsMakerNoteError = "Maker note: %s";
inline constexpr std::string_view rsIncorrectStreamPosition = "Incorrect stream position";
inline constexpr std::string_view rsExifFormatNotSupported = "Image format not supported.";

// ---------------------------------------------------------------------------

class TBasicExifReader : public TBasicMetadataReader {
 public:
  using TBasicMetadataReader::TBasicMetadataReader;

  // Reads the TIFF header at the stream's position; true when valid, the
  // stream then standing at IFD0.
  bool ReadTiffHeader(TImgStream& stream, bool& bigEndian);
  uint16_t FixEndian16(uint16_t value) const;
  uint32_t FixEndian32(uint32_t value) const;

  virtual int AddTagFromEntry(TImgStream& stream, const TTagEntry& entry, const TBytes& bytes,
                              uint32_t parentID);
  virtual const TTagDef* FindTagDef(uint32_t tagID) const;
  virtual void ReadIFD(TImgStream& stream, uint32_t parentID);

  int64_t TiffBase = -1;
  bool BigEndian = false;

 protected:
  // Reads the directory at `position` (an absolute stream position) once:
  // false, with a warning, when it was read before or lies too deep.
  bool EnterIFD(TImgStream& stream, int64_t position, uint32_t parentID);
  TExifData& Data() const;

  // Sets the entry budget for a walk of the block from TiffBase on.
  void BeginWalk(TImgStream& stream);

  std::set<int64_t> FVisited;
  int FDepth = 0;
  // Entries the walk may still read; -1 unbounded. Directories that do not
  // overlap hold at most one entry per 12 bytes of the block: more are
  // directories starting inside one another, each of which would run to
  // the block's end.
  int64_t FEntriesLeft = -1;
  bool FEntriesSpent = false;  // its warning was given
  bool FFollowed = false;  // the last entry's directory was read by AddTagFromEntry
};

class TExifReader : public TBasicExifReader {
 public:
  explicit TExifReader(TImgInfo& imgInfo);

  bool ReadExifHeader(TImgStream& stream);
  void ReadFromStream(TImgStream& stream, TImgFormat format) override;
  int AddTagFromEntry(TImgStream& stream, const TTagEntry& entry, const TBytes& bytes,
                      uint32_t parentID) override;
  const TTagDef* FindTagDef(uint32_t tagID) const override;
  void ReadIFD(TImgStream& stream, uint32_t parentID) override;

  int64_t ThumbnailPos = -1;
  int32_t ThumbnailSize = 0;
  std::string ExifVersion;
  std::string Make;
  std::string Model;
  // Bytes of an IPTC block carried by IFD0; in a TIFF file they are read
  // into the image's IPTC data.
  TBytes IptcBytes;

 private:
  void ReadIptcTag();
  // A maker note was taken from this block: further MakerNote entries are
  // left out, each of them could make the note's walk run again.
  bool FMakerNoteTaken = false;
  bool FSecondMakerNoteWarned = false;
};

// The maker-note tag as read: remembers where its bytes stood.
class TReadMakerNoteTag : public TMakerNoteTag {
 public:
  static const TTagClassInfo Class;
  TReadMakerNoteTag(const TTagDef& def, TTagOptions options) : TMakerNoteTag(def, options) {}
  int64_t OriginalOffset = -1;  // from the TIFF header; -1 unknown
};

// ---------------------------------------------------------------------------

class TExifWriter : public TBasicMetadataWriter {
 public:
  explicit TExifWriter(TImgInfo& imgInfo);
  void WriteToStream(TImgStream& stream, TImgFormat format) override;

  bool BigEndian = false;
  int64_t TiffStart = 0;
  int64_t App1Start = -1;

 private:
  // The copy's TIFF block: the source's block with the changes of the
  // store patched in or appended. What grows goes into the zero bytes that
  // end the source's block, after everything the writer knows to be used,
  // when it fits there (the block keeps its length); else after the block.
  TBytes LayOutBlock();
  // The layout with new data from the block's free end (or after the block).
  TBytes LayOutBlock(bool intoFreeEnd);
};

// Fills the EXIF hooks of the metadata container.
void InstallExifCodecs(TMetadataCodecs& codecs);
