// The metadata-key table: the row check, the four key lists, the decoding of
// the file's bytes and the instruction file of a faulty table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/EmbeddedResources.h"
#include "ui/metadata/MetadataKeyTableLogic.h"

namespace {

using Cells = std::vector<std::string>;

// The EXPECT only records a missing resource and lets the code run on, so the conditional hands
// Parse an empty view instead of dereferencing an empty optional. The row count asserted by the
// caller then stops that test.
TabTable::TTable BuiltInTable() {
  auto bytes = EmbeddedResources::Find("tables/METADATAKEYS.tab");
  EXPECT_TRUE(bytes.has_value());
  return TabTable::Decode(TabTable::Parse(bytes ? *bytes : std::string_view()));
}

// Puts three heading rows in front, so the first row passed in lands at index 3, the same place
// where the built-in table's data starts. Rows shorter than five cells are padded with empty ones,
// which lets a test leave out DEFAULT.
TabTable::TTable WithRows(std::vector<Cells> rows) {
  TabTable::TTable t;
  t.ColCount = 5;
  t.Rows = {Cells{"c1", "", "", "", ""}, Cells{"c2", "", "", "", ""}, Cells{"LIST", "TAG", "TYPE", "EXTENDED", "DEFAULT"}};
  for (auto& r : rows) {
    r.resize(5);
    t.Rows.push_back(r);
  }
  return t;
}

}  // namespace

// RowFault returns an empty string for a good row, otherwise the whole message. The line number is
// passed in by the caller and printed as it is.
TEST(MetadataKeyTable, RowCheckFaultTexts) {
  struct TCase {
    Cells Row;
    std::string Fault;
  };
  // List tags match without regard to case or outer blanks, and TYPE and EXTENDED may have blanks
  // too. The messages differ: " meta9 " is quoted trimmed, " 2" with its blank. Box names are
  // measured in Windows-1252, not UTF-8: "©nam" is five UTF-8 bytes but four there and passes,
  // while "©na" is four UTF-8 bytes but three there and fails.
  const TCase cases[] = {
      {{"meta2", "com.apple.quicktime.title", "1", "0", "x"}, ""},
      {{"", "", "", "", ""}, ""},                       // a separator row
      {{"", "anything", "77", "yes", ""}, ""},          // separators are not checked further
      {{" xtra ", "WM/SubTitle", "8", "0", ""}, ""},    // passes (joins no list)
      {{"META2", "k", " 1 ", " 0", ""}, ""},
      {{"meta3", "k", "1", "0", ""},
       "The tag \"meta3\" at line 3 in file METADATAKEYS.TAB does not match meta1, meta2, udta or XTra. Please correct"},
      {{" meta9 ", "k", "1", "0", ""},
       "The tag \"meta9\" at line 3 in file METADATAKEYS.TAB does not match meta1, meta2, udta or XTra. Please correct"},
      {{"meta2", "k", "2", "0", ""},
       "The Type \"2\" at line 3 in file METADATAKEYS.TAB does not match 1 or 8. Please correct"},
      {{"meta2", "k", " 2", "0", ""},
       "The Type \" 2\" at line 3 in file METADATAKEYS.TAB does not match 1 or 8. Please correct"},
      {{"udta", "\xC2\xA9nam", "1", "true", ""},
       "The Extend \"true\" at line 3 in file METADATAKEYS.TAB does not match 0 or 1. Please correct"},
      // The TAG: never empty; four Windows-1252 bytes for the box names of udta and meta1.
      {{"udta", "\xC2\xA9nam", "1", "0", ""}, ""},
      {{"meta1", "\xC2\xA9na", "1", "0", ""},
       "The Tag \"\xC2\xA9na\" at line 3 in file METADATAKEYS.TAB is not four bytes long in the Windows code page (a "
       "box name). Please correct"},
      {{"udta", "\xC2\xA9name", "1", "0", ""},
       "The Tag \"\xC2\xA9name\" at line 3 in file METADATAKEYS.TAB is not four bytes long in the Windows code page "
       "(a box name). Please correct"},
      {{"udta", "\xC5\x82" "abc", "1", "0", ""},  // no Windows-1252 byte for it
       "The Tag \"\xC5\x82" "abc\" at line 3 in file METADATAKEYS.TAB is not four bytes long in the Windows code page "
       "(a box name). Please correct"},
      {{"Xtra", "", "8", "0", ""},
       "The Tag \"\" at line 3 in file METADATAKEYS.TAB is empty. Please correct"},
      {{"meta2", "", "1", "0", ""},
       "The Tag \"\" at line 3 in file METADATAKEYS.TAB is empty. Please correct"},
      {{"Xtra", "WM/SubTitle", "8", "0", ""}, ""},  // Xtra and meta2 keys are not box names
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Row[0] + "|" + c.Row[1] + "|" + c.Row[2] + "|" + c.Row[3]);
    EXPECT_EQ(MetaKeyTable::RowFault(c.Row, 3), c.Fault);
  }
}

