// Number, date and code-page texts. Expected texts were checked against the
// FreePascal runtime (fpc 3.2) where the program's texts come from it; where
// they deviate on purpose the case says so.
#include "platform/RuntimeText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct FloatCase {
  double Value;
  const char* Text;
};

// A function of its own, like the other checks below, because IndependentOfTheProcessLocale runs
// the same tables again under a locale with a decimal comma.
void CheckFloatToStr() {
  // The value is rounded to 15 significant digits first, so 0.1 + 0.2 gives 0.3 and sixteen nines
  // become 1E16. The exponent form starts at 1E15 upwards and below 0.00001 downwards, yet
  // 0.0000123 is still written out. Minus zero loses its sign.
  const FloatCase cases[] = {
      {1e15, "1E15"},
      {1e14, "100000000000000"},
      {999999999999999.0, "999999999999999"},
      {9999999999999999.0, "1E16"},
      {123456789012345678.0, "1.23456789012346E17"},
      {0.1 + 0.2, "0.3"},
      {-1.5, "-1.5"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {1.23e-5, "0.0000123"},
      {1.5e-6, "1.5E-6"},
      {1e-6, "1E-6"},
      {-0.00001234, "-0.00001234"},
      {1.0 / 3.0, "0.333333333333333"},
      {2.0 / 3.0, "0.666666666666667"},
      {100.0, "100"},
      {0.0, "0"},
      {-0.0, "0"},
      {1e100, "1E100"},
      {1.5e-300, "1.5E-300"},
      {-1e15, "-1E15"},
      {48.858333333333, "48.858333333333"},
      {5e-324, "4.94065645841247E-324"},
      {1.7976931348623157e308, "1.79769313486232E308"},
      {44259.524268391203, "44259.5242683912"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(FloatToStr(c.Value), c.Text);
  }
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "Nan");
  // Infinity carries a plus sign, unlike the positive numbers in the table.
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::infinity()), "+Inf");
  EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-Inf");
}

struct FixedCase {
  double Value;
  int32_t Decimals;
  const char* Text;
};

void CheckFloatToFixed() {
  // Rounding goes by the number's short decimal text and not by the exact double: 1.005 is stored
  // a little below that, yet gives 1.01. Halves go away from zero, 99.995 carries into a new
  // digit, and -0.001 loses its minus because nothing but zeros is left.
  const FixedCase cases[] = {
      {2.345, 2, "2.35"},
      {2.5, 0, "3"},
      {3.5, 0, "4"},
      {0.5, 0, "1"},
      {-0.5, 0, "-1"},
      {1.5, 0, "2"},
      {-1.5, 0, "-2"},
      {0.125, 2, "0.13"},
      {0.135, 2, "0.14"},
      {1.005, 2, "1.01"},
      {2.675, 2, "2.68"},
      {99.995, 2, "100.00"},
      {-0.001, 2, "0.00"},
      {-2.5, 1, "-2.5"},
      {1e-20, 3, "0.000"},
      {1e20, 2, "100000000000000000000.00"},
      {48.85837, 5, "48.85837"},
      {2.29448, 5, "2.29448"},
      {48.858333333, 3, "48.858"},
      {35.0, 2, "35.00"},
      {0.0, 2, "0.00"},
      {123456789.123456789, 8, "123456789.12345679"},
      {9.9999, 3, "10.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(FloatToFixed(c.Value, c.Decimals), c.Text);
  }
}

struct FormatFloatCase {
  const char* Pattern;
  double Value;
  const char* Text;
};

void CheckFormatFloat() {
  // "0" demands a digit and "#" drops it when it is a zero at either end, so 0.0 under "#.##"
  // gives an empty text and 0.5 gives ".5". Rounding starts from 17 significant digits: 143.565
  // becomes 143.56500000000000 and goes up, while 1.005 is 1.0049999999999999 and goes down.
  const FormatFloatCase cases[] = {
      {"#.##", 1.5, "1.5"},
      {"#.##", 1024.0, "1024"},
      {"#.##", 3.0, "3"},
      {"#.##", 1.999, "2"},
      {"#.##", 1023.999, "1024"},
      {"#.##", 1.005, "1"},     // 1.00499999999999989...
      {"#.##", 2.675, "2.67"},  // 2.67499999999999982...
      {"#.##", 143.565, "143.57"},  // 143.56499999999999772...: 17 digits end in 5
      {"#.##", 0.0, ""},
      {"#.##", 0.5, ".5"},
      {"0.00", 35.0, "35.00"},
      {"0.00", -1.234, "-1.23"},
      {"0.00", 0.125, "0.13"},
      {"0.00", -0.001, "0.00"},  // the original runtime writes -0.00 here
      {"0.0", 11.05, "11.1"},
      {"0.0", 11.11111, "11.1"},
      {"0.0##", 1.5, "1.5"},
      {"0.0##", 1.23456, "1.235"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"000", 7.0, "007"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Pattern) + " " + c.Text);
    EXPECT_EQ(FormatFloat(c.Pattern, c.Value), c.Text);
  }
}

