// Reading of EXIF blocks: TIFF header, IFD walk, tags from entries, the
// thumbnail and the hand-over of the maker note.
#include <algorithm>
#include <cstring>
#include <exception>

#include "exif/ExifTagDefs.h"
#include "exif/imgExifData.h"
#include "exif/imgExifReadWrite.h"
#include "exif/imgIptcData.h"
#include "exif/imgIptcReadWrite.h"
#include "exif/imgMakerNotes.h"
#include "platform/RuntimeText.h"

// Turns a TIFF-structured block into tags of the image's TExifData store. The reader hook first
// checks the headers: ReadTiffHeader sets TiffBase and BigEndian and leaves the stream at IFD0,
// where ReadFromStream must find it. ReadIFD then decodes entry after entry and hands each usable
// one to the virtual AddTagFromEntry, which stores the tag; pointers to sub-directories lead back
// through EnterIFD into ReadIFD. FVisited, FDepth and FEntriesLeft are shared by the whole
// recursion and keep it finite on looping or overlapping directories. Offsets in the block count
// from TiffBase, while stream positions are absolute.
const TTagClassInfo TReadMakerNoteTag::Class{"TMakerNoteTag",
                                             &MakeTagOfClass<TReadMakerNoteTag>};

namespace {

// A tag ID is the directory word in the upper half and the tag number in the lower: 0x0001010F is
// tag 0x010F of kIFD0.
inline constexpr uint32_t kTagMake = 0x0001010F;
inline constexpr uint32_t kTagModel = 0x00010110;
inline constexpr uint32_t kTagIptc = 0x000183BB;
inline constexpr uint32_t kTagExifVersion = 0x87699000;

uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
uint32_t Swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Restores a stream position when it goes out of scope.
struct TPositionKeeper {
  TImgStream& Stream;
  int64_t Saved;
  explicit TPositionKeeper(TImgStream& s) : Stream(s), Saved(s.Position()) {}
  ~TPositionKeeper() { Stream.SetPosition(Saved); }
  // A copy would put the stream back a second time, at the end of its own life.
  TPositionKeeper(const TPositionKeeper&) = delete;
  TPositionKeeper& operator=(const TPositionKeeper&) = delete;
};

}  // namespace

// ---------------------------------------------------------------------------
// TBasicExifReader

uint16_t TBasicExifReader::FixEndian16(uint16_t value) const {
  // Values arrive as copied file bytes, so this relies on a little-endian host: the big-endian
  // bytes 00 2A load as 0x2A00 and come back as 42.
  return BigEndian ? Swap16(value) : value;
}
uint32_t TBasicExifReader::FixEndian32(uint32_t value) const {
  return BigEndian ? Swap32(value) : value;
}

TExifData& TBasicExifReader::Data() const {
  // The store is created on first use with the byte order known at that moment, so ReadTiffHeader
  // has to run before the first call.
  if (!ImgInfo->ExifData) ImgInfo->CreateExifData(BigEndian);
  return *ImgInfo->ExifData;
}

bool TBasicExifReader::ReadTiffHeader(TImgStream& stream, bool& bigEndian) {
  TiffBase = stream.Position();
  uint8_t h[8] = {};
  if (stream.Read(h, 8) != 8) return false;
  if (h[0] == 'M' && h[1] == 'M') {
    BigEndian = true;
  } else if (h[0] == 'I' && h[1] == 'I') {
    BigEndian = false;
  } else {
    return false;
  }
  // The caller's flag is set as soon as the byte-order mark is recognised, even if the check of
  // the magic number then fails.
  bigEndian = BigEndian;
  uint16_t magic = 0;
  uint32_t offset = 0;
  std::memcpy(&magic, h + 2, 2);
  std::memcpy(&offset, h + 4, 4);
  if (FixEndian16(magic) != 42) return false;
  stream.SetPosition(TiffBase + FixEndian32(offset));
  return true;
}

// With no definition found, AddTagFromEntry builds a temporary one from the entry's own type.
const TTagDef* TBasicExifReader::FindTagDef(uint32_t) const { return nullptr; }

