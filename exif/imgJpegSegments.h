#pragma once
// The one walk over the segments of a JPEG file, from the start-of-image
// marker to the start of scan. The loader, the merge of a copy and the
// check of a copy all see the segments through it.
//
// FF fill bytes and zero padding between segments are passed over; any
// other byte where a segment must start ends the walk as damaged (the
// segment before it holds a wrong length, and its payload is not searched
// for markers). Markers without a length field (RSTn, TEM, a second SOI)
// stand as segments of their own.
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
  bool Damaged = false;                // neither marker nor padding after a segment ended the walk
  int64_t DamagedAt = -1;              // the position of that byte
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
// The photo's EXIF segment: the first EXIF APP1 segment that holds a TIFF
// header (byte order and 42), the one the loader reads; a malformed one
// before it is carried as any other segment. Without such a segment, the
// first EXIF APP1 segment; nullptr when there is none.
const TJpegSegment* PhotoExifSegment(const TBytes& bytes, const TJpegLayout& layout);

// The bytes of a copy of the JPEG `source`: the source byte for byte, except
// that its EXIF segment (PhotoExifSegment) is replaced by `exifSegment` (a whole
// segment with marker and length; nothing when empty). Without an EXIF
// segment in the source, the new one stands after the leading APP0
// segments. Raises EImgMeta when the source has no scan or a segment is
// damaged or cut short.
TBytes JpegWithExifSegment(const TBytes& source, const TJpegLayout& layout,
                           const TBytes& exifSegment);

// The position after the EOI that ends the image data (the file's size when
// there is none).
int64_t JpegImageEnd(const TBytes& bytes, const TJpegLayout& layout);
// True when data other than padding (zero or FF bytes) follow the image's
// EOI: previews and AFCP blocks found through offsets from the file's start.
bool JpegHasTrailer(const TBytes& bytes, const TJpegLayout& layout);