void CheckFormat() {
  EXPECT_EQ(Format("%f", {1.005}), "1.00");  // the double is 1.00499999999999989...
  EXPECT_EQ(Format("%.2f", {2.675}), "2.67");
  EXPECT_EQ(Format("%.2f", {0.125}), "0.13");
  // Format does not round by way of 17 digits, so it gives 143.56 where FormatFloat gives 143.57.
  // The two functions must keep their separate ways of rounding.
  EXPECT_EQ(Format("%.2f", {143.565}), "143.56");
  EXPECT_EQ(Format("%f", {2.5}), "2.50");
  // Exact halves go away from zero, where printf of the usual C libraries rounds to even and would
  // write "2 4 0".
  EXPECT_EQ(Format("%.0f %.0f %.0f", {2.5, 3.5, 0.5}), "3 4 1");
  EXPECT_EQ(Format("%.1f %.1f", {0.05, 0.25}), "0.1 0.3");
  EXPECT_EQ(Format("%.3f", {48.5}), "48.500");
  // %g writes the same short texts as FloatToStr, so the error of 0.1 + 0.2 does not show.
  EXPECT_EQ(Format("%g|%g|%g|%g", {1.5, 0.1 + 0.2, 50.0, 0.000123}), "1.5|0.3|50|0.000123");
  EXPECT_EQ(Format("%x %.4x %.04x %.2x", {int64_t(255), int64_t(255), int64_t(255), int64_t(10)}),
            "FF 00FF 00FF 0A");
  EXPECT_EQ(Format("$FF%.2x", {int64_t(0xE1)}), "$FFE1");
  // For integers the precision is the least number of digits, and the minus sign is not counted:
  // -5 becomes -05.
  EXPECT_EQ(Format("%.2d %.4d %.2d", {int64_t(5), int64_t(21), int64_t(-5)}), "05 0021 -05");
  EXPECT_EQ(Format("[%3d][%-3d]", {int64_t(5), int64_t(5)}), "[  5][5  ]");
  // Precision works before width: 42 becomes 0042 and is then padded to ten characters. A minus
  // pads on the right.
  EXPECT_EQ(Format("%10.4d|%-6x|%%", {int64_t(42), int64_t(255)}), "      0042|FF    |%");
  // An index also moves the place for what follows, so the plain %s after %2:d takes argument 3,
  // "z".
  EXPECT_EQ(Format("%0:s (%1:dx%2:d) %s", {std::string("a"), int64_t(1), int64_t(2), std::string("z")}),
            "a (1x2) z");
  EXPECT_EQ(Format("%2:f", {1.0, 2.0, 3.25}), "3.25");
  EXPECT_EQ(Format("F/%2:.1f", {0.0, 0.0, 8.0}), "F/8.0");
  // An integer is accepted where a float is asked for; the other way round, %d with 1.5, is an
  // error below.
  EXPECT_EQ(Format("%2:.1f mm", {0.0, 0.0, int64_t(50)}), "50.0 mm");
  EXPECT_EQ(Format("%0:.0f %1:.0f' %2:.3f", {48.0, 30.0, 0.0}), "48 30' 0.000");
  EXPECT_EQ(Format("%e", {1234.5}), "1.23450000000000E+003");
  EXPECT_EQ(Format("%n", {1234567.891}), "1,234,567.89");
  // For a string the precision is a greatest length: "abcd" is cut to "ab".
  EXPECT_EQ(Format("[%5.1f][%5s][%-5s][%.2s]",
                   {3.14159, std::string("ab"), std::string("ab"), std::string("abcd")}),
            "[  3.1][   ab][ab   ][ab]");
  // The first value needs more than 32 bits, so integers must keep their full width on the way to
  // the text.
  EXPECT_EQ(Format("%d %d", {int64_t(-9000000000), int64_t(7)}), "-9000000000 7");
  EXPECT_EQ(Format("Tag \"%s\" has a non-integer value.", {std::string("FNumber")}),
            "Tag \"FNumber\" has a non-integer value.");
  EXPECT_EQ(Format("%.4d:%.2d:%.2d", {int64_t(2021), int64_t(3), int64_t(4)}), "2021:03:04");
  // Plain ints, unsigned 32-bit, floats and literals convert to arguments.
  EXPECT_EQ(Format("%d %d %s %.1f %x", {5, uint32_t(4000000000u), "x", 1.5f, int16_t(-1)}),
            "5 4000000000 x 1.5 FFFFFFFFFFFFFFFF");
  // Mismatched and missing arguments are conversion errors.
  EXPECT_THROW(Format("%d", {1.5}), EConvertError);
  EXPECT_THROW(Format("%s", {int64_t(1)}), EConvertError);
  // A missing argument must throw; reading on would go past the end of the argument list.
  EXPECT_THROW(Format("%d %d", {int64_t(1)}), EConvertError);
  EXPECT_THROW(Format("%3:d", {int64_t(1)}), EConvertError);
  // A percent sign at the very end and a letter that is no specifier fail too, instead of being
  // copied to the result.
  EXPECT_THROW(Format("abc %", {int64_t(1)}), EConvertError);
  EXPECT_THROW(Format("%q", {int64_t(1)}), EConvertError);
}

