// The Minolta maker-note reader.
#include "exif/imgMakerNotesMinolta.h"

#include "exif/imgExifData.h"

// Adds the defined Minolta tags and splits the two camera-settings arrays into value tags. The
// bounded reader handles the entry first, and a negative index from it ends the work before any
// element is read.
void TMinoltaMakerNoteReader::BuildTagDefs(TImgStream&) { BuildMinoltaTagDefs(TagDefs); }

int TMinoltaMakerNoteReader::SettingsShift() const {
  std::string model;
  for (const char c : Model)
    if (c != ' ') model += c;
  return model == "DiMAGE7Hi" ? 1 : 0;
}

int TMinoltaMakerNoteReader::AddTagFromEntry(TImgStream& stream, const TTagEntry& entry,
                                             const TBytes& bytes, uint32_t parentID) {
  // Entries without a definition are left out; so are values outside the
  // note (the bounded reader's check).
  if (FindTagDef(parentID | entry.Tag) == nullptr) return -1;
  const int index = TBoundedMakerNoteReader::AddTagFromEntry(stream, entry, bytes, parentID);
  if (index < 0 || (entry.Tag != 0x0001 && entry.Tag != 0x0003)) return index;
  // Whole elements alone count: 10 bytes give n 2.
  const size_t n = bytes.size() / 4;
  const int shift = SettingsShift();
  TExifData& data = Data();
  for (const TMinoltaSettingRow& row : MinoltaCameraSettingRows()) {
    if (row.Place == msOnlyShifted && shift == 0) continue;
    // With shift 1, an msShifted row of Index 10 reads element 11, while an msAlways row still
    // reads element 10.
    const int32_t at = row.Index + (row.Place == msShifted ? shift : 0);
    // The cast turns a negative position into a huge one, so this single test covers both ends.
    if (static_cast<size_t>(at) >= n) continue;
    const size_t p = static_cast<size_t>(at) * 4;
    const uint32_t value = uint32_t(bytes[p]) << 24 | uint32_t(bytes[p + 1]) << 16 |
                           uint32_t(bytes[p + 2]) << 8 | uint32_t(bytes[p + 3]);
    data.AddMakerNoteIntegerTag(at, entry.Tag, row.Name, static_cast<int32_t>(value),
                                row.LookupTable, "", ttUInt32);
  }
  return index;
}
