// Float, string and binary tags.
#include <gtest/gtest.h>

#include <cmath>

#include "exif/imgTags.h"
#include "platform/RuntimeText.h"
#include "TagTestSupport.h"

namespace {

// Checks how float, string and binary tags turn their stored bytes into texts and numbers and
// back. Def builds the definitions, which share one tag ID, the name FocalLength and a count of 1,
// while type, format and lookup table vary. A test then fills RawData and Count through a setter
// and looks at them through the getters. Where an error message matters, ErrorOf hands it back and
// it is compared as a whole, tag name included.
TTagDef Def(uint8_t type, std::string format = {}, std::string lookup = {}) {
  return MakeTagDef(0x8769920A, "FocalLength", type, 1, std::move(format), std::move(lookup));
}

TEST(FloatTag, Texts) {
  struct Case { TExifRationalArray values; std::string format; std::string text; };
  // One zero denominator turns the whole text into "undef", even between valid elements. In a
  // format, arguments 0 and 1 are the stored numerator and denominator and 2 is the quotient, so
  // 28/10 stays unreduced. A "|" separates the formats of successive elements: 3/2 gives "1.50" by
  // the first, and 1/4 gives "x0.3" by the second, 0.25 being rounded up.
  const Case cases[] = {
      {{{1, 3}}, "", "0.333333333333333"},
      {{{2, 1}}, "", "2"},
      {{{0, 5}}, "", "0"},
      {{{5, 0}}, "", "undef"},
      {{{1, 1}, {5, 0}, {3, 1}}, "", "undef"},
      {{{-6, -1}}, "", "6"},
      {{{7, -1}}, "", "-7"},
      {{{50, 1}}, "%2:.1f mm", "50.0 mm"},
      {{{0, 1}}, "%2:.1f mm", "0.0 mm"},
      {{{12, 1}, {30, 1}, {15, 1}}, "", "12,30,15"},
      {{{28, 10}}, "%0:d/%1:d", "28/10"},
      {{{3, 2}, {1, 4}}, "%2:.2f|x%2:.1f", "1.50,x0.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The signed type is needed because some of the cases hold negative parts.
    TFloatTag tag(Def(ttSRational, c.format), 0);
    tag.SetAsRationalArray(c.values);
    EXPECT_EQ(tag.GetAsString(), c.text);
  }
}

TEST(FloatTag, FloatValuesSnapToWholeNumbers) {
  TFloatTag tag(Def(ttURational), 0);
  // 2.99999 is 0.00001 away from 3 and stays as it is. 3999999/2000000 is 1.9999995, only
  // 0.0000005 away from 2, and comes back as exactly 2, so the tolerance lies between these two
  // distances.
  tag.SetAsRational({299999, 100000});
  EXPECT_DOUBLE_EQ(tag.GetAsFloat(), 2.99999);
  tag.SetAsRational({3999999, 2000000});
  EXPECT_EQ(tag.GetAsFloat(), 2.0);
  tag.SetAsRational({1, 0});
  EXPECT_TRUE(std::isnan(tag.GetAsFloat()));
}

TEST(FloatTag, RationalArrayRoundTrip) {
  TFloatTag tag(Def(ttURational), toBigEndian);
  // The definition says one value; the array setter raises Count to 3. Each rational takes two
  // 4-byte numbers, hence 24 bytes.
  const TExifRationalArray time = {{12, 1}, {30, 1}, {15, 1}};
  tag.SetAsRationalArray(time);
  EXPECT_EQ(tag.GetAsRationalArray(), time);
  EXPECT_EQ(tag.Count, 3);
  EXPECT_EQ(tag.RawData.size(), 24u);
  EXPECT_EQ(tag.RawData[3], 12);  // big-endian numerator
}

TEST(FloatTag, NegativeValuesOnlyOnSignedRationals) {
  TFloatTag unsignedTag(Def(ttURational), 0);
  EXPECT_EQ(ErrorOf([&] { unsignedTag.SetAsFloat(-1.5); }),
            "No negative values for unsigned-rational tags.");
  TFloatTag signedTag(Def(ttSRational), 0);
  // The value is stored as a reduced fraction with the sign in the numerator: -1.5 becomes -3/2.
  signedTag.SetAsFloat(-1.5);
  EXPECT_EQ(signedTag.GetAsRational(), (TExifRational{-3, 2}));
}

TEST(FloatTag, IntegerViews) {
  TFloatTag tag(Def(ttURational), 0);
  // 5/2 is refused rather than rounded, while 10/2 divides evenly and reads as 5.
  tag.SetAsRational({5, 2});
  EXPECT_EQ(ErrorOf([&] { (void)tag.GetAsInteger(); }),
            "Tag \"FocalLength\" has a non-integer value.");
  tag.SetAsRational({10, 2});
  EXPECT_EQ(tag.GetAsInteger(), 5);
  // One element that is not whole (1/3) fails the whole array, although 10/2 alone would read as
  // 5.
  tag.SetAsRationalArray({{10, 2}, {1, 3}});
  EXPECT_EQ(ErrorOf([&] { (void)tag.GetAsIntegerArray(); }),
            "Tag \"FocalLength\" contains non-integer values.");
  tag.SetAsIntegerArray({4, 9});
  EXPECT_EQ(tag.GetAsIntegerArray(), (TExifIntegerArray{4, 9}));
}

TEST(FloatTag, LongTagReadsButCannotBeWritten) {
  // An integer type is read as a fraction over 1, but the setter accepts no such type.
  TFloatTag tag(Def(ttUInt32), 0);
  tag.SetRawData(TBytes{7, 0, 0, 0});
  EXPECT_EQ(tag.GetAsRational(), (TExifRational{7, 1}));
  EXPECT_EQ(tag.GetAsString(), "7");
  EXPECT_EQ(ErrorOf([&] { tag.SetAsFloat(1); }),
            "TagType not allowed for TFloatTag \"FocalLength\"");
  TFloatTag text(Def(ttString), 0);
  // Eight bytes would be enough for one rational, so the refusal comes from the type and not from
  // missing data.
  text.SetRawData(TBytes(8, 1));
  EXPECT_EQ(ErrorOf([&] { (void)text.GetAsRational(); }), "TagType not allowed for TFloatTag");
}

TEST(FloatTag, MissingElementsGiveMarkers) {
  // A new tag has Count 1 but no bytes. The single-value getters then answer with NaN or a zero
  // denominator instead of throwing, and the array getter gives no elements.
  TFloatTag tag(Def(ttURational), 0);
  EXPECT_TRUE(std::isnan(tag.GetAsFloat()));
  EXPECT_EQ(tag.GetAsRational().Denominator, 0);
  EXPECT_TRUE(tag.GetAsFloatArray().empty());
  EXPECT_EQ(tag.GetAsString(), "undef");
  // The text follows Count: one missing element gives "undef", no elements give an empty text.
  tag.Count = 0;
  EXPECT_EQ(tag.GetAsString(), "");
}

TEST(FloatTag, ParsesTexts) {
  struct Case { std::string text; TExifRationalArray values; };
  // Decimals become reduced fractions, such as 2.5 to 5/2, and a unit after the number is ignored.
  const Case cases[] = {
      {"2.5", {{5, 2}}},
      {"1/3", {{1, 3}}},
      {"50 mm", {{50, 1}}},
      {"1.5,2", {{3, 2}, {2, 1}}},
      {"F/2.8", {{14, 5}}},  // the "/" stays: F is dropped, then "/2.8" has no numerator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TFloatTag tag(Def(ttURational), 0);
    // This text has to throw, so its entry in the values column is not compared.
    if (c.text == "F/2.8") {
      EXPECT_THROW(tag.SetAsString(c.text), EConvertError);
      continue;
    }
    tag.SetAsString(c.text);
    EXPECT_EQ(tag.GetAsRationalArray(), c.values);
  }
  TFloatTag tag(Def(ttURational), 0);
  // The empty piece after the last separator counts as an element with the value 0/1.
  tag.SetAsString("3,");
  EXPECT_EQ(tag.GetAsRationalArray(), (TExifRationalArray{{3, 1}, {0, 1}}));
  // With ";" as the list separator the comma is free to be a decimal sign, so "1,5;2" means 1.5
  // and 2.
  tag.ListSeparator = ';';
  tag.SetAsString("1,5;2");
  EXPECT_EQ(tag.GetAsRationalArray(), (TExifRationalArray{{3, 2}, {2, 1}}));
  EXPECT_THROW(tag.SetAsString("-2"), EImgMeta);
}

TEST(StringTag, TextRoundTrip) {
  TStringTag tag(Def(ttString), 0);
  // Ten characters and the closing zero byte make 11.
  tag.SetAsString("Camera 123");
  EXPECT_EQ(tag.Count, 11);
  ASSERT_EQ(tag.RawData.size(), 11u);
  EXPECT_EQ(tag.RawData.back(), 0);
  EXPECT_EQ(tag.GetAsString(), "Camera 123");
  tag.SetRawData(TBytes{'a', 0, 'b', 0, 0});
  EXPECT_EQ(tag.GetAsString(), "a");  // the text ends at its first zero byte
  // An empty text stores nothing, not even the closing zero byte.
  tag.SetAsString("");
  EXPECT_TRUE(tag.RawData.empty());
  EXPECT_EQ(tag.Count, 0);
}

TEST(StringTag, DecodesThroughItsTableOnlyWhenAsked) {
  // Without toDecodeValue the table has no effect on the text. With it, keys match regardless of
  // case, and a value that has no key, such as "E", comes back unchanged.
  TStringTag plain(Def(ttString, {}, "N:North,S:South"), 0);
  plain.SetAsString("n");
  EXPECT_EQ(plain.GetAsString(), "n");
  TStringTag decoded(Def(ttString, {}, "N:North,S:South"), toDecodeValue);
  decoded.SetAsString("n");
  EXPECT_EQ(decoded.GetAsString(), "North");
  decoded.SetAsString("E");
  EXPECT_EQ(decoded.GetAsString(), "E");
}

TEST(BinaryTag, Texts) {
  // Twelve bytes are cut after the tenth, and the separator before the marker stays. With
  // toBinaryAsASCII the characters stand without separators.
  TBytes twelve = {65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76};
  TBinaryTag cut(Def(ttUndefined), toTruncateLongValues);
  cut.SetRawData(twelve);
  EXPECT_EQ(cut.GetAsString(), "65,66,67,68,69,70,71,72,73,74, [...]");
  TBinaryTag cutAscii(Def(ttUndefined), toTruncateLongValues | toBinaryAsASCII);
  cutAscii.SetRawData(twelve);
  EXPECT_EQ(cutAscii.GetAsString(), "ABCDEFGHIJ, [...]");
  TBinaryTag ascii(Def(ttUndefined), toBinaryAsASCII);
  // 0x00 and 0x80 are shown as dots, while 0x7F passes unchanged.
  ascii.SetRawData(TBytes{0x41, 0x00, 0x7F, 0x80});
  EXPECT_EQ(ascii.GetAsString(), "A.\x7F.");
  // The table is applied to each byte by itself, and 3, which has no entry, stays a number.
  TBinaryTag decoded(Def(ttUndefined, {}, "1:one,2:two"), toDecodeValue);
  decoded.SetRawData(TBytes{1, 3});
  EXPECT_EQ(decoded.GetAsString(), "one,3");
  TBinaryTag empty(Def(ttUndefined), 0);
  EXPECT_EQ(empty.GetAsString(), "");
}

TEST(BinaryTag, Parsing) {
  TBinaryTag tag(Def(ttUndefined), 0);
  // Commas and spaces both separate values, also when they stand together. Quotes around a number
  // are dropped, and "$" introduces a hexadecimal one, so "$10" is 16.
  tag.SetAsString("1,2, 3 4");
  EXPECT_EQ(tag.RawData, (TBytes{1, 2, 3, 4}));
  EXPECT_EQ(tag.Count, 4);
  tag.SetAsString("\"5\",$10");
  EXPECT_EQ(tag.RawData, (TBytes{5, 16}));
  // 300 does not fit a byte. A bad element throws nothing here but empties the tag, including the
  // valid 1 before it.
  tag.SetAsString("1,300,2");
  EXPECT_TRUE(tag.RawData.empty());
  EXPECT_EQ(tag.Count, 0);
  tag.SetAsString("7,x");
  EXPECT_TRUE(tag.RawData.empty());
}

}  // namespace
