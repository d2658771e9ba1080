#pragma once
// Olympus maker notes: the definition table (maker-note directory, equipment
// and camera-settings sub-directories) and the tag classes that turn Olympus
// values into readable texts.
//
// The tag classes decode only when the tag has toDecodeValue; without it, or
// where the decoded text is empty, they show the text of TIntegerTag.
#include <string>

#include "exif/imgMakerNotes.h"
#include "exif/imgTags.h"

// Appends the rows to the list without clearing it.
void BuildOlympusTagDefs(TTagDefList& list);

// Camera settings $0400: "Off" or the set bits joined by ", ".
class TOlympusFlashModeTag : public TIntegerTag {
 public:
  static const TTagClassInfo Class;
  using TIntegerTag::TIntegerTag;
  std::string GetAsString() const override;
};

// Camera settings $050F: three values select the gradation, an optional
// fourth tells how it was chosen.
class TOlympusGradationTag : public TIntegerTag {
 public:
  static const TTagClassInfo Class;
  using TIntegerTag::TIntegerTag;
  std::string GetAsString() const override;
};

// Camera settings $0301: the focus mode, then "; " and the set AF bits.
class TOlympusFocusModeTag : public TIntegerTag {
 public:
  static const TTagClassInfo Class;
  using TIntegerTag::TIntegerTag;
  std::string GetAsString() const override;
};

// The reader of Olympus maker notes (registered in imgMakerNotesReaders.cpp).
class TOlympusMakerNoteReader : public TMakerNoteReader {
 public:
  using TMakerNoteReader::TMakerNoteReader;
};