void TBasicExifReader::BeginWalk(TImgStream& stream) {
  FVisited.clear();
  // The stream must already stand at IFD0: its position counts as visited and as depth 1, so a
  // pointer back to IFD0 is refused.
  FVisited.insert(stream.Position());
  FDepth = 1;
  FEntriesSpent = false;
  // A block of 1200 bytes gets a budget of 1200 / 12 + 1 = 101 entries for all its directories
  // together.
  FEntriesLeft = std::max<int64_t>(0, stream.Size() - std::max<int64_t>(TiffBase, 0)) / 12 + 1;
}

bool TBasicExifReader::EnterIFD(TImgStream& stream, int64_t position, uint32_t parentID) {
  if (position < 0 || position >= stream.Size()) return false;
  // Depth is tested before the position is recorded, so a directory refused here can still be read
  // through a shorter path.
  if (FDepth >= MaxIFDDepth) {
    AddWarning(Format(rsIFDTooDeep, {int64_t{MaxIFDDepth}}));
    return false;
  }
  // The position is recorded before the directory is read, which also stops a directory that
  // points to itself while it is still open.
  if (!FVisited.insert(position).second) {
    AddWarning(Format(rsIFDVisitedTwice, {position - TiffBase}));
    return false;
  }
  TPositionKeeper keep(stream);
  ++FDepth;
  // The destructor lowers the depth even when ReadIFD throws; otherwise later directories would
  // seem nested too deep.
  struct TDepthDown {
    int& D;
    ~TDepthDown() { --D; }
  } down{FDepth};
  stream.SetPosition(position);
  ReadIFD(stream, parentID);
  return true;
}

void TBasicExifReader::ReadIFD(TImgStream& stream, uint32_t parentID) {
  uint16_t count = 0;
  if (stream.Read(&count, 2) != 2) return;  // no directory here
  count = FixEndian16(count);
  // p follows the entries on its own, because reading values and sub-directories moves the stream.
  int64_t p = stream.Position();
  const int64_t size = stream.Size();
  for (int index = 1; index <= count; ++index) {
    // The budget is charged for padding and bad entries too. Enclosing directories also stop here
    // once it is used up, and FEntriesSpent keeps that to one warning.
    if (FEntriesLeft == 0) {
      if (!FEntriesSpent) AddWarning(std::string(rsTooManyEntries));
      FEntriesSpent = true;
      break;
    }
    if (FEntriesLeft > 0) --FEntriesLeft;
    stream.SetPosition(p);
    uint8_t raw[12] = {};
    if (stream.Read(raw, 12) < 12) {
      // The directory is cut short: what was read of it stands.
      AddWarning(Format(rsIncompleteIFDRecord, {p}));
      stream.SetPosition(p);
      return;
    }
    static constexpr uint8_t kZero[12] = {};
    // An all-zero entry is taken as padding and skipped silently; the type check below would
    // otherwise warn about type 0.
    if (std::memcmp(raw, kZero, 12) == 0) {
      p += 12;
      continue;
    }
    TTagEntry entry;
    std::memcpy(&entry.Tag, raw, 2);
    std::memcpy(&entry.Typ, raw + 2, 2);
    entry.Tag = FixEndian16(entry.Tag);
    entry.Typ = FixEndian16(entry.Typ);
    if (entry.Typ < 1 || entry.Typ > 13) {
      // One bad entry costs that entry alone.
      AddWarning(Format(rsIncorrectTagType, {int64_t{entry.Typ}, int64_t{index}, int64_t{entry.Tag},
                                             ImgInfo->FileName}));
      p += 12;
      continue;
    }
    std::memcpy(&entry.Count, raw + 4, 4);
    entry.Count = FixEndian32(entry.Count);
    std::memcpy(entry.ValueField, raw + 8, 4);
    std::memcpy(&entry.ValueOrOffset, raw + 8, 4);
    entry.ValueOrOffset = FixEndian32(entry.ValueOrOffset);
    // The product needs 64 bits: 0x40000000 elements of 4 bytes are 2^32 bytes, which would wrap
    // to 0 in 32 bits and pass for an inline value.
    const int64_t byteCount = int64_t{entry.Count} * TagElementSizeOf(entry.Typ);
    p += 12;
    TBytes bytes;
    // Up to 4 bytes stand in the entry itself, more at an offset: two SHORTs are inline, three (6
    // bytes) are not. Either way the bytes keep the file's order.
    if (byteCount <= 4) {
      bytes.assign(entry.ValueField, entry.ValueField + byteCount);
    } else {
      const int64_t at = TiffBase + int64_t{entry.ValueOrOffset};
      // Checked before the buffer is sized, so a damaged count cannot ask for more memory than the
      // stream has bytes.
      if (at + byteCount > size) {
        AddWarning(Format(rsTagDataOutside,
                          {int64_t{entry.Tag}, byteCount, int64_t{entry.ValueOrOffset}}));
        continue;
      }
      bytes.resize(static_cast<size_t>(byteCount));
      stream.SetPosition(at);
      stream.Read(bytes.data(), byteCount);
    }
    FFollowed = false;
    AddTagFromEntry(stream, entry, bytes, parentID);
    if (entry.Typ == ttIFD && !FFollowed)
      EnterIFD(stream, TiffBase + int64_t{entry.ValueOrOffset},
               static_cast<uint32_t>(entry.Tag) << 16);
  }
  // When all entries were read, this is the place of the link to the next directory, which
  // TExifReader::ReadIFD reads from here.
  stream.SetPosition(p);
}

