#pragma once
// Helpers of the tag tests: a tag definition built from its fields, and the
// message of the metadata error a call throws.
#include <string>
#include <utility>

#include "exif/imgTags.h"

inline TTagDef MakeTagDef(uint32_t tagID, std::string name, uint8_t type, uint16_t count, std::string format,
                          std::string lookup) {
  TTagDef d;
  d.TagID = tagID;
  d.Name = std::move(name);
  d.TagType = type;
  d.Count = count;
  d.FormatString = std::move(format);
  d.LookupTable = std::move(lookup);
  return d;
}

// The message of the EImgMeta that f throws; "(no error)" when none.
template <class F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const EImgMeta& e) {
    return e.what();
  }
  return "(no error)";
}
