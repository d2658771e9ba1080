// Writing of the EXIF APP1 segment: IFD0, IFD1 with the thumbnail and the
// sub-directories, breadth-first, each directory followed by its values.
// Entries stand in ascending tag order and every value starts at an even
// offset from the TIFF header.
#include <algorithm>
#include <cstring>
#include <deque>
#include <set>

#include "exif/imgExifData.h"
#include "exif/imgExifReadWrite.h"
#include "exif/imgMakerNotes.h"
#include "exif/imgstrconsts.h"
#include "platform/RuntimeText.h"

namespace {

constexpr uint32_t kExifDir = 0x87690000;

struct TOut {
  TImgStream& S;
  bool BigEndian;
  void U16(uint32_t v) {
    uint8_t b[2];
    if (BigEndian) {
      b[0] = uint8_t(v >> 8);
      b[1] = uint8_t(v);
    } else {
      b[0] = uint8_t(v);
      b[1] = uint8_t(v >> 8);
    }
    S.Write(b, 2);
  }
  void U32(uint32_t v) {
    uint8_t b[4];
    for (int i = 0; i < 4; ++i) b[i] = uint8_t(BigEndian ? v >> (24 - 8 * i) : v >> (8 * i));
    S.Write(b, 4);
  }
};

void Put32(uint8_t* at, uint32_t v, bool bigEndian) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i));
}

// One entry to write.
struct TOutEntry {
  uint16_t Tag = 0;
  uint16_t Typ = 0;
  uint32_t Count = 0;
  TBytes Bytes;
  uint32_t ChildGroup = 0;   // pointer entries: the directory they point to
  const TTag* Source = nullptr;
};

}  // namespace

TExifWriter::TExifWriter(TImgInfo& imgInfo) : TBasicMetadataWriter(imgInfo) { App1Start = -1; }

void TExifWriter::WriteToStream(TImgStream& stream, TImgFormat format) {
  ImgFormat = format;
  if (format != ifJpeg) Error(std::string(rsExifFormatNotSupported));
  TExifData* data = ImgInfo->ExifData.get();
  if (data == nullptr) return;
  TImgMemoryStream segment;
  WriteSegment(segment, true);
  if (segment.Size() - 2 > MaxJpegSegmentLength && data->HasThumbnail()) {
    AddWarning(std::string(rsThumbnailDropped));
    segment = TImgMemoryStream();
    WriteSegment(segment, false);
  }
  if (segment.Size() - 2 > MaxJpegSegmentLength)
    Error(Format(rsSegmentTooLarge, {segment.Size() - 2}));
  const int64_t length = segment.Size() - 2;
  segment.Bytes()[2] = uint8_t(length >> 8);
  segment.Bytes()[3] = uint8_t(length);
  App1Start = stream.Position();
  TiffStart += App1Start;
  stream.Write(segment.Bytes().data(), segment.Size());
}