void CheckParseFloat() {
  struct Case {
    const char* Text;
    bool Ok;
    double Value;
  };
  // The whole text has to be one number with a point, with blanks allowed around it. Hex, "inf"
  // and "nan" are refused although strtod takes them, and so is 1e999, which is too large for a
  // double.
  const Case cases[] = {
      {" 1.5 ", true, 1.5}, {"1.5e3", true, 1500.0}, {"+1.5", true, 1.5},  {".5", true, 0.5},
      {"5.", true, 5.0},    {"\t1.5", true, 1.5},   {"-48.25", true, -48.25}, {"1E-2", true, 0.01},
      {"", false, 0},       {"  ", false, 0},       {"1,5", false, 0},    {"$10", false, 0},
      {"inf", false, 0},    {"nan", false, 0},      {"1e", false, 0},     {"-", false, 0},
      {"12a", false, 0},    {"+-5", false, 0},      {"1 2", false, 0},    {"0x10", false, 0},
      {"1e999", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // The value -7 occurs in no case, so finding it again after a failure shows that the output
    // was not touched.
    double v = -7.0;
    EXPECT_EQ(TryStrToFloat(c.Text, v), c.Ok);
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(v, c.Value);
      EXPECT_DOUBLE_EQ(StrToFloat(c.Text), c.Value);
    } else {
      EXPECT_EQ(v, -7.0);
      EXPECT_THROW(StrToFloat(c.Text), EConvertError);
      EXPECT_EQ(StrToFloatDef(c.Text, 3.0), 3.0);
    }
  }
}

}  // namespace

TEST(RuntimeText, FloatToStrGivesFifteenSignificantDigits) { CheckFloatToStr(); }

// Doubles whose texts depend on how the digits are rounded, with the texts
// the FreePascal runtime writes for them.
TEST(RuntimeText, FloatTextsAgreeWithTheFreePascalRuntime) {
  // Each row holds the bits of a double in hex and then, parted by tabs, the eleven texts expected
  // from the calls below.
  std::ifstream in(std::string(VELTRANO_TEST_DATA) + "/runtime-float-texts.tsv");
  ASSERT_TRUE(in) << "missing tests/data/runtime-float-texts.tsv";
  std::string line;
  int rows = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    // Split by hand so that empty columns are kept: FormatFloat with "#.##" writes an empty text
    // for zero.
    size_t pos = 0;
    while (true) {
      size_t tab = line.find('\t', pos);
      // Without a further tab the length becomes a huge number, which substr cuts to the rest of
      // the line, so the last column is added before the loop ends.
      f.push_back(line.substr(pos, tab - pos));
      if (tab == std::string::npos) break;
      pos = tab + 1;
    }
    // This has to stop the test, since the lines below read up to f[11].
    ASSERT_EQ(f.size(), 12u) << line;
    uint64_t bits = std::stoull(f[0], nullptr, 16);
    double v = 0;
    // Copying the bits gives exactly the double meant; reading it from a decimal text would make
    // the test depend on a parser.
    std::memcpy(&v, &bits, sizeof v);
    SCOPED_TRACE(line);
    EXPECT_EQ(FloatToStr(v), f[1]);
    EXPECT_EQ(FloatToFixed(v, 1), f[2]);
    EXPECT_EQ(FloatToFixed(v, 2), f[3]);
    EXPECT_EQ(FloatToFixed(v, 3), f[4]);
    EXPECT_EQ(FloatToFixed(v, 5), f[5]);
    EXPECT_EQ(Format("%.1f", {v}), f[6]);
    EXPECT_EQ(Format("%.2f", {v}), f[7]);
    EXPECT_EQ(Format("%f", {v}), f[8]);
    EXPECT_EQ(Format("%.0f", {v}), f[9]);
    EXPECT_EQ(FormatFloat("#.##", v), f[10]);
    EXPECT_EQ(FormatFloat("0.00", v), f[11]);
    ++rows;
  }
  // Guards against a data file that is empty or cut short, with which the loop would pass without
  // checking much.
  EXPECT_GT(rows, 200);
}
TEST(RuntimeText, FloatToFixedRoundsTheDecimalTextHalfAway) { CheckFloatToFixed(); }
TEST(RuntimeText, FormatFloatPatterns) { CheckFormatFloat(); }
TEST(RuntimeText, FormatSpecifiers) { CheckFormat(); }
TEST(RuntimeText, StrToFloatForms) { CheckParseFloat(); }

