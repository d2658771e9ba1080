#pragma once
// Minolta maker notes: the definition table(s). Each Build function appends its
// rows (IDs $927C0000 + tag number) to the list without clearing it.
#include "exif/imgMakerNotes.h"
#include "exif/imgTags.h"

void BuildMinoltaTagDefs(TTagDefList& list);

// The reader of Minolta maker notes (registered in imgMakerNotesReaders.cpp).
class TMinoltaMakerNoteReader : public TMakerNoteReader {
 public:
  using TMakerNoteReader::TMakerNoteReader;
};
