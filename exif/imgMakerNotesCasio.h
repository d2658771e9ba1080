#pragma once
// Casio maker notes: the definition table(s). Each Build function appends its
// rows (IDs $927C0000 + tag number) to the list without clearing it.
#include "exif/imgMakerNotes.h"
#include "exif/imgTags.h"

// First-version notes.
void BuildCasioTagDefs1(TTagDefList& list);
// Notes that begin with "QVC" and three zero bytes.
void BuildCasioTagDefs2(TTagDefList& list);

// The reader of Casio maker notes (registered in imgMakerNotesReaders.cpp).
class TCasioMakerNoteReader : public TMakerNoteReader {
 public:
  using TMakerNoteReader::TMakerNoteReader;
};
