// The maker-note reader whose walk stays inside the note's bytes.
#include "exif/imgMakerNotesBoundedReader.h"

#include <algorithm>
#include <limits>

#include "platform/RuntimeText.h"

namespace {

// The stream seen up to the note's end: reads stop there, while positions
// and the size stay those of the whole stream, so that a directory beyond
// the end still reaches the reader's check.
class TNoteWindow : public TImgStream {
 public:
  TNoteWindow(TImgStream& inner, int64_t end) : FInner(inner), FEnd(end) {}
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t left = FEnd - FInner.Position();
    if (left <= 0 || count <= 0) return 0;
    return FInner.Read(buffer, std::min(count, left));
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Position() const override { return FInner.Position(); }
  void SetPosition(int64_t position) override { FInner.SetPosition(position); }
  int64_t Size() const override { return FInner.Size(); }

 private:
  TImgStream& FInner;
  int64_t FEnd;
};

}  // namespace

bool TBoundedMakerNoteReader::InsideNote(int64_t position, int64_t length) const {
  const int64_t start = std::max<int64_t>(StartPos, 0);
  const int64_t end = EndPos < 0 ? std::numeric_limits<int64_t>::max() : EndPos;
  return position >= start && length >= 0 && position <= end && length <= end - position;
}

void TBoundedMakerNoteReader::ReadIFD(TImgStream& stream, uint32_t parentID) {
  const int64_t at = stream.Position();
  if (!InsideNote(at, 2)) {
    AddWarning(Format(rsMakerNoteDirOutside, {at - TiffBase}));
    return;
  }
  TNoteWindow window(stream, EndPos < 0 ? std::numeric_limits<int64_t>::max() : EndPos);
  TMakerNoteReader::ReadIFD(window, parentID);
}

bool TBoundedMakerNoteReader::SubDirInsideNote(const TTagEntry& entry) {
  if (entry.Typ != ttIFD || InsideNote(TiffBase + int64_t{entry.ValueOrOffset}, 2)) return true;
  AddWarning(Format(rsMakerNoteDirOutside, {int64_t{entry.ValueOrOffset}}));
  FFollowed = true;  // keeps the walk from following it
  return false;
}

bool TBoundedMakerNoteReader::ValueInsideNote(const TTagEntry& entry) {
  const int64_t byteCount = int64_t{entry.Count} * TagElementSizeOf(entry.Typ);
  if (byteCount <= 4 || InsideNote(TiffBase + int64_t{entry.ValueOrOffset}, byteCount))
    return true;
  AddWarning(Format(rsMakerNoteDataOutside,
                    {int64_t{entry.Tag}, byteCount, int64_t{entry.ValueOrOffset}}));
  return false;
}

int TBoundedMakerNoteReader::AddTagFromEntry(TImgStream& stream, const TTagEntry& entry,
                                             const TBytes& bytes, uint32_t parentID) {
  if (!SubDirInsideNote(entry) || !ValueInsideNote(entry)) return -1;
  return TMakerNoteReader::AddTagFromEntry(stream, entry, bytes, parentID);
}
