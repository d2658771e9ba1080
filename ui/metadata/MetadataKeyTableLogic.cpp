/*
 * Checks the metadata-key table and turns it into the four key lists, and words the messages for a
 * faulty table. Cells must be UTF-8 before the checks, which is what DecodeTable provides.
 * TableFault then has to come back empty before BuildKeyLists runs, because the latter converts
 * the type cell to a number without testing it again. Cell and Trim are shared by both, so short
 * rows and surrounding blanks are read the same way.
 */
#include "ui/metadata/MetadataKeyTableLogic.h"

#include <algorithm>
#include <cctype>

#include "platform/RuntimeText.h"

namespace MetaKeyTable {

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // bytes above 0x7F may be as plain char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) { return Lower(a) == Lower(b); }

const std::string& Cell(const std::vector<std::string>& cells, int column) {
  static const std::string empty;
  // A row with too few cells reads as if the rest were empty. The result refers into the row or to
  // the static string, so the row must outlive it.
  return column < static_cast<int>(cells.size()) ? cells[static_cast<size_t>(column)] : empty;
}

std::string Fault(std::string_view what, std::string_view value, int row, std::string_view tail) {
  return std::string(what) + '"' + std::string(value) + "\" at line " + std::to_string(row) +
         " in file METADATAKEYS.TAB " + std::string(tail) + ". Please correct";
}

// The number of Windows-1252 bytes of a UTF-8 text; -1 when a character has no byte there.
int AnsiLength(const std::string& utf8) {
  // A character without a byte in the code page does not survive the round trip, which is how it
  // is noticed. "©xyz" is five bytes in UTF-8 but gives 4 here, so it fits a box name.
  const std::string ansi = Utf8ToAnsi(utf8);
  return AnsiToUtf8(ansi) == utf8 ? static_cast<int>(ansi.size()) : -1;
}

}  // namespace

std::string Trim(std::string_view text) {
  // Compared as unsigned, so that the bytes of a multi-byte UTF-8 character are not taken for
  // control characters.
  auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string RowFault(const std::vector<std::string>& cells, int row) {
  const std::string list = Trim(Cell(cells, kListColumn));
  if (!list.empty() && std::none_of(kListNames.begin(), kListNames.end(),
                                    [&](std::string_view name) { return EqualsIgnoringCase(list, name); }))
    return Fault("The tag ", list, row, "does not match meta1, meta2, udta or XTra");
  // A separator row ends here; its other cells may hold anything.
  if (list.empty()) return {};
  const std::string& type = Cell(cells, kTypeColumn);
  // The trimmed text is tested but the message quotes the cell as it stands. A missing cell reads
  // as empty and is a fault.
  if (const std::string t = Trim(type); t != "1" && t != "8")
    return Fault("The Type ", type, row, "does not match 1 or 8");
  const std::string& extended = Cell(cells, kExtendedColumn);
  if (const std::string e = Trim(extended); e != "0" && e != "1")
    return Fault("The Extend ", extended, row, "does not match 0 or 1");
  const std::string& tag = Cell(cells, kTagColumn);
  if (tag.empty()) return Fault("The Tag ", tag, row, "is empty");
  const bool boxName = EqualsIgnoringCase(list, "udta") || EqualsIgnoringCase(list, "meta1");
  // The tag is not trimmed, so blanks count towards the four bytes.
  if (boxName && AnsiLength(tag) != 4)
    return Fault("The Tag ", tag, row, "is not four bytes long in the Windows code page (a box name)");
  return {};
}

std::string TableFault(const TabTable::TTable& table) {
  // With two or three rows the loop below does not run either, as data starts at index 3.
  if (table.RowCount() < 2) return {};
  for (size_t r = kFirstDataRow; r < table.RowCount(); ++r)
    // Row r of the table is line r + 1 of the file, as an editor counts.
    if (std::string fault = RowFault(table.Rows[r], static_cast<int>(r) + 1); !fault.empty()) return fault;
  return {};
}

TKeyLists BuildKeyLists(const TabTable::TTable& table, bool withExtended) {
  TKeyLists lists;
  if (table.RowCount() < 2) return lists;
  for (size_t r = kFirstDataRow; r < table.RowCount(); ++r) {
    const auto& cells = table.Rows[r];
    const std::string& list = Cell(cells, kListColumn);
    if (Trim(list).empty()) continue;
    // Trimmed just as in RowFault, so " 1 " passes the check and also counts as extended here.
    const int extended = Trim(Cell(cells, kExtendedColumn)) == "1" ? 1 : 0;
    if (extended && !withExtended) continue;
    // The position in kListNames is also the position in the result, so both must keep the order
    // of TKeyList.
    for (size_t l = 0; l < kListNames.size(); ++l) {
      if (list != kListNames[l]) continue;
      // stoi throws on text that is no number, so an unchecked table must not get here.
      const int type = std::stoi(Trim(Cell(cells, kTypeColumn)));  // checked: "1" or "8"
      // Row is the index in the table, one less than the line number that a fault message gives.
      lists[l].push_back({Cell(cells, kTagColumn), type, extended, static_cast<int>(r)});
      break;
    }
  }
  return lists;
}

TabTable::TTable DecodeTable(const TabTable::TTable& raw) {
  // A single invalid cell makes the whole table Windows-1252. Then even a cell that is valid UTF-8
  // is converted: the bytes C2 A9 become "Â©". A pure ASCII table is the same either way.
  const bool utf8 = std::all_of(raw.Rows.begin(), raw.Rows.end(), [](const std::vector<std::string>& row) {
    return std::all_of(row.begin(), row.end(), [](const std::string& cell) { return IsValidUtf8(cell); });
  });
  TabTable::TTable out = raw;
  if (!utf8)
    for (auto& row : out.Rows)
      for (auto& cell : row) cell = AnsiToUtf8(cell);
  return out;
}

std::string FaultDialogText(const std::string& fault, const std::string& storyFile, bool written, bool opened) {
  std::string text = fault + "\n\r\n\rVeltrano will close now. ";
  // The opened flag has no effect when nothing was written.
  if (!written) return text + "The instructions could not be written to " + storyFile + ".";
  text += "The instructions are in " + storyFile;
  return text + (opened ? ", opened in the text editor." : "; the text editor could not be opened.");
}

std::vector<std::string> ErrorStoryLines(const std::string& configFolder, const std::string& fault) {
  // The folder and file name are joined directly, so a folder without its closing separator would
  // give a wrong path.
  return {"Something was wrong in the file: " + configFolder + "METADATAKEYS.tab",
          "Let us help.",
          fault,
          "",
          "You can edit the file and correct the mentioned error.",
          "Easiest is in Excel. Be sure to use the extension .tab. Just press Crtl-S in Excel",
          "",
          "You can also delete the file. Restarting Veltrano will then use the default again",
          "If you wish you can create a fresh editable file again by pressing the button Dump tag list for edit"};
}

std::string ErrorStoryText(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace MetaKeyTable
