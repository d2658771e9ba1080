#pragma once
// A maker-note reader that keeps its walk inside the note's own bytes
// [StartPos, EndPos): a directory (the note's own or a sub-directory) that
// starts outside the note is not read, a value whose bytes lie outside it is
// skipped, and a directory whose entries run past the note's end stops
// there. Each case adds a warning.
#include <cstdint>
#include <string_view>

#include "exif/imgMakerNotes.h"

inline constexpr std::string_view rsMakerNoteDirOutside =
    "Maker note: directory at offset %d lies outside the maker note; not read.";
inline constexpr std::string_view rsMakerNoteDataOutside =
    "Maker note: data of tag $%.4x (%d bytes at offset %d) lie outside the maker note; tag "
    "skipped.";

class TBoundedMakerNoteReader : public TMakerNoteReader {
 public:
  using TMakerNoteReader::TMakerNoteReader;
  void ReadIFD(TImgStream& stream, uint32_t parentID) override;
  int AddTagFromEntry(TImgStream& stream, const TTagEntry& entry, const TBytes& bytes,
                      uint32_t parentID) override;

 protected:
  // True when `length` bytes at the stream position `position` lie inside the note.
  bool InsideNote(int64_t position, int64_t length) const;
  // False, with a warning, for a sub-directory entry (type IFD) whose
  // directory starts outside the note; the walk then does not follow it.
  bool SubDirInsideNote(const TTagEntry& entry);
  // True when the entry's value is held in its value field or lies inside
  // the note (offsets counted from TiffBase); else false with a warning.
  bool ValueInsideNote(const TTagEntry& entry);
};
