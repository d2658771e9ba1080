#pragma once
// The texts of the box tab, without widgets: the box list's cells, the tree
// node's text and image, the decoded rows of one box, the number of raw bytes
// to show and the rows of the box search over all loaded files. All texts
// are UTF-8; box types stand in the model in Windows-1252 and are converted here.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileTimes.h"

struct TAtom;
class TMP4File;
class TMP4List;

// At most this many raw bytes of a box are shown.
constexpr int64_t kMaxShownAtomBytes = 2048;

// The bytes a box covers: its 64-bit size when its size field is 1, the rest
// of the file when its size field is 0, else its 32-bit size.
uint64_t AtomWholeSize(const TAtom& atom, int64_t fileSize);
// How many bytes to show from the box's start: at most 2048 and never past
// the end of the file (fileSize is the size the file has now); with onlyAtom
// also no more than the box covers. Never below 0.
int64_t AtomBytesToShow(const TAtom& atom, int64_t fileSize, bool onlyAtom);

using platform::TFileStamp;
// Whether what is read now at a box's start is still the box as loaded: the
// file has the size it had then, and the modification time when both are
// known (`loaded` from the model's FileSize and LoadedModificationNs), and
// the bytes shown (`shown`, read from the box's start) begin with the box's
// size field (1 for a box with a 64-bit size, then that size) and its four
// type bytes, as far as they were read. A file rewritten since the load holds
// other bytes at the offsets of the box list.
bool AtomBytesAsLoaded(const TAtom& atom, const TFileStamp& loaded, const TFileStamp& now,
                       std::span<const uint8_t> shown);

// The last part of a box path (after the last backslash), as UTF-8.
std::string AtomNodeText(const TAtom& atom);
// The tree image: 0 plain, 1 a box with decoded rows, then for a trak by its
// handler 2 "soun", 3 "vide", 4 "tmcd", 5 "meta", 6 "pano".
int AtomImageIndex(const TAtom& atom);

// The seven cells of the box list: "#", "Path + Type", "Start", "End",
// "Size", "Type", "LTNA" (empty when the next box follows right after).
std::array<std::string, 7> AtomListCells(const TAtom& atom);
// One of them (column 0 to 6; empty for another column).
std::string AtomListCell(const TAtom& atom, int column);
// The sort tag of each box list column (see GridSortCompare.h).
extern const std::array<int, 7> kAtomListColumnTags;

// The rows "Parameter", "Value", "Hex", "Offset" of the selected box: its
// handler, track id and sound version, its decoded rows (with the raw value
// and offset of the field each stands on, blank for a row of no one field),
// then the file's
// item lists as read when the box lies in moov/meta, moov/udta/meta,
// moov/udta/Xtra or moov/udta, and the video sample entry for a video
// sample-entry box. nonPrintAsHex: item values that are no text show as hex.
std::vector<std::array<std::string, 4>> AtomSpecificRows(const TAtom& atom, TMP4File& file, bool nonPrintAsHex);

// One result row of the box search: "#" (the file's id, which stays with the
// file when a grid sort re-orders the list), "File Name", "Found atom path",
// "LTNA", "Atom#".
using TAtomSearchRow = std::array<std::string, 5>;
// Searches the boxes of every file of the list, in order. matchOnlyEnd: paths
// that end with the text ignoring case, else paths that contain it with case
// counting. notMatch: one row (id and name only) per file without a hit.
std::vector<TAtomSearchRow> SearchAtoms(const TMP4List& files, std::string_view text, bool matchOnlyEnd,
                                        bool notMatch);
