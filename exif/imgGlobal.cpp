/*
 * Matches a text against a tag group's two names through one case-blind comparison.
 */
#include "exif/imgGlobal.h"

bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    // Only a to z fold, 'a' (97) to 'A' (65); bytes above 127 must match exactly.
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

bool TagGroupHasName(TTagGroup group, std::string_view text) {
  // Values of 10 and up would index past both name tables.
  if (group >= TagGroupCount) return false;
  return SameTextAscii(TagGroupNames[group], text) ||
         SameTextAscii(TagGroupReadableNames[group], text);
}
