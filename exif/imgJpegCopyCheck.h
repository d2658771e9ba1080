#pragma once
// The proof of a photo copy against its source, made from the bytes of both
// files and independent of the EXIF store that wrote the copy.
//
// Every directory of the source's EXIF block (the IFD chain IFD0, IFD1,
// IFD2, ..., the EXIF, GPS and interoperability directories, sub-IFDs and
// IFD-typed pointers) is walked; an entry of a bad type costs that entry
// alone. Each entry that was not asked to change must stand in the copy
// with the same tag, type, count and value bytes, a value stored apart at
// the same offset; pointers must lead to their directory; data found by
// offset pairs (thumbnails, strips, tiles) must have the source's bytes; a
// pointer keeps its count and its type (or becomes a LONG); a directory of the
// copy holds no tag beyond its source's but those asked (and, in a directory
// that had none, the ones readers require), no entry past the end of the
// block and no pointer that leads outside it where the source's did not; the
// maker note must have the source's bytes at the source's offset, and, when
// there is one, its block must start where it started in the file; in a
// note whose layout is known and whose offsets count from the TIFF header
// (Canon, Casio, Epson, Minolta, Olympus, Sanyo), every value stored apart
// must find in the copy the bytes it found in the source. A
// directory reached twice in the copy, or a pointer of the source that led
// nowhere and leads to new data in the copy, fails the copy. Every segment of
// the source other than its EXIF segment (PhotoExifSegment) must stand in the copy byte
// for byte and in its order, the bytes from the first SOS marker on must be
// the source's, and data after the image must keep their place.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "exif/imgGlobal.h"

// One error line per difference, each naming what was lost or changed;
// empty when the copy keeps everything. `changed` holds the tag IDs
// (directory word << 16 | tag number) that the copy was asked to change or
// remove.
std::vector<std::string> CompareJpegCopy(const TBytes& source, const TBytes& copy,
                                         const std::set<uint32_t>& changed);
