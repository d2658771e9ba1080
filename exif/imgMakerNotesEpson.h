#pragma once
// Epson maker notes: the definition table(s). Each Build function appends its
// rows (IDs $927C0000 + tag number) to the list without clearing it.
#include "exif/imgMakerNotes.h"
#include "exif/imgTags.h"

void BuildEpsonTagDefs(TTagDefList& list);

// The reader of Epson maker notes (registered in imgMakerNotesReaders.cpp).
// A note that begins with "EPSON" and a zero byte (then two version bytes)
// holds its IFD at byte 8; without that header the IFD starts at the first
// byte. Value offsets count from the photo's TIFF header, in its byte order.
class TEpsonMakerNoteReader : public TMakerNoteReader {
 public:
  using TMakerNoteReader::TMakerNoteReader;

  void BuildTagDefs(TImgStream& stream) override;
  bool ReadHeader(TImgStream& stream) override;
};