TEST(MetadataKeyTable, TableCheckReportsTheFirstFaultyLineAndNeedsTwoRows) {
  auto t = WithRows({{"meta2", "a", "1", "0"}, {"udta", "\xC2\xA9nam", "1", "x"}, {"meta2", "b", "9", "0"}});
  EXPECT_EQ(MetaKeyTable::TableFault(t),
            "The Extend \"x\" at line 5 in file METADATAKEYS.TAB does not match 0 or 1. Please correct");
  // A table of one row counts as having nothing to check: even a lone "meta2" without its other
  // cells gives no fault, and no list gets an entry from it.
  TabTable::TTable one;
  one.ColCount = 1;
  one.Rows = {{"meta2"}};
  EXPECT_EQ(MetaKeyTable::TableFault(one), "");
  for (size_t l = 0; l < 4; ++l) EXPECT_TRUE(MetaKeyTable::BuildKeyLists(one, true)[l].empty());
}

TEST(MetadataKeyTable, BuiltInTablePassesAndGivesItsLists) {
  const TabTable::TTable t = BuiltInTable();
  // Fatal on purpose: the counting below reads cells straight from these rows, and the sum of 146
  // further down depends on this number. Changing the built-in table means changing both.
  ASSERT_EQ(t.RowCount(), 152u);
  EXPECT_EQ(MetaKeyTable::TableFault(t), "");
  // Expected sizes are counted directly from the table, independently of BuildKeyLists: all[l]
  // takes every row of list l, plain[l] just those whose EXTENDED cell is "0".
  size_t all[4] = {}, plain[4] = {};
  // Starts at 3 to skip the heading rows. The names are compared exactly, with no trimming or case
  // folding, since that is how rows join a list.
  for (size_t r = 3; r < t.RowCount(); ++r)
    for (size_t l = 0; l < 4; ++l)
      if (t.Rows[r][0] == MetaKeyTable::kListNames[l]) {
        ++all[l];
        if (t.Rows[r][3] == "0") ++plain[l];
      }
  const auto withExt = MetaKeyTable::BuildKeyLists(t, true);
  const auto without = MetaKeyTable::BuildKeyLists(t, false);
  for (size_t l = 0; l < 4; ++l) {
    SCOPED_TRACE(l);
    EXPECT_EQ(withExt[l].size(), all[l]);
    EXPECT_EQ(without[l].size(), plain[l]);
    // Without this, a list name that matches no row would pass the two size checks as 0 == 0.
    EXPECT_GT(without[l].size(), 0u);
    for (const auto& e : without[l]) EXPECT_EQ(e.Extended, 0);
  }
  // Of the 152 rows, 3 are headings and 146 become entries, so the remaining 3 join no list.
  EXPECT_EQ(withExt[0].size() + withExt[1].size() + withExt[2].size() + withExt[3].size(), 146u);
  // "©nam" stored as A9 6E 61 6D is offered as UTF-8.
  bool found = false;
  for (const auto& e : withExt[MetaKeyTable::klUdta]) found |= e.Caption == "\xC2\xA9nam" && e.Type == 1;
  EXPECT_TRUE(found);
}