int TBasicExifReader::AddTagFromEntry(TImgStream&, const TTagEntry& entry, const TBytes& bytes,
                                      uint32_t parentID) {
  const uint32_t id = parentID | entry.Tag;
  const TTagDef* def = FindTagDef(id);
  // Declared outside the branch because def may point to it until the tag has been created.
  TTagDef temporary;
  if (def == nullptr) {
    temporary.TagID = id;
    temporary.TagType = static_cast<uint8_t>(entry.Typ);
    // Floats and doubles of an unknown tag are kept as their bytes.
    temporary.TagClass = entry.Typ == ttSingle || entry.Typ == ttDouble
                             ? &TBinaryTag::Class
                             : DefaultTagClass(entry.Typ);
    temporary.Group = ResolveTagGroup(id, [](uint32_t, uint32_t&) { return false; });
    def = &temporary;
  }
  TExifData& data = Data();
  TTagOptions options = data.GetTagOptions();
  // The raw bytes are stored unswapped, so the tag has to carry their byte order.
  if (BigEndian) options |= toBigEndian;
  if (def->Options != 0) options |= toReadOnly;
  // The maker note gets the derived class, which has room for the OriginalOffset that TExifReader
  // fills in later.
  std::unique_ptr<TTag> tag;
  if (def->TagClass == &TMakerNoteTag::Class)
    tag = TReadMakerNoteTag::Class.Create(*def, options);
  else
    tag = TTag::Create(*def, options);
  tag->TagType = static_cast<uint8_t>(entry.Typ);
  tag->SetRawData(bytes);
  tag->Count = static_cast<int32_t>(entry.Count);
  tag->ReadWithoutData = entry.Count == 0;
  data.ReadTagIDs.insert(id);
  return data.AddOrReplaceTag(std::move(tag));
}

// ---------------------------------------------------------------------------
// TExifReader

TExifReader::TExifReader(TImgInfo& imgInfo) : TBasicExifReader(imgInfo) { TiffBase = -1; }

// Consumes the six header bytes, so that ReadTiffHeader, called next, takes the right position as
// TiffBase.
bool TExifReader::ReadExifHeader(TImgStream& stream) {
  uint8_t h[6] = {};
  // The sixth byte, a second zero, is not looked at: a damaged one still
  // leaves the segment EXIF.
  return stream.Read(h, 6) == 6 && std::memcmp(h, "Exif\0", 5) == 0;
}

const TTagDef* TExifReader::FindTagDef(uint32_t tagID) const { return FindExifTagDef(tagID); }

void TExifReader::ReadFromStream(TImgStream& stream, TImgFormat format) {
  ThumbnailPos = -1;
  ThumbnailSize = 0;
  ImgFormat = format;
  TExifData& data = Data();
  data.BeginReading();
  // Pairs EndReading with BeginReading on every way out. Its exceptions are swallowed because one
  // leaving a destructor would end the program.
  struct TEnd {
    TExifData& D;
    ~TEnd() {
      try {
        D.EndReading();
      } catch (...) {
      }
    }
  } end{data};
  FMakerNoteTaken = false;
  FSecondMakerNoteWarned = false;
  BeginWalk(stream);
  ReadIFD(stream, kIFD0);
}

