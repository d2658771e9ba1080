#pragma once
// The global table of EXIF and TIFF tag definitions (IFD0, IFD1, EXIF, GPS
// and interoperability directories). Maker-note definitions live with their
// readers.
//
// The table is built on first use and rebuilt by every construction of an
// EXIF data store; definitions looked up before such a rebuild must not be
// kept. One thread only.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exif/imgTags.h"

// Creates the table when it does not exist yet, empties it and adds every
// definition in the table's fixed order.
void BuildExifTagDefs();
// The table, built first when it does not exist.
const TTagDefList& ExifTagDefs();
// True once the table has been built.
bool ExifTagDefsBuilt();
// Number of rows the built table holds.
size_t ExifTagRowCount();

// The first definition with exactly this 32-bit ID, or nullptr.
const TTagDef* FindExifTagDef(uint32_t tagID);
// The first definition of this name (letter case ignored), optionally
// qualified by a group ("IFD1.Orientation", "Thumbnail.Orientation"), or
// nullptr.
const TTagDef* FindExifTagDefByName(std::string_view name);
// The first definition whose TIFF tag number (low 16 bits) is this one,
// whatever its directory, or nullptr.
const TTagDef* FindExifTagDefByTag(uint16_t tagNumber);
