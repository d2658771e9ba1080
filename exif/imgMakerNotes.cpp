// The maker-note reader frame and the registry of make readers.
#include "exif/imgMakerNotes.h"

#include <algorithm>
#include <exception>
#include <set>

#include "exif/imgExifData.h"
#include "platform/RuntimeText.h"

TMakerNoteReader::TMakerNoteReader(TImgInfo& imgInfo, int64_t tiffBase, std::string_view make,
                                   std::string_view model, std::string_view exifVersion,
                                   bool bigEndian)
    : TBasicExifReader(imgInfo), ExifVersion(exifVersion), Make(make), Model(model) {
  TiffBase = tiffBase;
  BigEndian = bigEndian;
}

void TMakerNoteReader::Error(const std::string& message) { AddWarning(message); }

const TTagDef* TMakerNoteReader::FindTagDef(uint32_t tagID) const {
  return TagDefs.FindByID(tagID);
}

void TMakerNoteReader::BuildTagDefs(TImgStream&) {}

bool TMakerNoteReader::ReadHeader(TImgStream&) { return true; }

void TMakerNoteReader::ReadFromStream(TImgStream& stream, TImgFormat format) {
  if (StartPos == -1) StartPos = stream.Position();
  ImgFormat = format;
  BuildTagDefs(stream);
  if (TagDefs.Count() == 0) return;
  stream.SetPosition(StartPos);
  if (!ReadHeader(stream)) return;
  FVisited.clear();
  FVisited.insert(stream.Position());
  FDepth = 1;
  ReadIFD(stream, 0x927C0000);
}

// ---------------------------------------------------------------------------
// Registry

std::vector<TReaderItem>& MakerNoteReaderList() {
  static std::vector<TReaderItem> list = StandardMakerNoteReaders();
  return list;
}

int FindMakerNoteReader(std::string_view make, std::string_view model) {
  const std::vector<TReaderItem>& list = MakerNoteReaderList();
  const std::string upperMake = UpperCase(make);
  for (size_t i = 0; i < list.size(); ++i) {
    const TReaderItem& item = list[i];
    std::string_view rest = item.Makes;
    while (true) {
      const size_t cut = rest.find(';');
      const std::string_view part = rest.substr(0, cut);
      if (upperMake.find(UpperCase(part)) != std::string::npos &&
          (item.Model.empty() || model.empty() || SameTextNoCase(item.Model, model)))
        return static_cast<int>(i);
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
  }
  return -1;
}

void RegisterMakerNoteReader(TMakerNoteReaderFactory readerClass, std::string_view makes,
                             std::string_view model) {
  std::vector<TReaderItem>& list = MakerNoteReaderList();
  const int index = FindMakerNoteReader(makes, model);
  if (index >= 0) {
    TReaderItem& item = list[static_cast<size_t>(index)];
    item.ReaderClass = readerClass;
    item.Makes = std::string(makes);
    item.Model = std::string(model);
  } else {
    list.push_back(TReaderItem{readerClass, std::string(makes), std::string(model)});
  }
}

TMakerNoteReaderFactory GetMakerNoteReaderClass(std::string_view make, std::string_view model) {
  const int index = FindMakerNoteReader(make, model);
  if (index >= 0 && MakerNoteReaderList()[static_cast<size_t>(index)].ReaderClass)
    return MakerNoteReaderList()[static_cast<size_t>(index)].ReaderClass;
  return &MakeMakerNoteReader<TMakerNoteReader>;
}

void ReadMakerNote(TImgInfo& imgInfo, TImgStream& stream, TImgFormat format, int64_t tiffBase,
                   int64_t startPos, int64_t size, std::string_view make, std::string_view model,
                   std::string_view exifVersion, bool bigEndian) {
  try {
    if (startPos < 0 || size <= 0 || startPos + size > stream.Size()) return;
    std::unique_ptr<TMakerNoteReader> reader =
        GetMakerNoteReaderClass(make, model)(imgInfo, tiffBase, make, model, exifVersion,
                                             bigEndian);
    reader->StartPos = startPos;
    reader->EndPos = startPos + size;
    stream.SetPosition(startPos);
    reader->ReadFromStream(stream, format);
  } catch (const std::exception& e) {
    imgInfo.Warnings.push_back(Format(rsMakerNoteError, {std::string(e.what())}));
  } catch (...) {
    imgInfo.Warnings.push_back(Format(rsMakerNoteError, {std::string("unknown error")}));
  }
}

// ---------------------------------------------------------------------------
// Relocation of maker notes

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

// Collects the positions (inside the note) of every value offset of the
// directory at `ifdStart` and its type-13 sub-directories, checking that
// each value, read as an offset from the TIFF header, lies inside the
// note's old span [base, base + size). False when the layout does not hold.
bool CollectNoteOffsets(const TNoteView& v, size_t ifdStart, int64_t base,
                        std::vector<size_t>& fields, std::set<size_t>& visited, int depth) {
  const int64_t size = static_cast<int64_t>(v.B.size());
  if (depth > MaxIFDDepth || !visited.insert(ifdStart).second) return false;
  if (int64_t(ifdStart) + 2 > size) return false;
  const uint32_t count = v.U16(ifdStart);
  if (count == 0 || count > 1000) return false;
  if (int64_t(ifdStart) + 2 + 12 * int64_t(count) > size) return false;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t e = ifdStart + 2 + 12 * size_t(i);
    const uint32_t type = v.U16(e + 2);
    if (type < 1 || type > 13) return false;
    const int64_t bytes = int64_t(v.U32(e + 4)) * TagElementSizeOf(type);
    const int64_t value = v.U32(e + 8);
    if (bytes > 4) {
      if (value < base || value + bytes > base + size) return false;
      fields.push_back(e + 8);
    }
    if (type == ttIFD) {
      if (value < base || value >= base + size) return false;
      if (bytes <= 4) fields.push_back(e + 8);
      if (!CollectNoteOffsets(v, size_t(value - base), base, fields, visited, depth + 1))
        return false;
    }
  }
  return true;
}

