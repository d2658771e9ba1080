/*
 * Checks that tables of tab-separated cells survive the trip between bytes and rows, in memory
 * through Parse and Format and on disk through LoadFile and SaveFile. Expected bytes are spelled
 * out in full, so a change in quoting, line ends or padding fails a test. DecodeCell and
 * EncodeCell are tested as a separate step, because loading and saving leave cell bytes as they
 * are. Tests that touch the disk each make their own TTempFolder.
 */
#include "platform/TabTable.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"

using TabTable::TTable;

namespace {
// Builds a table by hand in the rectangular shape Parse gives: {{"a"}, {"b", "c"}} gets ColCount 2
// and its first row becomes {"a", ""}. The widest row must be found before the move, which takes
// the contents of rows.
TTable Table(std::vector<std::vector<std::string>> rows) {
  TTable t;
  for (const auto& r : rows) t.ColCount = std::max(t.ColCount, r.size());
  t.Rows = std::move(rows);
  for (auto& r : t.Rows) r.resize(t.ColCount);
  return t;
}
}  // namespace

TEST(TabTable, ParsesTitleRowCellsAndCrLf) {
  auto t = TabTable::Parse("Description\tXYZ\r\n\"Port Moresby,PG-TZ+11.0\"\t-09.446+147.192/\r\n"
                           "Tokyo,JP-TZ+9.0\t+35.650+139.733/\r\n");
  // The title line counts as an ordinary row, so two data lines make three rows.
  ASSERT_EQ(t.RowCount(), 3u);
  ASSERT_EQ(t.ColCount, 2u);
  EXPECT_EQ(t.Rows[0], (std::vector<std::string>{"Description", "XYZ"}));
  EXPECT_EQ(t.Rows[1], (std::vector<std::string>{"Port Moresby,PG-TZ+11.0", "-09.446+147.192/"}));
  EXPECT_EQ(t.Rows[2][0], "Tokyo,JP-TZ+9.0");
}

