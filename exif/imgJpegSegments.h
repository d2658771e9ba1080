#pragma once
// The one walk over the segments of a JPEG file, from the start-of-image
// marker to the start of scan. The loader, the merge of a copy and the
// check of a copy all see the segments through it.
//
// Bytes between segments that are not a marker (FF fill bytes, zero padding,
// garbage) are passed over up to the next FF that starts a marker; markers
// without a length field (RSTn, TEM, a second SOI) stand as segments of their
// own.
#include <cstdint>
#include <string>
#include <vector>

#include "exif/imgGlobal.h"
#include "exif/imgStream.h"

struct TJpegSegment {
  uint8_t Marker = 0;        // the byte after FF
  int64_t Start = 0;         // position of the FF
  int64_t PayloadStart = 0;  // after the length field (after the marker when it has none)
  int64_t Declared = 0;      // payload bytes the length field names
  int64_t Present = 0;       // payload bytes that exist in the file
  bool HasLength() const { return PayloadStart > Start + 2; }
  // Marker, length field and payload as the file gives them.
  int64_t WholeLength() const { return PayloadStart - Start + Present; }
};

struct TJpegLayout {
  std::vector<TJpegSegment> Segments;  // SOI excluded, up to the scan
  int64_t ScanStart = -1;              // the FF of the first SOS; -1 when none
  bool EndedAtEOI = false;             // an EOI came before any scan
  bool LengthTooSmall = false;         // a length field below 2 ended the walk
  uint8_t BadMarker = 0;               // the marker of that segment
  bool Truncated = false;              // a segment runs past the end of the file
};

// False when the stream does not start with FF D8. The stream's position is
// left behind the last byte examined.
bool WalkJpegSegments(TImgStream& stream, TJpegLayout& layout);
bool WalkJpegSegments(const TBytes& bytes, TJpegLayout& layout);

// Start-of-frame markers of every coding process (baseline, extended,
// progressive, lossless, hierarchical, arithmetic): C0-C3, C5-C7, C9-CB,
// CD-CF. C4 (DHT), C8 (JPG) and CC (DAC) are none.
bool IsStartOfFrame(uint8_t marker);
// An APP1 segment whose payload starts with "Exif\0\0".
bool IsExifSegment(const TBytes& bytes, const TJpegSegment& segment);

// The bytes of a copy of the JPEG `source`: SOI, every segment of the source
// in its order and byte for byte, except that the first EXIF APP1 segment is
// replaced by `exifSegment` (a whole segment with marker and length; nothing
// when empty), and then everything from the first SOS to the end of the
// source. Without an EXIF segment in the source, the new one stands after the
// leading APP0 segments. Raises EImgMeta when the source has no scan or a
// segment is cut short.
TBytes JpegWithExifSegment(const TBytes& source, const TJpegLayout& layout,
                           const TBytes& exifSegment);
