// The Fuji maker-note reader.
#include "exif/imgMakerNotesFuji.h"

#include "exif/imgMakerNotesPrefix.h"
#include "platform/RuntimeText.h"

// Reads Fuji notes, switching to the note's own offset base and byte order once the header and
// directory offset have passed their checks.
void TFujiMakerNoteReader::BuildTagDefs(TImgStream&) { BuildFujiTagDefs(TagDefs); }

bool TFujiMakerNoteReader::ReadHeader(TImgStream& stream) {
  if (!MakerNoteStartsWith(stream, *this, "FUJIFILM")) {
    stream.SetPosition(StartPos);
    return true;
  }
  uint32_t offset = 0;
  const int64_t length = MakerNoteLength(stream, *this);
  // The IFD's entry count must lie inside the note.
  if (!ReadMakerNoteU32LE(stream, *this, 8, offset) || int64_t{offset} + 2 > length) {
    Error(Format(rsMakerNoteIFDOutside, {int64_t{offset}, length}));
    return false;
  }
  TiffBase = StartPos;
  BigEndian = false;
  stream.SetPosition(StartPos + offset);
  return true;
}