bool StartsWithText(const TBytes& b, std::string_view text) {
  return b.size() >= text.size() && std::equal(text.begin(), text.end(), b.begin(),
                                               [](char c, uint8_t x) { return uint8_t(c) == x; });
}

}  // namespace

TBytes RelocateMakerNote(const TBytes& note, int64_t oldOffset, int64_t newOffset, bool bigEndian,
                         std::string& warning) {
  warning.clear();
  if (oldOffset < 0 || oldOffset == newOffset) return note;
  // Notes with their own TIFF header or offsets from the note's start.
  for (std::string_view self : {std::string_view("Nikon\0\x02", 7), std::string_view("OLYMPUS\0", 8),
                                std::string_view("OM SYSTEM\0", 10), std::string_view("FUJIFILM"),
                                std::string_view("Apple iOS\0", 10)})
    if (StartsWithText(note, self)) return note;
  // Where the directory starts after a make's header; 0 for a bare directory.
  static constexpr std::pair<std::string_view, size_t> kHeaders[] = {
      {std::string_view("Nikon\0\x01", 7), 8}, {std::string_view("OLYMP\0", 6), 8},
      {std::string_view("SANYO\0", 6), 8},     {std::string_view("EPSON\0", 6), 8},
      {std::string_view("QVC\0", 4), 6},       {std::string_view("Panasonic\0", 10), 12},
      {std::string_view("SONY DSC ", 9), 12},  {std::string_view("SONY CAM ", 9), 12},
  };
  size_t ifdStart = 0;
  for (const auto& [prefix, start] : kHeaders)
    if (StartsWithText(note, prefix)) ifdStart = start;
  const TNoteView view{note, bigEndian};
  std::vector<size_t> fields;
  std::set<size_t> visited;
  if (CollectNoteOffsets(view, ifdStart, oldOffset, fields, visited, 1)) {
    TBytes moved = note;
    const int64_t delta = newOffset - oldOffset;
    for (size_t at : fields) {
      const uint32_t value = static_cast<uint32_t>(int64_t(view.U32(at)) + delta);
      for (int i = 0; i < 4; ++i)
        moved[at + size_t(i)] = uint8_t(bigEndian ? value >> (24 - 8 * i) : value >> (8 * i));
    }
    return moved;
  }
  // Offsets that count from the note's own start need no change.
  fields.clear();
  visited.clear();
  if (CollectNoteOffsets(view, ifdStart, 0, fields, visited, 1)) return note;
  warning = Format(rsMakerNoteNotRelocated, {newOffset - oldOffset});
  return note;
}
