// EXIF special tags: dates, GPS angles, versions, exposure, aperture, user
// comments, components, maker-note values.
#include <gtest/gtest.h>

#include <cmath>

#include "exif/imgExifSpecialTags.h"
#include "platform/RuntimeText.h"
#include "TagTestSupport.h"

namespace {

// The first and fourth arguments to MakeTagDef are the same for each tag built here, so tests
// differ only in type, name, format and lookup table.
TTagDef Def(uint8_t type, std::string name, std::string format = {}, std::string lookup = {}) {
  return MakeTagDef(0x87699003, std::move(name), type, 1, std::move(format), std::move(lookup));
}

// One rational as little-endian file bytes.
TBytes RawRational(TExifRational r) {
  // The APEX tests feed these bytes through SetRawData, so the tag sees the stored exponent
  // itself, including a zero denominator or INT32_MIN (00 00 00 80).
  TBytes b;
  for (int32_t v : {r.Numerator, r.Denominator})
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  return b;
}

double At(int y, int mo, int d, int h, int mi, int s) {
  return ComposeDateTime(EncodeDate(y, mo, d), EncodeTime(h, mi, s, 0));
}

TEST(DateTimeTag, ReadsFixedPlaces) {
  struct Case { std::string text; double value; std::string shown; };
  // Either ':' or '-' may separate the date parts, and a date alone means midnight. Anything else
  // that fails makes the whole value 0: February 30, hour 25, blanks, or a time without seconds,
  // where even the valid date is dropped. A value of 0 is shown as all zeros.
  const Case cases[] = {
      {"2021:07:04 15:30:05", At(2021, 7, 4, 15, 30, 5), "2021-07-04 15:30:05"},
      {"2021-07-04 15:30:05", At(2021, 7, 4, 15, 30, 5), "2021-07-04 15:30:05"},
      {"2021:07:04", At(2021, 7, 4, 0, 0, 0), "2021-07-04 00:00:00"},
      {"2021:02:30 10:00:00", 0, "0000-00-00 00:00:00"},
      {"    :  :     :  :  ", 0, "0000-00-00 00:00:00"},
      {"2021:07:04 25:00:00", 0, "0000-00-00 00:00:00"},
      {"2021:07:04 15:30", 0, "0000-00-00 00:00:00"},
      {"", 0, "0000-00-00 00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TDateTimeTag tag(Def(ttString, "DateTimeOriginal"), 0);
    // The extra byte passes the string's NUL along, so the empty case still delivers one raw byte.
    tag.SetRawData(reinterpret_cast<const uint8_t*>(c.text.c_str()), c.text.size() + 1);
    EXPECT_DOUBLE_EQ(tag.GetAsDateTime(), c.value);
    EXPECT_EQ(tag.GetAsString(), c.shown);
  }
}

TEST(DateTimeTag, WritesExifText) {
  TDateTimeTag tag(Def(ttString, "DateTimeOriginal"), 0);
  tag.SetAsDateTime(At(2021, 7, 4, 15, 30, 5));
  const std::string expected = "2021:07:04 15:30:05";
  // 19 characters plus the closing NUL.
  EXPECT_EQ(tag.Count, 20);
  EXPECT_EQ(tag.RawData, TBytes(expected.c_str(), expected.c_str() + 20));
  tag.SetAsString("2022-01-02 03:04:05");
  // The qualified call goes past the date tag's own GetAsString and reads the stored text, which
  // has colons in the date where the shown form has dashes.
  EXPECT_EQ(tag.TStringTag::GetAsString(), "2022:01:02 03:04:05");
  // Without a format of its own the tag refuses this day-first text, and the failed call must
  // leave the earlier value in place.
  EXPECT_THROW(tag.SetAsString("02.01.2022"), EConvertError);
  EXPECT_EQ(tag.TStringTag::GetAsString(), "2022:01:02 03:04:05");
  // The definition's format governs both parsing and display; "nn" stands for minutes, since "mm"
  // is the month.
  TDateTimeTag custom(Def(ttString, "DateTime", "dd.mm.yyyy hh:nn"), 0);
  custom.SetAsString("02.01.2022 03:04");
  EXPECT_EQ(custom.GetAsString(), "02.01.2022 03:04");
}

TEST(GPSPositionTag, DegreesMinutesSeconds) {
  // The numbers before the colons pick the argument: 0 for degrees, 1 for minutes, 2 for seconds.
  const std::string format = "%0:.0f\xC2\xB0 %1:.0f' %2:.3f\"";
  TGPSPositionTag tag(Def(ttURational, "GPSLatitude", format), 0);
  // 51 + 28/60 + 38.5/3600 = 51.47736111.
  tag.SetAsRationalArray({{51, 1}, {28, 1}, {3850, 100}});
  EXPECT_NEAR(tag.GetAsFloat(), 51.47736111, 1e-8);
  EXPECT_EQ(tag.GetAsString(), "51\xC2\xB0 28' 38.500\"");
  tag.SetAsFloat(48.5);
  EXPECT_EQ(tag.GetAsString(), "48\xC2\xB0 30' 0.000\"");
  // The fraction is split by 60 twice: 0.4773611 * 60 = 28.64167 leaves 28 minutes, and 0.64167 *
  // 60 gives about 38.5 seconds. The input is rounded, hence the tolerance on the last part.
  tag.SetAsFloat(51.4773611);
  const TExifDoubleArray parts = tag.GetAsFloatArray();
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0], 51);
  EXPECT_EQ(parts[1], 28);
  EXPECT_NEAR(parts[2], 38.5, 1e-3);
  tag.SetAsFloat(-8.25);  // the sign goes to the reference tag
  EXPECT_DOUBLE_EQ(tag.GetAsFloat(), 8.25);
  // 12 + 30/60 + 36/3600 = 12.51. This value has to survive both the rejected text and the empty
  // text below.
  tag.SetAsString("12 30 36");
  EXPECT_DOUBLE_EQ(tag.GetAsFloat(), 12.51);
  EXPECT_EQ(ErrorOf([&] { tag.SetAsString("north"); }),
            "\"north\" is not a valid GPS position string.");
  tag.SetAsString("");
  EXPECT_DOUBLE_EQ(tag.GetAsFloat(), 12.51);
  TGPSPositionTag empty(Def(ttURational, "GPSLatitude", format), 0);
  // A tag without data reads as NaN, which keeps it apart from a real position at 0 degrees.
  EXPECT_TRUE(std::isnan(empty.GetAsFloat()));
  EXPECT_EQ(empty.GetAsString(), "");
  TGPSPositionTag degreesOnly(Def(ttURational, "GPSLatitude", format), 0);
  // Missing minutes and seconds count as zero.
  degreesOnly.SetAsRationalArray({{10, 1}});
  EXPECT_EQ(degreesOnly.GetAsFloat(), 10);
}

