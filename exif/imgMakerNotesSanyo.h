#pragma once
// Sanyo maker notes: the definition table(s). Each Build function appends its
// rows (IDs $927C0000 + tag number) to the list without clearing it.
#include "exif/imgMakerNotes.h"
#include "exif/imgTags.h"

void BuildSanyoTagDefs(TTagDefList& list);

// The reader of Sanyo maker notes (registered in imgMakerNotesReaders.cpp).
class TSanyoMakerNoteReader : public TMakerNoteReader {
 public:
  using TMakerNoteReader::TMakerNoteReader;
};
