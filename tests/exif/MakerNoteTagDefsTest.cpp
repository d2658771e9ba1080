// Invariants of the maker-note definition tables of the eight makes: rows per
// table, ID ranges, lookup texts whose keys parse and are unique, classes,
// and first-match look-ups where a tag number stands twice.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "exif/imgExifSpecialTags.h"
#include "exif/imgMakerNotesCanon.h"
#include "exif/imgMakerNotesCasio.h"
#include "exif/imgMakerNotesEpson.h"
#include "exif/imgMakerNotesFuji.h"
#include "exif/imgMakerNotesMinolta.h"
#include "exif/imgMakerNotesNikon.h"
#include "exif/imgMakerNotesOlympus.h"
#include "exif/imgMakerNotesSanyo.h"
#include "exif/imgUtils.h"

namespace {

// Checks the maker-note definition tables by building each one into a TTagDefList and looking at
// the rows it appended. The first four tests walk kTables, which pairs a builder with the row
// count expected of it; the later ones pick single rows by ID, name or position. ParseKey turns
// the keys of the lookup texts into numbers, so that two spellings of one number count as the same
// key. The lists are local to a test or loop step, because the builders append and would otherwise
// mix their rows.
struct TTable {
  const char* Name;
  void (*Build)(TTagDefList&);
  int Rows;
};

const TTable kTables[] = {
    {"Canon", BuildCanonTagDefs, 9},          {"Casio1", BuildCasioTagDefs1, 19},
    {"Casio2", BuildCasioTagDefs2, 50},       {"Epson", BuildEpsonTagDefs, 9},
    {"Fuji", BuildFujiTagDefs, 45},           {"Minolta", BuildMinoltaTagDefs, 23},
    {"Nikon1", BuildNikonTagDefs1, 9},        {"Nikon2", BuildNikonTagDefs2, 21},
    {"Nikon3", BuildNikonTagDefs3, 79},       {"Olympus", BuildOlympusTagDefs, 152},
    {"Sanyo", BuildSanyoTagDefs, 4},
};

// A lookup key as the integer comparison reads it: optional "-", then
// decimal digits or "$" and hex digits.
bool ParseKey(const std::string& key, long long& value) {
  // The sign stands before the base mark: "-$1F" gives -31 (1 * 16 + 15, negated), while "$-1F"
  // fails at the minus. When the result is false, value may be untouched or hold the digits read
  // so far.
  size_t i = 0;
  bool negative = false;
  if (i < key.size() && key[i] == '-') negative = true, ++i;
  int base = 10;
  if (i < key.size() && key[i] == '$') base = 16, ++i;
  // A key with no digits left, such as "", "-" or "$", is refused before value is written.
  if (i == key.size()) return false;
  value = 0;
  for (; i < key.size(); ++i) {
    const char c = key[i];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    // A hex letter without the "$" ends here, so "1A" is refused rather than read as 1.
    if (d < 0) return false;
    value = value * base + d;
  }
  if (negative) value = -value;
  return true;
}

}  // namespace

TEST(MakerNoteTagDefs, EachTableHoldsItsRows) {
  for (const TTable& t : kTables) {
    SCOPED_TRACE(t.Name);
    TTagDefList list;
    t.Build(list);
    EXPECT_EQ(list.Count(), t.Rows);
    // Appending does not clear: a second build doubles the list.
    t.Build(list);
    EXPECT_EQ(list.Count(), 2 * t.Rows);
  }
}

TEST(MakerNoteTagDefs, IdsLieInTheMakerNoteDirectories) {
  for (const TTable& t : kTables) {
    SCOPED_TRACE(t.Name);
    TTagDefList list;
    t.Build(list);
    for (int i = 0; i < list.Count(); ++i) {
      // The high word of an ID names the directory and the low word the tag: 0x20200301 >> 16 is
      // 0x2020, tag 0x0301. Only the Olympus table may use the two sub-directory words.
      const uint32_t word = list[i].TagID >> 16;
      const bool olympusSub = std::string(t.Name) == "Olympus" && (word == 0x2010 || word == 0x2020);
      EXPECT_TRUE(word == 0x927C || olympusSub) << list[i].Name;
      EXPECT_FALSE(list[i].Name.empty());
      // Sub-directory IDs reach the maker note through their pointer rows.
      EXPECT_EQ(list[i].Group, tgExifMakerNote) << list[i].Name;
    }
  }
}

