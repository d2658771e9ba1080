#pragma once
// Olympus maker notes: the definition table (maker-note directory, equipment
// and camera-settings sub-directories) and the tag classes that turn Olympus
// values into readable texts.
//
// The tag classes decode only when the tag has toDecodeValue; without it, or
// where the decoded text is empty, they show the text of TIntegerTag.
#include <string>

#include "exif/imgMakerNotesBoundedReader.h"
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
// Three forms of the note's header are known:
//   "OLYMP" 00 01 00 and "OLYMP" 00 02 00: the directory at 8, in the
//     photo's byte order, value offsets counting from the photo's TIFF header;
//   "OLYMPUS" 00 "II" 03 00 and "OLYMPUS" 00 "MM" 03 00: the directory at 12,
//     in the byte order given, value offsets counting from the note's start.
// A note with any other beginning is not read. Entries whose tag numbers the
// table does not define add no tag; the equipment ($2010) and camera-settings
// ($2020) sub-directories are followed when their entries have the type IFD.
class TOlympusMakerNoteReader : public TBoundedMakerNoteReader {
 public:
  using TBoundedMakerNoteReader::TBoundedMakerNoteReader;
  int AddTagFromEntry(TImgStream& stream, const TTagEntry& entry, const TBytes& bytes,
                      uint32_t parentID) override;
  void BuildTagDefs(TImgStream& stream) override;
  bool ReadHeader(TImgStream& stream) override;

  int32_t Version = 0;  // 1 to 3 by the header's form; 0 not known
};
