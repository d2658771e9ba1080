// Relocation of maker notes for the EXIF writer.
//
// A maker note is written as its bytes, but its directory's offsets may
// count from the EXIF block's TIFF header; when the note moves, each of
// them is shifted by the distance moved. Some cameras also point past the
// note's own end into the bytes that follow it in the block (a directory or
// values the note's size leaves out); those bytes travel with the note, so
// that what the note points at keeps its place relative to the note.
//
// A layout is accepted only when every value and every directory it names
// lies inside the note, or inside the note and the bytes that followed it;
// otherwise the note is written unchanged and, when its offsets count from
// the TIFF header or its layout is unknown, with a warning.
#include <algorithm>
#include <array>
#include <set>
#include <span>

#include "exif/imgMakerNotes.h"
#include "platform/RuntimeText.h"

namespace {

struct TNoteView {
  const TBytes& B;
  bool BigEndian;
  uint32_t U16(size_t at) const {
    return BigEndian ? uint32_t(B[at]) << 8 | B[at + 1] : uint32_t(B[at + 1]) << 8 | B[at];
  }
  uint32_t U32(size_t at) const {
    return BigEndian ? uint32_t(B[at]) << 24 | uint32_t(B[at + 1]) << 16 |
                           uint32_t(B[at + 2]) << 8 | B[at + 3]
                     : uint32_t(B[at + 3]) << 24 | uint32_t(B[at + 2]) << 16 |
                           uint32_t(B[at + 1]) << 8 | B[at];
  }
};

// How one kind of note is laid out.
struct TNoteLayout {
  size_t IfdStart = 0;                 // the first directory, from the note's start
  bool FromTiff = true;                // offsets count from the block's TIFF header
  int64_t OwnBase = 0;                 // else: the note position they count from
  bool BigEndian = false;              // byte order of the note's directories
  std::span<const uint16_t> Pointers;  // LONG or UNDEFINED tags that hold directories
  // LONG tags that give where an embedded image starts, each with the tag
  // of its length; the bytes they name travel with the note.
  std::span<const std::pair<uint16_t, uint16_t>> ImageStarts;
};

// What a walk of the note found.
struct TNoteWalk {
  std::vector<size_t> Fields;  // positions of offsets that count from the TIFF header
  int64_t Extent = 0;          // end of the last byte the note refers to, from its start
  int64_t Available = 0;       // all the bytes there are: the note's and those after it
  bool NeedsMore = false;      // something lies past the limit but within those bytes
};

// When the LONG entry at `e` (tag `tag`) of the directory at `ifdStart`
// starts an embedded image whose length tag stands in the same directory,
// the image's bytes are taken into the note's extent and, when they count
// from the TIFF header, the start is shifted with the note. An image beyond
// all the bytes there are stays as the source has it; one within them but
// beyond a smaller limit fails the walk, so that the larger limit is tried.
bool ImageStart(const TNoteView& v, const TNoteLayout& layout, int64_t ifdStart, uint32_t count,
                uint32_t tag, size_t e, int64_t base, int64_t limit, TNoteWalk& walk) {
  const auto pair = std::find_if(layout.ImageStarts.begin(), layout.ImageStarts.end(),
                                 [&](const auto& p) { return p.first == tag; });
  if (pair == layout.ImageStarts.end()) return true;
  int64_t length = -1;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t l = size_t(ifdStart) + 2 + 12 * size_t(i);
    const uint32_t type = v.U16(l + 2);
    if (v.U16(l) != pair->second || v.U32(l + 4) != 1) continue;
    if (type == ttUInt32) length = v.U32(l + 8);
    if (type == ttUInt16) length = v.U16(l + 8);
  }
  if (length <= 0) return true;
  const int64_t at = int64_t(v.U32(e + 8)) - base;
  if (at < 0 || length > limit - at) {
    walk.NeedsMore = at >= 0 && length <= walk.Available - at;
    return !walk.NeedsMore;
  }
  walk.Extent = std::max(walk.Extent, at + length);
  if (layout.FromTiff) walk.Fields.push_back(e + 8);
  return true;
}

