/*
 * Tests an entry's value range against the note limits its reader holds.
 */
#include "exif/imgMakerNoteBounds.h"

#include "platform/RuntimeText.h"

bool MakerNoteValueInside(TMakerNoteReader& reader, const TTagEntry& entry) {
  // Widened before multiplying: in 32 bits a count of 0x40000001 with 4-byte elements would wrap
  // to 4 and pass as an inline value.
  const int64_t byteCount = int64_t{entry.Count} * TagElementSizeOf(entry.Typ);
  if (byteCount <= 4) return true;
  const int64_t at = reader.TiffBase + int64_t{entry.ValueOrOffset};
  const bool inside = at >= reader.StartPos && (reader.EndPos < 0 || at + byteCount <= reader.EndPos);
  if (!inside)
    reader.AddWarning(Format(rsMakerNoteDataOutside, {int64_t{entry.Tag}, byteCount,
                                                      int64_t{entry.ValueOrOffset}}));
  return inside;
}
