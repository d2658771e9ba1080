#pragma once
// The Photoshop APP13 segment of a JPEG photo: reading its image-resource
// blocks and IPTC datasets into the image's TIptcData, and writing them back.
//
// APP13: FF ED, length, "Photoshop 3.0\0", then blocks "8BIM", identifier
// (2), name (length byte and characters, padded to an even size), data size
// (4), data (padded to an even size; the pad is not counted). The IPTC block
// ($0404) holds datasets: $1C, record, dataset, size (2; with bit 15 set the
// low bits give the length of an extended size that follows), data.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "exif/imgMetadata.h"

class TTag;
class TIptcData;

inline constexpr std::string_view IptcSignature{"Photoshop 3.0\0", 14};
inline constexpr std::string_view IptcResourceSignature = "8BIM";
// ESC % G: the datasets' texts are UTF-8.
inline constexpr std::string_view IptcUtf8CharacterSet = "\x1B%G";

inline constexpr std::string_view rsIptcIncorrectFileStructure = "Incorrect file structure";
inline constexpr std::string_view rsIptcNoSignature = "No valid IPTC signature";
inline constexpr std::string_view rsIptcNoValidFile = "No valid IPTC file";
inline constexpr std::string_view rsIptcExtendedDataSize =
    "Data size %d not supported for an IPTC extended dataset.";
inline constexpr std::string_view rsIptcUnsupportedType = "Tag \"%s\" has an unsupported type.";
inline constexpr std::string_view rsIptcImageFormatNotSupported = "Image format not supported.";
inline constexpr std::string_view rsIptcResourceNameTooLong = "Image resource name \"%s\" too long.";
inline constexpr std::string_view rsIptcBlockTruncated =
    "Image resource block $%.4x runs past the end of the IPTC segment.";
inline constexpr std::string_view rsIptcDatasetTruncated =
    "IPTC dataset %d:%d runs past the end of the IPTC block.";

// Reads damaged segments as far as they are sound: what cannot be read ends
// the walk with a warning, and the rest of the image's data stays.
class TIPTCReader : public TBasicMetadataReader {
 public:
  using TBasicMetadataReader::TBasicMetadataReader;
  // The stream stands at the signature (behind the length field); it is
  // read to its end.
  void ReadFromStream(TImgStream& stream, TImgFormat format) override;
  // Decodes the datasets of an IPTC block into the image's TIptcData (made
  // when absent); its tags are replaced, its resource blocks stay. Also for
  // the IPTC tag of a TIFF directory.
  void ReadIptcData(const uint8_t* data, size_t size);
  void ReadIptcData(const TBytes& data) { ReadIptcData(data.data(), data.size()); }

 private:
  // The resource blocks of a segment's payload behind the signature (with
  // the start of a block cut at the end of the segment before in front).
  void ReadBlocks(const TBytes& bytes);
  // Adds the datasets to the tags read so far.
  void ReadDatasets(const uint8_t* data, size_t size);
};

class TIPTCWriter : public TBasicMetadataWriter {
 public:
  explicit TIPTCWriter(TImgInfo& imgInfo) : TBasicMetadataWriter(imgInfo) {}
  // Writes the whole APP13 segment (marker included) at the stream's
  // position; the source's segments when the data have not changed.
  void WriteToStream(TImgStream& stream, TImgFormat format) override;

  // The segment's payload (from the signature on) made of the data.
  TBytes BuildPayload(const TIptcData& data);
  // The datasets of the IPTC block made of the tags.
  TBytes BuildIptcBlock(const TIptcData& data);

  int64_t SegmentStart = -1;

 private:
  void WriteResourceHeader(TBytes& out, uint16_t identifier, const std::string& name);
  void WriteIptcTag(TBytes& out, const TTag& tag, bool utf8);
};
