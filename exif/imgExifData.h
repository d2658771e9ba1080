#pragma once
// The EXIF data of one image: the tags of IFD0, IFD1, the EXIF, GPS and
// interoperability sub-directories and the maker note as typed tag objects,
// plus the bytes of the JPEG thumbnail.
//
// Tags are addressed by their 32-bit ID (directory word in the high 16 bits,
// TIFF tag number in the low 16 bits) or by name, optionally qualified by a
// group ("EXIF.ExifImageWidth", "Thumbnail.Orientation").
//
// Adding a tag of a sub-directory through AddTag also adds the pointer tags
// that lead to its directory, so a tag of a sub-directory is only in the
// store together with its parent pointer tag.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "exif/ExifTagDefs.h"
#include "exif/imgExifSpecialTags.h"
#include "exif/imgGlobal.h"
#include "exif/imgStream.h"
#include "exif/imgTags.h"

// Flags of a store that decide the options of the tags it creates.
using TExifDataOptions = uint8_t;
inline constexpr TExifDataOptions edoDecodeValue = 0x08;          // tags get toDecodeValue
inline constexpr TExifDataOptions edoTruncateLongValues = 0x10;   // tags get toTruncateLongValues
inline constexpr TExifDataOptions edoBinaryAsASCII = 0x20;        // tags get toBinaryAsASCII
// $01 is set as well; nothing asks for it.
inline constexpr TExifDataOptions DefaultExifDataOptions = 0x19;

enum TGPSCoordinate : uint8_t { gcLongitude = 0, gcLatitude = 1, gcAltitude = 2 };

// The largest thumbnail the store takes, in bytes.
inline constexpr int64_t MaxThumbnailSize = 65000;
// The longest chain of pointer tags AddTag places in front of a tag (IFD0 ->
// EXIF -> interoperability is two); a longer chain is refused.
inline constexpr int MaxPointerDepth = 8;

// Well-known tag IDs.
inline constexpr uint32_t ExifTagIDFocalLength = 0x8769920A;
inline constexpr uint32_t ExifTagIDFocalPlaneXResolution = 0x8769A20E;
inline constexpr uint32_t ExifTagIDFocalPlaneYResolution = 0x8769A20F;
inline constexpr uint32_t ExifTagIDFocalPlaneResolutionUnit = 0x8769A210;
inline constexpr uint32_t ExifTagIDFocalLengthIn35mmFilm = 0x8769A405;
inline constexpr uint32_t ExifTagIDResolutionUnit = 0x00010128;
inline constexpr uint32_t ExifTagIDThumbnailWidth = 0x00020100;
inline constexpr uint32_t ExifTagIDThumbnailHeight = 0x00020101;
inline constexpr uint32_t ExifTagIDThumbnailCompression = 0x00020103;
inline constexpr uint32_t ExifTagIDThumbnailOffset = 0x00020201;
inline constexpr uint32_t ExifTagIDThumbnailSize = 0x00020202;

// Messages.
inline constexpr std::string_view rsOnlyJpegThumbnail = "Only jpeg images accepted for thumbnail.";
inline constexpr std::string_view rsThumbnailTooLarge = "Thumbnail too large.";
inline constexpr std::string_view rsThumbnailReadError = "Could not read thumbnail image.";
inline constexpr std::string_view rsThumbnailWriteError = "Error writing thumbnail image to stream.";

class TExifData {
 public:
  // Rebuilds the global EXIF definitions, starts with an empty tag list.
  explicit TExifData(bool bigEndian);
  TExifData(const TExifData&) = delete;
  TExifData& operator=(const TExifData&) = delete;
  ~TExifData();

  // --- Tag store -----------------------------------------------------------

  // Puts the tag in place of a tag of the same ID (freed), else adds it with
  // AddTag. Returns the list index, or -1 when the tag could not be placed.
  int AddOrReplaceTag(std::unique_ptr<TTag> tag);
  // Appends the tag after the pointer tags its directory needs, adding those
  // that are missing. Returns the list index, or -1 (the tag is then freed)
  // when no pointer tag is defined for its directory, or the chain of
  // pointers is longer than MaxPointerDepth.
  int AddTag(std::unique_ptr<TTag> tag);
  // A tag of the definition's class with the store's tag options (and byte
  // order), added by AddTag; nullptr for no definition or a refused tag.
  TTag* AddTagFromDef(const TTagDef* def);

