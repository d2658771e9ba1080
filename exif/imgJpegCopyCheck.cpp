// The tag-by-tag and segment-by-segment proof of a photo copy.
#include "exif/imgJpegCopyCheck.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string_view>

#include "exif/ExifTagDefs.h"
#include "exif/imgExifReadWrite.h"
#include "exif/imgJpegSegments.h"
#include "exif/imgTags.h"
#include "platform/RuntimeText.h"

namespace {

constexpr uint32_t kIfd0Word = 0x0001, kIfd1Word = 0x0002, kExifWord = 0x8769, kGpsWord = 0x8825,
                   kInteropWord = 0xA005;
constexpr uint16_t kMakerNoteTag = 0x927C, kSubIFDs = 0x014A;
// Entries that give where data stand, with the entry that gives their
// lengths: JPEG thumbnails (IFD1, and IFD0's JPEG pair), strips and tiles.
constexpr std::pair<uint16_t, uint16_t> kOffsetPairs[] = {
    {0x0201, 0x0202}, {0x0111, 0x0117}, {0x0144, 0x0145}};

struct TRawEntry {
  uint16_t Tag = 0;
  uint16_t Type = 0;
  uint32_t Count = 0;
  uint32_t Field = 0;  // the value field as a number (the offset of a value stored apart)
  TBytes Value;        // count * element size bytes; empty when they lie outside the block
  bool Apart = false;  // the value stands apart from the entry
};

struct TRawDir {
  uint32_t Word = 0;  // the directory word of the tags it holds (0: none asked to change)
  uint32_t Count = 0;  // the entry count it states
  bool Cut = false;    // its entries run past the end of the block
  uint32_t BadTypes = 0;  // entries of a bad type
  std::vector<TRawEntry> Entries;
};

// The directories of one EXIF block, by name (IFD0, IFD1, IFD2, ..., EXIF,
// GPS, INTEROP, sub-IFDs), each reached from the TIFF header as a reader
// reaches it.
struct TRawExif {
  bool BigEndian = false;
  TBytes Tiff;  // from the TIFF header to the end of the segment
  std::map<std::string, TRawDir> Dirs;
  std::set<std::string> Unreadable;  // pointed at, but not inside the block
  std::vector<std::string> Twice;    // reached a second time
  std::map<size_t, std::string> Visited;

  uint32_t U16(size_t at) const {
    return BigEndian ? uint32_t(Tiff[at]) << 8 | Tiff[at + 1] : uint32_t(Tiff[at + 1]) << 8 | Tiff[at];
  }
  uint32_t U32(size_t at) const {
    return BigEndian ? U16(at) << 16 | U16(at + 2) : U16(at + 2) << 16 | U16(at);
  }

