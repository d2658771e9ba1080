#pragma once
// The proof of a photo copy against its source, made from the bytes of both
// files and independent of the EXIF store that wrote the copy.
//
// Directory by directory (IFD0, EXIF, GPS, interoperability, IFD1) each
// entry of the source that was not asked to change must stand in the copy
// with the same tag, type, count and value bytes. Pointer entries must lead
// to their directory (their offsets differ); the thumbnail's bytes must be
// the source's; the maker note must be the source's note with its offsets
// shifted by the distance it moved. Every segment of the source other than
// its EXIF segment must stand in the copy byte for byte and in its order,
// and the bytes from the first SOS marker on must be the source's.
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
