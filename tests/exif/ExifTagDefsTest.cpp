// Invariants of the built-in EXIF/TIFF tag-definition table: size per
// directory, types and classes, groups, lookup texts and first-match finders.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <typeinfo>

#include "exif/ExifTagDefs.h"
#include "exif/ExifTagDefsTexts.h"
#include "exif/imgExifSpecialTags.h"
#include "exif/imgUtils.h"
#include "platform/RuntimeText.h"

namespace {

// Checks the built-in table of tag definitions as a whole and pins chosen entries, so that an edit
// to the table shows up as a changed count, type, lookup text or search result. Tests that walk
// the definitions get them through one helper that rebuilds the shared table first, so they do not
// rely on what an earlier test left behind. Lookup texts are split here independently of the
// library, and the results are then compared with what real tags display. Searches are compared
// with maps built in table order, where the first entry for a key wins.
struct TItem {
  std::string Key, Text;
};

// The items of a lookup text as the lookup walk sees them: "," closes an
// item, ":" starts its text.
std::vector<TItem> Items(std::string_view table) {
  std::vector<TItem> items;
  for (const std::string& part : SplitStr(table, ",")) {
    const size_t colon = part.find(':');
    items.push_back(colon == std::string::npos
                        ? TItem{part, std::string()}
                        : TItem{part.substr(0, colon), part.substr(colon + 1)});
  }
  return items;
}

// Chooses how the lookup test stores a key: these types take SetAsInteger, while the remaining
// non-string ones, such as type 7, get a single raw byte.
bool IsIntegerType(uint8_t t) { return t == 1 || t == 3 || t == 4 || t == 6 || t == 8 || t == 9; }

// Expects the upper half of a tag ID, so 0x00020112 is passed as 0x0002 and gives tgExifThumbnail.
TTagGroup GroupOfWord(uint32_t word) {
  switch (word) {
    case 0x0001: return tgExifPrimary;
    case 0x0002: return tgExifThumbnail;
    case 0x8769: return tgExifSub;
    case 0x8825: return tgExifGps;
    case 0xA005: return tgExifInterop;
    default: return tgUnknown;
  }
}

// The reference is to the shared table, which is rebuilt on each call.
const TTagDefList& Table() {
  BuildExifTagDefs();
  return ExifTagDefs();
}

}  // namespace

TEST(ExifTagDefs, HoldsTheDefinitionsOfEachDirectory) {
  const TTagDefList& defs = Table();
  ASSERT_EQ(defs.Count(), 201);
  EXPECT_EQ(ExifTagRowCount(), 201u);
  std::map<uint32_t, int> perDirectory;
  // The upper 16 bits of the ID name the directory: 0x87699211 counts under 0x8769.
  for (int i = 0; i < defs.Count(); ++i) ++perDirectory[defs[i].TagID >> 16];
  const std::map<uint32_t, int> expected{
      {0x0001, 63}, {0x0002, 13}, {0x8769, 88}, {0x8825, 32}, {0xA005, 5}};
  // Comparing whole maps also fails on an unexpected directory word. The five counts add up to the
  // 201 checked above.
  EXPECT_EQ(perDirectory, expected);
}

// If a build appended instead of starting over, the second one would leave 402 definitions.
TEST(ExifTagDefs, RebuildingEmptiesTheTableFirst) {
  BuildExifTagDefs();
  BuildExifTagDefs();
  EXPECT_EQ(ExifTagDefs().Count(), 201);
  EXPECT_TRUE(ExifTagDefsBuilt());
}

TEST(ExifTagDefs, TypesAreSupportedAndGroupsFollowTheId) {
  const TTagDefList& defs = Table();
  // Narrower than what IsIntegerType accepts: the signed types 6 and 8 are not expected in the
  // table.
  const std::set<uint8_t> tableTypes{1, 2, 3, 4, 5, 7, 9, 10};
  for (int i = 0; i < defs.Count(); ++i) {
    const TTagDef& d = defs[i];
    SCOPED_TRACE(d.Name);
    // The cast makes a failure print the type as a number; a uint8_t would be streamed as a
    // character.
    EXPECT_TRUE(tableTypes.count(d.TagType)) << int(d.TagType);
    EXPECT_GT(TagElementSizeOf(d.TagType), 0u);
    EXPECT_GE(d.Count, 1);
    EXPECT_LE(d.Options, 1);
    EXPECT_EQ(d.Group, GroupOfWord(d.TagID >> 16));
    ASSERT_NE(d.TagClass, nullptr);
  }
}

