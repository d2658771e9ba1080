// The Nikon maker-note reader: the form of the note's header, the choice of
// the definition table, and the value tags split out of six array tags.
#include <cstring>
#include <string>

#include "exif/imgExifData.h"
#include "exif/imgMakerNotesNikon.h"
#include "exif/imgMakerNotesPrefix.h"
#include "platform/RuntimeText.h"

namespace {

// Recognises the form of a Nikon note from its first bytes, picks a definition table by it, and
// splits array tags into value tags. BuildTagDefs and ReadHeader each read the head afresh and
// classify it through NikonNoteForm, so they agree on the form. Only a valid embedded TIFF header
// lets ReadHeader succeed; it then sets the offset base and byte order that the later decoding of
// entries depends on.
inline constexpr std::string_view rsNikonTiffHeaderInvalid =
    "Nikon maker note with an invalid embedded TIFF header or IFD offset; not read.";

inline constexpr uint8_t kTiffBigEndian[8] = {'M', 'M', 0x00, 0x2A, 0x00, 0x00, 0x00, 0x08};
inline constexpr uint8_t kTiffLittleEndian[8] = {'I', 'I', 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00};
// The embedded TIFF header stands 10 bytes into the note, its directory 8
// bytes after that.
inline constexpr int64_t kEmbeddedTiffAt = 10;
inline constexpr int64_t kEmbeddedIfdAt = 18;

bool StartsWithNikon0(const uint8_t* head, size_t size) {
  return size >= 6 && std::memcmp(head, "Nikon\0", 6) == 0;
}

}  // namespace

// Tests the forms from the most specific down. All eight TIFF header bytes must match, including
// the directory offset of 8, so a note with version byte 2 but another offset counts as broken. A
// head cut short before 18 bytes can't be nfNikonTiff either.
TNikonNoteForm NikonNoteForm(const uint8_t* head, size_t size) {
  if (!StartsWithNikon0(head, size)) return nfBare;
  if (size >= kEmbeddedIfdAt && (std::memcmp(head + kEmbeddedTiffAt, kTiffBigEndian, 8) == 0 ||
                                 std::memcmp(head + kEmbeddedTiffAt, kTiffLittleEndian, 8) == 0))
    return nfNikonTiff;
  return size >= 7 && head[6] == 0x02 ? nfNikonTiffBroken : nfNikonPlain;
}

void TNikonMakerNoteReader::BuildTagDefs(TImgStream& stream) {
  uint8_t head[20] = {};
  const size_t size = ReadMakerNoteHead(stream, *this, head, sizeof head);
  const TNikonNoteForm form = NikonNoteForm(head, size);
  // A note with an embedded TIFF header is read whatever the make's
  // spelling ("NIKON" on many Coolpix cameras).
  if (form == nfNikonTiff || form == nfNikonTiffBroken) {
    BuildNikonTagDefs3(TagDefs);
    return;
  }
  if (UpperCase(Make) != "NIKON CORPORATION") return;
  // Versions compare as text, which orders four-digit versions like numbers: "0220" passes, while
  // "0210" itself goes on to the tests below.
  if (ExifVersion > std::string("0210")) {
    BuildNikonTagDefs2(TagDefs);
    return;
  }
  if (ExifVersion.empty() && ImgFormat == ifTiff) {
    // Looks at the first letter after the first blank, or at the first letter of a model without
    // blanks: "NIKON D100" gives position 6 and the letter D.
    const size_t space = Model.find(' ');
    const size_t at = space == std::string::npos ? 0 : space + 1;
    if (at < Model.size() && Model[at] == 'D') {
      BuildNikonTagDefs2(TagDefs);
      return;
    }
  }
  if (size >= 5 && std::memcmp(head, "Nikon", 5) == 0)
    BuildNikonTagDefs1(TagDefs);
  else
    BuildNikonTagDefs2(TagDefs);
}

bool TNikonMakerNoteReader::ReadHeader(TImgStream& stream) {
  uint8_t head[20] = {};
  const size_t size = ReadMakerNoteHead(stream, *this, head, sizeof head);
  switch (NikonNoteForm(head, size)) {
    case nfNikonTiff: break;
    case nfNikonTiffBroken: AddWarning(std::string(rsNikonTiffHeaderInvalid)); return false;
    default: return false;
  }
  TiffBase = StartPos + kEmbeddedTiffAt;
  // One letter is enough here, because NikonNoteForm has already matched the whole header as
  // either MM or II.
  BigEndian = head[kEmbeddedTiffAt] == 'M';
  stream.SetPosition(StartPos + kEmbeddedIfdAt);
  return true;
}