TEST(VersionTag, Texts) {
  // ExifVersion stores the characters of its digits (0x30 for '0'), while GPSVersionID below
  // stores the digits as plain numbers. Both show and accept the same kind of four-digit text.
  TVersionTag exif(Def(ttUndefined, "ExifVersion"), 0);
  exif.SetRawData(TBytes{0x30, 0x32, 0x33, 0x30});
  EXPECT_EQ(exif.GetAsString(), "0230");
  exif.SetAsString("0231");
  EXPECT_EQ(exif.RawData, (TBytes{0x30, 0x32, 0x33, 0x31}));
  TVersionTag gps(Def(ttUInt8, "GPSVersionID"), 0);
  gps.SetRawData(TBytes{2, 2, 0, 0});
  EXPECT_EQ(gps.GetAsString(), "2200");
  gps.SetAsString("2300");
  EXPECT_EQ(gps.RawData, (TBytes{2, 3, 0, 0}));
  EXPECT_EQ(gps.Count, 4);
}

TEST(ComponentsConfigTag, RoundTrips) {
  struct Case { TBytes raw; std::string text; std::vector<std::string> inputs; };
  // Codes 1, 2, 3 show as Y, Cb, Cr and 4, 5, 6 as R, G, B; a 0 shows nothing. On writing, spaces
  // between the names are ignored and the unused fourth place is filled with 0.
  const Case cases[] = {
      {{1, 2, 3, 0}, "YCbCr", {"YCbCr", "Y Cb Cr"}},
      {{4, 5, 6, 0}, "RGB", {"RGB", "R G B"}},
  };
  for (const Case& c : cases) {
    TComponentsConfigTag tag(Def(ttUndefined, "ComponentsConfiguration"), 0);
    tag.SetRawData(c.raw);
    EXPECT_EQ(tag.GetAsString(), c.text);
    for (const std::string& input : c.inputs) {
      SCOPED_TRACE(input);
      tag.SetAsString(input);
      EXPECT_EQ(tag.RawData, c.raw);
      EXPECT_EQ(tag.Count, 4);
    }
  }
}