// Every class a definition names makes a tag of exactly that class, carrying
// the definition's fields.
TEST(ExifTagDefs, EveryDefinitionMakesATagOfItsClass) {
  const TTagDefList& defs = Table();
  std::set<std::string> classes;
  for (int i = 0; i < defs.Count(); ++i) {
    const TTagDef& d = defs[i];
    SCOPED_TRACE(d.Name);
    ASSERT_NE(d.TagClass->Create, nullptr);
    auto tag = TTag::CreateWithByteOrder(d, false);
    ASSERT_NE(tag, nullptr);
    const TTag& t = *tag;
    // typeid on the reference gives the dynamic class. Its name is implementation-defined and may
    // be mangled, so the class name is searched for within it rather than compared for equality.
    EXPECT_NE(std::string(typeid(t).name()).find(std::string(d.TagClass->Name)), std::string::npos)
        << typeid(t).name() << " for " << d.TagClass->Name;
    EXPECT_EQ(t.TagID, d.TagID);
    EXPECT_EQ(t.Name, d.Name);
    EXPECT_EQ(t.TagType, d.TagType);
    EXPECT_EQ(t.Group, d.Group);
    // Read-only has two sources: a nonzero Options field in the definition, or the class
    // TSubIFDTag, whose tags are read-only even when Options is 0.
    EXPECT_EQ((t.Options & toReadOnly) != 0, d.Options != 0 || d.TagClass == &TSubIFDTag::Class);
    classes.insert(std::string(d.TagClass->Name));
  }
  // The special classes the table uses, besides the defaults of the types.
  for (const char* name : {"TDateTimeTag", "TVersionTag", "TComponentsConfigTag", "TUserCommentTag",
                           "TXPTag", "TGPSPositionTag", "TExposureTimeTag", "TShutterSpeedTag",
                           "TApertureTag", "TSubIFDTag", "TOffsetTag", "TMakerNoteTag"})
    EXPECT_TRUE(classes.count(name)) << name;
}

// Each lookup text splits into items "key:text" with unique keys of the
// tag's value type, and the tag's own text shows each item's text for its key.
TEST(ExifTagDefs, EveryLookupValueIsReachable) {
  const TTagDefList& defs = Table();
  int tables = 0;
  std::set<std::string> distinct;
  for (int i = 0; i < defs.Count(); ++i) {
    const TTagDef& d = defs[i];
    if (d.LookupTable.empty()) continue;
    ++tables;
    distinct.insert(d.LookupTable);
    SCOPED_TRACE(d.Name + ": " + d.LookupTable);
    EXPECT_EQ(d.LookupTable.find('|'), std::string::npos);
    std::set<std::string> keys;
    for (const TItem& item : Items(d.LookupTable)) {
      SCOPED_TRACE(item.Key + ":" + item.Text);
      EXPECT_FALSE(item.Text.empty());
      EXPECT_EQ(item.Text.find(':'), std::string::npos) << "a missing item separator";
      // A fresh tag per item keeps the value of the previous key from influencing the text shown
      // for this one.
      auto tag = TTag::Create(d, toDecodeValue);
      if (d.TagType == ttString) {
        // Upper-casing makes keys that differ only in case count as duplicates.
        EXPECT_TRUE(keys.insert(UpperCase(item.Key)).second) << "duplicate key";
        tag->SetAsString(item.Key);
      } else {
        int32_t key = -1;
        ASSERT_TRUE(TryStrToInt(item.Key, key));
        // The parsed number is turned back into text before the check, so two spellings of one
        // number, such as "1" and "01", collide.
        EXPECT_TRUE(keys.insert(IntToStr(key)).second) << "duplicate key";
        // Keys are parsed as int32_t, which caps the 32-bit type at INT32_MAX. The fallback of 255
        // guarantees that the raw-byte branch below can narrow a key without losing bits.
        const int32_t maxKey = d.TagType == ttUInt16 ? 65535 : d.TagType == ttUInt32 ? INT32_MAX : 255;
        ASSERT_GE(key, 0);
        ASSERT_LE(key, maxKey);
        if (IsIntegerType(d.TagType))
          tag->SetAsInteger(key);
        else
          tag->SetRawData(TBytes{static_cast<uint8_t>(key)});
      }
      EXPECT_EQ(tag->GetAsString(), item.Text);
    }
  }
  // 46 definitions use one of 37 texts (IFD0 and IFD1 share three).
  EXPECT_EQ(tables, 46);
  EXPECT_EQ(distinct.size(), 37u);
}

