// The Exp-Golomb reader of the video headers' bit fields.
#include "model/ExpGolomb.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ExpGolomb, UnsignedAndSignedCodes) {
  struct Case {
    const char* Bits;
    int32_t Start;
    uint32_t Value;
    int32_t End;
  };
  const Case cases[] = {
      {"00111", 1, 6, 6},   {"1", 1, 0, 2},      {"010", 1, 1, 4},    {"011", 1, 2, 4},
      {"00100", 1, 3, 6},   {"0001000", 1, 7, 8}, {"11010", 3, 1, 6},  {"0001", 1, 7, 5},
      // Runs cut short by the end of the text use the bits that remain.
      {"000", 1, 3, 4},      {"0010", 1, 3, 5},    {"", 1, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bits);
    int32_t pos = c.Start;
    EXPECT_EQ(ReadExpGolombUE(c.Bits, pos), c.Value);
    EXPECT_EQ(pos, c.End);
  }
  // A sequence of codes read one after another: 0, 1, 2, 3, 4.
  std::string seq = "1" "010" "011" "00100" "00101";
  int32_t pos = 1;
  for (uint32_t expected = 0; expected < 5; ++expected) EXPECT_EQ(ReadExpGolombUE(seq, pos), expected);
  pos = 1;
  for (int32_t expected : {0, 1, -1, 2, -2}) EXPECT_EQ(ReadExpGolombSE(seq, pos), expected);

  // 31 zero bits are the largest run: 2^32 - 2 at most.
  std::string max31 = std::string(31, '0') + "1" + std::string(31, '1');
  pos = 1;
  EXPECT_EQ(ReadExpGolombUE(max31, pos), 4294967294u);
  pos = 1;
  EXPECT_EQ(ReadExpGolombSE(max31, pos), -2147483647);
  // More are an error, and the position stays.
  std::string run32 = std::string(32, '0') + "1" + std::string(32, '0');
  pos = 1;
  EXPECT_THROW(ReadExpGolombUE(run32, pos), EBitTextError);
  EXPECT_EQ(pos, 1);
  uint32_t u = 99;
  EXPECT_FALSE(TryReadExpGolombUE(run32, pos, u));
  int32_t v = 99;
  EXPECT_FALSE(TryReadExpGolombSE(std::string(200, '0'), pos, v));
  EXPECT_THROW(ReadExpGolombSE(std::string(200, '0'), pos), EBitTextError);
  // Past the end nothing is read.
  pos = 50;
  EXPECT_EQ(ReadExpGolombUE("0101", pos), 0u);
}
