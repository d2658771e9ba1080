// The tag base and integer tags: byte order, ranges, texts, parsing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "exif/imgTags.h"
#include "TagTestSupport.h"

namespace {

// Checks how integer tags convert between raw bytes, numbers and texts, and what the tag base
// class and the pointer tag do by themselves. Def supplies definitions with a fixed ID and the
// name Orientation, which the expected error messages contain. The options passed to a constructor
// choose the byte order and the text style, and 0 means little-endian. Setters encode into RawData
// and Count, and getters decode from them, so most tests pair the two or compare the bytes
// directly.
TTagDef Def(uint8_t type, std::string lookup = {}, std::string format = {}, uint16_t count = 1) {
  return MakeTagDef(0x00010112, "Orientation", type, count, std::move(format), std::move(lookup));
}

TEST(IntegerTag, ReadsInTheTagsByteOrder) {
  struct Case { uint8_t type; TBytes raw; TTagOptions options; int32_t value; };
  // The bytes 01 02 are 0x0201 = 513 in little-endian and 0x0102 = 258 in big-endian order. The
  // getter returns a signed 32-bit number, so the unsigned value FF FF FF FF also reads as -1.
  const Case cases[] = {
      {ttUInt16, {0x01, 0x02}, 0, 513},
      {ttUInt16, {0x01, 0x02}, toBigEndian, 258},
      {ttSInt32, {0x01, 0x00, 0x00, 0x00}, 0, 1},
      {ttSInt32, {0xFF, 0xFF, 0xFF, 0xFF}, 0, -1},
      {ttUInt32, {0xFF, 0xFF, 0xFF, 0xFF}, 0, -1},
      {ttUInt32, {0x00, 0x00, 0x01, 0x00}, toBigEndian, 256},
      {ttSInt8, {0x80}, 0, -128},
      {ttUInt8, {0x80}, 0, 128},
      {ttSInt16, {0xFE, 0xFF}, 0, -2},
      {ttIFD, {0x08, 0x00, 0x00, 0x00}, 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    TIntegerTag tag(Def(c.type), c.options);
    tag.SetRawData(c.raw);
    EXPECT_EQ(tag.Count, 1);
    EXPECT_EQ(tag.GetAsInteger(), c.value);
  }
}

TEST(IntegerTag, RangeCheckedSetters) {
  // 256 is the first value too large for a byte; the 16-bit tag below takes it and stores the low
  // byte first.
  TIntegerTag byteTag(Def(ttUInt8), 0);
  EXPECT_EQ(ErrorOf([&] { byteTag.SetAsInteger(256); }),
            "Value 256 out of range for tag \"Orientation\"");
  TIntegerTag shortTag(Def(ttUInt16), 0);
  shortTag.SetAsInteger(256);
  EXPECT_EQ(shortTag.RawData, (TBytes{0x00, 0x01}));
  TIntegerTag longTag(Def(ttUInt32), toBigEndian);
  longTag.SetAsInteger(0x01020304);
  EXPECT_EQ(longTag.RawData, (TBytes{1, 2, 3, 4}));
  // The setter refuses -1 for an unsigned type, although the getter returns -1 for the bytes FF FF
  // FF FF. It checks the number and does not take it as a bit pattern.
  EXPECT_EQ(ErrorOf([&] { longTag.SetAsInteger(-1); }),
            "Value -1 out of range for tag \"Orientation\"");
  TIntegerTag sshort(Def(ttSInt16), 0);
  // -32769 is one below the 16-bit range; -32768, the limit itself, is accepted.
  EXPECT_EQ(ErrorOf([&] { sshort.SetAsInteger(-32769); }),
            "Value -32769 out of range for tag \"Orientation\"");
  sshort.SetAsInteger(-32768);
  EXPECT_EQ(sshort.GetAsInteger(), -32768);
}

TEST(IntegerTag, FailedArraySetterKeepsNewSizeWithElementsBefore) {
  TIntegerTag tag(Def(ttUInt8), 0);
  // The array setter sizes the data first and then writes element by element. 300 stops it at the
  // third element, so 1 and 2 are already stored, the other two bytes are still zero, and Count is
  // the new 4.
  EXPECT_THROW(tag.SetAsIntegerArray({1, 2, 300, 4}), EImgMeta);
  EXPECT_EQ(tag.Count, 4);
  EXPECT_EQ(tag.RawData, (TBytes{1, 2, 0, 0}));
}

TEST(IntegerTag, Texts) {
  TIntegerTag plain(Def(ttUInt16, {}, {}, 3), 0);
  plain.SetAsIntegerArray({1, 2, 3});
  EXPECT_EQ(plain.GetAsString(), "1,2,3");

  // The table is applied to each element, and 3, which has no entry, is shown as a number.
  TIntegerTag looked(Def(ttUInt16, "1:Horizontal,2:Mirror", {}, 3), 0);
  looked.SetAsIntegerArray({1, 2, 3});
  EXPECT_EQ(looked.GetAsString(), "Horizontal,Mirror,3");

  TIntegerTag formatted(Def(ttUInt16, "50:fifty", "%d mm"), 0);
  formatted.SetAsInteger(50);
  EXPECT_EQ(formatted.GetAsString(), "50 mm");  // the format goes before the table

  // A "|" separates the tables of successive elements. 1 gives "a" from the first table, 2 gives
  // "y" from the second, and the third element has no table and stays "2".
  TIntegerTag twoTables(Def(ttUInt16, "1:a,2:b|1:x,2:y", {}, 3), 0);
  twoTables.SetAsIntegerArray({1, 2, 2});
  EXPECT_EQ(twoTables.GetAsString(), "a,y,2");

  // Table keys may be hexadecimal: "$10" is the key 16.
  TIntegerTag hexKeys(Def(ttUInt16, "$10:Sixteen"), 0);
  hexKeys.SetAsInteger(16);
  EXPECT_EQ(hexKeys.GetAsString(), "Sixteen");
}

TEST(IntegerTag, TruncatedTexts) {
  // From more than ten values on, the text ends with the marker after the element at index 10. The
  // marker follows a space here, whereas a cut binary tag also has a separator before it.
  TIntegerTag twelve(Def(ttUInt8), toTruncateLongValues);
  twelve.SetAsIntegerArray({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  EXPECT_EQ(twelve.GetAsString(), "0,1,2,3,4,5,6,7,8,9,10 [...]");
  TIntegerTag eleven(Def(ttUInt8), toTruncateLongValues);
  eleven.SetAsIntegerArray({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  EXPECT_EQ(eleven.GetAsString(), "0,1,2,3,4,5,6,7,8,9,10 [...]");
  TIntegerTag ten(Def(ttUInt8), toTruncateLongValues);
  ten.SetAsIntegerArray({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(ten.GetAsString(), "0,1,2,3,4,5,6,7,8,9");
}

TEST(IntegerTag, ParsesNumbersAndLookupTexts) {
  TIntegerTag tag(Def(ttUInt16, "1:Horizontal,2:Mirror horizontal"), 0);
  // The text is looked up in the table regardless of case and gives its key, 2.
  tag.SetAsString("mirror HORIZONTAL");
  EXPECT_EQ(tag.GetAsInteger(), 2);
  // A list of numbers replaces the single value, and "$" marks a hexadecimal number, so "$10" is
  // 16.
  tag.SetAsString("$10,7");
  EXPECT_EQ(tag.GetAsIntegerArray(), (TExifIntegerArray{16, 7}));
  // An empty piece at the end counts as 0, but one at the start, as in ",5" below, is refused.
  tag.SetAsString("5,");
  EXPECT_EQ(tag.GetAsIntegerArray(), (TExifIntegerArray{5, 0}));
  EXPECT_EQ(ErrorOf([&] { tag.SetAsString("sideways"); }), "Unknown value in tag \"Orientation\"");
  EXPECT_EQ(ErrorOf([&] { tag.SetAsString(",5"); }), "Unknown value in tag \"Orientation\"");
  // The value is set first so that there are bytes to clear. An empty text removes them but leaves
  // Count at 1, unlike a string tag, whose Count goes to 0.
  tag.SetAsInteger(3);
  tag.SetAsString("");
  EXPECT_TRUE(tag.RawData.empty());
  EXPECT_EQ(tag.Count, 1);
}

TEST(IntegerTag, MissingDataGivesMarkers) {
  // Count is 4 from the definition, but no bytes are there yet. The single-value getters answer
  // with -1, 1/0 and NaN instead of throwing. As -1 is also a valid value of signed types, a
  // caller who must tell the two apart has to look at the data.
  TIntegerTag tag(Def(ttUInt16, {}, {}, 4), 0);
  EXPECT_EQ(tag.GetAsInteger(), -1);
  EXPECT_EQ(tag.GetAsRational(), (TExifRational{1, 0}));
  EXPECT_TRUE(std::isnan(tag.GetAsFloat()));
  EXPECT_TRUE(tag.GetAsIntegerArray().empty());
  EXPECT_EQ(tag.GetAsString(), "");
  // A count larger than the data: the array is empty, the text too.
  tag.SetRawData(TBytes{1, 0});
  tag.Count = 4;
  EXPECT_TRUE(tag.GetAsIntegerArray().empty());
  EXPECT_EQ(tag.GetAsString(), "");
}

TEST(IntegerTag, FloatAndRationalViews) {
  TIntegerTag tag(Def(ttUInt32), 0);
  tag.SetAsInteger(16777217);  // 2^24 + 1 loses its last bit in single precision
  EXPECT_EQ(tag.GetAsFloat(), 16777216.0);
  // The rational view keeps the exact value, because the integer becomes the numerator over 1
  // without passing through a float.
  EXPECT_EQ(tag.GetAsRational(), (TExifRational{16777217, 1}));
  EXPECT_EQ(tag.GetAsRationalArray().size(), 1u);
}

TEST(IntegerTag, RefusesFloatAndRationalSetters) {
  TIntegerTag tag(Def(ttUInt16), 0);
  // Even a fraction that could be rounded is refused; an integer tag takes no float or rational at
  // all.
  EXPECT_EQ(ErrorOf([&] { tag.SetAsFloat(1.5); }),
            "Cannot assign a float value to tag \"Orientation\".");
  EXPECT_EQ(ErrorOf([&] { tag.SetAsRational({1, 2}); }),
            "Cannot assign an rational value to tag \"Orientation\".");
}

TEST(Tag, BaseRefusesEveryNumericView) {
  // The base class is used directly here. A numeric getter or setter that a derived class does not
  // override ends in one of these errors.
  TTag tag(Def(ttString), 0);
  // Each call is wrapped in a function so that one loop can run it through ErrorOf. The messages
  // are compared character by character, including whether they end with a full stop.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { (void)tag.GetAsFloat(); }, "Tag \"Orientation\" does not return a float value"},
      {[&] { (void)tag.GetAsFloatArray(); }, "Tag \"Orientation\" does not return a float array."},
      {[&] { (void)tag.GetAsInteger(); }, "Tag \"Orientation\" does not return an integer"},
      {[&] { (void)tag.GetAsIntegerArray(); }, "Tag \"Orientation\" does not return an integer array."},
      {[&] { (void)tag.GetAsRational(); }, "Tag \"Orientation\" does not return a rational value"},
      {[&] { (void)tag.GetAsRationalArray(); }, "Tag \"Orientation\" does not return a rational array."},
      {[&] { tag.SetAsFloat(1); }, "Cannot assign a float value to tag \"Orientation\"."},
      {[&] { tag.SetAsFloatArray({1}); }, "Cannot assign a float array to tag \"Orientation\"."},
      {[&] { tag.SetAsInteger(1); }, "Cannot assign an integer value to tag \"Orientation\"."},
      {[&] { tag.SetAsIntegerArray({1}); }, "Cannot assign an integer array to tag \"Orientation\"."},
      {[&] { tag.SetAsRational({1, 1}); }, "Cannot assign an rational value to tag \"Orientation\"."},
      {[&] { tag.SetAsRationalArray({{1, 1}}); }, "Cannot assign a rational array to tag \"Orientation\"."},
  };
  for (const auto& [call, message] : cases) EXPECT_EQ(ErrorOf(call), message);
  // The text getter is the exception: it gives an empty text instead of an error.
  EXPECT_EQ(tag.GetAsString(), "");
}

TEST(SubIFDTag, NewPointerHoldsZeroAndIsReadOnly) {
  // Def gives the ID and name used by the other tests, so both are replaced with those of a
  // pointer to the EXIF directory.
  TTagDef d = Def(ttUInt32);
  d.TagID = 0x00018769;
  d.Name = "ExifOffset";
  TSubIFDTag tag(d, 0);
  // No setter was called: the constructor itself stores four zero bytes, where a new TIntegerTag
  // has none. It also adds toReadOnly to the options, which were passed as 0.
  EXPECT_EQ(tag.Count, 1);
  EXPECT_EQ(tag.GetAsInteger(), 0);
  EXPECT_EQ(tag.RawData.size(), 4u);
  EXPECT_TRUE(tag.Options & toReadOnly);
}

}  // namespace
