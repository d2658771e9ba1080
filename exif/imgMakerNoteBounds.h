#pragma once
// The bounds of a maker note's values: an entry whose value bytes do not lie
// inside the note's own bytes is not part of the note (a copy of the photo
// keeps only the note's bytes), so the make readers skip it.
#include <string_view>

#include "exif/imgMakerNotes.h"

inline constexpr std::string_view rsMakerNoteDataOutside =
    "Maker note: data of tag $%.4x (%d bytes at offset %d) lie outside the maker note; tag "
    "skipped.";

// True when the entry's value is held in its value field or lies inside
// [StartPos, EndPos) of the reader (offsets counted from its TiffBase); else
// false with a warning. Without a known end only the start is checked.
bool MakerNoteValueInside(TMakerNoteReader& reader, const TTagEntry& entry);
