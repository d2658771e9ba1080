// Writing of the EXIF APP1 segment, laid out around the block read from the
// source. Every byte of the source's block keeps its offset from the TIFF
// header: the maker note whatever its layout (offsets inside it, counted from
// the note, from the TIFF header or from the file, stay right), the
// thumbnail, the values and every directory nobody changes. A change is
// written where it stands when it fits there (a value no longer than the old
// one, a directory with no more entries than before); what grows (a directory
// with new entries, a new directory, a longer value) goes after the end of the
// source's block, and the pointers to it are set. A photo without EXIF data
// gets a block of new directories alone.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "exif/imgExifData.h"
#include "exif/imgExifReadWrite.h"
#include "exif/imgstrconsts.h"
#include "platform/RuntimeText.h"

namespace {

constexpr uint32_t kExifDir = 0x87690000, kInteropDir = 0xA0050000;

// The pointer tags of the directories the writer changes, by parent.
struct TChild {
  uint32_t Parent;
  uint16_t Tag;
  uint32_t Group;
};
constexpr TChild kChildren[] = {
    {kIFD0, 0x8769, kExifDir}, {kIFD0, 0x8825, kGPS}, {kExifDir, 0xA005, kInteropDir}};

std::optional<uint32_t> ChildOf(uint32_t parent, uint16_t tag) {
  for (const TChild& c : kChildren)
    if (c.Parent == parent && c.Tag == tag) return c.Group;
  return std::nullopt;
}

struct TBlock {
  TBytes B;
  bool BigEndian = false;
  uint32_t U16(size_t at) const {
    return BigEndian ? uint32_t(B[at]) << 8 | B[at + 1] : uint32_t(B[at + 1]) << 8 | B[at];
  }
  uint32_t U32(size_t at) const {
    return BigEndian ? U16(at) << 16 | U16(at + 2) : U16(at + 2) << 16 | U16(at);
  }
  // A value field as a 32-bit number, or its first 16 bits.
  uint32_t Field32(const uint8_t* f) const {
    return BigEndian ? uint32_t(f[0]) << 24 | uint32_t(f[1]) << 16 | uint32_t(f[2]) << 8 | f[3]
                     : uint32_t(f[3]) << 24 | uint32_t(f[2]) << 16 | uint32_t(f[1]) << 8 | f[0];
  }
  uint32_t Field16(const uint8_t* f) const {
    return BigEndian ? uint32_t(f[0]) << 8 | f[1] : uint32_t(f[1]) << 8 | f[0];
  }
  void Put16(uint8_t* at, uint32_t v) const {
    at[BigEndian ? 0 : 1] = uint8_t(v >> 8);
    at[BigEndian ? 1 : 0] = uint8_t(v);
  }
  void Put32(uint8_t* at, uint32_t v) const {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(BigEndian ? v >> (24 - 8 * i) : v >> (8 * i));
  }
  // Where new data go next: the end of the block, or the start of the zero
  // bytes that end a source's block.
  size_t End = 0;
  // Room for `size` bytes after everything written, at an even offset.
  size_t Reserve(size_t size) {
    if (End & 1) ++End;
    const size_t at = End;
    if (B.size() < at + size) B.resize(at + size, 0);
    End = at + size;
    return at;
  }
};

struct TEntry {
  uint16_t Tag = 0;
  uint16_t Typ = 0;
  uint32_t Count = 0;
  uint8_t Field[4] = {0, 0, 0, 0};
  TBytes Pending;      // a value still to be placed after everything
  uint32_t Child = 0;  // a pointer: the directory it points at
};

struct TDir {
  size_t Offset = 0;
  std::vector<TEntry> Entries;
  uint8_t Next[4] = {0, 0, 0, 0};
};

// The directory at `offset` of the block, when it lies whole inside it.
std::optional<TDir> ReadDir(const TBlock& block, uint64_t offset) {
  if (offset < 8 || offset + 2 > block.B.size()) return std::nullopt;
  const uint32_t n = block.U16(offset);
  if (offset + 2 + 12 * uint64_t(n) + 4 > block.B.size()) return std::nullopt;
  TDir d;
  d.Offset = size_t(offset);
  for (uint32_t i = 0; i < n; ++i) {
    const size_t p = size_t(offset) + 2 + 12 * i;
    TEntry e;
    e.Tag = uint16_t(block.U16(p));
    e.Typ = uint16_t(block.U16(p + 2));
    e.Count = block.U32(p + 4);
    std::memcpy(e.Field, block.B.data() + p + 8, 4);
    d.Entries.push_back(e);
  }
  std::memcpy(d.Next, block.B.data() + offset + 2 + 12 * n, 4);
  return d;
}

bool ValidType(uint16_t type) { return type >= 1 && type <= 13; }

}  // namespace

