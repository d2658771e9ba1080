// The leading bytes of a maker note.
#include "exif/imgMakerNotesPrefix.h"

#include <algorithm>
#include <string>

// Gives bounded access to the first bytes of a maker note. The note's length comes from StartPos
// and EndPos, cut to the stream's size and never below zero, and ReadNoteBytes checks each request
// against it before reading. The head, prefix and 32-bit readers go through that check, which also
// puts the stream position back after the read.
int64_t MakerNoteLength(TImgStream& stream, const TMakerNoteReader& reader) {
  if (reader.StartPos < 0) return 0;
  const int64_t end = reader.EndPos >= 0 ? std::min(reader.EndPos, stream.Size()) : stream.Size();
  return std::max<int64_t>(0, end - reader.StartPos);
}

namespace {

// Reads `count` bytes at `offset` from the note's start; false when they do
// not all lie inside the note.
bool ReadNoteBytes(TImgStream& stream, const TMakerNoteReader& reader, int64_t offset,
                   uint8_t* out, int64_t count) {
  const int64_t length = MakerNoteLength(stream, reader);
  // Comparing count with length - offset, once offset is known not to exceed length, avoids a sum
  // that could overflow: with length 10 and offset 8, a count of 3 is refused.
  if (offset < 0 || count < 0 || offset > length || count > length - offset) return false;
  const int64_t saved = stream.Position();
  stream.SetPosition(reader.StartPos + offset);
  const int64_t got = stream.Read(out, count);
  stream.SetPosition(saved);
  return got == count;
}

}  // namespace

size_t ReadMakerNoteHead(TImgStream& stream, const TMakerNoteReader& reader, uint8_t* out,
                         size_t max) {
  // An empty note or a max of 0 gives count 0, and nothing is read.
  const int64_t count = std::min(MakerNoteLength(stream, reader), static_cast<int64_t>(max));
  return count > 0 && ReadNoteBytes(stream, reader, 0, out, count) ? static_cast<size_t>(count)
                                                                    : 0;
}

bool MakerNoteStartsWith(TImgStream& stream, const TMakerNoteReader& reader,
                         std::string_view prefix) {
  std::string head(prefix.size(), '\0');
  if (!ReadNoteBytes(stream, reader, 0, reinterpret_cast<uint8_t*>(head.data()),
                     static_cast<int64_t>(head.size())))
    return false;
  return head == prefix;
}

bool ReadMakerNoteU32LE(TImgStream& stream, const TMakerNoteReader& reader, int64_t offset,
                        uint32_t& value) {
  uint8_t b[4] = {};
  if (!ReadNoteBytes(stream, reader, offset, b, 4)) return false;
  value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  return true;
}
