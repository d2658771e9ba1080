// The tag-by-tag and segment-by-segment proof of a photo copy.
#include "exif/imgJpegCopyCheck.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "exif/ExifTagDefs.h"
#include "exif/imgExifReadWrite.h"
#include "exif/imgJpegSegments.h"
#include "exif/imgMakerNotes.h"
#include "exif/imgTags.h"
#include "platform/RuntimeText.h"

namespace {

constexpr uint32_t kIfd0Word = 0x0001, kIfd1Word = 0x0002, kExifWord = 0x8769, kGpsWord = 0x8825,
                   kInteropWord = 0xA005;
constexpr uint16_t kMakerNoteTag = 0x927C, kThumbnailOffset = 0x0201, kThumbnailLength = 0x0202,
                   kStripOffsets = 0x0111, kStripByteCounts = 0x0117;

struct TRawEntry {
  uint16_t Type = 0;
  uint32_t Count = 0;
  uint32_t Field = 0;  // the value field as a number (the offset of a value stored apart)
  TBytes Value;        // count * element size bytes
};

// The directories of one EXIF block, by directory word.
struct TRawExif {
  bool BigEndian = false;
  TBytes Tiff;  // from the TIFF header to the end of the segment
  std::map<uint32_t, std::map<uint16_t, TRawEntry>> Dirs;

  uint32_t U16(size_t at) const {
    return BigEndian ? uint32_t(Tiff[at]) << 8 | Tiff[at + 1] : uint32_t(Tiff[at + 1]) << 8 | Tiff[at];
  }
  uint32_t U32(size_t at) const {
    return BigEndian ? U16(at) << 16 | U16(at + 2) : U16(at + 2) << 16 | U16(at);
  }

  // Reads the directory at `offset` as the EXIF reader does: entries of a
  // bad type and values outside the block are skipped (they cannot be kept).
  void ReadDir(uint32_t word, size_t offset, std::set<size_t>& visited, int depth) {
    if (depth > MaxIFDDepth || offset + 2 > Tiff.size() || !visited.insert(offset).second) return;
    const uint32_t count = U16(offset);
    auto& dir = Dirs[word];
    size_t p = offset + 2;
    for (uint32_t i = 0; i < count && p + 12 <= Tiff.size(); ++i, p += 12) {
      static constexpr uint8_t kZero[12] = {};
      if (std::memcmp(Tiff.data() + p, kZero, 12) == 0) continue;
      const uint16_t tag = uint16_t(U16(p));
      TRawEntry e;
      e.Type = uint16_t(U16(p + 2));
      if (tag == 0 && e.Type == 0) break;
      if (e.Type < 1 || e.Type > 13) continue;
      e.Count = U32(p + 4);
      e.Field = U32(p + 8);
      const uint64_t bytes = uint64_t(e.Count) * TagElementSizeOf(e.Type);
      if (bytes <= 4) {
        e.Value.assign(Tiff.begin() + long(p + 8), Tiff.begin() + long(p + 8 + bytes));
      } else {
        if (e.Field + bytes > Tiff.size()) continue;
        e.Value.assign(Tiff.begin() + long(e.Field), Tiff.begin() + long(e.Field + bytes));
      }
      const bool pointer = (word == kIfd0Word && (tag == kExifWord || tag == kGpsWord)) ||
                           (word == kExifWord && tag == kInteropWord);
      if (pointer) {
        const uint32_t at = e.Type == ttUInt16 ? U16(p + 8) : e.Field;
        ReadDir(tag, at, visited, depth + 1);
      }
      dir[tag] = std::move(e);
    }
    if (word == kIfd0Word && p + 4 <= Tiff.size()) {
      const uint32_t next = U32(p);
      if (next != 0) ReadDir(kIfd1Word, next, visited, depth + 1);
    }
  }