  // The tag of the ID; when absent, a new one from its definition; nullptr
  // when the ID has no definition.
  TTag* GetTagByID(uint32_t tagID);
  // The tag of the name; when absent, the tag of the named definition's ID,
  // else a new one from that definition; nullptr when there is none.
  TTag* GetTagByName(std::string_view name);
  // Never create.
  TTag* FindTagByID(uint32_t tagID) const;
  TTag* FindTagByName(std::string_view name) const;
  int IndexOfTagID(uint32_t tagID) const;
  // Letter case ignored. "Group.Name" looks only among the tags of the group
  // whose short or readable name is the group part.
  int IndexOfTagName(std::string_view name) const;
  // The first tag whose TIFF tag number equals the directory word of the
  // tag's ID, or nullptr.
  TTag* FindParentTag(const TTag* tag) const;
  TTag* GetTagByIndex(int index) const;
  int GetTagCount() const { return TagList.Count(); }
  // The tag options the store's flags give (without toBigEndian).
  TTagOptions GetTagOptions() const;

  // Values split out of a maker-note array: appended directly (no parent
  // rule), group tgExifMakerNote, read-only and volatile. Return the index.
  int AddMakerNoteIntegerTag(int32_t index, uint32_t tagID, std::string_view name, int32_t value,
                             std::string_view lookupTable, std::string_view formatString,
                             uint8_t tagType);
  int AddMakerNoteFloatTag(int32_t index, uint32_t tagID, std::string_view name, double value,
                           std::string_view formatString, uint8_t tagType);
  int AddMakerNoteStringTag(int32_t index, uint32_t tagID, std::string_view name,
                            const uint8_t* bytes, size_t byteCount, int32_t count,
                            std::string_view lookupTable);

  // --- Thumbnail -----------------------------------------------------------

  bool HasThumbnail() const { return !Thumbnail.empty(); }
  int64_t ThumbnailSize() const { return static_cast<int64_t>(Thumbnail.size()); }
  // Reads a JPEG thumbnail of `size` bytes (negative: the rest of the stream)
  // from the stream's position. With updateTags the IFD1 tags are replaced
  // by the thumbnail's compression, size and offset 0. Raises EImgMeta.
  void LoadThumbnailFromStream(TImgStream& stream, int64_t size, bool updateTags);
  // Writes the thumbnail bytes at the stream's position (nothing without one).
  void SaveThumbnailToStream(TImgStream& stream) const;
  // Empties the thumbnail and frees every tag of the thumbnail directory.
  void RemoveThumbnail();

  // --- Reading brackets ----------------------------------------------------

  void BeginReading();
  // The outermost end completes the 35 mm focal length, then calls
  // OnEndReading.
  void EndReading();

  // --- Views (never raise; 0 or NaN when a value is missing or unreadable) --

  // "ImageWidth", else "Exif.ExifImageWidth"; 0 when neither holds a value.
  int32_t GetImageWidth() const;
  int32_t GetImageHeight() const;
  // Low 8 bits of "Orientation"; 0 when absent.
  int32_t GetOrientation() const;
  // Decimal degrees (negative west and south) or metres (negative below sea
  // level); NaN when the value tag is absent or unreadable.
  double GetGPSPosition(TGPSCoordinate coordinate) const;
  // Stores |value| in the value tag and the sign in the reference tag,
  // creating both as needed. The tags' setters may raise.
  void SetGPSPosition(TGPSCoordinate coordinate, double value);

  // Adds FocalLengthIn35mmFilm (read-only, volatile) from the focal length,
  // the focal-plane resolution and the image size, when the image does not
  // carry it. Never raises.
  void FixFocalLengthTags();

  TTagList TagList;
  bool BigEndian = false;
  TBytes Thumbnail;
  // The pixel bytes of an uncompressed thumbnail in one strip (IFD1
  // StripOffsets and StripByteCounts); written again with IFD1.
  TBytes ThumbnailStrip;
  // The EXIF block read, from its TIFF header to the end of its segment, and
  // the IDs of the tags read from it: the writer lays the copy's block out
  // around these bytes (empty for data made in memory).
  TBytes SourceBlock;
  std::set<uint32_t> ReadTagIDs;
  int32_t ReadNesting = 0;
  TExifDataOptions Options = DefaultExifDataOptions;
  std::function<void()> OnBeginReading;
  std::function<void()> OnEndReading;

 private:
  int AddTagAtDepth(std::unique_ptr<TTag> tag, int depth);
  int AddOrReplaceTagAtDepth(std::unique_ptr<TTag> tag, int depth);
};
