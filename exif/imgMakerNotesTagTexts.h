#pragma once
// Pieces shared by the tag classes of the maker notes that turn values into
// readable texts.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "exif/imgTags.h"

// The elements the raw data holds, at most Count of them, up to the first
// that cannot be read.
inline std::vector<int32_t> IntegerValues(const TIntegerTag& tag) {
  std::vector<int32_t> values;
  int32_t v = 0;
  for (int i = 0; i < tag.Count && tag.GetInteger(i, v); ++i) values.push_back(v);
  return values;
}

// The texts of the bits set in `value`, in bit order (bit 0 first), joined
// by `joiner`; empty when none of the named bits is set.
inline std::string JoinedBitTexts(int32_t value, std::initializer_list<const char*> texts,
                                  const char* joiner) {
  std::string out;
  int bit = 0;
  for (const char* t : texts) {
    if ((value >> bit) & 1) {
      if (!out.empty()) out += joiner;
      out += t;
    }
    ++bit;
  }
  return out;
}
