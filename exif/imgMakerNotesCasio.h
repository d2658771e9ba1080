#pragma once
// Casio maker notes: the definition table(s). Each Build function appends its
// rows (IDs $927C0000 + tag number) to the list without clearing it.
#include <cstdint>

#include "exif/imgMakerNotes.h"
#include "exif/imgTags.h"

// First-version notes.
void BuildCasioTagDefs1(TTagDefList& list);
// Notes that begin with "QVC" and three zero bytes.
void BuildCasioTagDefs2(TTagDefList& list);

// The reader of Casio maker notes (registered in imgMakerNotesReaders.cpp).
// A note that begins with "QVC" and three zero bytes is of the second
// version, whatever the make's wording: its IFD starts at byte 6 and is read
// with the second table alone. Any other note is of the first version, read
// as an IFD at its first byte with the first table, and only when the make
// is "CASIO" itself. Both versions are big-endian whatever the photo's byte
// order; value offsets count from the photo's TIFF header.
class TCasioMakerNoteReader : public TMakerNoteReader {
 public:
  using TMakerNoteReader::TMakerNoteReader;

  void BuildTagDefs(TImgStream& stream) override;
  bool ReadHeader(TImgStream& stream) override;

  int32_t Version = 1;  // 1 or 2, set by the header
};