TEST(RuntimeText, IntegerTexts) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-9223372036854775807LL - 1), "-9223372036854775808");
  EXPECT_EQ(UIntToStr(18446744073709551615ULL), "18446744073709551615");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(0xABCDEF, 2), "ABCDEF");
  // The digit count is a minimum, and a negative number shows all 64 bits.
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFFFFFFFFFF");

  struct Case {
    const char* Text;
    int32_t Expected;  // -1 = the default, i.e. not an integer
  };
  // Blanks may stand before the number but not after it. The prefixes are $ or 0x for hex, & for
  // octal and % for binary, so "&17" is 15 and "%101" is 5; a sign goes ahead of the prefix, as in
  // "-$10".
  const Case cases[] = {
      {" 12", 12},   {"12 ", -1}, {"$1F", 31},  {"0x1F", 31}, {"+5", 5},     {"-$10", -16},
      {"", -1},      {"12a", -1}, {"&17", 15},  {"%101", 5},  {"#12", -1},   {"-", -1},
      {"$", -1},     {"0", 0},    {"007", 7},   {"$7fffffff", 0x7fffffff},
      {"2147483647", 2147483647},
      {"2147483648", -1},  // the original runtime wraps this to -2147483648
      {"-2147483648", -2147483647 - 1},
      {"$FFFFFFFF", -1},  // hex may use all 32 bits
      {"$100000000", -1}, {"99999999999999999999", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(StrToIntDef(c.Text, -1), c.Expected);
  }
  int32_t v = 0;
  // The lowest 32-bit value must pass although its digits without the sign are already out of
  // range.
  EXPECT_TRUE(TryStrToInt("-2147483648", v));
  EXPECT_EQ(v, -2147483647 - 1);
  EXPECT_FALSE(TryStrToInt("2147483648", v));
  EXPECT_THROW(StrToInt("abc"), EConvertError);
  EXPECT_EQ(StrToInt64Def("9223372036854775807", 0), 9223372036854775807LL);
  EXPECT_EQ(StrToInt64Def("-9223372036854775808", 0), -9223372036854775807LL - 1);
  EXPECT_EQ(StrToInt64Def("9223372036854775808", 5), 5);
  // Sixteen hex digits fill all 64 bits, so the pattern is taken as the signed number -1.
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
}

TEST(RuntimeText, RoundingModes) {
  struct Case {
    double Value;
    int64_t Bankers, Away;
  };
  // The two functions differ on halves alone: RoundBankers goes to the even neighbour, so 2.5 and
  // 4.5 give 2 and 4, and RoundHalfAway gives 3 and 5. The value 1e12 + 0.5 is still exact in a
  // double and shows that the result is not cut to 32 bits.
  const Case cases[] = {
      {2.5, 2, 3},   {3.5, 4, 4},   {-2.5, -2, -3}, {0.5, 0, 1},         {1.5, 2, 2},
      {-3.5, -4, -4}, {-0.5, 0, -1}, {4.5, 4, 5},    {2.5000001, 3, 3},   {2.4999999, 2, 2},
      {-1.2, -1, -1}, {0.0, 0, 0},   {1e12 + 0.5, 1000000000000, 1000000000001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(RoundBankers(c.Value), c.Bankers);
    EXPECT_EQ(RoundHalfAway(c.Value), c.Away);
  }
  // Converting a NaN to an integer is undefined in C++, so it has to be caught beforehand; the
  // result is 0.
  EXPECT_EQ(RoundBankers(std::nan("")), 0);
  EXPECT_EQ(MulDiv(200, 20, 100), 40);
  EXPECT_EQ(MulDiv(127, 50, 100), 64);   // 63.5 rounds away from zero
  EXPECT_EQ(MulDiv(-127, 50, 100), -64);
  // A divisor of 0 gives 0 instead of stopping the process.
  EXPECT_EQ(MulDiv(5, 3, 0), 0);
}

TEST(RuntimeText, CalendarArithmetic) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1904, 1, 1), 1462.0);
  // 25569 is the distance between day zero, 1899-12-30, and the start of Unix time; the
  // conversions in the next test rest on it.
  EXPECT_EQ(EncodeDate(1970, 1, 1), 25569.0);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
  EXPECT_EQ(EncodeDate(2021, 3, 4), 44259.0);
  EXPECT_TRUE(IsValidDate(2020, 2, 29));
  EXPECT_FALSE(IsValidDate(2021, 2, 29));
  // 1900 can be divided by 100 but not by 400, so it is no leap year, while 2000 is one. Valid
  // years run from 1 to 9999.
  EXPECT_FALSE(IsValidDate(1900, 2, 29));
  EXPECT_TRUE(IsValidDate(2000, 2, 29));
  EXPECT_FALSE(IsValidDate(0, 1, 1));
  EXPECT_FALSE(IsValidDate(10000, 1, 1));
  EXPECT_FALSE(IsValidDate(2021, 13, 1));
  EXPECT_FALSE(IsValidDate(2021, 4, 31));
  double d = 0;
  EXPECT_FALSE(TryEncodeDate(2021, 2, 29, d));
  EXPECT_THROW(EncodeDate(2021, 0, 1), EConvertError);
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, d));
  EXPECT_FALSE(TryEncodeTime(12, 60, 0, 0, d));
  EXPECT_FALSE(TryEncodeTime(12, 0, 0, 1000, d));
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);

  double v = EncodeDate(2021, 3, 4) + EncodeTime(12, 34, 56, 789);
  EXPECT_EQ(FloatToStr(v), "44259.5242683912");
  TDateParts p = DecodeDateTime(v);
  EXPECT_EQ(p.Year, 2021);
  EXPECT_EQ(p.Month, 3);
  EXPECT_EQ(p.Day, 4);
  EXPECT_EQ(p.Hour, 12);
  EXPECT_EQ(p.Minute, 34);
  EXPECT_EQ(p.Second, 56);
  EXPECT_EQ(p.MilliSecond, 789);
  // Equality without a tolerance: decoding to whole milliseconds and encoding them again must give
  // the same double, so repeated conversions do not drift.
  EXPECT_EQ(EncodeDateTime(p), v);

  // Every day of a few years round-trips through the calendar.
  for (int32_t y : {1, 1600, 1899, 1900, 1904, 1970, 2000, 2024, 2040, 9999}) {
    // The expected count grows by one for each day across the whole year, so a wrong month length
    // or leap day shows at the first day after it.
    double expected = EncodeDate(y, 1, 1);
    for (int32_t m = 1; m <= 12; ++m) {
      for (int32_t dd = 1; dd <= DaysInMonth(y, m); ++dd) {
        double day = EncodeDate(y, m, dd);
        ASSERT_EQ(day, expected) << y << "-" << m << "-" << dd;
        int32_t yy, mm, d2;
        // The time 18:00 is put in with ComposeDateTime because the early years have negative day
        // counts, where simply adding 0.75 would land on another day.
        DecodeDate(ComposeDateTime(day, 0.75), yy, mm, d2);
        ASSERT_EQ(yy * 10000 + mm * 100 + d2, y * 10000 + m * 100 + dd);
        expected += 1.0;
      }
    }
  }

  // Negative day counts: the time of day is that of the absolute fraction.
  double before = ComposeDateTime(EncodeDate(1899, 12, 29), EncodeTime(6, 0, 0, 0));
  // The day is -1 and the time goes a further quarter away from zero, giving -1.25; a plain sum
  // would be -0.75.
  EXPECT_EQ(before, -1.25);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", -1.25), "1899-12-29 06:00:00");
  // The whole part of -0.5 is day zero, so this is noon of 1899-12-30, the same moment as 0.5.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", -0.5), "1899-12-30 12:00:00");
  EXPECT_EQ(FormatDateTime("hh:nn:ss", -1.75), "18:00:00");
  // The day is found by cutting toward zero, not by rounding down, which would give -2.
  EXPECT_EQ(DateOf(-1.25), -1.0);
  EXPECT_EQ(TimeOf(-1.25), 0.25);

  // A time that rounds to 24:00 belongs to the next day.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", 44000.999999999),
            "2020-06-19 00:00:00.000");
  // NaN, huge values and days before 0001-01-01, which is -693593, have no calendar date and must
  // be refused before they are converted to integers.
  EXPECT_FALSE(TryDecodeDateTime(std::nan(""), p));
  EXPECT_FALSE(TryDecodeDateTime(1e300, p));
  EXPECT_FALSE(TryDecodeDateTime(-700000.0, p));
  // p still held the year 2021 from the decoding above, so a failure clears the parts. The text
  // parsers do the opposite and leave their output alone.
  EXPECT_EQ(p.Year, 0);
}