int TNikonMakerNoteReader::AddTagFromEntry(TImgStream& stream, const TTagEntry& entry,
                                           const TBytes& bytes, uint32_t parentID) {
  // Entries without a definition are left out; so are values outside the
  // note (the bounded reader's check).
  const TTagDef* def = FindTagDef(parentID | entry.Tag);
  if (def == nullptr) return -1;
  const int index = TBoundedMakerNoteReader::AddTagFromEntry(stream, entry, bytes, parentID);
  // The arrays are split only after the bounded reader has accepted the entry, so a skipped tag
  // leaves no value tags behind.
  if (index >= 0) AddArrayValues(*def, bytes);
  return index;
}

void TNikonMakerNoteReader::AddArrayValues(const TTagDef& def, const TBytes& bytes) {
  const size_t size = bytes.size();
  // Negative numbers are refused before the conversion to size_t, which would make them huge. In
  // an array of 6 bytes, 2 bytes at offset 4 fit and 2 at offset 5 do not.
  auto fits = [size](int32_t at, int32_t count) {
    return at >= 0 && count >= 0 && size_t(at) + size_t(count) <= size;
  };
  auto u16 = [&](size_t at, bool bigEndian) {
    return bigEndian ? uint32_t(bytes[at]) << 8 | bytes[at + 1]
                     : uint32_t(bytes[at + 1]) << 8 | bytes[at];
  };
  auto s32 = [&](size_t at) {
    const uint32_t v = BigEndian ? uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
                                       uint32_t(bytes[at + 2]) << 8 | bytes[at + 3]
                                 : uint32_t(bytes[at + 3]) << 24 | uint32_t(bytes[at + 2]) << 16 |
                                       uint32_t(bytes[at + 1]) << 8 | bytes[at];
    return static_cast<int32_t>(v);
  };
  TExifData* data = nullptr;
  for (const TNikonArrayRow& row : NikonArrayValueRows()) {
    // BytesNeeded is measured from the array's start and drops the row altogether when the array
    // is shorter. The cases below still check their own offsets, since a row's value could reach
    // past that length.
    if (row.TagID != def.TagID || !fits(0, row.BytesNeeded)) continue;
    // The data object is fetched once, at the first row that applies.
    if (data == nullptr) data = &Data();
    const size_t at = static_cast<size_t>(row.Offset);
    switch (row.Kind) {
      case nkText:
        if (fits(row.Offset, row.Size))
          data->AddMakerNoteStringTag(row.Offset, row.TagID, row.Name, bytes.data() + at,
                                      size_t(row.Size), row.Size, row.LookupTable);
        break;
      case nkByte:
        if (fits(row.Offset, 1))
          data->AddMakerNoteIntegerTag(row.Offset, row.TagID, row.Name, bytes[at], row.LookupTable,
                                       "", row.TagType);
        break;
      case nk16:
      case nk16BigEndian:
        if (fits(row.Offset, 2)) {
          // An nk16BigEndian row ignores the note's byte order; an nk16 row follows it.
          const uint32_t v = u16(at, BigEndian || row.Kind == nk16BigEndian);
          // Going through int16_t restores the sign: $FFFE becomes -2 for a ttSInt16 row and stays
          // 65534 for other types.
          const int32_t value = row.TagType == ttSInt16 ? int32_t(int16_t(v)) : int32_t(v);
          data->AddMakerNoteIntegerTag(row.Offset, row.TagID, row.Name, value, row.LookupTable, "",
                                       row.TagType);
        }
        break;
      // Size is the divisor's offset here, not a length: with 50 stored at Offset and 10 at Size
      // the value is 5.0.
      case nkRatio:
        // A zero divisor gives no value.
        if (fits(row.Offset, 4) && fits(row.Size, 4) && s32(size_t(row.Size)) != 0)
          data->AddMakerNoteFloatTag(row.Offset, row.TagID, row.Name,
                                     double(s32(at)) / double(s32(size_t(row.Size))), "",
                                     row.TagType);
        break;
    }
  }
}