// Walks the directory at `ifdStart` (a position in `v.B`) and its
// sub-directories. `base` is the offset that position 0 of `v.B` has,
// `limit` the bytes a reference may reach. False when the layout fails.
bool WalkDirectory(const TNoteView& v, const TNoteLayout& layout, int64_t ifdStart, int64_t base,
                   int64_t limit, bool top, TNoteWalk& walk, std::set<int64_t>& visited,
                   int depth) {
  if (depth > MaxIFDDepth || !visited.insert(ifdStart).second) return false;
  if (ifdStart < 0 || ifdStart + 2 > limit) return false;
  const uint32_t count = v.U16(size_t(ifdStart));
  if ((top && count == 0) || count > 1000) return false;
  const int64_t end = ifdStart + 2 + 12 * int64_t(count) + 4;  // with the next-directory offset
  if (end > limit) return false;
  walk.Extent = std::max(walk.Extent, end);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = size_t(ifdStart) + 2 + 12 * size_t(i);
    const uint32_t tag = v.U16(e);
    const uint32_t type = v.U16(e + 2);
    if (type < 1 || type > 13) return false;
    const int64_t bytes = int64_t(v.U32(e + 4)) * TagElementSizeOf(type);
    const int64_t at = int64_t(v.U32(e + 8)) - base;  // the value's position in the bytes
    if (bytes > 4) {
      if (at < 0 || bytes > limit - at) return false;
      walk.Extent = std::max(walk.Extent, at + bytes);
      if (layout.FromTiff) walk.Fields.push_back(e + 8);
    }
    const bool named =
        std::find(layout.Pointers.begin(), layout.Pointers.end(), tag) != layout.Pointers.end();
    if (named && type == ttUndefined && bytes >= 2 + 12) {
      // A directory stored as a blob (older Olympus notes): its offsets
      // count as the note's do. Followed when it holds as a directory
      // within the blob, else its bytes are plain bytes.
      const uint32_t inner = v.U16(size_t(at));
      if (inner == 0 || 2 + 12 * int64_t(inner) > bytes) continue;
      TNoteWalk tried = walk;
      std::set<int64_t> triedVisited = visited;
      if (WalkDirectory(v, layout, at, base, limit, false, tried, triedVisited, depth + 1)) {
        walk = std::move(tried);
        visited = std::move(triedVisited);
      } else if (tried.NeedsMore) {
        return false;
      }
      continue;
    }
    if (type == ttUInt32 && bytes == 4 && !named) {
      if (!ImageStart(v, layout, ifdStart, count, tag, e, base, limit, walk)) return false;
      continue;
    }
    const bool pointer = type == ttIFD || (type == ttUInt32 && bytes == 4 && named);
    if (!pointer) continue;
    if (type == ttIFD && bytes > 4) return false;  // several directories: not followed
    if (type == ttIFD) {
      if (layout.FromTiff) walk.Fields.push_back(e + 8);
      if (!WalkDirectory(v, layout, at, base, limit, false, walk, visited, depth + 1)) return false;
    } else if (!layout.FromTiff) {
      // A make's pointer tag in a note that counts from itself: its
      // directory is followed when it holds, and left alone when it does
      // not (a bad pointer of the source stays as bad).
      TNoteWalk inner = walk;
      std::set<int64_t> innerVisited = visited;
      if (WalkDirectory(v, layout, at, base, limit, false, inner, innerVisited, depth + 1)) {
        walk = std::move(inner);
        visited = std::move(innerVisited);
      }
    } else {
      walk.Fields.push_back(e + 8);
      if (!WalkDirectory(v, layout, at, base, limit, false, walk, visited, depth + 1)) return false;
    }
  }
  return true;
}