TEST(UserCommentTag, CharacterCodes) {
  TUserCommentTag tag(Def(ttUndefined, "UserComment"), 0);
  // The first eight bytes name the character code and the text follows; the closing NUL is not
  // part of the result.
  tag.SetRawData(TBytes{'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'w', 'o', 'r', 'd', 0});
  EXPECT_EQ(tag.GetAsString(), "word");
  // With eight zero bytes as the code, the text is read one byte per character, so 0xF6 becomes
  // U+00F6.
  tag.SetRawData(TBytes{0, 0, 0, 0, 0, 0, 0, 0, 'K', 0xF6, 'l', 'n'});
  EXPECT_EQ(tag.GetAsString(), "K\xC3\xB6ln");
  tag.SetAsString("M\xC3\xBCnchen");
  EXPECT_EQ(TBytes(tag.RawData.begin(), tag.RawData.begin() + 8),
            (TBytes{'U', 'N', 'I', 'C', 'O', 'D', 'E', 0}));
  // Text outside ASCII is stored as UTF-16: eight code bytes plus two for each of the seven
  // characters, 22 in all. Byte 8 starts the "M", so byte 10 is the low half of the second
  // character.
  EXPECT_EQ(tag.RawData.size(), 8u + 2 * 7);
  EXPECT_EQ(tag.RawData[10], 0xFC);  // little-endian UTF-16
  EXPECT_EQ(tag.GetAsString(), "M\xC3\xBCnchen");
  // Here the tag's byte order decides the UTF-16 order, so the same character is written as 00 FC.
  TUserCommentTag big(Def(ttUndefined, "UserComment"), toBigEndian);
  big.SetAsString("\xC3\xBC");
  EXPECT_EQ(big.RawData, (TBytes{'U', 'N', 'I', 'C', 'O', 'D', 'E', 0, 0x00, 0xFC}));
  EXPECT_EQ(big.GetAsString(), "\xC3\xBC");
  // Pure ASCII text goes back to one byte per character: 8 + 5 = 13, with no closing NUL.
  tag.SetAsString("plain");
  EXPECT_EQ(tag.Count, 13);
  EXPECT_EQ(tag.GetAsString(), "plain");
  // Storing the raw bytes succeeds; the error comes when the text is asked for.
  tag.SetRawData(TBytes{'J', 'I', 'S', 0, 0, 0, 0, 0, 1});
  EXPECT_EQ(ErrorOf([&] { (void)tag.GetAsString(); }), "JIS-encoded user comment is not supported.");
  // Data shorter than the eight code bytes gives an empty text, not an error.
  tag.SetRawData(TBytes{'x', 'y'});
  EXPECT_EQ(tag.GetAsString(), "");
}

TEST(XPTag, Utf16LittleEndianWhateverTheByteOrder) {
  // The big-endian option must have no effect on this tag. The odd seventh byte is half a UTF-16
  // unit and is dropped.
  TXPTag tag(Def(ttUndefined, "XPTitle"), toBigEndian);
  tag.SetRawData(TBytes{'H', 0, 'i', 0, 0xFC, 0, 7});
  EXPECT_EQ(tag.GetAsString(), "Hi\xC3\xBC");
}

TEST(ExposureTimeTag, Texts) {
  struct Case { TExifRational value; std::string text; };
  // Zero means manual, while a zero denominator gives an empty text. Whole seconds are shown
  // without decimals.
  const Case cases[] = {
      {{1, 60}, "1/60s"}, {{15, 10}, "1.5s"}, {{0, 1}, "(manual)"},
      {{30, 1}, "30s"},   {{1, 3}, "1/3s"},   {{1, 0}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TExposureTimeTag tag(Def(ttURational, "ExposureTime"), 0);
    tag.SetAsRational(c.value);
    EXPECT_EQ(tag.GetAsString(), c.text);
  }
  // The format has two halves split at ";". A time below one second uses the first and passes its
  // reciprocal, so 1/125 prints 125; longer times pass the seconds to the second half.
  TExposureTimeTag formatted(Def(ttURational, "ExposureTime", "1/%.0f sec;%.2f sec"), 0);
  formatted.SetAsRational({1, 125});
  EXPECT_EQ(formatted.GetAsString(), "1/125 sec");
  formatted.SetAsRational({2, 1});
  EXPECT_EQ(formatted.GetAsString(), "2.00 sec");
}

TEST(ExposureTimeTag, ParsesTexts) {
  TExposureTimeTag tag(Def(ttURational, "ExposureTime"), 0);
  // The unit after the number is ignored, a comma works as the decimal point, and decimals become
  // reduced fractions: 0,5 turns into 1/2.
  tag.SetAsString("1/250s");
  EXPECT_EQ(tag.GetAsRational(), (TExifRational{1, 250}));
  tag.SetAsString("0,5");
  EXPECT_EQ(tag.GetAsRational(), (TExifRational{1, 2}));
  tag.SetAsString("2.5 sec");
  EXPECT_EQ(tag.GetAsRational(), (TExifRational{5, 2}));
}

TEST(ShutterSpeedTag, ApexTimeValue) {
  struct Case { TExifRational tv; std::string text; };
  // The stored value tv means 2^-tv seconds. INT32_MIN is a case of its own: it shows as manual,
  // although other far too negative values, such as -2000, give an empty text.
  const Case cases[] = {
      {{8, 1}, "1/256s"},
      {{-1, 1}, "2.0s"},
      {{INT32_MIN, 1}, "(manual)"},
      {{5, 0}, ""},           // zero denominator: nothing to show, no error
      {{-2000, 1}, ""},       // 2^2000 seconds does not fit a rational
      {{100, 1}, "(manual)"}, // 2^-100 s rounds to zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TShutterSpeedTag tag(Def(ttSRational, "ShutterSpeedValue"), 0);
    tag.SetRawData(RawRational(c.tv));
    EXPECT_NO_THROW(EXPECT_EQ(tag.GetAsString(), c.text));
  }
  TShutterSpeedTag tag(Def(ttSRational, "ShutterSpeedValue"), 0);
  // The setter takes seconds and stores the exponent, here log2(250), about 7.966.
  tag.SetAsString("1/250");
  TExifRational stored;
  // The qualified call reads that stored exponent; the tag's own accessors work in seconds.
  ASSERT_TRUE(tag.TFloatTag::GetRational(0, stored));
  EXPECT_NEAR(double(stored.Numerator) / stored.Denominator, std::log2(250.0), 1e-8);
  EXPECT_EQ(tag.GetAsString(), "1/250s");
}

TEST(ApertureTag, ApexApertureValue) {
  struct Case { TExifRational av; std::string text; double value; };
  // The stored value av means an f-number of 2^(av/2), so 6 gives 2^3 = 8 and 0 gives 1. An
  // f-number that cannot be formed shows as "undef" and reads as NaN.
  const Case cases[] = {
      {{4, 1}, "F/4.0", 4},
      {{6, 1}, "F/8.0", 8},
      {{0, 1}, "F/1.0", 1},
      {{3, 0}, "undef", NAN},
      {{200, 1}, "undef", NAN},  // 2^100 does not fit a rational
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TApertureTag tag(Def(ttURational, "ApertureValue", "F/%2:.1f"), 0);
    tag.SetRawData(RawRational(c.av));
    EXPECT_NO_THROW(EXPECT_EQ(tag.GetAsString(), c.text));
    // NaN is not equal even to itself, so it needs its own check.
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(tag.GetAsFloat()));
    else
      EXPECT_DOUBLE_EQ(tag.GetAsFloat(), c.value);
  }
  TApertureTag tag(Def(ttURational, "ApertureValue", "F/%2:.1f"), 0);
  // Stored as 2 * log2(5.6), about 4.971, and converted back when shown.
  tag.SetAsFloat(5.6);
  EXPECT_EQ(tag.GetAsString(), "F/5.6");
  // An f-number below 1 has a negative exponent, 2 * log2(0.5) = -2, which an unsigned rational
  // cannot hold.
  EXPECT_EQ(ErrorOf([&] { tag.SetAsFloat(0.5); }), "No negative values for unsigned-rational tags.");
}

TEST(MakerNoteValueTags, Construction) {
  TMakerNoteIntegerTag i(0x927C0001, 3, "Quality", 300, "1:Fine", "", ttUInt8, toDecodeValue);
  EXPECT_EQ(i.Group, tgExifMakerNote);
  EXPECT_EQ(i.Index, 3);
  // 300 is 0x12C, and its low byte 0x2C is 44.
  EXPECT_EQ(i.GetAsInteger(), 44);  // stored without range check: the low byte
  // The constructor adds the read-only and volatile options to those passed in.
  EXPECT_EQ(i.Options, toDecodeValue | toReadOnly | toVolatile);
  EXPECT_EQ(ErrorOf([] { TMakerNoteIntegerTag(1, 0, "x", 1, "", "", ttURational, 0); }),
            "Tag type not allowed for TMakerNoteIntegerTag");
  TMakerNoteFloatTag f(0x927C0002, 1, "Zoom", 2.5, "", ttURational, 0);
  EXPECT_EQ(f.GetAsRational(), (TExifRational{5, 2}));
  EXPECT_EQ(ErrorOf([] { TMakerNoteFloatTag(1, 0, "x", 1, "", ttUInt16, 0); }),
            "Tag type not allowed for TMakerNoteFloatTag");
  const uint8_t bytes[] = {'A', 'B', 'C', 0};
  TMakerNoteStringTag s(0x0001, 0, "Name", bytes, sizeof bytes, 3, "", 0);
  EXPECT_EQ(s.GetAsString(), "ABC");
  EXPECT_EQ(s.TagType, ttString);
  EXPECT_TRUE(s.IsVolatile());
}

TEST(LookupTexts, FlashValuesEachHaveTheirText) {
  // Flash texts with in-value commas written as ";", so that every value is
  // one item of the table.
  const std::string flash =
      "0:No flash,1:Fired,5:Fired; return not detected,7:Fired; return detected,"
      "24:Auto; did not fire,25:Auto; fired,29:Auto; fired; return not detected";
  TTagDef d = Def(ttUInt16, "Flash", {}, flash);
  TIntegerTag tag(d, toDecodeValue);
  // A value missing from the table, such as 3, is shown as its number.
  const std::pair<int32_t, std::string> cases[] = {
      {0, "No flash"}, {25, "Auto; fired"}, {29, "Auto; fired; return not detected"}, {3, "3"}};
  for (const auto& [value, text] : cases) {
    tag.SetAsInteger(value);
    EXPECT_EQ(tag.GetAsString(), text);
  }
  // The lookup from text back to value ignores case.
  tag.SetAsString("auto; FIRED");
  EXPECT_EQ(tag.GetAsInteger(), 25);
}

}  // namespace
