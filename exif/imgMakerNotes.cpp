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

void TMakerNoteReader::ReadIFD(TImgStream& stream, uint32_t parentID) {
  const TTagGroup group = ResolveTagGroup(parentID, [](uint32_t, uint32_t&) { return false; });
  if (group != tgUnknown && group != tgExifMakerNote) {
    // The warning shows the upper 16 bits of parentID, so 0x87690000 is reported as $8769.
    AddWarning(Format(rsMakerNoteExifDirectory, {int64_t{parentID >> 16}}));
    return;
  }
  TBasicExifReader::ReadIFD(stream, parentID);
}

void TMakerNoteReader::BuildTagDefs(TImgStream&) {}

bool TMakerNoteReader::ReadHeader(TImgStream&) { return true; }

void TMakerNoteReader::ReadFromStream(TImgStream& stream, TImgFormat format) {
  // Taken before BuildTagDefs gets the stream; a start already set, as ReadMakerNote does, is
  // kept.
  if (StartPos == -1) StartPos = stream.Position();
  ImgFormat = format;
  BuildTagDefs(stream);
  // The frame's own BuildTagDefs adds no tags, so a plain TMakerNoteReader stops here.
  if (TagDefs.Count() == 0) return;
  // BuildTagDefs may have moved the stream while looking at the note, and ReadHeader counts on
  // starting at its first byte.
  stream.SetPosition(StartPos);
  if (!ReadHeader(stream)) return;
  BeginWalk(stream);
  ReadIFD(stream, kMakerNoteDir);
}

// ---------------------------------------------------------------------------
// Registry

std::vector<TReaderItem>& MakerNoteReaderList() {
  // Built on the first call, so a registration that runs before main still finds a constructed
  // list.
  static std::vector<TReaderItem> list = StandardMakerNoteReaders();
  return list;
}

// The first entry in list order wins. A make word matches anywhere in the make, ignoring case:
// "Nikon" serves "NIKON CORPORATION". An empty model on either side matches every model, and an
// empty make word, as after a trailing ";", matches every make.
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
      // Must come before the cut: npos + 1 wraps to 0, which would remove nothing and repeat the
      // last word forever.
      if (cut == std::string_view::npos) break;
      rest.remove_prefix(cut + 1);
    }
  }
  return -1;
}

void RegisterMakerNoteReader(TMakerNoteReaderFactory readerClass, std::string_view makes,
                             std::string_view model) {
  std::vector<TReaderItem>& list = MakerNoteReaderList();
  // The whole makes text is searched as if it were one make, so an entry matches when one of its
  // words occurs in it. That entry is then replaced entirely, its other make words included.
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
  // An entry registered with a null factory falls through to the frame, like a make without an
  // entry.
  if (index >= 0 && MakerNoteReaderList()[static_cast<size_t>(index)].ReaderClass)
    return MakerNoteReaderList()[static_cast<size_t>(index)].ReaderClass;
  return &MakeMakerNoteReader<TMakerNoteReader>;
}

void ReadMakerNote(TImgInfo& imgInfo, TImgStream& stream, TImgFormat format, int64_t tiffBase,
                   int64_t startPos, int64_t size, std::string_view make, std::string_view model,
                   std::string_view exifVersion, bool bigEndian) {
  try {
    // A note may end exactly at the stream's end: start 100 and size 50 pass in a stream of 150
    // bytes, not in one of 149. Bounds that fail return without a warning.
    if (startPos < 0 || size <= 0 || startPos + size > stream.Size()) return;
    std::unique_ptr<TMakerNoteReader> reader =
        GetMakerNoteReaderClass(make, model)(imgInfo, tiffBase, make, model, exifVersion,
                                             bigEndian);
    // The factory takes no bounds, so they are set before reading starts; EndPos is the position
    // after the last byte.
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
