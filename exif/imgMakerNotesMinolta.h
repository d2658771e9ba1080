#pragma once
// Minolta maker notes: the definition table(s). Each Build function appends its
// rows (IDs $927C0000 + tag number) to the list without clearing it.
#include <cstdint>
#include <span>
#include <string_view>

#include "exif/imgMakerNotes.h"
#include "exif/imgMakerNotesBoundedReader.h"
#include "exif/imgTags.h"

void BuildMinoltaTagDefs(TTagDefList& list);

// Where a camera-settings element stands: at its index always, only in the
// notes of the model that shifts the last elements by one, or at its index
// plus that shift.
enum TMinoltaSettingPlace : uint8_t { msAlways, msOnlyShifted, msShifted };

struct TMinoltaSettingRow {
  int32_t Index = 0;
  TMinoltaSettingPlace Place = msAlways;
  std::string_view Name;
  std::string_view LookupTable;
};

// The elements of the camera-settings arrays that become value tags, in the
// order they are added (imgMakerNotesMinoltaSettings.cpp, generated).
std::span<const TMinoltaSettingRow> MinoltaCameraSettingRows();

// The reader of Minolta maker notes (registered in imgMakerNotesReaders.cpp).
// The directory starts at the note's first byte; value offsets count from
// the photo's TIFF header. The camera-settings arrays ($0001, $0003: 32-bit
// big-endian elements) are split into value tags whose ID is the array's
// tag number and whose index is the element's.
class TMinoltaMakerNoteReader : public TBoundedMakerNoteReader {
 public:
  using TBoundedMakerNoteReader::TBoundedMakerNoteReader;
  int AddTagFromEntry(TImgStream& stream, const TTagEntry& entry, const TBytes& bytes,
                      uint32_t parentID) override;
  void BuildTagDefs(TImgStream& stream) override;
  // 1 for the DiMAGE 7Hi (blanks in the model text ignored), else 0.
  int SettingsShift() const;
};
