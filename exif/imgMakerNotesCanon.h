#pragma once
// Canon maker notes: the definition table(s). Each Build function appends its
// rows (IDs $927C0000 + tag number) to the list without clearing it.
#include <cstdint>
#include <span>
#include <string_view>

#include "exif/imgMakerNotes.h"
#include "exif/imgTags.h"

void BuildCanonTagDefs(TTagDefList& list);

// One value of a Canon setting array ($0001 camera settings, $0002 focal
// length, $0004 shot info), split out as a value tag of its own.
struct TCanonValueTagRow {
  uint16_t ArrayTag = 0;
  uint16_t Index = 0;  // element position in the array
  std::string_view Name;
  std::string_view LookupTable;
  uint8_t FloatType = 0;  // 0: an integer value tag; else the TIFF type of a float one
  uint16_t Divisor = 1;   // float value = element / Divisor
  std::string_view FormatString;
};

// The value tags, in the order they are added (imgMakerNotesCanonValueTags.cpp).
std::span<const TCanonValueTagRow> CanonValueTags();

// The reader of Canon maker notes (registered in imgMakerNotesReaders.cpp):
// a bare IFD whose value offsets count from the TIFF header. Entries of tag
// numbers the table does not define are left out; the elements of the
// setting arrays become value tags of their own.
class TCanonMakerNoteReader : public TMakerNoteReader {
 public:
  using TMakerNoteReader::TMakerNoteReader;

  int AddTagFromEntry(TImgStream& stream, const TTagEntry& entry, const TBytes& bytes,
                      uint32_t parentID) override;
  void BuildTagDefs(TImgStream& stream) override;
};