  // Reads the directory at `offset`: an entry of a bad type (tag 0 and type
  // 0 among them) costs that entry alone; every pointer is followed.
  void ReadDir(const std::string& name, uint32_t word, uint64_t offset, int depth) {
    if (depth > MaxIFDDepth) return;
    if (offset < 8 || offset + 2 > Tiff.size()) {
      Unreadable.insert(name);
      return;
    }
    if (const auto [it, fresh] = Visited.emplace(size_t(offset), name); !fresh) {
      Twice.push_back(name + " (also " + it->second + ")");
      return;
    }
    const uint32_t count = U16(size_t(offset));
    TRawDir& dir = Dirs[name];
    dir.Word = word;
    dir.Count = count;
    size_t p = size_t(offset) + 2;
    for (uint32_t i = 0; i < count && p + 12 <= Tiff.size(); ++i, p += 12) {
      TRawEntry e;
      e.Tag = uint16_t(U16(p));
      e.Type = uint16_t(U16(p + 2));
      if (e.Type < 1 || e.Type > 13) {
        ++dir.BadTypes;
        continue;
      }
      e.Count = U32(p + 4);
      e.Field = U32(p + 8);
      const uint64_t bytes = uint64_t(e.Count) * TagElementSizeOf(e.Type);
      e.Apart = bytes > 4;
      if (!e.Apart)
        e.Value.assign(Tiff.begin() + long(p + 8), Tiff.begin() + long(p + 8 + bytes));
      else if (e.Field + bytes <= Tiff.size())
        e.Value.assign(Tiff.begin() + long(e.Field), Tiff.begin() + long(e.Field + bytes));
      const uint32_t at = e.Type == ttUInt16 ? U16(p + 8) : e.Field;
      const std::string tagHex = IntToHex(int64_t(e.Tag), 4);
      if (word == kIfd0Word && e.Tag == kExifWord)
        ReadDir("EXIF", kExifWord, at, depth + 1);
      else if (word == kIfd0Word && e.Tag == kGpsWord)
        ReadDir("GPS", kGpsWord, at, depth + 1);
      else if (word == kExifWord && e.Tag == kInteropWord)
        ReadDir("INTEROP", kInteropWord, at, depth + 1);
      else if (e.Tag == kSubIFDs && (e.Type == ttUInt32 || e.Type == ttIFD) && e.Tag != kMakerNoteTag) {
        for (uint32_t k = 0; k < e.Count && (!e.Apart || (k + 1) * 4 <= e.Value.size()); ++k)
          ReadDir(name + ".SubIFD" + std::to_string(k + 1), 0,
                  e.Apart ? U32(e.Field + 4 * k) : e.Field, depth + 1);
      } else if (e.Type == ttIFD && e.Count == 1) {
        ReadDir(name + "." + tagHex, 0, e.Field, depth + 1);
      }
      dir.Entries.push_back(std::move(e));
    }
    dir.Cut = uint64_t(offset) + 2 + 12 * uint64_t(count) > Tiff.size();
    if (name.rfind("IFD", 0) == 0 && name.find('.') == std::string::npos && p + 4 <= Tiff.size()) {
      // The chain of images: IFD0, IFD1 (the thumbnail), IFD2, ...
      const uint32_t next = U32(p);
      const int index = std::stoi(name.substr(3)) + 1;
      if (next != 0 && index < 16)
        ReadDir("IFD" + std::to_string(index), index == 1 ? kIfd1Word : 0, next, depth + 1);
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
    ReadDir("IFD0", kIfd0Word, U32(4), 1);
    return true;
  }

  // The values of a SHORT or LONG entry.
  std::vector<uint64_t> Numbers(const TRawEntry& e) const {
    std::vector<uint64_t> out;
    const size_t size = e.Type == ttUInt16 ? 2 : 4;
    if (e.Type != ttUInt16 && e.Type != ttUInt32) return out;
    for (size_t i = 0; i + size <= e.Value.size(); i += size) {
      const uint8_t* b = e.Value.data() + i;
      out.push_back(size == 2 ? (BigEndian ? uint32_t(b[0]) << 8 | b[1] : uint32_t(b[1]) << 8 | b[0])
                              : (BigEndian ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                                           : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]));
    }
    return out;
  }

