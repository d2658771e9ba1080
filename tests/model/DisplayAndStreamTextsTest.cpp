// Size, tabbed and aspect texts, and the texts of stream contents (hex,
// display text with its cap, control glyphs, GUIDs, bits, wide texts).
#include "model/DisplayTexts.h"
#include "model/StreamTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RuntimeText.h"

namespace {

// Compares hand-written expected texts with what the text helpers return, from sizes and ratios to
// stream contents. Bytes reach a TMemoryStream through StreamOf by length, so a literal holding
// zero bytes must come with its own length or it ends at the first zero. Several checks often
// share one stream, so the Seek calls between them matter.
TMemoryStream StreamOf(const std::string& bytes) {
  return TMemoryStream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::string Utf8(char32_t cp) {
  std::string s;
  AppendUtf8(s, cp);
  return s;
}

}  // namespace

TEST(DisplayTexts, FileSizeTexts) {
  struct Case {
    int64_t Count;
    const char* Text;
  };
  // A larger unit starts only above its limit: 1024 stays bytes while 1025 becomes KB. Values are
  // rounded to two decimals and lose trailing zeros, so 2047 / 1024 = 1.999 shows as 2 KB.
  const Case cases[] = {
      {3221225472LL, "3 GB"},  {1073741824LL, "1024 MB"}, {1073741825LL, "1 GB"},
      {1536, "1.5 KB"},        {1024, "1024 bytes"},      {1025, "1 KB"},
      {1048576, "1024 KB"},    {1572864, "1.5 MB"},       {1234567890123LL, "1149.78 GB"},
      {5, "5 bytes"},          {0, "0 bytes"},            {2047, "2 KB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(FileSizeToText(c.Count), c.Text);
  }
}

TEST(DisplayTexts, TabbedTexts) {
  EXPECT_EQ(CharsToTabbedText("abc"), "a\tb\tc");
  EXPECT_EQ(CharsToTabbedText(""), "");
  EXPECT_EQ(CharsToTabbedText("a" + Utf8(0x24FF) + "b"), "a\t" + Utf8(0x24FF) + "\tb");
  // An odd last digit after full pairs is dropped, yet a single digit alone comes back whole.
  EXPECT_EQ(HexPairsToTabbedText("0A1B2"), "0A\t1B");
  EXPECT_EQ(HexPairsToTabbedText("0A1B"), "0A\t1B");
  EXPECT_EQ(HexPairsToTabbedText("0A"), "0A");
  EXPECT_EQ(HexPairsToTabbedText("A"), "A");
  EXPECT_EQ(HexPairsToTabbedText(""), "");
}

TEST(DisplayTexts, AspectRatioNames) {
  struct Case {
    uint32_t W, H;
    const char* Name;
  };
  // The percentage matches the larger ratio over the smaller, less 1: 720x480 is 1.5, and 1.667 /
  // 1.5 gives 11.1%, while 4:3 would give 12.5%. A zero height gives an empty name.
  const Case cases[] = {
      {1920, 1080, "16:9 (0.0%)"}, {720, 480, "5:3 (11.1%)"},  {3840, 1600, "21:9 (2.9%)"},
      {640, 480, "4:3 (0.0%)"},    {1920, 0, ""},               {0, 1080, "4:3 (100.0%)"},
      {1998, 1080, "1.85:1 (0.0%)"}, {2000, 1000, "2:1 (0.0%)"}, {1280, 720, "16:9 (0.0%)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AspectRatioName(c.W, c.H), c.Name);
  }
}

TEST(StreamTexts, HexAndByteTexts) {
  // The literal is split because a hex escape takes in all hex digits that follow, and A and b are
  // hex digits.
  TMemoryStream s = StreamOf(std::string("\x00\x0A\xFF" "Ab", 5));
  EXPECT_EQ(StreamToHexText(s, 0), "000AFF4162");
  EXPECT_EQ(StreamToHexText(s, 2), "000A");
  EXPECT_EQ(StreamToHexText(s, 99), "000AFF4162");
  s.Seek(3);  // always from the start
  EXPECT_EQ(StreamToHexText(s, 1), "00");
  EXPECT_EQ(StreamHeadToText(&s, 2), std::string("\x00\x0A", 2));
  EXPECT_EQ(StreamHeadToText(nullptr, 2), "");
  EXPECT_EQ(StreamToText(s), std::string("\x00\x0A\xFF" "Ab", 5));

  const uint8_t buf[] = {0xDE, 0xAD, 0xBE, 0xEF};
  // The second argument is the last index, not a count: 1 gives two bytes and -1 none.
  EXPECT_EQ(BufferToHexText(buf, 1), "DEAD");
  EXPECT_EQ(BufferToHexText(buf, 3), "DEADBEEF");
  EXPECT_EQ(BufferToHexText(buf, 10), "DEADBEEF");  // bounded by the buffer
  EXPECT_EQ(BufferToHexText(buf, -1), "");

  TMemoryStream empty;
  EXPECT_EQ(StreamToHexText(empty, 0), "");
  EXPECT_EQ(StreamToText(empty), "");
}

TEST(StreamTexts, DisplayTextIsCapped) {
  std::string bytes;
  for (int i = 0; i < 100; ++i) bytes.push_back(char(0x41 + i % 26));
  TMemoryStream s = StreamOf(bytes);
  std::string hex = StreamToDisplayText(s, true, 64);
  // 64 bytes make 128 digits before the marker; the assertion ends the test before substr(128)
  // could throw on a shorter text.
  ASSERT_EQ(hex.size(), 128u + std::string("..(capped at64)").size());
  EXPECT_EQ(hex.substr(0, 4), "4142");
  EXPECT_EQ(hex.substr(128), "..(capped at64)");
  EXPECT_EQ(StreamToDisplayText(s, false, 10), "ABCDEFGHIJ..(capped at10)");
  EXPECT_EQ(StreamToDisplayText(s, false, 0), bytes);
  EXPECT_EQ(StreamToDisplayText(s, false, 100), bytes);
  TMemoryStream c = StreamOf(std::string("A\x00", 2));
  EXPECT_EQ(StreamToDisplayText(c, false, 0), "A" + Utf8(0x24FF));
}

TEST(StreamTexts, ControlByteGlyphs) {
  EXPECT_EQ(ControlBytesToGlyphs(std::string("\x41\x00\x0A\x42", 4)),
            "A" + Utf8(0x24FF) + Utf8(0x277F) + "B");
  struct Case {
    uint8_t Byte;
    char32_t Glyph;
  };
  // Rows sit at the ends of the ranges, where an offset would slip: 128 maps to U+03B1 and 206, 78
  // further, to U+03FF. Between 142 and 143 the UTF-8 lead byte changes from CE to CF.
  const Case cases[] = {
      {0, 0x24FF},    {1, 0x2776},    {10, 0x277F},   {11, 0x2492},  {20, 0x249B},
      {21, 0x2780},   {31, 0x278A},   {32, U' '},     {126, U'~'},   {127, 0x7F},
      {128, 0x03B1},  {142, 0x03BF},  {143, 0x03C0},  {206, 0x03FF}, {207, 0x0CC0},
      {255, 0x0CF0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Byte));
    EXPECT_EQ(ControlBytesToGlyphs(std::string(1, char(c.Byte))), Utf8(c.Glyph));
  }
  // 21..31 are the bytes E2 9E (byte + 107); 207..255 the bytes E0 B3 (byte - 79).
  EXPECT_EQ(ControlBytesToGlyphs("\x15"), "\xE2\x9E\x80");
  EXPECT_EQ(ControlBytesToGlyphs("\xCF"), "\xE0\xB3\x80");
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(char(b));
  EXPECT_TRUE(IsValidUtf8(ControlBytesToGlyphs(all)));

  EXPECT_EQ(ReplaceNonPrintable(std::string("a\x00\x7F\x80z", 5), "#"), "a#\x7F#z");
  EXPECT_EQ(ReplaceNonPrintable("a\x01", ""), "a.");
  TMemoryStream p = StreamOf("abc\x7F\xFF");
  // Neither 0x7F nor 0xFF counts here, although ReplaceNonPrintable above replaces 0x80.
  EXPECT_FALSE(StreamHasNonPrintable(p));
  TMemoryStream q = StreamOf("abc\x1F");
  EXPECT_TRUE(StreamHasNonPrintable(q));
}

TEST(StreamTexts, GuidText) {
  std::string bytes;
  for (int i = 0; i < 16; ++i) bytes.push_back(char(i));
  TMemoryStream s = StreamOf(bytes);
  std::string text = "unchanged";
  StreamToGUIDText(s, text);
  // As Python's uuid.UUID(bytes_le=bytes(range(16))) shows it.
  EXPECT_EQ(text, "{03020100-0504-0706-0809-0A0B0C0D0E0F}");
  EXPECT_EQ(text.size(), 38u);
  // Lengths other than 16 leave the caller's text as it was.
  for (size_t n : {0u, 15u, 17u}) {
    TMemoryStream other = StreamOf(std::string(n, 'x'));
    std::string t = "unchanged";
    StreamToGUIDText(other, t);
    EXPECT_EQ(t, "unchanged");
  }
}

TEST(StreamTexts, BitTexts) {
  TMemoryStream s = StreamOf("\x80\x01\xA5");
  EXPECT_EQ(StreamToBitText(s), "100000000000000110100101");
  s.Seek(1);
  // The argument is again a last offset, now from the current position: 1 reads two bytes and
  // leaves the position at 3.
  EXPECT_EQ(ReadBitText(s, 1), "0000000110100101");
  EXPECT_EQ(s.Position(), 3);
  s.Seek(2);
  EXPECT_THROW(ReadBitText(s, 1), EReadError);
  // A huge count must also end in EReadError; a failed allocation would throw another type and
  // fail the check.
  EXPECT_THROW(ReadBitText(s, int64_t(1) << 40), EReadError);
  EXPECT_EQ(ReadBitText(s, -1), "");
}

TEST(StreamTexts, WideTexts) {
  // The old content is longer than the six bytes written, so leftovers would show in the
  // comparison.
  TMemoryStream s = StreamOf("old content");
  WriteWideTextToStream(s, "A\xC3\xA9");  // "Aé"
  EXPECT_EQ(std::string(s.Vector().begin(), s.Vector().end()), std::string("A\x00\xE9\x00\x00\x00", 6));
  EXPECT_EQ(StringStreamToText(s), "A\xC3\xA9");
  TMemoryStream t = StreamOf(std::string("H\x00i\x00\x00\x00X\x00", 8));
  EXPECT_EQ(StringStreamToText(t), "Hi");
  // Half a UTF-16 unit at the end is dropped.
  TMemoryStream odd = StreamOf(std::string("H\x00i", 3));
  EXPECT_EQ(StringStreamToText(odd), "H");
}