// Parses IptcBytes, which the caller must have set. On failure the whole IPTC store is dropped
// rather than kept half filled.
void TExifReader::ReadIptcTag() {
  ImgInfo->CreateIptcData();
  try {
    TIPTCReader(*ImgInfo).ReadIptcData(IptcBytes);
  } catch (const std::exception& e) {
    // A damaged IPTC block costs the IPTC data, not the EXIF data.
    ImgInfo->IptcData.reset();
    AddWarning(e.what());
  }
}

void TExifReader::ReadIFD(TImgStream& stream, uint32_t parentID) {
  TBasicExifReader::ReadIFD(stream, parentID);
  // Only IFD0's link is followed, as IFD1; a link after IFD1 or a sub-directory is not read. Zero
  // means there is no next directory.
  if (parentID == kIFD0) {
    uint32_t next = 0;
    if (stream.Read(&next, 4) == 4) {
      next = FixEndian32(next);
      if (next != 0) EnterIFD(stream, TiffBase + int64_t{next}, kIFD1);
    }
  } else if (parentID == kIFD1) {
    // An uncompressed thumbnail in one strip travels with IFD1.
    const TTag* offsets = Data().FindTagByID(0x00020111);
    const TTag* counts = Data().FindTagByID(0x00020117);
    // Both tags must hold exactly one value; a thumbnail split into several strips is not
    // collected here.
    if (offsets != nullptr && counts != nullptr && offsets->Count == 1 && counts->Count == 1) {
      int64_t at = -1, length = 0;
      try {
        at = offsets->GetAsInteger();
        length = counts->GetAsInteger();
      } catch (const std::exception&) {
        at = -1;
      }
      if (at >= 0 && length > 0 && TiffBase + at + length <= stream.Size()) {
        TPositionKeeper keep(stream);
        TBytes& strip = Data().ThumbnailStrip;
        strip.resize(static_cast<size_t>(length));
        stream.SetPosition(TiffBase + at);
        stream.Read(strip.data(), length);
      }
    }
    // Position and size come from two separate entries, so loading waits until the base class has
    // read the whole directory.
    if (ThumbnailPos >= 0 && ThumbnailSize > 0) {
      if (ThumbnailPos + ThumbnailSize > stream.Size()) {
        AddWarning(Format(rsThumbnailSkipped, {std::string(rsThumbnailReadError)}));
        return;
      }
      TPositionKeeper keep(stream);
      stream.SetPosition(ThumbnailPos);
      try {
        Data().LoadThumbnailFromStream(stream, ThumbnailSize, false);
      } catch (const EImgMeta& e) {
        AddWarning(Format(rsThumbnailSkipped, {std::string(e.what())}));
      }
    }
  }
}

