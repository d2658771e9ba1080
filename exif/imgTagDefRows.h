#pragma once
// The row type of the generated tag-definition tables (the EXIF table,
// exif/ExifTagDefs.cpp from tools/gen_exif_tagdefs.py, and the maker-note
// tables, exif/imgMakerNotes<Make>TagDefs.cpp from
// tools/gen_makernote_tagdefs.py) and the way rows become definitions.
#include <cstdint>
#include <span>
#include <string_view>

#include "exif/imgTags.h"

struct TTagDefRow {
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
inline void AddTagDefRows(TTagDefList& list, std::span<const TTagDefRow> rows) {
  for (const TTagDefRow& r : rows)
    list.AddTag(r.TagID, r.Name, r.TagType, r.Count, r.Description, r.LookupTable, r.FormatString,
                r.TagClass, r.Options);
}
