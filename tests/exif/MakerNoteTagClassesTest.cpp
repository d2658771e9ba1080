// The Nikon and Olympus tag classes: decoded texts, and the plain texts of
// their parents without decoding or for values that do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exif/imgMakerNotesNikon.h"
#include "exif/imgMakerNotesOlympus.h"

namespace {

// Little-endian raw data of the values in the element size of the type.
TBytes Raw(uint8_t type, const std::vector<int64_t>& values) {
  TBytes out;
  // The element size follows the TIFF type number: one byte for 1 and 6, two for 3 and 8, four for
  // all others. A rational is therefore passed as two values, numerator then denominator.
  const int size = type == 1 || type == 6 ? 1 : type == 3 || type == 8 ? 2 : 4;
  // Low byte first. The unsigned cast keeps the bit pattern of negative values, so -1 in a
  // two-byte type becomes FF FF.
  for (int64_t v : values)
    for (int b = 0; b < size; ++b) out.push_back(static_cast<uint8_t>(uint64_t(v) >> (8 * b)));
  return out;
}

// Builds the tag from the make's own definition, so the width of the raw values follows the
// definition's type and not the test's.
std::string Text(void (*build)(TTagDefList&), uint32_t id, const std::vector<int64_t>& values,
                 bool decode = true) {
  TTagDefList list;
  build(list);
  const TTagDef* def = list.FindByID(id);
  // This text matches no expected decoding, so a missing definition shows as a plain mismatch
  // instead of a null dereference.
  if (def == nullptr) return "(no definition)";
  auto tag = TTag::Create(*def, decode ? toDecodeValue : 0);
  tag->SetRawData(Raw(def->TagType, values));
  return tag->GetAsString();
}

struct TCase {
  uint32_t id;
  std::vector<int64_t> values;
  std::string decoded;
};

}  // namespace

TEST(NikonTagClasses, DecodeTheirValues) {
  // Flag values join one text per set bit: 14 is 2 + 4 + 8 and gives three parts. Equal non-zero
  // bit depths are counted, so 12, 12, 12, 0 reads "12 x 3". The lens takes four rationals, such
  // as 35/10 for 3.5.
  const TCase cases[] = {
      {0x927C001B, {1, 6000, 4000, 4800, 3200, 600, 400},
       "1.3x Crop (6000x4000 cropped to 4800x3200 at pixel 600,400)"},
      {0x927C001B, {5, 6000, 4000, 4800, 3200, 600, 400},
       "5 (6000x4000 cropped to 4800x3200 at pixel 600,400)"},
      {0x927C0083, {14}, "D+G+VR"},
      {0x927C0083, {1}, "MF"},
      {0x927C0083, {0}, ""},
      {0x927C0089, {3}, "Continuous, Delay"},
      {0x927C0089, {0}, "Single frame"},
      {0x927C0089, {0x200}, ""},
      {0x927C0E22, {16, 16, 16, 16}, "16 x 4"},
      {0x927C0E22, {12, 12, 12, 0}, "12 x 3"},
      {0x927C0E22, {0, 0, 0, 0}, "n/a (JPEG)"},
      {0x927C0084, {18, 1, 55, 1, 35, 10, 56, 10}, "18-55mm f/3.5-5.6"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.decoded);
    EXPECT_EQ(Text(BuildNikonTagDefs3, c.id, c.values), c.decoded);
  }
}

TEST(NikonTagClasses, ShowTheParentsTextOtherwise) {
  // Without decoding.
  EXPECT_EQ(Text(BuildNikonTagDefs3, 0x927C0083, {14}, false), "14");
  EXPECT_EQ(Text(BuildNikonTagDefs3, 0x927C0089, {3}, false), "3");
  // A count other than 7 or 4, a differing bit depth, a zero denominator.
  EXPECT_EQ(Text(BuildNikonTagDefs3, 0x927C001B, {1, 2}), Text(BuildNikonTagDefs3, 0x927C001B, {1, 2}, false));
  EXPECT_EQ(Text(BuildNikonTagDefs3, 0x927C0E22, {12, 14, 12, 0}),
            Text(BuildNikonTagDefs3, 0x927C0E22, {12, 14, 12, 0}, false));
  // Only the first rational, 18/0, is invalid, yet the whole text falls back.
  EXPECT_EQ(Text(BuildNikonTagDefs3, 0x927C0084, {18, 0, 55, 1, 35, 10, 56, 10}),
            Text(BuildNikonTagDefs3, 0x927C0084, {18, 0, 55, 1, 35, 10, 56, 10}, false));
}

TEST(OlympusTagClasses, DecodeTheirValues) {
  // For 0x2020050F the first three values choose the name and an optional fourth adds a suffix; an
  // unknown triple leaves the name empty but keeps the suffix.
  const TCase cases[] = {
      {0x20200400, {5}, "On, Red-eye"},
      {0x20200400, {0}, "Off"},
      {0x20200400, {0x20}, "2nd curtain"},
      {0x2020050F, {0, -1, 1, 1}, "Normal, auto-override"},
      {0x2020050F, {-1, -1, 1}, "Low-key"},
      {0x2020050F, {5, 5, 5, 0}, ", user-selected"},
      {0x20200301, {0, 3}, "Single AF; S-AF, C-AF"},
      {0x20200301, {3, 0}, "Multi AF; (none)"},
      {0x20200301, {10, 0x208}, "MF"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.decoded);
    EXPECT_EQ(Text(BuildOlympusTagDefs, c.id, c.values), c.decoded);
  }
}

TEST(OlympusTagClasses, ShowTheParentsTextOtherwise) {
  const TCase cases[] = {
      {0x20200400, {64}, ""},
      {0x2020050F, {5, 5, 5}, ""},
      {0x20200400, {5}, ""},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(i);
    // The first two cases decode but fit nothing: 64 sets no known flag, and 5, 5, 5 has no fourth
    // value to give a suffix.
    const bool decode = i < 2;
    const std::string plain = Text(BuildOlympusTagDefs, c.id, c.values, false);
    // Without this check, two empty texts would pass as equal.
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(Text(BuildOlympusTagDefs, c.id, c.values, decode), plain);
  }
}