  bool Read(const TBytes& file, const TJpegSegment& segment) {
    if (segment.Present < 6 + 8) return false;
    Tiff.assign(file.begin() + segment.PayloadStart + 6,
                file.begin() + segment.PayloadStart + segment.Present);
    if (Tiff[0] == 'M' && Tiff[1] == 'M')
      BigEndian = true;
    else if (Tiff[0] == 'I' && Tiff[1] == 'I')
      BigEndian = false;
    else
      return false;
    if (U16(2) != 42) return false;
    std::set<size_t> visited;
    ReadDir(kIfd0Word, U32(4), visited, 1);
    return true;
  }

  // The first value of a SHORT or LONG entry.
  uint64_t Number(const TRawEntry& e) const {
    if (e.Type == ttUInt16 && e.Value.size() >= 2)
      return BigEndian ? uint32_t(e.Value[0]) << 8 | e.Value[1] : uint32_t(e.Value[1]) << 8 | e.Value[0];
    return e.Field;
  }

  // `length` bytes at `offset` of the block; empty when they lie outside.
  TBytes At(uint64_t offset, uint64_t length) const {
    if (offset + length > Tiff.size()) return {};
    return TBytes(Tiff.begin() + long(offset), Tiff.begin() + long(offset + length));
  }
};

std::string DirName(uint32_t word) {
  switch (word) {
    case kIfd0Word: return "IFD0";
    case kIfd1Word: return "IFD1";
    case kExifWord: return "EXIF";
    case kGpsWord: return "GPS";
    case kInteropWord: return "interoperability";
    default: return "directory " + IntToHex(int64_t(word), 4);
  }
}

std::string TagName(uint32_t word, uint16_t tag) {
  const uint32_t id = word << 16 | tag;
  const TTagDef* def = FindExifTagDef(id);
  const std::string name = def != nullptr && !def->Name.empty() ? def->Name + " " : std::string();
  return DirName(word) + " " + name + "($" + IntToHex(int64_t(tag), 4) + ")";
}

const TJpegSegment* FirstExif(const TBytes& bytes, const TJpegLayout& layout) {
  for (const TJpegSegment& s : layout.Segments)
    if (IsExifSegment(bytes, s)) return &s;
  return nullptr;
}

// The segments other than the first EXIF one, each as its bytes.
std::vector<TBytes> KeptSegments(const TBytes& bytes, const TJpegLayout& layout) {
  std::vector<TBytes> out;
  const TJpegSegment* exif = FirstExif(bytes, layout);
  for (const TJpegSegment& s : layout.Segments) {
    if (&s == exif || s.Marker == 0xD8) continue;
    out.emplace_back(bytes.begin() + s.Start, bytes.begin() + s.Start + s.WholeLength());
  }
  return out;
}

void CompareExif(const TRawExif& a, const TRawExif& b, const std::set<uint32_t>& changed,
                 std::vector<std::string>& errors) {
  for (const auto& [word, dir] : a.Dirs) {
    const auto copyDir = b.Dirs.find(word);
    for (const auto& [tag, e] : dir) {
      if (changed.count(word << 16 | tag)) continue;
      const std::string name = TagName(word, tag);
      const TRawEntry* c = nullptr;
      if (copyDir != b.Dirs.end())
        if (auto it = copyDir->second.find(tag); it != copyDir->second.end()) c = &it->second;
      if (c == nullptr) {
        errors.push_back("tag lost in the copy: " + name);
        continue;
      }
      const bool pointer = b.Dirs.count(tag) && ((word == kIfd0Word && (tag == kExifWord || tag == kGpsWord)) ||
                                                 (word == kExifWord && tag == kInteropWord));
      if (pointer) continue;  // its directory is compared in turn
      if (word == kIfd1Word && tag == kThumbnailOffset) {
        const auto length = dir.find(kThumbnailLength);
        const auto copyLength = copyDir->second.find(kThumbnailLength);
        if (length == dir.end() || copyLength == copyDir->second.end()) continue;
        const TBytes thumb = a.At(a.Number(e), a.Number(length->second));
        if (!thumb.empty() && thumb != b.At(b.Number(*c), b.Number(copyLength->second)))
          errors.push_back("thumbnail image differs in the copy: " + name);
        continue;
      }
      if (word == kIfd1Word && tag == kStripOffsets && e.Count == 1) {
        // An uncompressed thumbnail: its strip's bytes, wherever they stand.
        const auto length = dir.find(kStripByteCounts);
        const auto copyLength = copyDir->second.find(kStripByteCounts);
        if (length == dir.end() || copyLength == copyDir->second.end()) continue;
        const TBytes strip = a.At(a.Number(e), a.Number(length->second));
        if (!strip.empty() && strip != b.At(b.Number(*c), b.Number(copyLength->second)))
          errors.push_back("thumbnail strip differs in the copy: " + name);
        continue;
      }
      if (c->Type != e.Type || c->Count != e.Count) {
        errors.push_back("tag changed in the copy (type or count): " + name);
        continue;
      }
      if (word == kExifWord && tag == kMakerNoteTag && e.Value.size() > 4) {
        const uint64_t end = uint64_t(e.Field) + e.Value.size();
        const TBytes following =
            a.At(end, std::min<uint64_t>(a.Tiff.size() - end, uint64_t(MaxJpegSegmentLength)));
        std::string warning;
        const TBytes moved = RelocateMakerNote(e.Value, following, e.Field, c->Field, a.BigEndian, warning);
        if (!warning.empty() || moved != b.At(c->Field, moved.size()))
          errors.push_back("maker note differs in the copy: " + name);
        continue;
      }
      if (c->Value != e.Value) errors.push_back("tag value changed in the copy: " + name);
    }
  }
}

}  // namespace