bool StartsWithText(const TBytes& b, std::string_view text) {
  return b.size() >= text.size() && std::equal(text.begin(), text.end(), b.begin(),
                                               [](char c, uint8_t x) { return uint8_t(c) == x; });
}

bool OwnByteOrder(const TBytes& b, size_t at, bool& bigEndian) {
  if (b.size() < at + 2) return false;
  if (b[at] == 'M' && b[at + 1] == 'M')
    bigEndian = true;
  else if (b[at] == 'I' && b[at + 1] == 'I')
    bigEndian = false;
  else
    return false;
  return true;
}

constexpr std::array<uint16_t, 2> kNikonPointers = {0x0011, 0x0E10};  // preview, scan
constexpr std::array<uint16_t, 7> kOlympusPointers = {0x2010, 0x2020, 0x2030, 0x2031,
                                                      0x2040, 0x2050, 0x3000};
using TImageStart = std::pair<uint16_t, uint16_t>;  // start tag, length tag
constexpr std::array<TImageStart, 1> kNikonImages = {TImageStart{0x0201, 0x0202}};
constexpr std::array<TImageStart, 3> kOlympusImages = {
    TImageStart{0x0088, 0x0089}, TImageStart{0x0101, 0x0102}, TImageStart{0x1036, 0x1037}};
constexpr std::array<TImageStart, 1> kBareImages = {TImageStart{0x0088, 0x0089}};  // Minolta

TNoteLayout Layout(size_t ifdStart, bool fromTiff, std::span<const uint16_t> pointers = {},
                   std::span<const TImageStart> images = {}) {
  TNoteLayout l;
  l.IfdStart = ifdStart;
  l.FromTiff = fromTiff;
  l.Pointers = pointers;
  l.ImageStarts = images;
  return l;
}

// The layout by the note's header; false for a note of no known header
// whose offsets count from itself (Nikon type 3, Olympus type 3, Fuji,
// Apple) but whose own header cannot be read.
bool LayoutOf(const TBytes& note, bool blockBigEndian, std::vector<TNoteLayout>& tries) {
  // Notes with their own header whose offsets count from the note.
  if (StartsWithText(note, std::string_view("Nikon\0\x02", 7))) {
    TNoteLayout l = Layout(0, false, kNikonPointers, kNikonImages);
    l.OwnBase = 10;
    if (!OwnByteOrder(note, 10, l.BigEndian) || note.size() < 18) return false;
    l.IfdStart = 10 + TNoteView{note, l.BigEndian}.U32(14);
    tries.push_back(l);
    return true;
  }
  for (auto [prefix, orderAt] : {std::pair{std::string_view("OLYMPUS\0", 8), size_t(8)},
                                 std::pair{std::string_view("OM SYSTEM\0", 10), size_t(12)}}) {
    if (!StartsWithText(note, prefix)) continue;
    TNoteLayout l = Layout(orderAt + 4, false, kOlympusPointers, kOlympusImages);
    if (!OwnByteOrder(note, orderAt, l.BigEndian)) return false;
    tries.push_back(l);
    return true;
  }
  if (StartsWithText(note, "FUJIFILM")) {
    if (note.size() < 12) return false;
    TNoteLayout l = Layout(0, false);
    l.IfdStart = TNoteView{note, false}.U32(8);
    tries.push_back(l);
    return true;
  }
  if (StartsWithText(note, std::string_view("Apple iOS\0", 10))) {
    tries.push_back(Layout(14, false));
    tries.back().BigEndian = true;
    return true;
  }
  // Where the directory starts after a make's header; 0 for a bare
  // directory. Offsets count from the TIFF header, or else from the note.
  static constexpr std::pair<std::string_view, size_t> kHeaders[] = {
      {std::string_view("Nikon\0\x01", 7), 8}, {std::string_view("OLYMP\0", 6), 8},
      {std::string_view("SANYO\0", 6), 8},     {std::string_view("EPSON\0", 6), 8},
      {std::string_view("QVC\0", 4), 6},       {std::string_view("Panasonic\0", 10), 12},
      {std::string_view("SONY DSC ", 9), 12},  {std::string_view("SONY CAM ", 9), 12},
  };
  size_t ifdStart = 0;
  bool header = false;
  for (const auto& [prefix, start] : kHeaders)
    if (StartsWithText(note, prefix)) ifdStart = start, header = true;
  const bool olympus = StartsWithText(note, std::string_view("OLYMP\0", 6));
  const std::span<const uint16_t> pointers =
      olympus ? std::span<const uint16_t>(kOlympusPointers) : std::span<const uint16_t>();
  const std::span<const TImageStart> images =
      olympus ? std::span<const TImageStart>(kOlympusImages)
              : header ? std::span<const TImageStart>() : std::span<const TImageStart>(kBareImages);
  // Casio notes are big-endian whatever the photo's byte order; a bare
  // directory of another make may also differ from the photo's order, so
  // the other order is tried after the likely one.
  const bool likely =
      StartsWithText(note, std::string_view("QVC\0", 4)) || blockBigEndian;
  for (const bool order : {likely, !likely})
    for (const bool fromTiff : {true, false}) {
      tries.push_back(Layout(ifdStart, fromTiff, pointers, images));
      tries.back().BigEndian = order;
    }
  return true;
}

}  // namespace