TEST(RuntimeText, UnixSeconds) {
  EXPECT_EQ(DayCountToUnixSeconds(25569.0), 0.0);
  // Reference values from `date -u -d ... +%s`.
  double v = EncodeDate(2021, 3, 4) + EncodeTime(12, 34, 56, 0);
  EXPECT_NEAR(DayCountToUnixSeconds(v), 1614861296.0, 1e-3);
  EXPECT_NEAR(DayCountToUnixSeconds(EncodeDate(1904, 1, 1)), -2082844800.0, 1e-6);
  // -1.25 means 1899-12-29 06:00. A plain (-1.25 - 25569) * 86400 would give -2209269600, half a
  // day too early.
  EXPECT_NEAR(DayCountToUnixSeconds(-1.25), -2209226400.0, 1e-6);
  EXPECT_NEAR(UnixSecondsToDayCount(-2209226400.0), -1.25, 1e-9);
  EXPECT_NEAR(UnixSecondsToDayCount(1614861296.0), v, 1e-9);
  EXPECT_EQ(UnixSecondsToDayCount(0.0), 25569.0);
}

TEST(RuntimeText, FormatDateTimePatterns) {
  double v = EncodeDate(2021, 3, 4) + EncodeTime(12, 34, 56, 789);
  struct Case {
    const char* Pattern;
    const char* Text;
  };
  // mm, in either letter case, means minutes after an hour part and the month elsewhere, which is
  // why "mm-dd hh" starts with 03. Quoted text is copied as it stands, so the hh within quotes is
  // not replaced.
  const Case cases[] = {
      {"yyyy-mm-dd hh:nn:ss", "2021-03-04 12:34:56"},
      {"YYYYMMDD_HHMMSS", "20210304_123456"},
      {"hh:nn:ss:zzz", "12:34:56:789"},
      {"YYYY-MM-DD HH:MM:SS", "2021-03-04 12:34:56"},
      {"YYYYMMDD     HHMMSS", "20210304     123456"},
      {"yyyy-mm-dd\"T\"hh:nn:ss", "2021-03-04T12:34:56"},
      {"yy/m/d h:n:s.z", "21/3/4 12:34:56.789"},
      {"'hh' hh", "hh 12"},
      {"hh:mm", "12:34"},
      {"mm-dd hh", "03-04 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Pattern);
    EXPECT_EQ(FormatDateTime(c.Pattern, v), c.Text);
  }
  // 5.5 / 24 has no exact binary form, so cutting the time instead of rounding it could give
  // 05:29.
  EXPECT_EQ(FormatDateTime("hh:nn", 5.5 / 24), "05:30");
  // One-digit parts: padded in the long forms, alone in the short ones.
  const double small = EncodeDate(2005, 1, 2) + EncodeTime(3, 4, 5, 6);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", small), "2005-01-02 03:04:05.006");
  // A single z writes the plain count of milliseconds: ".6" here stands for 6 ms and not for six
  // tenths of a second.
  EXPECT_EQ(FormatDateTime("yy/m/d h:n:s.z", small), "05/1/2 3:4:5.6");
  EXPECT_EQ(FormatDateTime("yyyy", EncodeDate(987, 6, 5)), "0987");
  EXPECT_EQ(FormatDateTime("yyyy", EncodeDate(9999, 6, 5)), "9999");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", 0.0), "1899-12-30 00:00:00");
  // Texts longer than a date's: many parts, and a quoted text longer than all of them.
  std::string many, manyText;
  // Thirty parts of six characters give a text of 180, so a fixed buffer sized for one date and
  // time would overflow.
  for (int i = 0; i < 30; ++i) {
    many += "hh:nn ";
    manyText += "12:34 ";
  }
  EXPECT_EQ(FormatDateTime(many, v), manyText);
  const std::string words(100, 'x');
  EXPECT_EQ(FormatDateTime("yyyy '" + words + "' dd", v), "2021 " + words + " 04");
}

TEST(RuntimeText, DateAndTimeParsing) {
  struct DateCase {
    const char* Text;
    bool Ok;
    int32_t Y, M, D;
  };
  // All three parts are needed, with "-" between them and at most four digits for the year. A
  // two-digit year such as 21 is read as 2021, yet 0001 stays the year 1. Blanks are allowed at
  // both ends.
  const DateCase dates[] = {
      {"2021-03-04", true, 2021, 3, 4}, {"2021-3-4", true, 2021, 3, 4},
      {"21-03-04", true, 2021, 3, 4},   {"2020-02-29", true, 2020, 2, 29},
      {" 2021-03-04", true, 2021, 3, 4}, {"2021-03-04 ", true, 2021, 3, 4},
      {"0001-01-01", true, 1, 1, 1},    {"2021-02-29", false, 0, 0, 0},
      {"2021-03", false, 0, 0, 0},      {"0000-01-01", false, 0, 0, 0},
      {"2021-03-04x", false, 0, 0, 0},  {"20210304", false, 0, 0, 0},
      {"2021/03/04", false, 0, 0, 0},   {"12021-03-04", false, 0, 0, 0},
      {"2021-03-04T12", false, 0, 0, 0}, {"", false, 0, 0, 0},
      {"2021-13-04", false, 0, 0, 0},   {"2021--04", false, 0, 0, 0},
      {"-2021-03-04", false, 0, 0, 0},
  };
  for (const auto& c : dates) {
    SCOPED_TRACE(c.Text);
    // -5 is none of the expected dates, so it shows whether a failed call wrote to its output; the
    // times below use it in the same way.
    double d = -5.0;
    ASSERT_EQ(TryStrToDate(c.Text, d), c.Ok);
    if (c.Ok) EXPECT_EQ(d, EncodeDate(c.Y, c.M, c.D));
    else EXPECT_EQ(d, -5.0);
  }
  EXPECT_THROW(StrToDate("x"), EConvertError);

  struct TimeCase {
    const char* Text;
    bool Ok;
    int32_t H, N, S, Z;
  };
  // Missing minutes and seconds count as zero. Digits after the point are a fraction of a second,
  // so ".5" is 500 ms, unlike a single z in FormatDateTime. A point is allowed after the seconds
  // alone and needs digits behind it.
  const TimeCase times[] = {
      {"12:34:56", true, 12, 34, 56, 0}, {"12:34", true, 12, 34, 0, 0},
      {"1:2:3", true, 1, 2, 3, 0},       {"12", true, 12, 0, 0, 0},
      {"12:34:56.5", true, 12, 34, 56, 500}, {"12:34:56.789", true, 12, 34, 56, 789},
      {" 12:34:56 ", true, 12, 34, 56, 0}, {"00:00:00", true, 0, 0, 0, 0},
      {"23:59:59", true, 23, 59, 59, 0}, {"24:00:00", false, 0, 0, 0, 0},
      {"12:60:00", false, 0, 0, 0, 0},   {"25:00:00", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},           {"12:34:56:00", false, 0, 0, 0, 0},
      {"12::56", false, 0, 0, 0, 0},     {"ab:cd", false, 0, 0, 0, 0},
      {"12.5:00", false, 0, 0, 0, 0},    {"123:00", false, 0, 0, 0, 0},
      {"-1:00", false, 0, 0, 0, 0},      {"12:34:56.", false, 0, 0, 0, 0},
  };
  for (const auto& c : times) {
    SCOPED_TRACE(c.Text);
    double t = -5.0;
    ASSERT_EQ(TryStrToTime(c.Text, t), c.Ok);
    if (c.Ok) EXPECT_DOUBLE_EQ(t, EncodeTime(c.H, c.N, c.S, c.Z));
    else EXPECT_EQ(t, -5.0);
  }
  EXPECT_THROW(StrToTime("x"), EConvertError);
}

TEST(RuntimeText, PlainTextHelpers) {
  EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  // ASCII letters alone change: the byte E9 stays, whatever code page or UTF-8 sequence it belongs
  // to.
  EXPECT_EQ(UpperCase("abc\xE9"), "ABC\xE9");
  EXPECT_EQ(LowerCase("ABC"), "abc");
  EXPECT_TRUE(SameText("MvHd", "mvhd"));
  EXPECT_FALSE(SameText("mvhd", "mvh"));
  EXPECT_EQ(ReplaceAll("a:b:c", ":", "-"), "a-b-c");
  // An empty search text would match at every position, so the text comes back as it is.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

TEST(RuntimeText, MacRomanToUtf8) {
  struct Case { const char* Bytes; const char* Utf8; };
  const Case cases[] = {
      {"\x8Clbum", "\xC3\xA5lbum"},           // å, as exiftool shows it
      {"caf\x8E", "caf\xC3\xA9"},             // é
      {"\x80\xA9\xCA", "\xC3\x84\xC2\xA9\xC2\xA0"},  // Ä, ©, no-break space
      {"\xDB", "\xE2\x82\xAC"},                // the euro sign
      {"\xF0", "\xEF\xA3\xBF"},                // the Apple logo, U+F8FF
      {"\xFF", "\xCB\x87"},                    // caron
      {"plain ASCII", "plain ASCII"},
  };
  for (const Case& c : cases) EXPECT_EQ(MacRomanToUtf8(c.Bytes), c.Utf8) << c.Bytes;
  std::string all;
  // Built byte by byte because the string includes a zero byte, at which a literal would end.
  for (int b = 0; b < 256; ++b) all.push_back(char(b));
  // Checks just that each byte gives valid UTF-8; which character it becomes is checked for the
  // samples above.
  EXPECT_TRUE(IsValidUtf8(MacRomanToUtf8(all)));
}

TEST(RuntimeText, Windows1252AndUtf8) {
  EXPECT_EQ(AnsiToUtf8("\xA9xyz"), "\xC2\xA9xyz");
  EXPECT_EQ(AnsiToUtf8("\x80"), "\xE2\x82\xAC");
  // Windows-1252 assigns no character to these five bytes. They become the code points of the same
  // number, without which the round trip below would lose them.
  EXPECT_EQ(AnsiToUtf8("\x81\x8D\x8F\x90\x9D"), "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D");
  EXPECT_EQ(AnsiToUtf8("\x9F\xFF"), "\xC5\xB8\xC3\xBF");
  EXPECT_EQ(Cp1252ToCodePoint(0x99), U'\u2122');
  // Every byte survives the round trip.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(char(b));
  std::string utf8 = AnsiToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToAnsi(utf8), all);

  // The literals are split because "d" and "a" are hex digits, which the compiler would otherwise
  // read as part of the escape.
  EXPECT_EQ(Utf8ToAnsi("\xC2\xA9" "day"), "\xA9" "day");
  EXPECT_EQ(Utf8ToAnsi("\xE2\x82\xAC"), "\x80");
  EXPECT_EQ(Utf8ToAnsi("\xC4\x80"), "?");            // U+0100 has no byte
  EXPECT_EQ(Utf8ToAnsi("\xC2\x80"), "?");            // U+0080 is not 0x80 (that is the euro)
  EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80"), "?");    // outside the BMP
  EXPECT_EQ(Utf8ToAnsi("a\xFF" "b"), "a?b");          // invalid byte
  EXPECT_EQ(Utf8ToAnsi("\xC0\xAF"), "??");           // overlong
  EXPECT_EQ(Utf8ToAnsi("\xE2\x82"), "??");           // cut short
  EXPECT_EQ(Utf8ToAnsi("\xED\xA0\x80"), "???");      // a surrogate
  EXPECT_FALSE(IsValidUtf8("\xE2\x82"));
  // SanitizeUtf8 stays in UTF-8, so the bad byte becomes the replacement character U+FFFD and not
  // a question mark.
  EXPECT_EQ(SanitizeUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(SanitizeUtf8("\xC2\xA9"), "\xC2\xA9");

  EXPECT_EQ(Utf16ToUtf8(u"A\u00E9\u20AC"), "A\xC3\xA9\xE2\x82\xAC");
  // The pair stands for 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600, which takes four bytes in UTF-8.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xD83D), char16_t(0xDE00)}), "\xF0\x9F\x98\x80");
  // Half a pair alone is no character and gives U+FFFD, so the output stays valid UTF-8.
  EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xD83D)}), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToUtf16("A\xF0\x9F\x98\x80"), (std::u16string{u'A', char16_t(0xD83D), char16_t(0xDE00)}));
}