TEST(MakerNoteTagDefs, LookupKeysParseAndAreUnique) {
  // The Olympus flash mode keeps its printed "3;Off" item, which no key
  // matches.
  const std::set<std::string> kept = {"3;Off"};
  for (const TTable& t : kTables) {
    TTagDefList list;
    t.Build(list);
    for (int i = 0; i < list.Count(); ++i) {
      if (list[i].LookupTable.empty()) continue;
      SCOPED_TRACE(std::string(t.Name) + " " + list[i].Name);
      // The parts between "|" are tables of their own, so the key set starts afresh for each: in
      // "0:Low-key,...|0:user-selected,..." key 0 stands twice without a clash. An empty part is
      // allowed and skipped.
      for (const std::string& table : SplitStr(list[i].LookupTable, "|")) {
        if (table.empty()) continue;
        std::set<long long> keys;
        for (const std::string& item : SplitStr(table, ",")) {
          if (kept.count(item)) continue;
          // The first colon ends the key, so a text may hold further colons; a comma in a text
          // would start a new item.
          const size_t colon = item.find(':');
          ASSERT_NE(colon, std::string::npos) << item;
          long long key = 0;
          EXPECT_TRUE(ParseKey(item.substr(0, colon), key)) << item;
          // Numbers are compared, not spellings: "$10" and "16" are both 16 and would clash.
          EXPECT_TRUE(keys.insert(key).second) << "duplicate key in " << item;
          EXPECT_FALSE(item.substr(colon + 1).empty()) << item;
        }
      }
    }
  }
}

TEST(MakerNoteTagDefs, EveryDefinitionHasAClassThatMakesItsTags) {
  for (const TTable& t : kTables) {
    SCOPED_TRACE(t.Name);
    TTagDefList list;
    t.Build(list);
    for (int i = 0; i < list.Count(); ++i) {
      // The fatal form stops the test before Create is called for a row without a class.
      ASSERT_NE(list[i].TagClass, nullptr) << list[i].Name;
      auto tag = TTag::Create(list[i], 0);
      ASSERT_NE(tag, nullptr);
      EXPECT_EQ(tag->TagID, list[i].TagID);
    }
  }
}

TEST(MakerNoteTagDefs, NamedClassesStandAtTheirRows) {
  struct Case { void (*Build)(TTagDefList&); uint32_t id; TTagClass cls; };
  const Case cases[] = {
      {BuildMinoltaTagDefs, 0x927C0000, &TVersionTag::Class},
      {BuildNikonTagDefs2, 0x927C0001, &TVersionTag::Class},
      {BuildNikonTagDefs3, 0x927C0001, &TVersionTag::Class},
      {BuildNikonTagDefs3, 0x927C001B, &TNikonCropHiSpeedTag::Class},
      {BuildNikonTagDefs3, 0x927C0083, &TNikonLensTypeTag::Class},
      {BuildNikonTagDefs3, 0x927C0084, &TNikonLensTag::Class},
      {BuildNikonTagDefs3, 0x927C0089, &TNikonShootingModeTag::Class},
      {BuildNikonTagDefs3, 0x927C0E22, &TNikonNEFBitDepthTag::Class},
      {BuildOlympusTagDefs, 0x927C0000, &TVersionTag::Class},
      {BuildOlympusTagDefs, 0x927C2010, &TSubIFDTag::Class},
      {BuildOlympusTagDefs, 0x927C2020, &TSubIFDTag::Class},
      {BuildOlympusTagDefs, 0x20100000, &TVersionTag::Class},
      {BuildOlympusTagDefs, 0x20200000, &TVersionTag::Class},
      {BuildOlympusTagDefs, 0x20200301, &TOlympusFocusModeTag::Class},
      {BuildOlympusTagDefs, 0x20200400, &TOlympusFlashModeTag::Class},
      {BuildOlympusTagDefs, 0x2020050F, &TOlympusGradationTag::Class},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TTagDefList list;
    c.Build(list);
    // A look-up by ID gives the first row with that number, so a later duplicate would not be seen
    // here.
    const TTagDef* def = list.FindByID(c.id);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->TagClass, c.cls);
  }
}

