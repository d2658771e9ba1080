#pragma once
// The metadata editor's rules that need no widget: the planned additions
// with their location-change notes, which rows may be edited, adding an item
// by key, writing an edited text back and deleting items with renumbering.
// The items' value texts, which the box inspector shows too, are in
// MetaItemTextLogic.h.
#include <cstdint>
#include <string>
#include <vector>

#include "model/CopyOrder.h"
#include "model/MediaFile.h"
#include "ui/MetaItemTextLogic.h"

namespace MetaEditor {

// The four item lists of a video and their grids.
enum TSection { secMeta2 = 0, secMeta1 = 1, secUdta = 2, secXtra = 3 };

// Kinds of planned location rows: 0 the udta "©xyz" item, 1 the meta
// location key, 4 the photo's EXIF location.
enum TLocationKind { lkUdta = 0, lkMeta = 1, lkExif = 4 };

// The five facts that decide a location note.
struct TLocationFacts {
  bool Here = false;           // H: the file's own location of this box is valid
  bool OtherOrigin = false;    // O: the chosen location comes from elsewhere
  bool DecimalsChanged = false;  // D
  bool ChosenValid = false;    // V
  bool Changed = false;        // C: the user changed the location
  int32_t Origin = 0;          // origin code of the chosen location
};
TLocationFacts LocationFacts(const TMP4File& file, int kind);
// "udta", "meta", "NCTG", "Manual edit", "JPG-Exif"; other codes empty.
std::string OriginText(int32_t origin);
std::string LocationChangeNote(const TLocationFacts& facts, int kind);

// Rows of a planned-additions grid (key, value[, note]); a single cell
// "NO FURTHER ADDITIONS" when there is nothing to add. The video rows follow
// the moov builder's rules (MoovItemRules) under the write options.
using TPlannedRows = std::vector<std::vector<std::string>>;
TPlannedRows PlannedMeta2Additions(const TMP4File& file, const TWriteOptions& options = {});
TPlannedRows PlannedUdtaAdditions(const TMP4File& file, const TWriteOptions& options = {});
TPlannedRows PlannedExifAdditions(const TMP4File& file);

// The cells of one item row: UI, Variable, Value, A (unique), A (type) and,
// for the \moov\meta list, S (moved from udta).
std::vector<std::string> ItemRowCells(const TMetaData& item, bool withMovedColumn, bool nonPrintAsHex);
std::vector<std::string> ItemRowCells(const TUdtaData& item, bool nonPrintAsHex);
std::vector<std::string> ItemRowCells(const TXtraData& item, bool nonPrintAsHex);

// A value cell may be edited: a text row ("1"; "8" for Xtra) whose key is
// not one the writer sets itself.
bool IsEditableRow(TSection section, const std::string& typeCell, const std::string& key);
// The type cell of the text rows whose edits are written back.
const char* TextTypeCell(TSection section);

// Adding an item from a key entry.
enum class TAddResult { Added, NoFile, Duplicate, SkippedDuplicate, SkippedExtended };
struct TKeyToAdd {
  std::string Caption;
  int Type = 0;
  int Extended = 0;
  std::string Default;  // written into the new item when not empty
};
// The duplicate rule, the new index (highest + 1, 0 in an empty list) and
// the skipped extended keys (not for the \moov\meta list) as the editor has them.
TAddResult AddItem(TMP4File& file, TSection section, const TKeyToAdd& key, bool force, bool allowDuplicates);

// Writes an edited text into the item of the section's edited list with
// that index (UTF-8 bytes; UTF-16LE with a zero terminator for Xtra).
// False when no item has the index.
bool WriteItemText(TMP4File& file, TSection section, uint32_t index, const std::string& text);

// Removes the items with those indexes from the section's edited list and
// numbers the others 0, 1, 2 ... in list order.
void DeleteItems(TMP4File& file, TSection section, const std::vector<uint32_t>& indexes);

// Number of items in the section's edited list.
size_t ItemCount(const TMP4File& file, TSection section);

}  // namespace MetaEditor