// The texts must not follow the process locale. A Qt program calls
// setlocale(LC_ALL, ""), so repeat the checks under a locale whose decimal
// separator is a comma. When the machine has none installed, one is built
// with localedef into a temporary folder.
namespace {

// Returns the name of a locale with a decimal comma that is already in force, or an empty text if
// there is none. The process locale is changed on the way, so the caller has to set it back to
// "C".
std::string FindCommaLocale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
    if (std::setlocale(LC_ALL, name)) return name;
  }
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "veltrano-locales";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::filesystem::path target = dir / "de_DE.UTF-8";
  // LC_NUMERIC holds the decimal separator and serves as the sign that the locale is there; one
  // built by an earlier run is used again.
  if (!std::filesystem::exists(target / "LC_NUMERIC")) {
    // Built beside and renamed into place, so parallel runs never see half a locale.
    std::filesystem::path part = dir / ("part-" + std::to_string(getpid()));
    // The process number in the folder name keeps parallel runs from building into the same place.
    std::string cmd = "localedef -i de_DE -f UTF-8 '" + part.string() + "' >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    // If another run has put its folder there first, this rename fails quietly in ec. The leftover
    // is removed, and the check below goes by the target, whoever made it.
    if (rc == 0) std::filesystem::rename(part, target, ec);
    std::filesystem::remove_all(part, ec);
    if (!std::filesystem::exists(target / "LC_NUMERIC")) return "";
  }
  // glibc looks for locales in LOCPATH when setlocale is called, so the variable must be set
  // first.
  setenv("LOCPATH", dir.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") ? "de_DE.UTF-8" : "";
}

}  // namespace

