// The JPEG segment walk and the composition of a copy from the source's segments.
#include "exif/imgJpegSegments.h"

#include <algorithm>
#include <cstring>

#include "exif/imgstrconsts.h"
#include "platform/RuntimeText.h"

namespace {

bool IsStandalone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8); }

}  // namespace

bool IsStartOfFrame(uint8_t marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool WalkJpegSegments(TImgStream& stream, TJpegLayout& layout) {
  layout = TJpegLayout();
  const int64_t size = stream.Size();
  uint8_t soi[2] = {0, 0};
  if (stream.Read(soi, 2) != 2 || soi[0] != 0xFF || soi[1] != 0xD8) return false;
  // Every pass moves the position on by at least one byte: the walk ends.
  while (stream.Position() < size) {
    uint8_t type = 0;
    bool sawFF = false;
    int64_t markerAt = -1;
    while (true) {
      if (stream.Read(&type, 1) != 1) return true;  // the stream ended
      if (type == 0xFF) {
        sawFF = true;
        markerAt = stream.Position() - 1;
      } else if (sawFF && type != 0x00) {  // FF 00 is no marker
        break;
      } else if (type != 0x00) {
        // Neither a marker nor padding where a segment must start: the
        // segment before it is damaged. Its payload is not searched for
        // markers (a thumbnail's would be taken for the photo's).
        layout.Damaged = true;
        layout.DamagedAt = stream.Position() - 1;
        return true;
      } else {
        sawFF = false;
      }
    }
    if (type == 0xD9) {
      layout.EndedAtEOI = true;
      return true;
    }
    if (type == 0xDA) {
      layout.ScanStart = markerAt;
      return true;
    }
    TJpegSegment s;
    s.Marker = type;
    s.Start = markerAt;
    s.PayloadStart = stream.Position();
    if (IsStandalone(type)) {
      layout.Segments.push_back(s);
      continue;
    }
    uint8_t lengthField[2];
    if (stream.Read(lengthField, 2) != 2) {
      layout.Truncated = true;
      return true;
    }
    const uint32_t length = uint32_t(lengthField[0]) << 8 | lengthField[1];
    if (length < 2) {
      layout.LengthTooSmall = true;
      layout.BadMarker = type;
      return true;
    }
    s.PayloadStart = stream.Position();
    s.Declared = length - 2;
    s.Present = std::min<int64_t>(s.Declared, std::max<int64_t>(0, size - s.PayloadStart));
    layout.Truncated = s.Present < s.Declared;
    layout.Segments.push_back(s);
    stream.SetPosition(s.PayloadStart + s.Declared);
  }
  return true;
}

bool WalkJpegSegments(const TBytes& bytes, TJpegLayout& layout) {
  // A view without a copy: the walk only reads.
  class TView : public TImgStream {
   public:
    explicit TView(const TBytes& b) : B(b) {}
    int64_t Read(void* buffer, int64_t count) override {
      const int64_t n = std::clamp<int64_t>(Size() - P, 0, count);
      if (n > 0) std::memcpy(buffer, B.data() + P, size_t(n));
      P += n;
      return n;
    }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Position() const override { return P; }
    void SetPosition(int64_t position) override { P = std::max<int64_t>(position, 0); }
    int64_t Size() const override { return int64_t(B.size()); }

   private:
    const TBytes& B;
    int64_t P = 0;
  } view(bytes);
  return WalkJpegSegments(view, layout);
}

bool IsExifSegment(const TBytes& bytes, const TJpegSegment& segment) {
  // The sixth byte is not looked at: a damaged one leaves the segment EXIF.
  return segment.Marker == 0xE1 && segment.Present >= 6 &&
         std::memcmp(bytes.data() + segment.PayloadStart, "Exif\0", 5) == 0;
}

const TJpegSegment* PhotoExifSegment(const TBytes& bytes, const TJpegLayout& layout) {
  const TJpegSegment* first = nullptr;
  for (const TJpegSegment& s : layout.Segments) {
    if (!IsExifSegment(bytes, s)) continue;
    if (first == nullptr) first = &s;
    if (s.Present < 6 + 8) continue;
    const uint8_t* h = bytes.data() + s.PayloadStart + 6;
    if ((h[0] == 'I' && h[1] == 'I' && h[2] == 42 && h[3] == 0) ||
        (h[0] == 'M' && h[1] == 'M' && h[2] == 0 && h[3] == 42))
      return &s;
  }
  return first;
}

TBytes JpegWithExifSegment(const TBytes& source, const TJpegLayout& layout,
                           const TBytes& exifSegment) {
  if (layout.LengthTooSmall)
    throw EImgMeta(Format(rsJpegSegmentLengthTooSmall, {int64_t{layout.BadMarker}}));
  if (layout.Damaged) throw EImgMeta(Format(rsJpegSegmentDamaged, {layout.DamagedAt}));
  if (layout.ScanStart < 0 || layout.Truncated)
    throw EImgMeta(std::string(rsJpegCompressedDataWriting));
  // The source's bytes as they stand around the EXIF segment, gaps, fill
  // bytes and every other segment included.
  int64_t cut = layout.ScanStart, rest = layout.ScanStart;
  const TJpegSegment* old = PhotoExifSegment(source, layout);
  if (old != nullptr) {
    cut = old->Start;
    rest = old->Start + old->WholeLength();
  } else {
    for (const TJpegSegment& s : layout.Segments)
      if (s.Marker != 0xE0) {
        cut = rest = s.Start;
        break;
      }
  }
  TBytes out;
  out.reserve(source.size() + exifSegment.size());
  out.insert(out.end(), source.begin(), source.begin() + cut);
  out.insert(out.end(), exifSegment.begin(), exifSegment.end());
  out.insert(out.end(), source.begin() + rest, source.end());
  return out;
}

int64_t JpegImageEnd(const TBytes& bytes, const TJpegLayout& layout) {
  const size_t n = bytes.size();
  if (layout.ScanStart < 0) return int64_t(n);
  size_t pos = size_t(layout.ScanStart);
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
    if (marker == 0xD9) return int64_t(pos + 2);
    if (pos + 4 > n) break;
    const size_t length = size_t(bytes[pos + 2]) << 8 | bytes[pos + 3];
    if (length < 2 || length > n - pos - 2) break;
    pos += 2 + length;
  }
  return int64_t(n);
}

bool JpegHasTrailer(const TBytes& bytes, const TJpegLayout& layout) {
  const int64_t end = JpegImageEnd(bytes, layout);
  return std::any_of(bytes.begin() + end, bytes.end(), [](uint8_t b) { return b != 0x00 && b != 0xFF; });
}
