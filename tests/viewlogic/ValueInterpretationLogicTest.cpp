// The value interpretation of the bytes at the hex view's caret, both byte orders.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>

#include "ui/boxes/ValueInterpretationLogic.h"

namespace {

// Checks the table of readings that InterpretationRows makes from the bytes at the front of a
// buffer. Buffer puts the given bytes before zeros, so a list must fit into
// kInterpretationBufferSize. The first test looks up single cells, each case with its own byte
// count; the second lowers the count and checks which cells then say N/A and which stay empty.
std::array<uint8_t, kInterpretationBufferSize> Buffer(std::initializer_list<uint8_t> bytes) {
  std::array<uint8_t, kInterpretationBufferSize> b{};
  size_t i = 0;
  for (uint8_t v : bytes) b[i++] = v;
  return b;
}

struct TCellCase {
  const char* Name;
  // The list only refers to its numbers. They live as long as the array of cases whose braces
  // create them, so a case must not outlive that array.
  std::initializer_list<uint8_t> Bytes;
  int Count;
  int Row;  // 1..8
  int Col;  // 0 "B", 1 LE signed, 2 LE unsigned, 3 BE signed, 4 BE unsigned
  const char* Text;
};

}  // namespace

TEST(ValueInterpretation, CellsOfBothByteOrders) {
  // The box time counts seconds from 1904-01-01. Bytes 0, 0, 0, 1 read little-endian are
  // 0x01000000 = 16777216 seconds: 194 days lead to July 13 of that leap year, and the 15616
  // seconds left are 04:20:16. The ratio row divides the first four bytes by the next four, so 3
  // and 2 give 1.5, and a divisor of 0 gives the text 0.
  const TCellCase cases[] = {
      {"00000001 row 3 LE unsigned", {0, 0, 0, 1}, 4, 3, 2, "16777216"},
      {"00000001 row 3 BE unsigned", {0, 0, 0, 1}, 4, 3, 4, "1"},
      {"00000001 row 2 BE unsigned", {0, 0, 0, 1}, 4, 2, 4, "0"},
      {"00000001 row 4 BE box time", {0, 0, 0, 1}, 4, 4, 3, "1904-01-01 00:00:01"},
      {"00000001 row 4 LE box time", {0, 0, 0, 1}, 4, 4, 1, "1904-07-13 04:20:16"},
      {"FFFFFFFF signed", {0xFF, 0xFF, 0xFF, 0xFF}, 4, 3, 1, "-1"},
      {"FFFFFFFF unsigned", {0xFF, 0xFF, 0xFF, 0xFF}, 4, 3, 4, "4294967295"},
      {"FFFFFFFF single LE", {0xFF, 0xFF, 0xFF, 0xFF}, 4, 7, 1, "NAN"},
      {"FFFFFFFF single BE", {0xFF, 0xFF, 0xFF, 0xFF}, 4, 7, 3, "NAN"},
      {"divisor 0 LE", {0, 0, 0, 2, 0, 0, 0, 0}, 8, 5, 1, "0"},
      {"divisor 0 BE", {0, 0, 0, 2, 0, 0, 0, 0}, 8, 5, 3, "0"},
      {"ratio BE", {0, 0, 0, 3, 0, 0, 0, 2}, 8, 5, 3, "1.5"},
      {"ratio LE", {3, 0, 0, 0, 4, 0, 0, 0}, 8, 5, 1, "0.75"},
      {"8-bit signed", {0x80}, 1, 1, 1, "-128"},
      {"8-bit unsigned BE", {0x80}, 1, 1, 4, "128"},
      {"16-bit LE signed", {0xFE, 0xFF}, 2, 2, 1, "-2"},
      {"16-bit BE unsigned", {0xFE, 0xFF}, 2, 2, 4, "65279"},
      {"64-bit LE signed", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 8, 6, 1, "-1"},
      {"64-bit BE unsigned", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 8, 6, 4, "18446744073709551615"},
      {"64-bit BE", {0, 0, 0, 1, 0, 0, 0, 0}, 8, 6, 4, "4294967296"},
      {"single BE 1.0", {0x3F, 0x80, 0, 0}, 4, 7, 3, "1"},
      {"single LE -2.5", {0, 0, 0x20, 0xC0}, 4, 7, 1, "-2.5"},
      {"double BE 1.0", {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, 8, 8, 3, "1.00000000000E+000"},
      {"double LE pi", {0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0x09, 0x40}, 8, 8, 1, "3.14159265359E+000"},
      {"double BE tiny", {0x00, 0, 0, 0, 0, 0, 0, 1}, 8, 8, 3, "4.94065645841E-324"},
      {"double NaN", {0x7F, 0xF8, 0, 0, 0, 0, 0, 0}, 8, 8, 3, "NAN"},
      {"B of the box time row", {0}, 1, 4, 0, "4"},
      {"B of the double row", {0}, 1, 8, 0, "8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto rows = InterpretationRows(Buffer(c.Bytes), c.Count);
    EXPECT_EQ(rows[static_cast<size_t>(c.Row - 1)][static_cast<size_t>(c.Col)], c.Text);
  }
}

TEST(ValueInterpretation, TooFewBytesShowNotAvailableAndTheEmptyCellsStayEmpty) {
  const auto rows = InterpretationRows(Buffer({0x41}), 1);
  EXPECT_EQ(rows[0][1], "65");
  EXPECT_EQ(rows[0][4], "65");
  for (size_t r = 1; r < 8; ++r) {
    SCOPED_TRACE(r + 1);
    // r counts from 0, so r == 3 is row 4 of the cases above. These rows have no unsigned reading:
    // their columns 2 and 4 are empty, not N/A.
    const bool onlySigned = r == 3 || r == 4 || r == 6 || r == 7;  // box time, ratio, single, double
    for (size_t c = 1; c <= 4; ++c) EXPECT_EQ(rows[r][c], onlySigned && (c == 2 || c == 4) ? "" : "N/A") << c;
  }
  // Three bytes: 16-bit values, no 32-bit ones; zeros behind the bytes do not count.
  const auto three = InterpretationRows(Buffer({1, 2, 3}), 3);
  // 0x01 0x02 read big-endian is 1 * 256 + 2.
  EXPECT_EQ(three[1][4], "258");
  EXPECT_EQ(three[2][4], "N/A");
  const auto none = InterpretationRows(Buffer({}), 0);
  EXPECT_EQ(none[0][1], "N/A");
}
