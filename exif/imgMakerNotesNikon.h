#pragma once
// Nikon maker notes: the three definition tables and the tag classes that
// turn Nikon values into readable texts. Each Build function appends its rows
// (IDs $927C0000 + tag number) to the list without clearing it.
//
// The tag classes decode only when the tag has toDecodeValue; without it, or
// where a value does not fit, they show the text of TIntegerTag/TFloatTag.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "exif/imgMakerNotes.h"
#include "exif/imgMakerNotesBoundedReader.h"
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

// How a value of a Nikon array tag is stored: a text of Size bytes, an
// unsigned byte, a 16-bit value in the note's byte order or always
// big-endian, or the signed 32-bit value at the offset divided by the one at
// Size.
enum TNikonArrayKind : uint8_t { nkText, nkByte, nk16, nk16BigEndian, nkRatio };

struct TNikonArrayRow {
  uint32_t TagID = 0;       // the array tag's full ID
  int32_t BytesNeeded = 0;  // fewer bytes in the array: none of its values
  int32_t Offset = 0;       // byte position in the array, also the value tag's index
  std::string_view Name;
  TNikonArrayKind Kind = nkByte;
  int32_t Size = 0;
  std::string_view LookupTable;
  uint8_t TagType = 0;  // of the value tag
};

// The values of the array tags that become value tags, in the order they are
// added (imgMakerNotesNikonArrays.cpp, generated).
std::span<const TNikonArrayRow> NikonArrayValueRows();

// The form of a Nikon maker note, told by its first bytes.
enum TNikonNoteForm : uint8_t {
  nfBare,            // no header: the directory at the first byte
  nfNikonPlain,      // "Nikon" 00 01 ..: a header without a TIFF header
  nfNikonTiff,       // "Nikon" 00 02 .. with a valid embedded TIFF header, IFD at 8
  nfNikonTiffBroken  // "Nikon" 00 02 .. whose embedded TIFF header or IFD offset is not valid
};
// From the note's first bytes (18 needed for the TIFF forms).
TNikonNoteForm NikonNoteForm(const uint8_t* head, size_t size);

// The reader of Nikon maker notes (registered in imgMakerNotesReaders.cpp).
// Only the form with an embedded TIFF header is read: its directory stands
// 18 bytes into the note and its value offsets count from the embedded
// header (10 bytes into the note). The header decides, whatever the make's
// spelling among the Nikon makes; the other forms are read only for the make
// "NIKON CORPORATION" and then only to choose a table (their header check
// fails, as it always has).
class TNikonMakerNoteReader : public TBoundedMakerNoteReader {
 public:
  using TBoundedMakerNoteReader::TBoundedMakerNoteReader;
  int AddTagFromEntry(TImgStream& stream, const TTagEntry& entry, const TBytes& bytes,
                      uint32_t parentID) override;
  void BuildTagDefs(TImgStream& stream) override;
  bool ReadHeader(TImgStream& stream) override;

 private:
  void AddArrayValues(const TTagDef& def, const TBytes& bytes);
};