std::vector<std::string> CompareJpegCopy(const TBytes& source, const TBytes& copy,
                                         const std::set<uint32_t>& changed) {
  std::vector<std::string> errors;
  TJpegLayout a, b;
  if (!WalkJpegSegments(source, a) || a.ScanStart < 0) {
    errors.push_back("the source is no JPEG image with a scan");
    return errors;
  }
  if (!WalkJpegSegments(copy, b) || b.ScanStart < 0) {
    errors.push_back("the copy is no JPEG image with a scan");
    return errors;
  }
  const std::vector<TBytes> keptA = KeptSegments(source, a), keptB = KeptSegments(copy, b);
  size_t j = 0;
  for (size_t i = 0; i < keptA.size(); ++i) {
    while (j < keptB.size() && keptB[j] != keptA[i]) ++j;
    if (j == keptB.size()) {
      errors.push_back("segment lost or changed in the copy: " + std::to_string(i + 1) +
                       ". segment of the source (marker FF" +
                       IntToHex(int64_t(keptA[i][1]), 2) + ")");
      j = 0;
    } else {
      ++j;
    }
  }
  if (keptB.size() != keptA.size())
    errors.push_back("the copy has " + std::to_string(keptB.size()) + " segments besides EXIF, the source " +
                     std::to_string(keptA.size()));
  if (source.size() - size_t(a.ScanStart) != copy.size() - size_t(b.ScanStart) ||
      !std::equal(source.begin() + a.ScanStart, source.end(), copy.begin() + b.ScanStart))
    errors.push_back("image data differ from the source");

  const TJpegSegment* exifA = FirstExif(source, a);
  if (exifA == nullptr) return errors;
  TRawExif rawA;
  if (!rawA.Read(source, *exifA)) return errors;  // nothing the reader could keep
  const TJpegSegment* exifB = FirstExif(copy, b);
  TRawExif rawB;
  if (exifB == nullptr || !rawB.Read(copy, *exifB)) {
    errors.push_back("EXIF data lost in the copy");
    return errors;
  }
  CompareExif(rawA, rawB, changed, errors);
  return errors;
}