TEST(RuntimeText, IndependentOfTheProcessLocale) {
  std::string name = FindCommaLocale();
  if (name.empty()) {
    std::setlocale(LC_ALL, "C");
    GTEST_SKIP() << "no locale with a decimal comma available";
  }
  // Proves that the comma is really in force; otherwise the checks below would pass without
  // showing anything.
  ASSERT_STREQ(std::localeconv()->decimal_point, ",") << name;
  CheckFloatToStr();
  CheckFloatToFixed();
  CheckFormatFloat();
  CheckFormat();
  CheckParseFloat();
  double v = EncodeDate(2021, 3, 4) + EncodeTime(12, 34, 56, 789);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss:zzz", v), "2021-03-04 12:34:56:789");
  double t = 0;
  // The seconds' fraction is read with a point too, so it is tried here with the comma in force.
  EXPECT_TRUE(TryStrToTime("12:34:56.5", t));
  // The locale belongs to the whole process and would stay in force for the tests that run after
  // this one.
  std::setlocale(LC_ALL, "C");
}

// Parsers and Format take any text: random texts never crash, and Format
// fails only with its conversion error.
TEST(RuntimeText, ParsersTakeAnyText) {
  // The characters are those with a meaning to the parsers and to Format, so that random texts
  // often get past the first check. The percent sign appears twice and comes up more often.
  const std::string alphabet = "0123456789+-:.,eExX$&% \t%dsfgxnu*";
  // The fixed seed gives the same 5000 texts in each run, so a failure can be repeated.
  uint32_t seed = 987;
  auto next = [&]() {
    // The product wraps at 32 bits, which is well defined for unsigned numbers. The upper half is
    // returned because the low bits of such a generator repeat after a short period.
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    size_t len = next() % 24;
    for (size_t k = 0; k < len; ++k) text.push_back(alphabet[next() % alphabet.size()]);
    SCOPED_TRACE(text);
    double d = 0;
    int32_t i32 = 0;
    int64_t i64 = 0;
    // The results do not matter here. These forms must report failure by their return value, as an
    // exception outside the try block below would fail the test.
    TryStrToFloat(text, d);
    TryStrToInt(text, i32);
    TryStrToInt64(text, i64);
    TryStrToDate(text, d);
    TryStrToTime(text, d);
    try {
      // The arguments have three different types, so a random specifier may find a matching one, a
      // wrong one or none.
      Format(text, {int64_t(-5), 2.5, std::string("s")});
    } catch (const EConvertError&) {
    }
    ASSERT_TRUE(IsValidUtf8(AnsiToUtf8(text)));
    SanitizeUtf8(text);
    Utf8ToAnsi(text);
  }
  // Doubles of every size format without trouble.
  for (int e = -330; e <= 310; e += 7) {
    double v = std::pow(10.0, e) * 1.2345;
    ASSERT_FALSE(FloatToStr(v).empty());
    // At the upper end this text has more than 300 digits before the point, far more than a small
    // fixed buffer would hold.
    ASSERT_FALSE(FloatToFixed(v, 5).empty());
    ASSERT_FALSE(Format("%e|%g|%n", {v, v, v}).empty());
  }
}
