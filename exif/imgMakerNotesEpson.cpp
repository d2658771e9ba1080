// The Epson maker-note reader.
#include "exif/imgMakerNotesEpson.h"

#include "exif/imgMakerNotesPrefix.h"

// Reads Epson notes with or without their header, which decides nothing but where the directory
// starts.
void TEpsonMakerNoteReader::BuildTagDefs(TImgStream&) { BuildEpsonTagDefs(TagDefs); }

bool TEpsonMakerNoteReader::ReadHeader(TImgStream& stream) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the zero byte in the comparison.
  const bool header = MakerNoteStartsWith(stream, *this, "EPSON\0"sv);
  stream.SetPosition(StartPos + (header ? 8 : 0));
  return true;
}