void TExifWriter::WriteSegment(TImgStream& stream, bool withThumbnail) {
  TExifData& data = *ImgInfo->ExifData;
  TOut out{stream, BigEndian};
  static constexpr uint8_t kHead[10] = {0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
  stream.Write(kHead, 10);
  TiffStart = stream.Position();
  const uint8_t order = BigEndian ? 'M' : 'I';
  stream.Write(&order, 1);
  stream.Write(&order, 1);
  out.U16(42);
  out.U32(8);

  const bool thumbnail = withThumbnail && data.HasThumbnail();
  auto offsetOf = [&](int64_t position) -> uint32_t {
    if (position <= TiffStart) Error(std::string(rsIncorrectStreamPosition));
    return static_cast<uint32_t>(position - TiffStart);
  };

  // Gathers the entries of one directory, in ascending tag order.
  std::set<uint32_t> groupsPlaced{kIFD0, kIFD1, kMakerNoteDir};
  auto entriesOf = [&](uint32_t group) {
    std::vector<TOutEntry> entries;
    for (int i = 0; i < data.GetTagCount(); ++i) {
      const TTag* tag = data.GetTagByIndex(i);
      if (tag == nullptr || (tag->TagID & 0xFFFF0000u) != group || tag->IsVolatile() ||
          (!tag->HasData() && !tag->ReadWithoutData))
        continue;
      const uint32_t size = TagElementSizeOf(tag->TagType);
      if (size == 0) continue;
      TOutEntry e;
      e.Tag = static_cast<uint16_t>(tag->TagID & 0xFFFF);
      e.Typ = tag->TagType;
      e.Count = static_cast<uint32_t>(tag->RawData.size() / size);
      if (e.Count == 0 && !tag->ReadWithoutData) continue;
      e.Bytes.assign(tag->RawData.begin(), tag->RawData.begin() + e.Count * size);
      e.Source = tag;
      if (dynamic_cast<const TSubIFDTag*>(tag) != nullptr && tag->TagID != kTagMakerNote) {
        const uint32_t child = tag->TagID << 16;
        if (!groupsPlaced.insert(child).second) continue;  // a directory is written once
        e.ChildGroup = child;
        // Readers look for the directory through a LONG, whatever type the
        // source stored the pointer with.
        e.Typ = ttUInt32;
        e.Count = 1;
        e.Bytes.assign(4, 0);
      }
      if (group == kIFD1 && tag->TagID == ExifTagIDThumbnailSize && thumbnail) {
        e.Typ = ttUInt32;
        e.Count = 1;
        e.Bytes.assign(4, 0);
        Put32(e.Bytes.data(), static_cast<uint32_t>(data.ThumbnailSize()), BigEndian);
      }
      entries.push_back(std::move(e));
    }
    // A GPS directory that was not read from a file (its pointer holds no
    // old offset) gets the version the directory requires.
    auto isNew = [&](uint32_t pointerID) {
      const TTag* pointer = data.FindTagByID(pointerID);
      return pointer != nullptr &&
             std::all_of(pointer->RawData.begin(), pointer->RawData.end(),
                         [](uint8_t byte) { return byte == 0; });
    };
    auto addMissing = [&](uint16_t tag, uint16_t type, TBytes bytes) {
      if (std::any_of(entries.begin(), entries.end(),
                      [&](const TOutEntry& e) { return e.Tag == tag; }))
        return;
      TOutEntry e;
      e.Tag = tag;
      e.Typ = type;
      e.Count = static_cast<uint32_t>(bytes.size() / TagElementSizeOf(type));
      e.Bytes = std::move(bytes);
      entries.push_back(std::move(e));
    };
    if (group == kGPS && isNew(0x00018825)) addMissing(0x0000, ttUInt8, {2, 2, 0, 0});
    if (group == kExifDir && isNew(0x00018769)) {
      // What readers require of an EXIF directory: its version, the
      // Flashpix version, the colour space (sRGB) and the component order
      // (Y, Cb, Cr).
      addMissing(0x9000, ttUndefined, {'0', '2', '3', '0'});
      addMissing(0x9101, ttUndefined, {1, 2, 3, 0});
      addMissing(0xA000, ttUndefined, {'0', '1', '0', '0'});
      addMissing(0xA001, ttUInt16, BigEndian ? TBytes{0, 1} : TBytes{1, 0});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TOutEntry& a, const TOutEntry& b) { return a.Tag < b.Tag; });
    return entries;
  };

  std::deque<std::pair<int64_t, uint32_t>> queue;  // entry position, child group
  auto writeIFD = [&](uint32_t group, bool linkIFD1) {
    std::vector<TOutEntry> entries = entriesOf(group);
    if (group == kIFD1 && !thumbnail && data.HasThumbnail()) {
      // The thumbnail bytes were left out: their offset and size go with them.
      std::erase_if(entries, [](const TOutEntry& e) { return e.Tag == 0x0201 || e.Tag == 0x0202; });
    }
    if (group == kIFD1 && thumbnail) {
      bool hasOffset = false, hasSize = false;
      for (const TOutEntry& e : entries) {
        hasOffset |= e.Tag == 0x0201;
        hasSize |= e.Tag == 0x0202;
      }
      if (!hasOffset || !hasSize) {
        if (!hasOffset) entries.push_back(TOutEntry{0x0201, ttUInt32, 1, TBytes(4, 0), 0, nullptr});
        if (!hasSize) {
          TOutEntry e{0x0202, ttUInt32, 1, TBytes(4, 0), 0, nullptr};
          Put32(e.Bytes.data(), static_cast<uint32_t>(data.ThumbnailSize()), BigEndian);
          entries.push_back(std::move(e));
        }
        std::stable_sort(entries.begin(), entries.end(),
                         [](const TOutEntry& a, const TOutEntry& b) { return a.Tag < b.Tag; });
      }
    }
    if ((stream.Position() - TiffStart) & 1) {
      const uint8_t zero = 0;
      stream.Write(&zero, 1);
    }
    const int64_t start = stream.Position();
    const int64_t n = static_cast<int64_t>(entries.size());
    int64_t valueArea = start + 2 + 12 * n + 4 - TiffStart;  // offset from the TIFF header
    int64_t thumbOffset = 0;
    TImgMemoryStream values;
    if (group == kIFD1 && thumbnail) {
      thumbOffset = valueArea;
      data.SaveThumbnailToStream(values);
      if (values.Size() & 1) {
        const uint8_t zero = 0;
        values.Write(&zero, 1);
      }
    }
    out.U16(static_cast<uint32_t>(n));
    for (TOutEntry& e : entries) {
      if (group == kIFD1 && thumbnail && e.Tag == 0x0201) {
        e.Typ = ttUInt32;
        e.Count = 1;
        e.Bytes.assign(4, 0);
        Put32(e.Bytes.data(), static_cast<uint32_t>(thumbOffset), BigEndian);
      }
      if (group == kIFD1 && e.Tag == 0x0111 && !data.ThumbnailStrip.empty() &&
          data.ThumbnailStrip.size() > 4) {
        // The strip of an uncompressed thumbnail: its bytes in the value
        // area, the entry pointing at them.
        if (values.Size() & 1) {
          const uint8_t zero = 0;
          values.Write(&zero, 1);
        }
        e.Typ = ttUInt32;
        e.Count = 1;
        e.Bytes.assign(4, 0);
        Put32(e.Bytes.data(), static_cast<uint32_t>(valueArea + values.Size()), BigEndian);
        values.Write(data.ThumbnailStrip.data(), static_cast<int64_t>(data.ThumbnailStrip.size()));
      }
      if (e.ChildGroup != 0) queue.emplace_back(stream.Position(), e.ChildGroup);
      out.U16(e.Tag);
      out.U16(e.Typ);
      out.U32(e.Count);
      uint8_t field[4] = {0, 0, 0, 0};
      if (e.Bytes.size() <= 4) {
        if (!e.Bytes.empty()) std::memcpy(field, e.Bytes.data(), e.Bytes.size());
      } else {
        if (values.Size() & 1) {
          const uint8_t zero = 0;
          values.Write(&zero, 1);
        }
        const int64_t at = valueArea + values.Size();
        const TBytes* bytes = &e.Bytes;
        TBytes moved;
        if (e.Source != nullptr && e.Source->TagID == kTagMakerNote) {
          const auto* note = dynamic_cast<const TReadMakerNoteTag*>(e.Source);
          const int64_t old = note != nullptr ? note->OriginalOffset : -1;
          std::string warning;
          moved = RelocateMakerNote(e.Bytes, note != nullptr ? note->Following : TBytes(), old,
                                    at, BigEndian, warning);
          if (!warning.empty()) AddWarning(warning);
          bytes = &moved;
        }
        Put32(field, static_cast<uint32_t>(at), BigEndian);
        values.Write(bytes->data(), static_cast<int64_t>(bytes->size()));
      }
      stream.Write(field, 4);
    }
    uint32_t next = 0;
    if (linkIFD1) {
      int64_t end = stream.Position() + 4 + values.Size();
      if ((end - TiffStart) & 1) ++end;
      next = offsetOf(end);
    }
    out.U32(next);
    stream.Write(values.Bytes().data(), values.Size());
  };

  // IFD1 stands with its tags also without a JPEG thumbnail (an
  // uncompressed thumbnail, or a directory of tags alone).
  bool ifd1 = thumbnail;
  for (int i = 0; i < data.GetTagCount() && !ifd1; ++i) {
    const TTag* tag = data.GetTagByIndex(i);
    ifd1 = tag != nullptr && (tag->TagID & 0xFFFF0000u) == kIFD1 && !tag->IsVolatile() &&
           (tag->HasData() || tag->ReadWithoutData) &&
           !(data.HasThumbnail() && !thumbnail &&
             ((tag->TagID & 0xFFFF) == 0x0201 || (tag->TagID & 0xFFFF) == 0x0202));
  }
  writeIFD(kIFD0, ifd1);
  if (ifd1) writeIFD(kIFD1, false);
  while (!queue.empty()) {
    const auto [entryPos, group] = queue.front();
    queue.pop_front();
    int64_t end = stream.Position();
    if ((end - TiffStart) & 1) {
      const uint8_t zero = 0;
      stream.Write(&zero, 1);
      ++end;
    }
    uint8_t field[4];
    Put32(field, offsetOf(end), BigEndian);
    stream.SetPosition(entryPos + 8);
    stream.Write(field, 4);
    stream.SetPosition(end);
    writeIFD(group, false);
  }
}
