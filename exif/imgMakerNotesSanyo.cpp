// The reader of Sanyo maker notes.
#include <cstring>

#include "exif/imgMakerNotesSanyo.h"

namespace {

constexpr std::string_view kSanyoHeader("SANYO\0\x01\0", 8);

}  // namespace

void TSanyoMakerNoteReader::BuildTagDefs(TImgStream&) { BuildSanyoTagDefs(TagDefs); }

bool TSanyoMakerNoteReader::ReadHeader(TImgStream& stream) {
  const int64_t start = stream.Position();
  uint8_t head[kSanyoHeader.size()] = {};
  const bool room = EndPos < 0 || EndPos - start >= static_cast<int64_t>(sizeof head);
  const bool header = room && stream.Read(head, sizeof head) == static_cast<int64_t>(sizeof head) &&
                      std::memcmp(head, kSanyoHeader.data(), sizeof head) == 0;
  stream.SetPosition(header ? start + static_cast<int64_t>(sizeof head) : start);
  return true;
}
