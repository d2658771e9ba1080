// The Casio maker-note reader.
#include "exif/imgMakerNotesCasio.h"

#include "exif/imgMakerNotesPrefix.h"
#include "platform/RuntimeText.h"

namespace {

using namespace std::string_view_literals;
// Tells the two Casio note forms apart and places the stream at the directory. BuildTagDefs must
// run before ReadHeader, which relies on the Version set there. The sv suffix keeps the three zero
// bytes in the compared text.
constexpr std::string_view kVersion2Header = "QVC\0\0\0"sv;

}  // namespace

void TCasioMakerNoteReader::BuildTagDefs(TImgStream& stream) {
  if (MakerNoteStartsWith(stream, *this, kVersion2Header)) {
    Version = 2;
    BuildCasioTagDefs2(TagDefs);
  } else if (UpperCase(Make) == "CASIO") {
    Version = 1;
    BuildCasioTagDefs1(TagDefs);
  }
}

bool TCasioMakerNoteReader::ReadHeader(TImgStream& stream) {
  stream.SetPosition(StartPos + (Version == 2 ? int64_t(kVersion2Header.size()) : 0));
  BigEndian = true;
  return true;
}
