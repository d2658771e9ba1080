// The reader of Olympus maker notes: the header forms and the walk of the
// note's directory with its sub-directories.
#include <cstring>

#include "exif/imgMakerNotesOlympus.h"
#include "exif/imgMakerNotesPrefix.h"

namespace {

constexpr size_t kHeaderSize = 12;

// The header forms whose notes are read, each as its first bytes.
constexpr std::string_view kHeaderForms[] = {
    std::string_view("OLYMP\0\x01\0", 8),
    std::string_view("OLYMP\0\x02\0", 8),
    std::string_view("OLYMPUS\0II\x03\0", 12),
    std::string_view("OLYMPUS\0MM\x03\0", 12),
};

bool BeginsWith(const uint8_t* head, size_t size, std::string_view form) {
  return size >= form.size() && std::memcmp(head, form.data(), form.size()) == 0;
}

}  // namespace

void TOlympusMakerNoteReader::BuildTagDefs(TImgStream& stream) {
  uint8_t head[kHeaderSize] = {};
  const size_t size = ReadMakerNoteHead(stream, *this, head, kHeaderSize);
  for (std::string_view form : kHeaderForms) {
    if (BeginsWith(head, size, form)) {
      BuildOlympusTagDefs(TagDefs);
      return;
    }
  }
}

bool TOlympusMakerNoteReader::ReadHeader(TImgStream& stream) {
  const int64_t start = StartPos;
  uint8_t head[kHeaderSize] = {};
  const size_t size = ReadMakerNoteHead(stream, *this, head, kHeaderSize);
  if (!BeginsWith(head, size, "OLYMP")) return false;
  Version = 0;
  if (size >= 8 && head[5] == 0) {
    if (head[6] == 1 && head[7] == 0) Version = 1;
    else if (head[6] == 2 && head[7] == 0) Version = 2;
  }
  if (size >= 11 && head[5] == 'U' && head[6] == 'S' && head[7] == 0) {
    if (head[8] == 'I' && head[9] == 'I') BigEndian = false;
    else if (head[8] == 'M' && head[9] == 'M') BigEndian = true;
    if (head[10] == 3) Version = 3;
    // Offsets in these notes count from the note's first byte.
    TiffBase = start;
  }
  switch (Version) {
    case 1:
    case 2: stream.SetPosition(start + 8); return true;
    case 3: stream.SetPosition(start + 12); return true;
    default: return false;
  }
}

int TOlympusMakerNoteReader::AddTagFromEntry(TImgStream& stream, const TTagEntry& entry,
                                             const TBytes& bytes, uint32_t parentID) {
  if (FindTagDef(parentID | entry.Tag) == nullptr) {
    SubDirInsideNote(entry);  // the walk follows sub-directories of any tag number
    return -1;
  }
  return TBoundedMakerNoteReader::AddTagFromEntry(stream, entry, bytes, parentID);
}
