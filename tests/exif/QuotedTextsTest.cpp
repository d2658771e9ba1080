// The texts of tags made from the EXIF definition table: dates, rationals,
// GPS positions, versions, exposure, aperture, focal length, flash and the
// other lookup tables. Each row: tag name, raw little-endian bytes, text.
#include <gtest/gtest.h>

#include "exif/ExifTagDefs.h"
#include "exif/imgExifSpecialTags.h"
#include "exif/imgUtils.h"

namespace {

// Appends eight bytes per pair, numerator then denominator, each low byte first. For {3850, 100}
// that gives 0A 0F 00 00 64 00 00 00. The cast to uint32_t before the shift lets a negative value
// such as -1 come out as its two's complement bytes, FF FF FF FF.
TBytes Rationals(std::initializer_list<std::pair<int32_t, int32_t>> values) {
  TBytes b;
  for (const auto& [n, d] : values)
    for (int32_t v : {n, d})
      for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  return b;
}
TBytes Short(uint16_t v) { return TBytes{uint8_t(v), uint8_t(v >> 8)}; }
// The closing NUL is part of the raw value, so a 19-character date becomes 20 bytes.
TBytes Ascii(const std::string& s) {
  TBytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

// Returns null when the definition table has no such name, so the caller has to check the pointer
// before using it.
std::unique_ptr<TTag> Make(const std::string& name, const TBytes& raw) {
  const TTagDef* def = FindExifTagDefByName(name);
  if (def == nullptr) return nullptr;
  auto tag = TTag::Create(*def, toDecodeValue | toTruncateLongValues);
  tag->SetRawData(raw);
  return tag;
}

TEST(QuotedTexts, TagsOfTheDefinitionTable) {
  struct Case { std::string name; TBytes raw; std::string text; };
  // The APEX rows hold exponents: a shutter value of 8 means 2^-8 s, shown as 1/256s, and -1 means
  // 2 s. An aperture value of 6 means 2^(6/2), shown as F/8.0. Flash is a bit field: 25 is 16 + 8
  // (auto) + 1 (fired), and 29 adds 4 for a return that was not detected.
  const Case cases[] = {
      {"DateTimeOriginal", Ascii("2021:07:04 15:30:05"), "2021-07-04 15:30:05"},
      {"DateTimeOriginal", Ascii("0000:00:00 00:00:00"), "0000-00-00 00:00:00"},
      {"ExposureTime", Rationals({{1, 60}}), "1/60s"},
      {"ExposureTime", Rationals({{15, 10}}), "1.5s"},
      {"ExposureTime", Rationals({{0, 1}}), "(manual)"},
      {"ShutterSpeedValue", Rationals({{8, 1}}), "1/256s"},
      {"ShutterSpeedValue", Rationals({{-1, 1}}), "2.0s"},
      {"ApertureValue", Rationals({{4, 1}}), "F/4.0"},
      {"ApertureValue", Rationals({{6, 1}}), "F/8.0"},
      {"ApertureValue", Rationals({{6, 0}}), "undef"},
      {"FNumber", Rationals({{28, 10}}), "2.8"},
      {"FocalLength", Rationals({{50, 1}}), "50.0 mm"},
      {"FocalLengthIn35mmFilm", Short(50), "50 mm"},
      {"GPSLatitude", Rationals({{51, 1}, {28, 1}, {3850, 100}}), "51\xC2\xB0 28' 38.500\""},
      {"GPSTimeStamp", Rationals({{12, 1}, {30, 1}, {15, 1}}), "12,30,15"},
      {"GPSVersionID", TBytes{2, 2, 0, 0}, "2200"},
      {"ExifVersion", TBytes{'0', '2', '3', '0'}, "0230"},
      {"ComponentsConfiguration", TBytes{1, 2, 3, 0}, "YCbCr"},
      {"Flash", Short(0), "No flash"},
      {"Flash", Short(25), "Auto; fired"},
      {"Flash", Short(29), "Auto; fired; return not detected"},
      {"Flash", Short(48), "Off; no flash function"},
      {"Flash", Short(79), "On; red-eye reduction; return detected"},
      {"ExposureProgram", Short(8), "Landscape"},
      {"ExposureProgram", Short(9), "Bulb"},
      {"SensitivityType", Short(1), "Standard Output Sensitivity"},
      {"SensitivityType", Short(2), "Recommended exposure index"},
      {"LightSource", Short(18), "Standard light B"},
      {"Orientation", Short(1), "Horizontal (normal)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.text);
    auto tag = Make(c.name, c.raw);
    // A failed ASSERT leaves the whole test, so the rows after an unknown name are not run.
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->GetAsString(), c.text);
  }
}

// Every key of the integer lookup tables shows a text of its own, and that
// text reads back as its key.
TEST(QuotedTexts, EveryLookupValueHasItsOwnText) {
  const TTagDefList& defs = ExifTagDefs();
  int tables = 0;
  for (int i = 0; i < defs.Count(); ++i) {
    const TTagDef& def = defs[i];
    // Keeps 16-bit tags that have a plain "key:text" table. Tables containing '|' are left out
    // because the split below knows commas only.
    if (def.LookupTable.empty() || def.TagType != ttUInt16 ||
        def.LookupTable.find('|') != std::string::npos)
      continue;
    ++tables;
    SCOPED_TRACE(def.Name);
    // A comma always ends an item, so a comma inside a text would leave a piece without a colon
    // and fail the assertion below. Texts with several parts use ";" instead, as in "Auto; fired".
    for (const std::string& item : SplitStr(def.LookupTable, ",")) {
      const std::string key = item.substr(0, item.find(':'));
      ASSERT_NE(item.find(':'), std::string::npos) << item;
      TIntegerTag tag(def, toDecodeValue);
      tag.SetAsString(key);
      const std::string text = tag.GetAsString();
      // The first colon alone separates key from text, so a text may itself contain colons.
      EXPECT_EQ(text, item.substr(item.find(':') + 1));
      tag.SetAsString(text);
      EXPECT_EQ(tag.GetAsString(), text);
    }
  }
  // Without this check the test would pass with nothing compared if the filter above skipped each
  // definition.
  EXPECT_GT(tables, 10);
}

}  // namespace
