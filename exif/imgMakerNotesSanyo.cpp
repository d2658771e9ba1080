// The reader of Sanyo maker notes.
#include "exif/imgMakerNotesSanyo.h"

#include "exif/imgMakerNotesPrefix.h"

namespace {

// Places the stream after the eight-byte header, or at StartPos without one; the explicit length 8
// keeps the header's zero bytes in the view.
constexpr std::string_view kSanyoHeader("SANYO\0\x01\0", 8);

}  // namespace

void TSanyoMakerNoteReader::BuildTagDefs(TImgStream&) { BuildSanyoTagDefs(TagDefs); }

bool TSanyoMakerNoteReader::ReadHeader(TImgStream& stream) {
  const bool header = MakerNoteStartsWith(stream, *this, kSanyoHeader);
  stream.SetPosition(StartPos + (header ? static_cast<int64_t>(kSanyoHeader.size()) : 0));
  return true;
}
