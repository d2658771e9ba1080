// The Canon maker-note reader.
#include "exif/imgMakerNotesCanon.h"

#include "exif/imgExifData.h"

// Adds tags for the directory entries that the Canon table defines, then splits 16-bit setting
// arrays into separate value tags. The base reader adds the array's own tag first; the rows of
// CanonValueTags then pick elements out of the same bytes.
void TCanonMakerNoteReader::BuildTagDefs(TImgStream&) { BuildCanonTagDefs(TagDefs); }

int TCanonMakerNoteReader::AddTagFromEntry(TImgStream& stream, const TTagEntry& entry,
                                           const TBytes& bytes, uint32_t parentID) {
  const TTagDef* def = FindTagDef(parentID | entry.Tag);
  if (def == nullptr) return -1;
  const int index = TMakerNoteReader::AddTagFromEntry(stream, entry, bytes, parentID);
  if (def->TagType != ttUInt16 && def->TagType != ttSInt16) return index;
  const size_t n = bytes.size() / 2;
  if (n == 0) return index;
  auto element = [&](size_t i) -> uint16_t {
    const uint8_t a = bytes[2 * i];
    const uint8_t b = bytes[2 * i + 1];
    // The bytes 01 02 give 258 in a big-endian note and 513 in a little-endian one.
    return BigEndian ? static_cast<uint16_t>(a << 8 | b) : static_cast<uint16_t>(b << 8 | a);
  };
  TExifData& data = Data();
  for (const TCanonValueTagRow& row : CanonValueTags()) {
    // A short array yields just the elements it has: 10 bytes make n 5, so rows from Index 5 up
    // are skipped.
    if (row.ArrayTag != entry.Tag || row.Index >= n) continue;
    const uint16_t value = element(row.Index);
    if (row.FloatType != 0)
      data.AddMakerNoteFloatTag(row.Index, row.ArrayTag, row.Name,
                                static_cast<double>(value) / row.Divisor, row.FormatString,
                                row.FloatType);
    else
      data.AddMakerNoteIntegerTag(row.Index, row.ArrayTag, row.Name, value, row.LookupTable, "",
                                  ttUInt16);
  }
  return index;
}
