#pragma once
// The row type of the generated maker-note tag-definition tables
// (exif/imgMakerNotes<Make>TagDefs.cpp, tools/gen_makernote_tagdefs.py) and
// the one way their rows become definitions.
#include <cstdint>
#include <span>
#include <string_view>

#include "exif/imgTags.h"

struct TMakerNoteTagRow {
  uint32_t TagID;
  std::string_view Name;
  uint8_t TagType;
  uint16_t Count;
  std::string_view Description;
  std::string_view LookupTable;
  std::string_view FormatString;
  TTagClass TagClass;  // nullptr: the default class of the type
  uint8_t Options;
};

// Adds the rows to the list in their order.
inline void AddMakerNoteTagRows(TTagDefList& list, std::span<const TMakerNoteTagRow> rows) {
  for (const TMakerNoteTagRow& r : rows)
    list.AddTag(r.TagID, r.Name, r.TagType, r.Count, r.Description, r.LookupTable, r.FormatString,
                r.TagClass, r.Options);
}
