#pragma once
// Fuji maker notes: the definition table(s). Each Build function appends its
// rows (IDs $927C0000 + tag number) to the list without clearing it.
#include "exif/imgMakerNotes.h"
#include "exif/imgTags.h"

void BuildFujiTagDefs(TTagDefList& list);

// The reader of Fuji maker notes (registered in imgMakerNotesReaders.cpp).
// A note that begins with "FUJIFILM" holds, in bytes 8-11, the little-endian
// offset of its IFD from the note's start; the IFD is little-endian whatever
// the photo's byte order, and its value offsets count from the note's start.
// A note without that header is read as a bare IFD at its first byte.
class TFujiMakerNoteReader : public TMakerNoteReader {
 public:
  using TMakerNoteReader::TMakerNoteReader;

  void BuildTagDefs(TImgStream& stream) override;
  bool ReadHeader(TImgStream& stream) override;
};