TExifWriter::TExifWriter(TImgInfo& imgInfo) : TBasicMetadataWriter(imgInfo) { App1Start = -1; }

void TExifWriter::WriteToStream(TImgStream& stream, TImgFormat format) {
  ImgFormat = format;
  if (format != ifJpeg) Error(std::string(rsExifFormatNotSupported));
  if (ImgInfo->ExifData == nullptr) return;
  const TBytes block = LayOutBlock();
  const int64_t length = 2 + 6 + int64_t(block.size());
  if (length > MaxJpegSegmentLength) Error(Format(rsSegmentTooLarge, {length}));
  const uint8_t head[10] = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length), 'E', 'x', 'i', 'f', 0, 0};
  App1Start = stream.Position();
  TiffStart = App1Start + 10;
  stream.Write(head, 10);
  stream.Write(block.data(), int64_t(block.size()));
}

TBytes TExifWriter::LayOutBlock() {
  TBytes block = LayOutBlock(true);
  if (block.size() > ImgInfo->ExifData->SourceBlock.size()) block = LayOutBlock(false);
  return block;
}

TBytes TExifWriter::LayOutBlock(bool intoFreeEnd) {
  const TExifData& data = *ImgInfo->ExifData;
  TBlock block;
  block.BigEndian = BigEndian;
  const TBytes& source = data.SourceBlock;
  const bool fromSource = source.size() >= 8 &&
                          ((source[0] == 'I' && source[1] == 'I' && !BigEndian) ||
                           (source[0] == 'M' && source[1] == 'M' && BigEndian));
  if (fromSource) {
    block.B = source;
  } else {
    block.B = {uint8_t(BigEndian ? 'M' : 'I'), uint8_t(BigEndian ? 'M' : 'I'), 0, 0, 0, 0, 0, 0};
    block.Put16(block.B.data() + 2, 42);
  }
  const size_t sourceSize = fromSource ? source.size() : 0;

  // The directories of the source the writer may change.
  std::map<uint32_t, TDir> found;
  // Where a pointer entry points (a SHORT one holds its offset in the
  // field's first two bytes).
  auto pointerOf = [&](const TEntry& e) -> uint64_t {
    return e.Typ == ttUInt16 ? block.Field16(e.Field) : block.Field32(e.Field);
  };
  std::function<void(uint32_t, uint64_t)> find = [&](uint32_t group, uint64_t offset) {
    std::optional<TDir> d = ReadDir(block, offset);
    if (!d) return;
    for (const auto& [g, other] : found)
      if (other.Offset == d->Offset) return;  // reached twice: left as it stands
    found[group] = *d;
    for (const TEntry& e : d->Entries)
      if (const auto child = ChildOf(group, e.Tag); child && !found.count(*child) &&
                                                    (e.Typ == ttUInt16 || e.Typ == ttUInt32 || e.Typ == ttIFD))
        find(*child, pointerOf(e));
    if (group == kIFD0) {
      const uint64_t at = block.Field32(d->Next);
      if (at != 0) find(kIFD1, at);
    }
  };
  if (fromSource) find(kIFD0, block.U32(4));
  block.End = block.B.size();
  // The bytes a directory's entries hold outside their fields, as ranges
  // [from, to): the values longer than four bytes, and the thumbnail or
  // strip data of one part that an offset and a length point to.
  auto forEachHeldRange = [&](const std::vector<TEntry>& entries, auto&& range) {
    std::map<uint16_t, uint64_t> numbers;
    for (const TEntry& e : entries) {
      if (!ValidType(e.Typ)) continue;
      const uint64_t size = uint64_t(e.Count) * TagElementSizeOf(e.Typ);
      if (size > 4) range(uint64_t(block.Field32(e.Field)), block.Field32(e.Field) + size);
      if (e.Count == 1 && (e.Typ == ttUInt16 || e.Typ == ttUInt32))
        numbers[e.Tag] = e.Typ == ttUInt16 ? block.Field16(e.Field) : block.Field32(e.Field);
    }
    for (const auto& [at, length] : {std::pair<uint16_t, uint16_t>{0x0201, 0x0202}, {0x0111, 0x0117}})
      if (numbers.count(at) && numbers.count(length)) range(numbers[at], numbers[at] + numbers[length]);
  };
  if (fromSource && intoFreeEnd) {
    // The zero bytes that end the block, after its last other byte and after
    // every directory, value and offset-pair data of the directories read.
    size_t used = sourceSize;
    while (used > 8 && block.B[used - 1] == 0) --used;
    auto mark = [&](uint64_t end) {
      if (end <= sourceSize) used = std::max<size_t>(used, size_t(end));
    };
    for (const auto& [group, d] : found) {
      mark(d.Offset + 2 + 12 * d.Entries.size() + 4);
      forEachHeldRange(d.Entries, [&](uint64_t, uint64_t end) { mark(end); });
    }
    block.End = used;
  }

  auto storeTag = [&](uint32_t id) -> const TTag* {
    const TTag* t = data.FindTagByID(id);
    if (t == nullptr || t->IsVolatile() || TagElementSizeOf(t->TagType) == 0 ||
        t->RawData.size() < TagElementSizeOf(t->TagType))
      return nullptr;
    return t;
  };
  auto groupHasTags = [&](uint32_t group) {
    for (int i = 0; i < data.GetTagCount(); ++i) {
      const TTag* t = data.GetTagByIndex(i);
      if (t != nullptr && (t->TagID & 0xFFFF0000u) == group && !ChildOf(group, uint16_t(t->TagID)) &&
          storeTag(t->TagID) != nullptr)
        return true;
    }
    return false;
  };
  // The value bytes of an entry of the block (empty when they lie outside).
  auto valueOf = [&](const TEntry& e) -> TBytes {
    const uint64_t size = uint64_t(e.Count) * TagElementSizeOf(e.Typ);
    if (size <= 4) return TBytes(e.Field, e.Field + size);
    const uint64_t at = block.Field32(e.Field);
    if (at + size > sourceSize) return {};
    return TBytes(block.B.begin() + long(at), block.B.begin() + long(at + size));
  };
  // Values of the source's block that no entry of the copy holds any more
  // (a removed tag's, an old one moved away): zeroed once the copy is laid
  // out, so that a cleared place leaves none of its bytes in the copy.
  std::vector<std::pair<uint64_t, uint64_t>> orphans;
  auto orphan = [&](const TEntry& e) {
    if (!ValidType(e.Typ)) return;
    const uint64_t size = uint64_t(e.Count) * TagElementSizeOf(e.Typ);
    const uint64_t at = size > 4 ? block.Field32(e.Field) : 0;
    if (size > 4 && at >= 8 && at + size <= sourceSize) orphans.emplace_back(at, at + size);
  };
  // An entry holding `tag`'s value: in the field, where the old value stood
  // when it fits there, or (pending) after everything.
  auto entryOf = [&](const TTag& tag, const TEntry* old) {
    const uint32_t size = TagElementSizeOf(tag.TagType);
    TEntry e;
    e.Tag = uint16_t(tag.TagID);
    e.Typ = tag.TagType;
    e.Count = uint32_t(tag.RawData.size() / size);
    const size_t bytes = size_t(e.Count) * size;
    if (bytes <= 4) {
      std::memcpy(e.Field, tag.RawData.data(), bytes);
      return e;
    }
    const uint64_t oldSize = old != nullptr ? uint64_t(old->Count) * TagElementSizeOf(old->Typ) : 0;
    const uint64_t oldAt = oldSize > 4 ? block.Field32(old->Field) : 0;
    if (oldSize >= bytes && oldAt + oldSize <= sourceSize) {
      std::fill(block.B.begin() + long(oldAt), block.B.begin() + long(oldAt + oldSize), uint8_t(0));
      std::memcpy(block.B.data() + oldAt, tag.RawData.data(), bytes);
      block.Put32(e.Field, uint32_t(oldAt));
    } else {
      e.Pending.assign(tag.RawData.begin(), tag.RawData.begin() + long(bytes));
      if (old != nullptr) orphan(*old);
    }
    return e;
  };
  auto insertSorted = [](std::vector<TEntry>& entries, const TEntry& e) {
    auto at = std::find_if(entries.begin(), entries.end(), [&](const TEntry& o) { return o.Tag > e.Tag; });
    entries.insert(at, e);
  };
  auto pointerTo = [](uint16_t tag, uint32_t child) { return TEntry{tag, ttUInt32, 1, {}, {}, child}; };

  // First the entries of every directory written, then their places.
  struct TPlan {
    std::vector<TEntry> Entries;
    const TDir* Source = nullptr;
    bool InPlace = false;
    size_t Offset = 0;
  };
  std::map<uint32_t, TPlan> plans;
  std::function<void(uint32_t)> plan = [&](uint32_t group) {
    for (const TChild& c : kChildren)
      if (c.Parent == group) plan(c.Group);
    if (group == kIFD0 && found.count(kIFD1)) plan(kIFD1);
    const auto src = found.find(group);
    const bool had = src != found.end();
    const bool parentOfNew = std::any_of(std::begin(kChildren), std::end(kChildren), [&](const TChild& c) {
      return c.Parent == group && plans.count(c.Group);
    });
    if (!had && (group == kIFD1 || (!groupHasTags(group) && !parentOfNew))) return;

    std::vector<TEntry> entries;
    std::set<uint16_t> seen;
    if (had) {
      const std::vector<TEntry>& sourceEntries = src->second.Entries;
      // What becomes of a tag, decided once for every entry of its number
      // (a directory may hold a tag twice): the store holds the last one
      // whose value could be read. Kept when it was not read, stands in the
      // store without bytes to write (no count, or completed by the store),
      // or holds the value read; removed when it was removed; else written.
      enum class TFate { Keep, Remove, Write };
      std::map<uint16_t, TFate> fates;
      auto readable = [&](const TEntry& e) {
        const uint64_t size = uint64_t(e.Count) * TagElementSizeOf(e.Typ);
        return size <= 4 || block.Field32(e.Field) + size <= sourceSize;
      };
      for (const TEntry& e : sourceEntries) {
        if (!ValidType(e.Typ) || ChildOf(group, e.Tag) || fates.count(e.Tag)) continue;
        const uint32_t id = group | e.Tag;
        const TEntry* read = nullptr;
        for (const TEntry& o : sourceEntries)
          if (o.Tag == e.Tag && ValidType(o.Typ) && readable(o)) read = &o;
        const TTag* t = storeTag(id);
        TFate fate = TFate::Write;
        if (t == nullptr) {
          fate = !data.ReadTagIDs.count(id) || data.FindTagByID(id) != nullptr ? TFate::Keep : TFate::Remove;
        } else if (read != nullptr && t->TagType == read->Typ) {
          const size_t bytes = t->RawData.size() / TagElementSizeOf(t->TagType) * TagElementSizeOf(t->TagType);
          if (TBytes(t->RawData.begin(), t->RawData.begin() + long(bytes)) == valueOf(*read)) fate = TFate::Keep;
        }
        fates[e.Tag] = fate;
      }
      for (const TEntry& e : sourceEntries) {
        if (!ValidType(e.Typ)) continue;  // of no type: no reader can read it, readers stop at it
        if (const auto child = ChildOf(group, e.Tag)) {
          // Pointers are written as LONG, as every reader looks for them; a
          // second one is kept as it stands.
          entries.push_back(!seen.count(e.Tag) && plans.count(*child) ? pointerTo(e.Tag, *child) : e);
          seen.insert(e.Tag);
          continue;
        }
        seen.insert(e.Tag);
        switch (fates[e.Tag]) {
          case TFate::Keep: entries.push_back(e); break;
          case TFate::Remove: orphan(e); break;
          case TFate::Write: entries.push_back(entryOf(*storeTag(group | e.Tag), &e)); break;
        }
      }
    }
    for (int i = 0; i < data.GetTagCount(); ++i) {
      const TTag* t = data.GetTagByIndex(i);
      if (t == nullptr || (t->TagID & 0xFFFF0000u) != group || seen.count(uint16_t(t->TagID)) ||
          ChildOf(group, uint16_t(t->TagID)) || storeTag(t->TagID) == nullptr)
        continue;
      seen.insert(uint16_t(t->TagID));
      insertSorted(entries, entryOf(*t, nullptr));
    }
    for (const TChild& c : kChildren)
      if (c.Parent == group && plans.count(c.Group) && !seen.count(c.Tag))
        insertSorted(entries, pointerTo(c.Tag, c.Group));
    auto addMissing = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value, const char* text) {
      if (seen.count(tag)) return;
      TEntry e{tag, type, count, {}, {}, 0};
      if (text != nullptr)
        std::memcpy(e.Field, text, count);
      else if (type == ttUInt16)
        block.Put16(e.Field, value);
      else
        block.Put32(e.Field, value);
      insertSorted(entries, e);
    };
    if (group == kExifDir && !had) {
      // What readers require of an EXIF directory: its version, the
      // component order (Y, Cb, Cr), the Flashpix version, the colour space
      // (sRGB) and the pixel size of the frame.
      addMissing(0x9000, ttUndefined, 4, 0, "0230");
      addMissing(0x9101, ttUndefined, 4, 0, "\1\2\3\0");
      addMissing(0xA000, ttUndefined, 4, 0, "0100");
      addMissing(0xA001, ttUInt16, 1, 1, nullptr);
      if (ImgInfo->ImgWidth > 0 && ImgInfo->ImgHeight > 0) {
        addMissing(0xA002, ttUInt32, 1, uint32_t(ImgInfo->ImgWidth), nullptr);
        addMissing(0xA003, ttUInt32, 1, uint32_t(ImgInfo->ImgHeight), nullptr);
      }
    }
    if (group == kGPS && !had) addMissing(0x0000, ttUInt8, 4, 0, "\2\2\0\0");
    TPlan& p = plans[group];
    p.Source = had ? &src->second : nullptr;
    p.InPlace = had && entries.size() <= src->second.Entries.size();
    p.Offset = had ? src->second.Offset : 0;
    p.Entries = std::move(entries);
  };
  plan(kIFD0);
  if (!plans.count(kIFD0)) return std::move(block.B);

  // Places, breadth-first from IFD0 (then IFD1), each new directory
  // followed by its new values.
  std::vector<uint32_t> order = {kIFD0};
  if (plans.count(kIFD1)) order.push_back(kIFD1);
  for (size_t i = 0; i < order.size(); ++i) {
    TPlan& p = plans[order[i]];
    if (!p.InPlace) p.Offset = block.Reserve(2 + 12 * p.Entries.size() + 4);
    for (TEntry& e : p.Entries) {
      if (!e.Pending.empty()) {
        const size_t at = block.Reserve(e.Pending.size());
        std::memcpy(block.B.data() + at, e.Pending.data(), e.Pending.size());
        block.Put32(e.Field, uint32_t(at));
      }
      if (e.Child != 0) order.push_back(e.Child);
    }
  }
  for (auto& [group, p] : plans) {
    if (p.InPlace) {
      const size_t old = 2 + 12 * p.Source->Entries.size() + 4;
      std::fill(block.B.begin() + long(p.Offset), block.B.begin() + long(p.Offset + old), uint8_t(0));
    }
    uint8_t* at = block.B.data() + p.Offset;
    block.Put16(at, uint32_t(p.Entries.size()));
    at += 2;
    for (const TEntry& e : p.Entries) {
      block.Put16(at, e.Tag);
      block.Put16(at + 2, e.Typ);
      block.Put32(at + 4, e.Count);
      if (e.Child != 0)
        block.Put32(at + 8, uint32_t(plans[e.Child].Offset));
      else
        std::memcpy(at + 8, e.Field, 4);
      at += 12;
    }
    if (group == kIFD0 && plans.count(kIFD1))
      block.Put32(at, uint32_t(plans[kIFD1].Offset));
    else if (p.Source != nullptr)
      std::memcpy(at, p.Source->Next, 4);
  }
  block.Put32(block.B.data() + 4, uint32_t(plans[kIFD0].Offset));
  // The orphaned values, but for bytes an entry of the copy still holds
  // (a value two entries share) and the data found by offset pairs.
  if (!orphans.empty()) {
    std::vector<std::pair<uint64_t, uint64_t>> held;
    for (const auto& [group, p] : plans)
      forEachHeldRange(p.Entries, [&](uint64_t from, uint64_t to) { held.emplace_back(from, to); });
    for (const auto& [from, to] : orphans)
      for (uint64_t b = from; b < to; ++b)
        if (std::none_of(held.begin(), held.end(), [&](const auto& h) { return b >= h.first && b < h.second; }))
          block.B[size_t(b)] = 0;
  }
  // Zero bytes the new data did not take keep the block at its length.
  block.B.resize(std::max(block.End, sourceSize));
  return std::move(block.B);
}