TBytes RelocateMakerNote(const TBytes& note, const TBytes& following, int64_t oldOffset,
                         int64_t newOffset, bool bigEndian, std::string& warning) {
  warning.clear();
  if (oldOffset < 0 || note.empty()) return note;
  std::vector<TNoteLayout> tries;
  if (!LayoutOf(note, bigEndian, tries)) return note;
  TBytes all = note;
  all.insert(all.end(), following.begin(), following.end());
  const int64_t size = static_cast<int64_t>(note.size());
  const int64_t available = static_cast<int64_t>(all.size());
  // A note that counts from itself needs only its extent. A bare directory
  // is tried first within the note alone, from the TIFF header and then
  // from the note, and only then with the bytes that followed it.
  std::vector<std::pair<const TNoteLayout*, int64_t>> attempts;
  if (!tries.front().FromTiff) {
    attempts.emplace_back(&tries.front(), available);
  } else {
    for (const int64_t limit : {size, available})
      for (const TNoteLayout& layout : tries) attempts.emplace_back(&layout, limit);
  }
  for (auto [layout, limit] : attempts) {
    const TNoteView view{all, layout->BigEndian};
    TNoteWalk walk;
    walk.Available = available;
    std::set<int64_t> visited;
    const int64_t base = layout->FromTiff ? oldOffset : -layout->OwnBase;
    bool held = WalkDirectory(view, *layout, int64_t(layout->IfdStart), base, limit, true, walk,
                              visited, 1);
    if (!held && walk.NeedsMore) {
      // An embedded image lies in the bytes after the note: this layout
      // holds with them, before any other is tried within the note alone.
      walk = TNoteWalk{};
      walk.Available = limit = available;
      visited.clear();
      held = WalkDirectory(view, *layout, int64_t(layout->IfdStart), base, limit, true, walk,
                           visited, 1);
    }
    if (!held) continue;
    TBytes moved(all.begin(), all.begin() + std::max(size, walk.Extent));
    const int64_t delta = newOffset - oldOffset;
    for (size_t at : walk.Fields) {
      const uint32_t value = static_cast<uint32_t>(int64_t(view.U32(at)) + delta);
      for (int i = 0; i < 4; ++i)
        moved[at + size_t(i)] =
            uint8_t(layout->BigEndian ? value >> (24 - 8 * i) : value >> (8 * i));
    }
    return moved;
  }
  // Offsets that count from the note itself need no change.
  if (!tries.front().FromTiff) return note;
  if (newOffset != oldOffset) warning = Format(rsMakerNoteNotRelocated, {newOffset - oldOffset});
  return note;
}
