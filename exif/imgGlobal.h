#pragma once
// Shared declarations of the photo metadata library: tag groups and their
// names, the exception classes, value arrays, TIFF field types, the format
// settings used for every tag text, and a few constants.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------
// Tag groups: the directory or block a tag belongs to.

enum TTagGroup : uint8_t {
  tgUnknown,
  tgJFIF,
  tgExifPrimary,
  tgExifThumbnail,
  tgExifSub,
  tgExifInterop,
  tgExifGps,
  tgExifMakerNote,
  tgExifMakerNoteSub,
  tgIPTC,
};
inline constexpr int TagGroupCount = 10;

// Short names, used where a tag name is qualified by its group ("EXIF.Make").
inline constexpr std::string_view TagGroupNames[TagGroupCount] = {
    "",        "JFIF", "IFD0",      "IFD1",           "EXIF", "INTEROP",
    "GPS",     "MAKERNOTE", "MAKERNOTE_SUBIFD", "IPTC"};
// Readable names.
inline constexpr std::string_view TagGroupReadableNames[TagGroupCount] = {
    "",    "JPEG", "Primary",     "Thumbnail",          "EXIF", "InterOperability",
    "GPS", "Maker Notes", "Maker Notes Subdir", "IPTC"};

// ---------------------------------------------------------------------------
// Values

// The layout of a TIFF RATIONAL or SRATIONAL value.
struct TExifRational {
  int32_t Numerator = 0;
  int32_t Denominator = 0;
  friend bool operator==(const TExifRational&, const TExifRational&) = default;
};

using TExifIntegerArray = std::vector<int32_t>;
using TExifDoubleArray = std::vector<double>;
using TExifRationalArray = std::vector<TExifRational>;
using TBytes = std::vector<uint8_t>;

inline constexpr TExifRational ZeroRational{0, 1};

// ---------------------------------------------------------------------------
// Exceptions. Readers raise EImgMetaReader, writers EImgMetaWriter; the image
// container and the tag classes raise EImgMeta.

class EImgMeta : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class EImgMetaReader : public EImgMeta {
 public:
  using EImgMeta::EImgMeta;
};
class EImgMetaWriter : public EImgMeta {
 public:
  using EImgMeta::EImgMeta;
};
// The file's bytes could not be read (an I/O error of the system, not a
// fault of the data): raised by the file streams, never turned into a
// warning or into the end of the data.
class EImgReadError : public EImgMeta {
 public:
  using EImgMeta::EImgMeta;
};

// ---------------------------------------------------------------------------
// TIFF field types and the size of one element of each (0 for none).

inline constexpr uint8_t ttUInt8 = 1;       // BYTE
inline constexpr uint8_t ttString = 2;      // ASCII
inline constexpr uint8_t ttUInt16 = 3;      // SHORT
inline constexpr uint8_t ttUInt32 = 4;      // LONG
inline constexpr uint8_t ttURational = 5;   // RATIONAL
inline constexpr uint8_t ttSInt8 = 6;       // SBYTE
inline constexpr uint8_t ttUndefined = 7;   // UNDEFINED
inline constexpr uint8_t ttSInt16 = 8;      // SSHORT
inline constexpr uint8_t ttSInt32 = 9;      // SLONG
inline constexpr uint8_t ttSRational = 10;  // SRATIONAL
inline constexpr uint8_t ttSingle = 11;     // FLOAT
inline constexpr uint8_t ttDouble = 12;     // DOUBLE
inline constexpr uint8_t ttIFD = 13;        // IFD offset

inline constexpr uint8_t TagElementSize[14] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};

// Element size of a TIFF type; 0 for type 0 and types above 13.
constexpr uint32_t TagElementSizeOf(uint32_t tagType) {
  return tagType < 14 ? TagElementSize[tagType] : 0;
}

// ---------------------------------------------------------------------------
// Image formats and the metadata kinds a TImgInfo reads and writes.

enum TImgFormat : uint8_t { ifUnknown = 0, ifJpeg = 1, ifTiff = 2 };

using TMetadataKinds = uint8_t;
inline constexpr TMetadataKinds mdkExif = 0x01;              // EXIF with maker note
inline constexpr TMetadataKinds mdkExifNoMakerNotes = 0x02;  // EXIF without maker note
inline constexpr TMetadataKinds mdkIPTC = 0x04;              // APP13 IPTC block
inline constexpr TMetadataKinds mdkComment = 0x08;           // COM segment
inline constexpr TMetadataKinds DefaultMetadataKinds = mdkExif | mdkIPTC | mdkComment;

// ---------------------------------------------------------------------------
// Format settings of the library's texts, in place of the user's regional
// settings. Fixed; never read from the process locale.

struct TExifFormatSettings {
  char DecimalSeparator = '.';
  char ListSeparator = ',';
  char DateSeparator = '-';
  char TimeSeparator = ':';
  std::string_view ShortDateFormat = "yyyy-mm-dd";
  std::string_view LongDateFormat = "yyyy-mm-dd";
  std::string_view LongTimeFormat = "hh:nn:ss";
  std::string_view ShortTimeFormat = "hh:nn";
};
inline constexpr TExifFormatSettings ExifFormatSettings{};

// ---------------------------------------------------------------------------
// Constants

// Joins the values of a repeatable IPTC dataset for display.
inline constexpr std::string_view IptcMultiValueSeparator = ", ";
// Separates the items of a lookup table, and key from value text in an item.
inline constexpr char LookupItemSeparator = ',';
inline constexpr char LookupKeySeparator = ':';
// The element count at which a truncating tag text is cut and ends " [...]".
inline constexpr int MaxShownElements = 10;

// True when the text equals the group's short or readable name, ignoring
// the case of ASCII letters.
bool TagGroupHasName(TTagGroup group, std::string_view text);
// Equal texts, ignoring the case of the ASCII letters A to Z only.
bool SameTextAscii(std::string_view a, std::string_view b);
