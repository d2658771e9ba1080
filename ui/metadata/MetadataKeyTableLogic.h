#pragma once
// The metadata-key table "METADATAKEYS.tab": the meaning of its columns, the
// check of its rows, the four key lists built from it and the instruction
// file written when a row is faulty. No widgets here.
//
// Rows 0 to 2 of the table are two comment lines and the title row; data
// rows start at row 3. Columns: LIST ("meta2", "meta1", "udta", "Xtra" or
// empty for a separator row), TAG (the key or box name), TYPE ("1" or "8"),
// EXTENDED ("0" or "1": offered only with the extended list), DEFAULT (the
// first value of a new item). Cells are UTF-8 here.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TabTable.h"

namespace MetaKeyTable {

constexpr int kFirstDataRow = 3;
constexpr int kListColumn = 0, kTagColumn = 1, kTypeColumn = 2, kExtendedColumn = 3, kDefaultColumn = 4;

// The four key lists in the order they are built and shown.
enum TKeyList { klMeta2 = 0, klMeta1 = 1, klUdta = 2, klXtra = 3 };
constexpr std::array<std::string_view, 4> kListNames = {"meta2", "meta1", "udta", "Xtra"};

// Trimmed of blanks and control characters at both ends.
std::string Trim(std::string_view text);

// The fault text of one data row (cells UTF-8, row = its index in the table),
// empty when the row is sound. Checks in order: LIST, then (for a row that
// belongs to a list) TYPE, EXTENDED and TAG. A TAG must not be empty, and a
// "udta" or "meta1" TAG must be exactly four Windows-1252 bytes, since it
// becomes a box name.
std::string RowFault(const std::vector<std::string>& cells, int row);
// The fault of the first faulty data row; empty when every row is sound or
// the table has fewer than 2 rows (nothing is checked then).
std::string TableFault(const TabTable::TTable& table);

// One offered key: its caption, TYPE, EXTENDED flag and table row (for the DEFAULT).
struct TKeyEntry {
  std::string Caption;
  int Type = 0;
  int Extended = 0;
  int Row = 0;
};
using TKeyLists = std::array<std::vector<TKeyEntry>, 4>;
// The four lists from a checked table, in table order; rows with EXTENDED 1
// only when withExtended. A LIST that equals none of the names exactly
// (other letter case, blanks around it) joins no list.
TKeyLists BuildKeyLists(const TabTable::TTable& table, bool withExtended);

// The table file's bytes decided as a whole: UTF-8 when every cell is valid
// UTF-8, else Windows-1252 for every cell.
TabTable::TTable DecodeTable(const TabTable::TTable& raw);

// The dialog text of a fault: the fault, where the instruction file is and
// whether it was written and opened in the desktop's text editor.
std::string FaultDialogText(const std::string& fault, const std::string& storyFile, bool written, bool opened);
// The nine lines of "errorstory.txt" (configFolder ends with its separator).
std::vector<std::string> ErrorStoryLines(const std::string& configFolder, const std::string& fault);
// The lines joined, each ended by CR LF.
std::string ErrorStoryText(const std::vector<std::string>& lines);

}  // namespace MetaKeyTable
