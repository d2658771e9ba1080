#pragma once
// Canon maker notes: the definition table(s). Each Build function appends its
// rows (IDs $927C0000 + tag number) to the list without clearing it.
#include "exif/imgMakerNotes.h"
#include "exif/imgTags.h"

void BuildCanonTagDefs(TTagDefList& list);

// The reader of Canon maker notes (registered in imgMakerNotesReaders.cpp).
class TCanonMakerNoteReader : public TMakerNoteReader {
 public:
  using TMakerNoteReader::TMakerNoteReader;
};