  // True when `length` bytes at `offset` lie inside the block.
  bool Inside(uint64_t offset, uint64_t length) const { return offset + length <= Tiff.size(); }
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

// The segments other than the photo's EXIF one, each as its bytes.
std::vector<TBytes> KeptSegments(const TBytes& bytes, const TJpegLayout& layout) {
  std::vector<TBytes> out;
  const TJpegSegment* exif = PhotoExifSegment(bytes, layout);
  for (const TJpegSegment& s : layout.Segments) {
    if (&s == exif) continue;
    out.emplace_back(bytes.begin() + s.Start, bytes.begin() + s.Start + s.WholeLength());
  }
  return out;
}

std::string EntryName(const std::string& dir, uint32_t word, uint16_t tag) {
  if (word != 0) return TagName(word, tag);
  return dir + " ($" + IntToHex(int64_t(tag), 4) + ")";
}

bool IsPointer(uint32_t word, const TRawEntry& e) {
  return (word == kIfd0Word && (e.Tag == kExifWord || e.Tag == kGpsWord)) ||
         (word == kExifWord && e.Tag == kInteropWord) || e.Tag == kSubIFDs || e.Type == ttIFD;
}

// The directory a pointer of the EXIF, GPS or interoperability directory
// leads to; empty for other entries.
std::string ChildName(uint32_t word, uint16_t tag) {
  if (word == kIfd0Word && tag == kExifWord) return "EXIF";
  if (word == kIfd0Word && tag == kGpsWord) return "GPS";
  if (word == kExifWord && tag == kInteropWord) return "INTEROP";
  return {};
}

// The tags a copy gives a directory that had none (IFD0 of EXIF data made
// anew, a new EXIF directory), as readers require them.
bool RequiredOfNewDirectory(uint32_t word, uint16_t tag) {
  static const std::set<uint32_t> kRequired = {0x0001011A, 0x0001011B, 0x00010128, 0x00010213,
                                               0x87699000, 0x87699101, 0x8769A000, 0x8769A001,
                                               0x8769A002, 0x8769A003};
  return kRequired.count(word << 16 | tag) != 0;
}

void CompareExif(const TRawExif& a, const TRawExif& b, const std::set<uint32_t>& changed,
                 std::vector<std::string>& errors) {
  for (const std::string& name : b.Twice) errors.push_back("directory reached twice in the copy: " + name);
  for (const std::string& name : b.Unreadable)
    if (!a.Unreadable.count(name)) errors.push_back("a pointer of the copy leads outside its block: " + name);
  // What a directory of the copy holds beyond its source's (none for a new
  // one): entries past the block's end or of a bad type, and tags nobody
  // asked for.
  for (const auto& [name, copyDir] : b.Dirs) {
    const auto source = a.Dirs.find(name);
    const TRawDir* src = source == a.Dirs.end() ? nullptr : &source->second;
    if (copyDir.Cut && (src == nullptr || !src->Cut))
      errors.push_back("directory cut short in the copy: " + name);
    if (copyDir.BadTypes > (src == nullptr ? 0u : src->BadTypes))
      errors.push_back("entry of a bad type in the copy: " + name);
    const uint32_t word = copyDir.Word;
    const bool wasEmpty = src == nullptr || src->Entries.empty();
    std::map<uint16_t, size_t> had;
    if (src != nullptr)
      for (const TRawEntry& e : src->Entries) ++had[e.Tag];
    for (const TRawEntry& c : copyDir.Entries) {
      if (had[c.Tag] > 0) {
        --had[c.Tag];
        continue;
      }
      if (word != 0 && changed.count(word << 16 | c.Tag)) continue;
      if (const std::string child = ChildName(word, c.Tag); !child.empty() && !a.Dirs.count(child)) {
        // A pointer to a directory the source lacks, as readers look for it.
        if (c.Count != 1 || (c.Type != ttUInt32 && c.Type != ttIFD))
          errors.push_back("tag changed in the copy (type or count): " + EntryName(name, word, c.Tag));
        continue;
      }
      if (word != 0 && wasEmpty && RequiredOfNewDirectory(word, c.Tag)) continue;
      errors.push_back("tag added in the copy: " + EntryName(name, word, c.Tag));
    }
  }
  for (const std::string& name : a.Unreadable)
    if (b.Dirs.count(name)) errors.push_back("a pointer of the source lands on new data in the copy: " + name);
  // A pointer that found an empty directory (its count and next pointer
  // zero) and, unchanged, finds other bytes there in the copy.
  auto offsetOf = [](const TRawExif& x, const std::string& name) -> int64_t {
    for (const auto& [offset, n] : x.Visited)
      if (n == name) return int64_t(offset);
    return -1;
  };
  for (const auto& [name, dir] : a.Dirs)
    if (const int64_t at = offsetOf(a, name);
        dir.Count == 0 && b.Dirs.count(name) && at == offsetOf(b, name) &&
        (!b.Inside(uint64_t(at), 6) || !a.Inside(uint64_t(at), 6) ||
         !std::equal(a.Tiff.begin() + at, a.Tiff.begin() + at + 6, b.Tiff.begin() + at)))
      errors.push_back("a pointer of the source lands on new data in the copy: " + name);
  for (const auto& [name, dir] : a.Dirs) {
    const auto copyDir = b.Dirs.find(name);
    if (copyDir == b.Dirs.end()) {
      if (!dir.Entries.empty()) errors.push_back("directory lost in the copy: " + name);
      continue;
    }
    const uint32_t word = dir.Word;
    // The n-th entry of a tag in the source is compared with the n-th of the copy.
    std::map<uint16_t, std::vector<const TRawEntry*>> copyEntries;
    for (const TRawEntry& c : copyDir->second.Entries) copyEntries[c.Tag].push_back(&c);
    std::map<uint16_t, size_t> seen;
    auto find = [&](const std::vector<TRawEntry>& entries, uint16_t tag) -> const TRawEntry* {
      for (const TRawEntry& e : entries)
        if (e.Tag == tag) return &e;
      return nullptr;
    };
    for (const TRawEntry& e : dir.Entries) {
      const size_t n = seen[e.Tag]++;
      if (word != 0 && changed.count(word << 16 | e.Tag)) continue;
      const std::string entry = EntryName(name, word, e.Tag);
      const auto it = copyEntries.find(e.Tag);
      if (it == copyEntries.end() || it->second.size() <= n) {
        errors.push_back("tag lost in the copy: " + entry);
        continue;
      }
      const TRawEntry& c = *it->second[n];
      if (IsPointer(word, e) && (e.Tag != kSubIFDs || e.Count == 1)) {
        // Compared as a directory; it may be written as a LONG, as readers
        // look for it.
        if (c.Count != e.Count || (c.Type != e.Type && c.Type != ttUInt32))
          errors.push_back("tag changed in the copy (type or count): " + entry);
        continue;
      }
      if (c.Type != e.Type || c.Count != e.Count) {
        errors.push_back("tag changed in the copy (type or count): " + entry);
        continue;
      }
      if (e.Tag == kMakerNoteTag && word == kExifWord) {
        // Whatever its make, the note keeps its bytes and its place.
        if (c.Field != e.Field || c.Value != e.Value)
          errors.push_back("maker note differs in the copy: " + entry);
        continue;
      }
      if (c.Value != e.Value || (e.Apart && c.Field != e.Field))
        errors.push_back("tag value changed in the copy: " + entry);
    }
    for (const auto& [offsetTag, lengthTag] : kOffsetPairs) {
      const TRawEntry *o = find(dir.Entries, offsetTag), *l = find(dir.Entries, lengthTag);
      const TRawEntry *co = find(copyDir->second.Entries, offsetTag),
                      *cl = find(copyDir->second.Entries, lengthTag);
      if (o == nullptr || l == nullptr || co == nullptr || cl == nullptr) continue;
      const std::vector<uint64_t> at = a.Numbers(*o), length = a.Numbers(*l), copyAt = b.Numbers(*co),
                                  copyLength = b.Numbers(*cl);
      for (size_t i = 0; i < at.size() && i < length.size(); ++i) {
        if (length[i] == 0 || !a.Inside(at[i], length[i])) continue;  // its offsets are compared above
        const bool same = i < copyAt.size() && i < copyLength.size() && copyLength[i] == length[i] &&
                          b.Inside(copyAt[i], length[i]) &&
                          std::equal(a.Tiff.begin() + long(at[i]), a.Tiff.begin() + long(at[i] + length[i]),
                                     b.Tiff.begin() + long(copyAt[i]));
        if (!same) {
          errors.push_back((offsetTag == 0x0201 ? "thumbnail image differs in the copy: "
                                                : "image data of a directory differ in the copy: ") +
                           EntryName(name, word, offsetTag));
          break;
        }
      }
    }
  }
}

// Where the directory of a maker note stands and its byte order, for the
// notes whose layout the readers know and whose offsets count from the TIFF
// header: Canon, Casio (bare or after "QVC\0\0\0", big-endian), Epson
// ("EPSON\0..."), Minolta, Olympus ("OLYMP\0\1\0", "OLYMP\0\2\0") and
// Sanyo ("SANYO\0\1\0"). Others (offsets from the note, or of no known
// layout) give nothing.
struct TNoteLayout {
  size_t DirAt = 0;  // from the note's first byte
  bool BigEndian = false;
};
std::optional<TNoteLayout> TiffRelativeNoteLayout(std::string make, const TBytes& note, bool exifBigEndian) {
  for (char& c : make) c = char(std::toupper(static_cast<unsigned char>(c)));
  auto starts = [&](std::string_view head) {
    return note.size() >= head.size() && std::memcmp(note.data(), head.data(), head.size()) == 0;
  };
  using namespace std::string_view_literals;
  if (make.find("CANON") != std::string::npos) return TNoteLayout{0, exifBigEndian};
  if (make.find("CASIO") != std::string::npos) {
    if (starts("QVC\0\0\0"sv)) return TNoteLayout{6, true};
    if (make == "CASIO") return TNoteLayout{0, true};
    return std::nullopt;
  }
  if (make.find("EPSON") != std::string::npos) return TNoteLayout{starts("EPSON\0"sv) ? 8u : 0u, exifBigEndian};
  if (make.find("MINOLTA") != std::string::npos) return TNoteLayout{0, exifBigEndian};
  if (make.find("OLYMPUS") != std::string::npos) {
    if (starts("OLYMP\0\1\0"sv) || starts("OLYMP\0\2\0"sv)) return TNoteLayout{8, exifBigEndian};
    return std::nullopt;
  }
  if (make.find("SANYO") != std::string::npos)
    return TNoteLayout{starts("SANYO\0\1\0"sv) ? 8u : 0u, exifBigEndian};
  return std::nullopt;
}

// The text of an ASCII entry, up to its first zero byte.
std::string TextOf(const TRawEntry& e) {
  const auto end = std::find(e.Value.begin(), e.Value.end(), uint8_t(0));
  return std::string(e.Value.begin(), end);
}

// The offsets of a maker note of a known layout, walked in the source: each
// value stored apart (and each sub-directory) must find in the copy the
// bytes it found in the source at the same offset. A bad offset that led
// past the source's block, or onto bytes the copy rewrites, and now finds
// new data fails the copy; one that still finds nothing is left as it is.
void CompareMakerNoteOffsets(const TRawExif& a, const TRawExif& b, std::vector<std::string>& errors) {
  const auto ifd0 = a.Dirs.find("IFD0"), exif = a.Dirs.find("EXIF");
  if (ifd0 == a.Dirs.end() || exif == a.Dirs.end()) return;
  std::string make;
  for (const TRawEntry& e : ifd0->second.Entries)
    if (e.Tag == 0x010F && e.Type == ttString) make = TextOf(e);
  const TRawEntry* note = nullptr;
  for (const TRawEntry& e : exif->second.Entries)
    if (e.Tag == kMakerNoteTag && e.Apart && !e.Value.empty()) note = &e;
  if (note == nullptr) return;
  const std::optional<TNoteLayout> layout = TiffRelativeNoteLayout(make, note->Value, a.BigEndian);
  if (!layout) return;
  TRawExif view;  // the source's bytes read in the note's byte order
  view.BigEndian = layout->BigEndian;
  view.Tiff = a.Tiff;
  // True when the copy holds at [offset, offset + length) only what the source held there.
  auto sameBytes = [&](uint64_t offset, uint64_t length) {
    const uint64_t end = std::min<uint64_t>(offset + length, b.Tiff.size());
    for (uint64_t p = offset; p < end; ++p)
      if (p >= a.Tiff.size() || a.Tiff[size_t(p)] != b.Tiff[size_t(p)]) return false;
    return true;
  };
  std::set<uint64_t> visited;
  std::function<void(uint64_t, int)> walk = [&](uint64_t at, int depth) {
    if (depth > MaxIFDDepth || at + 2 > view.Tiff.size() || !visited.insert(at).second) return;
    const uint32_t count = view.U16(size_t(at));
    for (uint32_t i = 0; i < count && at + 2 + 12 * (uint64_t(i) + 1) <= view.Tiff.size(); ++i) {
      const size_t p = size_t(at + 2 + 12 * i);
      const uint16_t tag = uint16_t(view.U16(p)), type = uint16_t(view.U16(p + 2));
      if (type < 1 || type > 13) continue;  // costs that entry alone
      const uint64_t bytes = uint64_t(view.U32(p + 4)) * TagElementSizeOf(type);
      const uint64_t offset = view.U32(p + 8);
      const bool dir = type == ttIFD;
      if ((bytes > 4 && !sameBytes(offset, bytes)) || (dir && !sameBytes(offset, 2))) {
        errors.push_back("a maker-note offset lands on new data in the copy: MakerNote tag $" +
                         IntToHex(int64_t(tag), 4) + " at offset " + std::to_string(offset));
        continue;
      }
      if (dir) walk(offset, depth + 1);
    }
  };
  walk(uint64_t(note->Field) + layout->DirAt, 1);
}

bool HasMakerNote(const TRawExif& exif) {
  const auto dir = exif.Dirs.find("EXIF");
  return dir != exif.Dirs.end() &&
         std::any_of(dir->second.Entries.begin(), dir->second.Entries.end(),
                     [](const TRawEntry& e) { return e.Tag == kMakerNoteTag; });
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
  if (a.ScanStart != b.ScanStart && JpegHasTrailer(source, a))
    errors.push_back("the data after the image moved in the copy by " +
                     std::to_string(b.ScanStart - a.ScanStart) + " bytes");

  const TJpegSegment* exifA = PhotoExifSegment(source, a);
  if (exifA == nullptr) return errors;
  TRawExif rawA;
  if (!rawA.Read(source, *exifA)) return errors;  // nothing the reader could keep
  const TJpegSegment* exifB = PhotoExifSegment(copy, b);
  TRawExif rawB;
  if (exifB == nullptr || !rawB.Read(copy, *exifB)) {
    errors.push_back("EXIF data lost in the copy");
    return errors;
  }
  CompareExif(rawA, rawB, changed, errors);
  CompareMakerNoteOffsets(rawA, rawB, errors);
  // Offsets inside a maker note may count from the start of the file.
  if (HasMakerNote(rawA) && exifA->PayloadStart != exifB->PayloadStart)
    errors.push_back("the EXIF block moved in the file by " +
                     std::to_string(exifB->PayloadStart - exifA->PayloadStart) + " bytes");
  return errors;
}