TEST(TabTable, WritesCellsWithBlanksQuotesAndControlsBetweenQuotes) {
  struct Case { std::string cell; std::string written; };
  // A blank, a quote or a control character puts a cell between quotes; a high byte such as 0xA9
  // alone does not. Quotes inside are doubled, so a cell holding one quote is written as four: the
  // opening one, the doubled pair and the closing one.
  const Case cases[] = {
      {"plain", "plain"},
      {"two words", "\"two words\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"a\tb", "\"a\tb\""},
      {"line\r\nbreak", "\"line\r\nbreak\""},
      {"\x01", "\"\x01\""},
      {"\xA9nam", "\xA9nam"},
      {"**Default**  meta1\\\xA9nam  Title", "\"**Default**  meta1\\\xA9nam  Title\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    auto t = Table({{c.cell, "x"}});
    std::string bytes = TabTable::Format(t);
    EXPECT_EQ(bytes, c.written + "\tx\r\n");
    auto back = TabTable::Parse(bytes);
    ASSERT_EQ(back.RowCount(), 1u);
    EXPECT_EQ(back.Rows[0][0], c.cell);
    EXPECT_EQ(back.Rows[0][1], "x");
  }
}

TEST(TabTable, EmptyCellsKeepTheirColumns) {
  // The Nikon table's title rows: empty cells stay in place.
  const std::string bytes = "Family\tTag\t\r\n\t\xA9nam\t\r\n\"Nikon NCTG tags\"\t\t\r\nNCTG\t1\tMake\r\n";
  auto t = TabTable::Parse(bytes);
  ASSERT_EQ(t.RowCount(), 4u);
  ASSERT_EQ(t.ColCount, 3u);
  EXPECT_EQ(t.Rows[0], (std::vector<std::string>{"Family", "Tag", ""}));
  EXPECT_EQ(t.Rows[1], (std::vector<std::string>{"", "\xA9nam", ""}));
  EXPECT_EQ(t.Rows[2], (std::vector<std::string>{"Nikon NCTG tags", "", ""}));
  EXPECT_EQ(TabTable::Format(t), bytes);
  // A row of empty cells is a row (it is not an empty line).
  auto sep = TabTable::Parse("a\tb\r\n\t\r\nc\td\r\n");
  ASSERT_EQ(sep.RowCount(), 3u);
  EXPECT_EQ(sep.Rows[1], (std::vector<std::string>{"", ""}));
}

TEST(TabTable, LineEndsEmptyLinesAndRaggedRows) {
  // LF, CRLF and a lone CR each end a line. The empty lines are dropped, which leaves the rows a b
  // c, d, and e f, and the short ones are padded to three cells.
  auto t = TabTable::Parse("a\tb\tc\n\n\r\nd\re\tf\r\n\r\n");
  ASSERT_EQ(t.RowCount(), 3u);
  ASSERT_EQ(t.ColCount, 3u);
  EXPECT_EQ(t.Rows[1], (std::vector<std::string>{"d", "", ""}));
  EXPECT_EQ(t.Rows[2], (std::vector<std::string>{"e", "f", ""}));
  // No final line end; a trailing TAB opens an empty last cell.
  auto u = TabTable::Parse("x\ty\t");
  ASSERT_EQ(u.RowCount(), 1u);
  EXPECT_EQ(u.Rows[0], (std::vector<std::string>{"x", "y", ""}));
  EXPECT_EQ(TabTable::Parse("").RowCount(), 0u);
  EXPECT_EQ(TabTable::Parse("\r\n\r\n").RowCount(), 0u);
}

TEST(TabTable, QuotedCellsMaySpanTabsAndLines) {
  // Text after a closing quote joins the cell up to the next TAB, so "q""x"tail reads as q"xtail.
  // A quote that is never closed takes in the rest of the input, TAB included.
  auto t = TabTable::Parse("\"a\tb\r\nc\"\tz\r\n\"q\"\"x\"tail\tw\r\n\"unterminated\tcell");
  ASSERT_EQ(t.RowCount(), 3u);
  EXPECT_EQ(t.Rows[0], (std::vector<std::string>{"a\tb\r\nc", "z"}));
  EXPECT_EQ(t.Rows[1], (std::vector<std::string>{"q\"xtail", "w"}));
  EXPECT_EQ(t.Rows[2][0], "unterminated\tcell");
}

TEST(TabTable, SingleEmptyCellRowSurvives) {
  auto t = Table({{"Title"}, {""}, {"x"}});
  std::string bytes = TabTable::Format(t);
  // The lone empty cell is written as a pair of quotes because Parse skips an empty line: without
  // them the table would come back with two rows instead of three.
  EXPECT_EQ(bytes, "Title\r\n\"\"\r\nx\r\n");
  auto back = TabTable::Parse(bytes);
  EXPECT_EQ(back.Rows, t.Rows);
}

TEST(TabTable, FileRoundTripKeepsBytes) {
  TTempFolder tmp;
  // Windows-1252 bytes (0xA9, 0xE9, 0x80), quoted cells, empty cells, CRLF.
  const std::string bytes =
      "\"List of metatags used in Veltrano. You can edit this.\"\t\t\t\t\r\n"
      "LIST\tTAG\tTYPE\tEXTENDED\tDEFAULT\r\n"
      "meta1\t\xA9nam\t1\t0\t\"**Default**  meta1\\\xA9nam  Title\"\r\n"
      "\t\t\t\t\r\n"
      "x\t\"caf\xE9 \x80\"\t\"say \"\"hi\"\"\"\t\t\r\n";
  // The bytes can come back identical only because the input quotes just the cells that Format
  // would quote. Parse drops the quotes, so a needlessly quoted "plain" would be saved without
  // them.
  TTempFolder::Write(tmp.File("in.tab"), bytes);
  TTable t;
  std::string error;
  ASSERT_TRUE(TabTable::LoadFile(tmp.File("in.tab"), t, &error)) << error;
  ASSERT_EQ(t.RowCount(), 5u);
  EXPECT_EQ(t.Rows[2][1], "\xA9nam");  // bytes as read
  ASSERT_TRUE(TabTable::SaveFile(tmp.File("out.tab"), t, &error)) << error;
  EXPECT_EQ(TTempFolder::Read(tmp.File("out.tab")), bytes);
  // Through UTF-8 and back: the same bytes again.
  TTable utf8 = TabTable::Decode(t);
  EXPECT_EQ(utf8.Rows[2][1], "\xC2\xA9nam");                   // "©nam"
  EXPECT_EQ(utf8.Rows[4][1], "caf\xC3\xA9 \xE2\x82\xAC");       // "café €"
  ASSERT_TRUE(TabTable::SaveFile(tmp.File("again.tab"), TabTable::Encode(utf8)));
  EXPECT_EQ(TTempFolder::Read(tmp.File("again.tab")), bytes);
}

TEST(TabTable, CellTextConversion) {
  struct Case { std::string bytes; std::string utf8; };
  const Case cases[] = {
      {"\xA9xyz", "\xC2\xA9xyz"},
      {"\x80", "\xE2\x82\xAC"},
      {"\x9F", "\xC5\xB8"},              // Ÿ
      {"plain", "plain"},
      {"Z\xC3\xBCrich", "Z\xC3\xBCrich"},  // a cell saved as UTF-8 stays UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(TabTable::DecodeCell(c.bytes), c.utf8);
  }
  EXPECT_EQ(TabTable::EncodeCell("\xC2\xA9nam"), "\xA9nam");
  // A cell that was UTF-8 in the file is therefore not kept byte for byte through Decode and
  // Encode: C3 BC comes back as the single byte FC.
  EXPECT_EQ(TabTable::EncodeCell("Z\xC3\xBCrich"), "Z\xFCrich");
  // Characters that Windows-1252 lacks are not lost: the cell stays UTF-8.
  const std::vector<std::string> kept = {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "\xE6\x9D\xB1\xE4\xBA\xAC",
                                         "\xC3\x83\xC2\xA9"};  // "Łódź", "東京", "Ã©"
  // The last string does fit Windows-1252, but its bytes there, C3 A9, are also the UTF-8 form of
  // "é", and DecodeCell would return that instead. Hence the round trip is checked.
  for (const auto& s : kept) {
    SCOPED_TRACE(s);
    EXPECT_EQ(TabTable::DecodeCell(TabTable::EncodeCell(s)), s);
  }
}

TEST(TabTable, SaveFailureIsReported) {
  TTempFolder tmp;
  std::string error;
  EXPECT_FALSE(TabTable::SaveFile(tmp.File("missing/folder/x.tab"), Table({{"a"}}), &error));
  EXPECT_FALSE(error.empty());
  TTable t;
  // Starts false so that LoadFile has to set it. The error text is not checked again, since it may
  // still hold the message from the failed save.
  bool missing = false;
  EXPECT_FALSE(TabTable::LoadFile(tmp.File("nope.tab"), t, &error, &missing));
  EXPECT_TRUE(missing);
}

TEST(TabTable, SaveThroughASymbolicLinkReplacesItsTarget) {
  TTempFolder tmp;
  TTempFolder::Write(tmp.File("real.tab"), "old\r\n");
  // A save that renamed a new file over the given path would turn link.tab into a plain file and
  // leave "old" in real.tab; the two checks below catch both.
  std::filesystem::create_symlink(tmp.File("real.tab"), tmp.File("link.tab"));
  ASSERT_TRUE(TabTable::SaveFile(tmp.File("link.tab"), Table({{"new"}})));
  EXPECT_TRUE(std::filesystem::is_symlink(tmp.File("link.tab")));
  EXPECT_EQ(TTempFolder::Read(tmp.File("real.tab")), "new\r\n");
}

TEST(TabTable, AFileWhoseTableWouldBeHugeFailsToLoad) {
  TTempFolder tmp;
  const std::size_t limit = TabTable::kMaxFileCells;
  // The first line has width - 1 TABs, so width empty cells, and each later line has one cell that
  // is padded to width. A small file thus asks for width * count cells. The width must be at least
  // 2, as a line without a TAB would be empty and skipped.
  auto rows = [](std::size_t width, std::size_t count) {
    std::string bytes = std::string(width - 1, '\t') + "\r\n";
    for (std::size_t i = 1; i < count; ++i) bytes += "a\r\n";
    return bytes;
  };
  // The last case needs a limit that is a multiple of 2048, because limit / 2048 rounds down and
  // the product of rows and columns is compared with the limit itself.
  const struct {
    const char* Name;
    std::string Bytes;
    bool Loads;
  } cases[] = {
      {"one line of more cells than the limit", rows(limit + 1, 1), false},
      {"a wide line over many short ones", rows(2048, limit / 2048 + 1), false},  // each row padded to 2048
      {"as many cells as the limit", rows(2048, limit / 2048), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder::Write(tmp.File("big.tab"), c.Bytes);
    TTable t;
    std::string error;
    // Starts true so that LoadFile has to clear it: a file that exists but is refused must not be
    // reported as missing.
    bool missing = true;
    EXPECT_EQ(TabTable::LoadFile(tmp.File("big.tab"), t, &error, &missing), c.Loads);
    EXPECT_FALSE(missing);
    if (c.Loads) {
      EXPECT_EQ(t.RowCount() * t.ColCount, limit);
    } else {
      EXPECT_EQ(t.RowCount(), 0u);
      EXPECT_NE(error.find("big.tab holds a table of more than"), std::string::npos) << error;
    }
  }
}
