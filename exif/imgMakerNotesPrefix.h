#pragma once
// The leading bytes of a maker note, as the make readers that recognise a
// header of their own look at them. Reads stay inside the note.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exif/imgMakerNotes.h"

// Copies the note's first bytes (at most `max`, none past its end) to `out`
// and returns how many there were. The stream position is left where it was.
size_t ReadMakerNoteHead(TImgStream& stream, const TMakerNoteReader& reader, uint8_t* out,
                         size_t max);

// True when the note's bytes at StartPos begin with `prefix` (which may hold
// zero bytes). The stream position is left where it was.
bool MakerNoteStartsWith(TImgStream& stream, const TMakerNoteReader& reader,
                         std::string_view prefix);

// The little-endian 32-bit number at `offset` from the note's start; false
// when those four bytes do not lie inside the note. The stream position is
// left where it was.
bool ReadMakerNoteU32LE(TImgStream& stream, const TMakerNoteReader& reader, int64_t offset,
                        uint32_t& value);

// The length of the note in bytes: EndPos - StartPos, or what the stream
// holds after StartPos when the end is unknown.
int64_t MakerNoteLength(TImgStream& stream, const TMakerNoteReader& reader);

inline constexpr std::string_view rsMakerNoteIFDOutside =
    "Maker-note directory at offset %d lies outside the maker note (%d bytes); not read.";
