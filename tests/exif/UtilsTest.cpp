// Photo metadata utilities: rationals, GPS texts, splitting, lookups, bytes,
// the JPEG image size and the IPTC texts.
#include <gtest/gtest.h>

#include <cmath>

#include "exif/imgUtils.h"
#include "platform/RuntimeText.h"

namespace {

// The sign goes to the numerator and the fraction comes out reduced. Tiny values meet the 32-bit
// limit of the denominator: the smallest positive result is 1/2147483647, about 4.66e-10. 3e-10 is
// nearer to that than to 0, while 1e-10 is nearer to 0 and becomes 0/1.
TEST(FloatToRational, Values) {
  struct Case { double value; TExifRational r; };
  const Case cases[] = {
      {0.5, {1, 2}},       {0.333333333333, {1, 3}}, {0, {0, 1}},       {2, {2, 1}},
      {-1.5, {-3, 2}},     {0.004, {1, 250}},        {38.5, {77, 2}},   {1e-10, {0, 1}},
      {3e-10, {1, 2147483647}}, {-3e-10, {-1, 2147483647}},
      {2147483647.0, {2147483647, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FloatToRational(c.value, 1e-9), c.r);
  }
  // NaN has no fraction and is given as 1/0, so a caller must check the denominator before
  // dividing.
  EXPECT_EQ(FloatToRational(NAN, 1e-9), (TExifRational{1, 0}));
  try {
    // 3e9 is above 2147483647, the largest numerator, and throws instead of being clamped.
    FloatToRational(3e9, 1e-9);
    FAIL();
  } catch (const ERangeError& e) {
    EXPECT_STREQ(e.what(), "Range check error.");
  }
  // Irrational values stop within the precision or at the 32-bit limit.
  const TExifRational pi = FloatToRational(M_PI, 1e-9);
  // The cast comes before the division; dividing the two integers would give 3.
  EXPECT_NEAR(double(pi.Numerator) / pi.Denominator, M_PI, 1e-9);
}

// The sign is dropped, so the caller has to keep the hemisphere itself. For 51.4773611 the rest
// 0.4773611 * 60 gives 28.641666 minutes, and 0.641666 * 60 gives about 38.49996 seconds.
TEST(DegMinSec, SplitsTheAbsoluteValue) {
  double d = 0, m = 0, s = 0;
  DecimalToDegMinSec(-51.4773611, d, m, s);
  EXPECT_EQ(d, 51);
  EXPECT_EQ(m, 28);
  EXPECT_NEAR(s, 38.49996, 1e-4);
  DecimalToDegMin(12.75, d, m);
  EXPECT_EQ(d, 12);
  EXPECT_DOUBLE_EQ(m, 45);
}

TEST(TryStrToGPS, Texts) {
  // Degrees, minutes and seconds add up as 51 + 28/60 + 38.5/3600. A comma serves as decimal point
  // and a leading minus is dropped, but a negative minute is refused, as are minutes or seconds of
  // 60 and more. A part may have a fraction only if the parts after it are zero: "12.5 0 0"
  // passes, "51.5 30" does not.
  struct Case { std::string text; bool ok; double value; };
  const Case cases[] = {
      {"51 28 38.5", true, 51.47736111111111},
      {"-12,5", true, 12.5},
      {"51.5 30", false, 0},
      {"10 75", false, 0},
      {"10 30 60", false, 0},
      {"10 -5", false, 0},
      {"48\xC2\xB0 30' 0\"", true, 48.5},
      {"48.5", true, 48.5},
      {"12.5 0 0", true, 12.5},
      {"12 30.5", true, 12.508333333333333},
      {"12 30.5 10", false, 0},
      {"1.2.3", false, 0},
      {"", false, 0},
      {"north", false, 0},  // no number at all
      {"N E", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double v = 0;
    EXPECT_EQ(TryStrToGPS(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_NEAR(v, c.value, 1e-12);
    }
  }
}

// The delimiter is matched as a whole, so the lone comma in "a,b, c" does not split. An empty text
// gives no parts at all, yet a delimiter at either end gives an empty part there.
TEST(SplitStr, Parts) {
  EXPECT_EQ(SplitStr("a,b, c", ", "), (std::vector<std::string>{"a,b", "c"}));
  EXPECT_TRUE(SplitStr("", ",").empty());
  EXPECT_EQ(SplitStr("whole", "|"), (std::vector<std::string>{"whole"}));
  EXPECT_EQ(SplitStr("a|", "|"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(SplitStr("|a||b", "|"), (std::vector<std::string>{"", "a", "", "b"}));
}

TEST(Lookup, ValuesAndKeys) {
  const std::string table = "0:reserved,1:most urgent,5:normal,8:least urgent,9:reserved";
  // The caller supplies the comparison; this one is exact, so "urgent" does not match "most
  // urgent".
  auto same = [](std::string_view a, std::string_view b) { return a == b; };
  EXPECT_EQ(LookupValue("5", table, same), "normal");
  // The two directions fail differently: an unknown key comes back unchanged, an unknown value
  // gives an empty key.
  EXPECT_EQ(LookupValue("7", table, same), "7");
  EXPECT_EQ(LookupValue("9", table, same), "reserved");
  EXPECT_EQ(LookupKey("normal", table, same), "5");
  // Two keys share this value, and the first in the table is taken.
  EXPECT_EQ(LookupKey("reserved", table, same), "0");
  EXPECT_EQ(LookupKey("urgent", table, same), "");
  EXPECT_EQ(LookupValue("1", "", same), "1");
  EXPECT_EQ(LookupKey("x", "", same), "");
}

TEST(TextHelpers, InsertSpacesCountCharPosInBytes) {
  // A space goes before a capital that a small letter follows, except at the start; a run of
  // capitals such as RGB stays whole.
  EXPECT_EQ(InsertSpaces("YCbCr"), "Y Cb Cr");
  EXPECT_EQ(InsertSpaces("RGB"), "RGB");
  EXPECT_EQ(InsertSpaces("AB"), "AB");
  EXPECT_EQ(InsertSpaces("ExposureTime"), "Exposure Time");
  EXPECT_EQ(CountChar(',', "1,2,,3"), 3);
  EXPECT_EQ(CountChar(',', ""), 0);
  // The data holds a zero byte, so it is searched as bytes with a length. Positions count from 0,
  // and -1 also stands for an empty pattern or one longer than the data.
  const TBytes nikon = {'N', 'i', 'k', 'o', 'n', 0, 2};
  EXPECT_EQ(PosInBytes("Nikon", nikon), 0);
  EXPECT_EQ(PosInBytes("kon", nikon), 2);
  EXPECT_EQ(PosInBytes("Nikon", TBytes{'N', 'i', 'k'}), -1);
  EXPECT_EQ(PosInBytes("", nikon), -1);
  EXPECT_EQ(PosInBytes("N", TBytes{}), -1);
}

TEST(StreamHelpers, MemoryOrderAndShortReads) {
  TImgMemoryStream s;
  WriteWordToStream(s, 0x1234);
  WriteDWordToStream(s, 0x01020304);
  WriteByteToStream(s, 0xAB);
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{0x34, 0x12, 4, 3, 2, 1, 0xAB}));
  // The reads start at the stream's position, which has to go back to the beginning after the
  // writes.
  s.SetPosition(0);
  EXPECT_EQ(ReadWordFromStream(s), 0x1234);
  EXPECT_EQ(ReadDWordFromStream(s), 0x01020304u);
  EXPECT_EQ(ReadByteFromStream(s), 0xAB);
  EXPECT_EQ(ReadWordFromStream(s), 0);  // nothing left
  EXPECT_EQ(BEtoN16(0x1234), 0x3412);
  // The literal is a single 16-bit unit, 0x0100, whose two bytes are swapped.
  EXPECT_EQ(WideBEtoN(u"\x0100"), u"\x0001");
  EXPECT_EQ(WideLEtoN(u"\x0100"), u"\x0100");
}

TEST(GetJpegImageSize, FirstFrameHeader) {
  // SOI, APP0 (short), SOF2 with height 0x0102 and width 0x0304.
  TImgMemoryStream jpeg({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0xC2, 0x00, 0x0B,
                         0x08, 0x01, 0x02, 0x03, 0x04, 0x03, 0x01, 0x11, 0x00});
  // The APP0 length 4 counts its own two bytes, so the skip passes AA BB and lands on the frame
  // header. There the height comes before the width.
  int32_t w = 0, h = 0;
  EXPECT_TRUE(GetJpegImageSize(jpeg, w, h));
  EXPECT_EQ(w, 0x0304);
  EXPECT_EQ(h, 0x0102);
  EXPECT_EQ(jpeg.Position(), 0);
  TImgMemoryStream notJpeg({0x89, 'P', 'N', 'G'});
  // A start other than 0 shows that the old position is restored, also on failure, rather than the
  // stream rewound.
  notJpeg.SetPosition(1);
  EXPECT_FALSE(GetJpegImageSize(notJpeg, w, h));
  EXPECT_EQ(notJpeg.Position(), 1);
  TImgMemoryStream eoi({0xFF, 0xD8, 0xFF, 0xD9});
  EXPECT_FALSE(GetJpegImageSize(eoi, w, h));
  // A segment length of 0 is impossible, since the length counts its own two bytes; the search
  // ends there and does not go on to the FF C0 behind it.
  TImgMemoryStream badLength({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00, 0xFF, 0xC0});
  EXPECT_FALSE(GetJpegImageSize(badLength, w, h));
}

TEST(IptcTexts, DatesTimesZones) {
  // Malformed texts and impossible dates give 0 instead of an exception: 2023 was no leap year,
  // and month 13, a letter or a missing digit fail alike.
  EXPECT_EQ(IptcDateToDate("20230229"), 0);
  EXPECT_EQ(IptcDateToDate("20240229"), EncodeDate(2024, 2, 29));
  EXPECT_EQ(IptcDateToDate("00000101"), 0);  // year 0: no date, no error
  EXPECT_EQ(IptcDateToDate("2024021"), 0);
  EXPECT_EQ(IptcDateToDate("2024x229"), 0);
  EXPECT_EQ(IptcDateToDate("20241301"), 0);
  EXPECT_EQ(IptcTimeToTime("2359"), 0);
  // The zone after the six digits does not shift the time.
  EXPECT_DOUBLE_EQ(IptcTimeToTime("235959+0200"), EncodeTime(23, 59, 59, 0));
  EXPECT_EQ(IptcTimeToTime("246000"), 0);
  EXPECT_EQ(TimeZoneTextOf(120), "+0200");
  EXPECT_EQ(TimeZoneTextOf(0), "+0000");
  EXPECT_EQ(TimeZoneTextOf(-330), "-0530");
  // The result depends on the machine's zone, so only its length is fixed: a sign and four digits.
  EXPECT_EQ(TimeZoneText().size(), 5u);
}

}  // namespace