TEST(MetadataKeyTable, ListsKeepTableOrderRowsAndExactListNames) {
  // Indexes run from 3 to 9 here. "xtra" and " meta2" are accepted by the table check yet join no
  // list, because joining needs the exact spelling; the empty row is a separator and takes up
  // index 7.
  auto t = WithRows({{"meta2", "b", "1", "0"},
                     {"xtra", "lower", "8", "0"},
                     {" meta2", "blank", "1", "0"},
                     {"Xtra", "WM/x", "8", "1"},
                     {"", "", "", ""},
                     {"meta2", "a", "1", "1"},
                     {"meta2", "b", "1", "0"}});
  ASSERT_EQ(MetaKeyTable::TableFault(t), "");
  auto lists = MetaKeyTable::BuildKeyLists(t, true);
  ASSERT_EQ(lists[0].size(), 3u);
  EXPECT_EQ(lists[0][0].Caption, "b");
  // Row is the index into the table counted from 0, headings included, unlike the line number in a
  // fault text, which is one higher.
  EXPECT_EQ(lists[0][0].Row, 3);
  EXPECT_EQ(lists[0][1].Caption, "a");
  EXPECT_EQ(lists[0][1].Extended, 1);
  EXPECT_EQ(lists[0][1].Row, 8);
  EXPECT_EQ(lists[0][2].Row, 9);  // duplicates stay
  // Index 3 is the Xtra list. It holds WM/x alone; the lower-case "xtra" row stays out.
  ASSERT_EQ(lists[3].size(), 1u);
  EXPECT_EQ(lists[3][0].Type, 8);
  // Leaving out extended keys drops "a" and WM/x, so the first list keeps its two "b" entries and
  // the Xtra list becomes empty.
  lists = MetaKeyTable::BuildKeyLists(t, false);
  EXPECT_EQ(lists[0].size(), 2u);
  EXPECT_TRUE(lists[3].empty());
}

// The encoding is chosen once for the whole table: a single cell that is not valid UTF-8 turns
// every cell into Windows-1252.
TEST(MetadataKeyTable, FileBytesAreUtf8AsAWholeOrWindows1252AsAWhole) {
  struct TCase {
    std::string Tag, Other, TagUtf8, OtherUtf8;
  };
  // In the third case the lone A9 byte in the tag is not valid UTF-8, so the bytes C3 A9 beside it
  // are read as two characters, "Ã" and "©", and come out as C3 83 C2 A9 instead of "é".
  const TCase cases[] = {
      {"\xC2\xA9nam", "caf\xC3\xA9", "\xC2\xA9nam", "caf\xC3\xA9"},           // a UTF-8 file
      {"\xA9nam", "caf\xE9", "\xC2\xA9nam", "caf\xC3\xA9"},                   // a Windows-1252 file
      // One cell of a Windows-1252 file happens to be valid UTF-8: read as Windows-1252 too.
      {"\xA9nam", "\xC3\xA9", "\xC2\xA9nam", "\xC3\x83\xC2\xA9"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Other);
    TabTable::TTable raw;
    raw.ColCount = 2;
    raw.Rows = {{c.Tag, c.Other}};
    const auto t = MetaKeyTable::DecodeTable(raw);
    EXPECT_EQ(t.Rows[0][0], c.TagUtf8);
    EXPECT_EQ(t.Rows[0][1], c.OtherUtf8);
  }
}

TEST(MetadataKeyTable, ErrorStoryHasNineCrLfLines) {
  const std::string fault = "The Type \"2\" at line 5 in file METADATAKEYS.TAB does not match 1 or 8. Please correct";
  // The folder must bring its closing slash, since the file name is put directly behind it. The
  // fault text becomes the third line unchanged.
  const auto lines = MetaKeyTable::ErrorStoryLines("/cfg/", fault);
  ASSERT_EQ(lines.size(), 9u);
  // Two of the nine lines are empty, and the last line ends in CR LF like the others.
  EXPECT_EQ(MetaKeyTable::ErrorStoryText(lines),
            "Something was wrong in the file: /cfg/METADATAKEYS.tab\r\n"
            "Let us help.\r\n" +
                fault +
                "\r\n"
                "\r\n"
                "You can edit the file and correct the mentioned error.\r\n"
                "Easiest is in Excel. Be sure to use the extension .tab. Just press Crtl-S in Excel\r\n"
                "\r\n"
                "You can also delete the file. Restarting Veltrano will then use the default again\r\n"
                "If you wish you can create a fresh editable file again by pressing the button Dump tag list for "
                "edit\r\n");
  // The first flag tells whether the instructions were written, the second whether the text editor
  // opened. All three texts name the path, so the user can find the file, or see where writing
  // failed.
  EXPECT_EQ(MetaKeyTable::FaultDialogText("F", "/cfg/errorstory.txt", true, true),
            "F\n\r\n\rVeltrano will close now. The instructions are in /cfg/errorstory.txt, opened in the text "
            "editor.");
  EXPECT_EQ(MetaKeyTable::FaultDialogText("F", "/cfg/errorstory.txt", true, false),
            "F\n\r\n\rVeltrano will close now. The instructions are in /cfg/errorstory.txt; the text editor "
            "could not be opened.");
  EXPECT_EQ(MetaKeyTable::FaultDialogText("F", "/cfg/errorstory.txt", false, false),
            "F\n\r\n\rVeltrano will close now. The instructions could not be written to /cfg/errorstory.txt.");
}