int TExifReader::AddTagFromEntry(TImgStream& stream, const TTagEntry& entry, const TBytes& bytes,
                                 uint32_t parentID) {
  if ((parentID | entry.Tag) == kTagMakerNote) {
    // Refused before the base class is called, so that a second note cannot touch the tag already
    // stored.
    if (FMakerNoteTaken) {
      if (!FSecondMakerNoteWarned) AddWarning(std::string(rsSecondMakerNote));
      FSecondMakerNoteWarned = true;
      return -1;
    }
    FMakerNoteTaken = true;
  }
  const int index = TBasicExifReader::AddTagFromEntry(stream, entry, bytes, parentID);
  if (index < 0) return -1;
  TTag* tag = Data().GetTagByIndex(index);
  if (tag == nullptr) return index;
  // A value that cannot be read as an integer becomes -1, which the thumbnail cases treat as
  // absent.
  auto integer = [&]() -> int64_t {
    try {
      return tag->GetAsInteger();
    } catch (const std::exception&) {
      return -1;
    }
  };
  switch (tag->TagID) {
    // Make and Model are kept for ReadMakerNote. In a directory sorted by tag number, 0x010F and
    // 0x0110 come before the EXIF pointer 0x8769, so both are known when the note is met.
    case kTagMake: Make = tag->GetAsString(); break;
    case kTagModel: Model = tag->GetAsString(); break;
    case kTagIptc:
      // A TIFF file carries its IPTC datasets here; a JPEG keeps them in
      // its APP13 segment, which alone fills its IPTC data.
      IptcBytes = tag->RawData;
      if (ImgFormat == ifTiff && !IptcBytes.empty()) ReadIptcTag();
      break;
    case ExifTagIDThumbnailOffset: {
      const int64_t v = integer();
      // Stored as an absolute stream position: offset 500 with TiffBase 30 gives 530.
      ThumbnailPos = v < 0 ? -1 : TiffBase + static_cast<uint32_t>(v);
      break;
    }
    case ExifTagIDThumbnailSize: {
      const int64_t v = integer();
      ThumbnailSize = v < 0 ? 0 : static_cast<int32_t>(v);
      break;
    }
    case kTagExifVersion:
      ExifVersion.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      break;
    case kTagMakerNote: {
      // A note of at most 4 bytes stands inside the entry and has no offset; start stays -1 and
      // the note is not parsed.
      const int64_t start = bytes.size() > 4 ? TiffBase + int64_t{entry.ValueOrOffset} : -1;
      if (auto* note = dynamic_cast<TReadMakerNoteTag*>(tag); note != nullptr && start >= 0) {
        note->OriginalOffset = int64_t{entry.ValueOrOffset};
      }
      // The note is parsed only when mdkExif is requested and mdkExifNoMakerNotes is not; its tag
      // is stored either way.
      if ((ImgInfo->MetadataKinds & (mdkExif | mdkExifNoMakerNotes)) == mdkExif && start >= 0) {
        TPositionKeeper keep(stream);
        ReadMakerNote(*ImgInfo, stream, ImgFormat, TiffBase, start,
                      static_cast<int64_t>(bytes.size()), Make, Model, ExifVersion, BigEndian);
      }
      break;
    }
    default: break;
  }
  // Pointers are recognised by tag class, not by entry type, so those stored as LONG or SHORT are
  // followed too.
  if (dynamic_cast<TSubIFDTag*>(tag) != nullptr && tag->TagID != kTagMakerNote) {
    FFollowed = true;
    // The pointer's number becomes the directory word and its own directory drops out: 0x00018769
    // << 16 is 0x87690000.
    const uint32_t childID = tag->TagID << 16;
    // A pointer stored as SHORT holds its offset in the field's first two bytes.
    uint16_t shortOffset = 0;
    std::memcpy(&shortOffset, entry.ValueField, 2);
    // For a big-endian SHORT with field bytes 00 1A 00 00, the 32-bit reading would be 0x001A0000;
    // the first two bytes give the real offset, 26.
    const uint32_t offset =
        entry.Typ == ttUInt16 ? FixEndian16(shortOffset) : entry.ValueOrOffset;
    if (childID != kMakerNoteDir) EnterIFD(stream, TiffBase + int64_t{offset}, childID);
  }
  return index;
}

// ---------------------------------------------------------------------------
// Hooks

void InstallExifCodecs(TMetadataCodecs& codecs) {
  codecs.OpenExifReader = [](TImgInfo& info, TImgStream& stream, bool jpeg,
                             bool& bigEndian) -> std::unique_ptr<TBasicMetadataReader> {
    auto reader = std::make_unique<TExifReader>(info);
    // Only a JPEG segment has the "Exif" header before the TIFF header. A null result tells the
    // caller that no valid block starts here.
    if (jpeg && !reader->ReadExifHeader(stream)) return nullptr;
    if (!reader->ReadTiffHeader(stream, bigEndian)) return nullptr;
    return reader;
  };
  codecs.CreateExifWriter = [](TImgInfo& info) -> std::unique_ptr<TBasicMetadataWriter> {
    auto writer = std::make_unique<TExifWriter>(info);
    // The writer keeps the byte order of the existing store; without one it stays at its
    // little-endian default.
    if (info.ExifData) writer->BigEndian = info.ExifData->BigEndian;
    return writer;
  };
}