// The separator typos of three texts are mended: every value has its own text.
TEST(ExifTagDefs, MendedLookupTexts) {
  struct TCase {
    std::string_view Table;
    std::string Key, Text;
  };
  // A missing comma hides the item after it: without one between 8 and 9, "Bulb" would become part
  // of the text for 8 and key 9 would not be found. Inside a text, semicolons stand where a comma
  // would end the item.
  const TCase cases[] = {
      {ExifTagTexts::rsexposureprogramlkup, "8", "Landscape"},
      {ExifTagTexts::rsexposureprogramlkup, "9", "Bulb"},
      {ExifTagTexts::rssensitivitytypelkup, "1", "Standard Output Sensitivity"},
      {ExifTagTexts::rssensitivitytypelkup, "2", "Recommended exposure index"},
      {ExifTagTexts::rssensitivitytypelkup, "7",
       "Standard output sensitivity; recommended exposure index and ISO speed"},
      {ExifTagTexts::rsflashlkup, "25", "Auto; fired"},
      {ExifTagTexts::rsflashlkup, "29", "Auto; fired; return not detected"},
      {ExifTagTexts::rsflashlkup, "20", "Off; did not fire; return not detected"},
      {ExifTagTexts::rsflashlkup, "48", "Off; no flash function"},
      {ExifTagTexts::rsflashlkup, "79", "On; red-eye reduction; return detected"},
      {ExifTagTexts::rsflashlkup, "95", "Auto; fired; red-eye reduction; return detected"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    EXPECT_EQ(LookupValue(c.Key, c.Table, SameIntegerText), c.Text);
  }
  // A tag shows it, and its text sets the key back.
  auto flash = TTag::Create(*FindExifTagDefByName("Flash"), toDecodeValue);
  flash->SetAsInteger(29);
  EXPECT_EQ(flash->GetAsString(), "Auto; fired; return not detected");
  // The reverse direction: assigning the displayed text must find its item and store the key, here
  // 48.
  flash->SetAsString("Off; no flash function");
  EXPECT_EQ(flash->GetAsInteger(), 48);
  // The light source table has a blank before one key; it is still found.
  EXPECT_EQ(LookupValue("18", ExifTagTexts::rslightsourcelkup, SameIntegerText), "Standard light B");
}

// Finders give the first definition in table order, for every ID, tag number
// and name the table holds, qualified by group or not.
TEST(ExifTagDefs, FindersGiveTheFirstMatch) {
  const TTagDefList& defs = Table();
  // emplace leaves an existing entry alone, so each map keeps the earliest definition for its key.
  // The finders are compared by address, so a later duplicate with equal fields would still fail.
  std::map<uint32_t, const TTagDef*> firstByID;
  std::map<uint16_t, const TTagDef*> firstByTag;
  std::map<std::string, const TTagDef*> firstByName, firstByGroupName;
  for (int i = 0; i < defs.Count(); ++i) {
    const TTagDef* d = &defs[i];
    firstByID.emplace(d->TagID, d);
    firstByTag.emplace(static_cast<uint16_t>(d->TagID & 0xFFFF), d);
    firstByName.emplace(UpperCase(d->Name), d);
    // The group number is part of the key, so the same name in two directories gets two entries.
    firstByGroupName.emplace(std::to_string(d->Group) + "." + UpperCase(d->Name), d);
  }
  for (int i = 0; i < defs.Count(); ++i) {
    const TTagDef& d = defs[i];
    SCOPED_TRACE(d.Name);
    EXPECT_EQ(FindExifTagDef(d.TagID), firstByID[d.TagID]);
    EXPECT_EQ(FindExifTagDefByTag(d.TagID & 0xFFFF), firstByTag[d.TagID & 0xFFFF]);
    // Querying in lower case shows that the name search ignores case.
    EXPECT_EQ(FindExifTagDefByName(LowerCase(d.Name)), firstByName[UpperCase(d.Name)]);
    // A leading dot means an empty group, which must act like an unqualified name.
    EXPECT_EQ(FindExifTagDefByName("." + d.Name), firstByName[UpperCase(d.Name)]);
    const TTagDef* inGroup = firstByGroupName[std::to_string(d.Group) + "." + UpperCase(d.Name)];
    // Both the short and the readable group names must work as qualifiers, the latter in lower
    // case too.
    EXPECT_EQ(FindExifTagDefByName(std::string(TagGroupNames[d.Group]) + "." + d.Name), inGroup);
    EXPECT_EQ(FindExifTagDefByName(LowerCase(TagGroupReadableNames[d.Group]) + "." + d.Name), inGroup);
  }
  EXPECT_EQ(FindExifTagDef(0x00030101), nullptr);
  EXPECT_EQ(FindExifTagDefByName("NoSuchTag"), nullptr);
  // A qualifier restricts the search: with no match in the GPS group, the result is null rather
  // than a Make from another directory.
  EXPECT_EQ(FindExifTagDefByName("GPS.Make"), nullptr);
  EXPECT_EQ(FindExifTagDefByTag(0x1234), nullptr);
}

// The duplicates whose order matters to readers and callers.
TEST(ExifTagDefs, DuplicatesResolveToTheEarlierDefinition) {
  // Called only to build the table; the finders below read the shared one.
  Table();
  struct TCase {
    std::string Query;
    uint32_t TagID;
    std::string Name;
    uint8_t TagType;
  };
  // Where two definitions share an ID, the name still reaches the later one: "ImageLength" gives
  // its own entry at 0x00010101, although a search by that ID gives "ImageHeight". Likewise "IPTC"
  // has type 7, while its ID leads to "IPTC/NAA" with ttUInt32.
  const TCase byName[] = {
      {"ImageLength", 0x00010101, "ImageLength", 4},
      {"Orientation", 0x00010112, "Orientation", 3},
      {"IFD1.Orientation", 0x00020112, "Orientation", 3},
      {"Thumbnail.DateTime", 0x00020132, "DateTime", 2},
      {"ImageNumber", 0x87699211, "ImageNumber", 4},
      {"ImageHistory", 0x87699213, "ImageHistory", 2},
      {"IPTC", 0x000183BB, "IPTC", 7},
      {"YCbCrSubsamping", 0x00010212, "YCbCrSubsamping", 3},
  };
  for (const TCase& c : byName) {
    SCOPED_TRACE(c.Query);
    const TTagDef* d = FindExifTagDefByName(c.Query);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->TagID, c.TagID);
    EXPECT_EQ(d->Name, c.Name);
    EXPECT_EQ(d->TagType, c.TagType);
  }
  EXPECT_EQ(FindExifTagDefByName("YCbCrSubsampling"), nullptr);
  EXPECT_EQ(FindExifTagDef(0x00010101)->Name, "ImageHeight");
  EXPECT_EQ(FindExifTagDef(0x00020101)->Name, "ThumbnailHeight");
  EXPECT_EQ(FindExifTagDef(0x000183BB)->Name, "IPTC/NAA");
  EXPECT_EQ(FindExifTagDef(0x000183BB)->TagType, ttUInt32);
  // A bare tag number ignores the directory, so table order decides: 0x8769 resolves to the entry
  // in directory 0x0001, and 0xA005 to the one in directory 0x8769.
  EXPECT_EQ(FindExifTagDefByTag(0x8769)->TagID, 0x00018769u);
  EXPECT_EQ(FindExifTagDefByTag(0xA005)->TagID, 0x8769A005u);
  EXPECT_EQ(FindExifTagDefByTag(0x927C)->TagID, 0x8769927Cu);
  EXPECT_EQ(FindExifTagDefByTag(0x8825)->Name, "GPSInfo");
}