TEST(MakerNoteTagDefs, DuplicateTagNumbersResolveToTheEarlierRow) {
  TTagDefList casio;
  BuildCasioTagDefs1(casio);
  // Tag 0x000A has two rows: type 4 (32-bit) first, then type 3 (16-bit) at index 11. Swapping
  // them would change the type a look-up by ID returns.
  const TTagDef* zoom = casio.FindByID(0x927C000A);
  ASSERT_NE(zoom, nullptr);
  EXPECT_EQ(zoom->Name, "DigitalZoom");
  EXPECT_EQ(zoom->TagType, 4);
  EXPECT_EQ(casio[11].TagID, 0x927C000Au);
  EXPECT_EQ(casio[11].TagType, 3);

  TTagDefList fuji;
  BuildFujiTagDefs(fuji);
  // One name under two numbers: the ID reaches 0x1006, while the look-up by name stops at 0x1004.
  EXPECT_EQ(fuji.FindByID(0x927C1006)->Name, "Contrast");
  EXPECT_EQ(fuji.FindByName("Contrast")->TagID, 0x927C1004u);

  TTagDefList nikon;
  BuildNikonTagDefs3(nikon);
  // The row at 0x00A0 has this name too, as checked below, but by name the earlier row at 0x001D
  // is the one found.
  EXPECT_EQ(nikon.FindByName("SerialNumber")->TagID, 0x927C001Du);
  EXPECT_EQ(nikon.FindByID(0x927C001D)->Options, 1);
  EXPECT_EQ(nikon.FindByID(0x927C00A7)->Options, 1);
  EXPECT_EQ(nikon.FindByID(0x927C00A0)->Name, "SerialNumber");
  EXPECT_NE(nikon.FindByID(0x927C0013), nullptr);
  EXPECT_EQ(nikon.FindByID(0x927C0013)->Name, "ISO Setting");
}

TEST(MakerNoteTagDefs, RowsKeepTheirTextsAndTypes) {
  TTagDefList casio;
  BuildCasioTagDefs1(casio);
  EXPECT_EQ(casio.FindByID(0x927C0006)->FormatString, "%d mm");
  TTagDefList casio2;
  BuildCasioTagDefs2(casio2);
  EXPECT_EQ(casio2.FindByID(0x927C2001)->Name, "FirwareDate");
  EXPECT_EQ(casio2.FindByID(0x927C0015), nullptr);

  TTagDefList olympus;
  BuildOlympusTagDefs(olympus);
  // The camera type is tag $0207 of the maker note.
  ASSERT_NE(olympus.FindByID(0x927C0207), nullptr);
  EXPECT_EQ(olympus.FindByID(0x927C0207)->Name, "CameraType");
  EXPECT_EQ(olympus.FindByID(0x927C9207), nullptr);
  // Pins the position as well as the ID, so a row inserted before index 11 breaks this line.
  EXPECT_EQ(olympus[11].TagID, 0x927C0207u);
  EXPECT_EQ(olympus.FindByID(0x20200100)->Description, "Preview image valid");
  EXPECT_EQ(olympus.FindByID(0x2020050F)->LookupTable,
            "0:Low-key,1:Normal,2:n/a,3:High-key|0:user-selected,1:auto-override");
  // Type 13 is TIFF's IFD type, in keeping with the TSubIFDTag class expected of this row.
  EXPECT_EQ(olympus.FindByID(0x927C2010)->TagType, 13);

  TTagDefList sanyo;
  BuildSanyoTagDefs(sanyo);
  EXPECT_EQ(sanyo.FindByID(0x927C0201)->Description, "Quality");
  EXPECT_EQ(sanyo.FindByID(0x927C0200)->Count, 3);
}
