#pragma once
// Sanyo maker notes: the definition table(s). Each Build function appends its
// rows (IDs $927C0000 + tag number) to the list without clearing it.
#include "exif/imgMakerNotesBoundedReader.h"
#include "exif/imgTags.h"

void BuildSanyoTagDefs(TTagDefList& list);

// The reader of Sanyo maker notes (registered in imgMakerNotesReaders.cpp).
// A note beginning with "SANYO" 00 01 00 holds its directory at 8; without
// that header the directory is read from the note's first byte. Either way
// the photo's byte order applies and value offsets count from the photo's
// TIFF header.
class TSanyoMakerNoteReader : public TBoundedMakerNoteReader {
 public:
  using TBoundedMakerNoteReader::TBoundedMakerNoteReader;
  void BuildTagDefs(TImgStream& stream) override;
  bool ReadHeader(TImgStream& stream) override;
};
