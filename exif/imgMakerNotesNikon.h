#pragma once
// Nikon maker notes: the three definition tables and the tag classes that
// turn Nikon values into readable texts. Each Build function appends its rows
// (IDs $927C0000 + tag number) to the list without clearing it.
//
// The tag classes decode only when the tag has toDecodeValue; without it, or
// where a value does not fit, they show the text of TIntegerTag/TFloatTag.
#include <string>

#include "exif/imgMakerNotes.h"
#include "exif/imgTags.h"

// Early Coolpix notes ("Nikon" header without an embedded TIFF header).
void BuildNikonTagDefs1(TTagDefList& list);
// Notes without header, IFD at the first byte.
void BuildNikonTagDefs2(TTagDefList& list);
// Notes with "Nikon" 00, a version and an embedded TIFF header.
void BuildNikonTagDefs3(TTagDefList& list);

// CropHiSpeed ($001B, 7 values): "<mode> (WxH cropped to WxH at pixel X,Y)".
class TNikonCropHiSpeedTag : public TIntegerTag {
 public:
  static const TTagClassInfo Class;
  using TIntegerTag::TIntegerTag;
  std::string GetAsString() const override;
};

// LensType ($0083): the bits MF, D, G, VR, 1, E joined by "+".
class TNikonLensTypeTag : public TIntegerTag {
 public:
  static const TTagClassInfo Class;
  using TIntegerTag::TIntegerTag;
  std::string GetAsString() const override;
};

// ShootingMode ($0089): "Single frame" or the set bits joined by ", ".
class TNikonShootingModeTag : public TIntegerTag {
 public:
  static const TTagClassInfo Class;
  using TIntegerTag::TIntegerTag;
  std::string GetAsString() const override;
};

// NEFBitDepth ($0E22, 4 values): "n/a (JPEG)" or "<bits> x <planes>".
class TNikonNEFBitDepthTag : public TIntegerTag {
 public:
  static const TTagClassInfo Class;
  using TIntegerTag::TIntegerTag;
  std::string GetAsString() const override;
};

// Lens ($0084, 4 rationals): "18-55mm f/3.5-5.6".
class TNikonLensTag : public TFloatTag {
 public:
  static const TTagClassInfo Class;
  using TFloatTag::TFloatTag;
  std::string GetAsString() const override;
};

// The reader of Nikon maker notes (registered in imgMakerNotesReaders.cpp).
class TNikonMakerNoteReader : public TMakerNoteReader {
 public:
  using TMakerNoteReader::TMakerNoteReader;
};
