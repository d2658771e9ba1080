// Tag definition lists and tag lists: groups, finders, default classes.
#include <gtest/gtest.h>

#include "exif/imgExifSpecialTags.h"
#include "exif/imgTags.h"

namespace {

// The high 16 bits of a tag ID are its directory word, the low 16 bits its tag number. 0x87699003
// is tag 0x9003 in directory 0x8769, hence the Exif sub group; directory word 1 gives the primary
// group, and 0 names no directory, so that group stays unknown.
TEST(TagDefList, GroupComesFromTheDirectoryWord) {
  TTagDefList defs;
  defs.AddStringTag(0x87699003, "DateTimeOriginal", 20, "Date/time original");
  defs.AddULongTag(0x00010110, "Model", 1, "Model");
  defs.AddULongTag(0x00000001, "Nowhere", 1, "");
  EXPECT_EQ(defs[0].Group, tgExifSub);
  EXPECT_EQ(defs[1].Group, tgExifPrimary);
  EXPECT_EQ(defs[2].Group, tgUnknown);
}

// A directory word that is no known directory is looked up as the tag number of a pointer tag
// already in the list. 0x20100100 has directory word 0x2010, the low word of 0x927C2010, whose own
// directory word 0x927C is the maker note. The order of the Add calls therefore matters: pointers
// go in before the tags nested under them.
TEST(TagDefList, NestedDirectoryTakesTheGroupOfItsPointerWhenAddedAfterIt) {
  TTagDefList before;
  before.AddULongTag(0x20100100, "Nested", 1, "");
  before.AddSubIFDTag(0x927C2010, "MakerSub", "");
  before.AddULongTag(0x20100100, "Nested", 1, "");
  EXPECT_EQ(before[0].Group, tgUnknown);   // computed when added, kept
  EXPECT_EQ(before[1].Group, tgExifMakerNote);
  EXPECT_EQ(before[2].Group, tgExifMakerNote);
}

// Following pointers upward must stop even when they lead back to themselves, or adding a tag
// would hang.
TEST(TagDefList, GroupLookupEndsOnARingOfPointers) {
  TTagDefList defs;
  // $1234 points into $5678 and $5678 into $1234: no directory word ends it.
  defs.AddULongTag(0x56781234, "A", 1, "", {}, {}, nullptr);
  defs.AddULongTag(0x12345678, "B", 1, "", {}, {}, nullptr);
  // The walk goes from 0x1234 to A, whose directory word is 0x5678, then to B, whose directory
  // word is 0x1234 again.
  defs.AddULongTag(0x12340001, "C", 1, "");
  EXPECT_EQ(defs[2].Group, tgUnknown);
  // A tag number equal to its own directory word.
  defs.AddULongTag(0x77777777, "Self", 1, "");
  // Here the ring has length one: 0x7777 finds Self, which lies in directory 0x7777.
  EXPECT_EQ(defs.GetTagGroup(0x77770001), tgUnknown);
}

// A failed add must leave the list as it was, so the count is checked after the exception. The
// same arguments pass once a class is given, which shows that only the missing default was
// refused.
TEST(TagDefList, TypesWithoutDefaultClassNeedAnExplicitOne) {
  TTagDefList defs;
  try {
    defs.AddTag(0x00010001, "Single", ttSingle, 1, "");
    FAIL() << "no error";
  } catch (const EImgMeta& e) {
    EXPECT_STREQ(e.what(), "[TTagDefList.AddTag] TagType not supported.");
  }
  EXPECT_EQ(defs.Count(), 0);
  defs.AddTag(0x00010001, "Single", ttSingle, 1, "", {}, {}, &TBinaryTag::Class);
  ASSERT_EQ(defs.Count(), 1);
  EXPECT_EQ(defs[0].TagClass, &TBinaryTag::Class);
}

TEST(TagDefList, DefaultClassesByType) {
  // A null cls means the type has no default class. The last two cases are plain numbers rather
  // than tt constants and must give null as well.
  struct Case { uint8_t type; TTagClass cls; };
  const Case cases[] = {
      {ttUInt8, &TIntegerTag::Class},    {ttString, &TStringTag::Class},
      {ttUInt16, &TIntegerTag::Class},   {ttUInt32, &TIntegerTag::Class},
      {ttURational, &TFloatTag::Class},  {ttSInt8, &TIntegerTag::Class},
      {ttUndefined, &TBinaryTag::Class}, {ttSInt16, &TIntegerTag::Class},
      {ttSInt32, &TIntegerTag::Class},   {ttSRational, &TFloatTag::Class},
      {ttSingle, nullptr},               {ttDouble, nullptr},
      {ttIFD, &TSubIFDTag::Class},       {0, nullptr},
      {14, nullptr}};
  for (const Case& c : cases) {
    // The cast makes the trace print a number; a uint8_t would be printed as a character.
    SCOPED_TRACE(int(c.type));
    EXPECT_EQ(DefaultTagClass(c.type), c.cls);
  }
}

// The text before the dot is a group and the rest a name, both compared without regard to case.
// With no group, or an empty one as in ".Make", every group matches and the first definition added
// wins.
TEST(TagDefList, FindByNameWithAndWithoutGroup) {
  TTagDefList defs;
  defs.AddStringTag(0x0001010F, "Make", 1, "Make");
  defs.AddURationalTag(0x8769829A, "ExposureTime", 1, "Exposure time");
  defs.AddUShortTag(0x00010112, "Orientation", 1, "");
  defs.AddUShortTag(0x00020112, "Orientation", 1, "");
  ASSERT_NE(defs.FindByName("exif.exposuretime"), nullptr);
  EXPECT_EQ(defs.FindByName("exif.exposuretime")->TagID, 0x8769829Au);
  // Make exists, but in the primary group, and a wrong group does not fall back to the name alone.
  EXPECT_EQ(defs.FindByName("GPS.Make"), nullptr);
  ASSERT_NE(defs.FindByName(".Make"), nullptr);
  EXPECT_EQ(defs.FindByName(".Make")->TagID, 0x0001010Fu);
  EXPECT_EQ(defs.FindByName("Orientation")->TagID, 0x00010112u);
  // Thumbnail and IFD1 are two names for the group of directory word 2.
  EXPECT_EQ(defs.FindByName("Thumbnail.Orientation")->TagID, 0x00020112u);
  EXPECT_EQ(defs.FindByName("IFD1.orientation")->TagID, 0x00020112u);
  EXPECT_EQ(defs.FindByName("Primary.Orientation")->TagID, 0x00010112u);
  EXPECT_EQ(defs.FindByName("Orientatio"), nullptr);
}

// FindByTag compares only the low word, so 0x0101 fits both definitions; FindByID compares all 32
// bits. IndexOfParent takes the high word of its argument as a tag number: 0x0101 is found at
// index 0, 0x0102 nowhere.
TEST(TagDefList, FindByTagTakesTheFirstAdded) {
  TTagDefList defs;
  defs.AddULongTag(0x00010101, "ImageHeight", 1, "");
  defs.AddULongTag(0x00020101, "ThumbnailHeight", 1, "");
  EXPECT_EQ(defs.FindByTag(0x0101)->Name, "ImageHeight");
  EXPECT_EQ(defs.FindByID(0x00020101)->Name, "ThumbnailHeight");
  EXPECT_EQ(defs.FindByID(0x00030101), nullptr);
  EXPECT_EQ(defs.IndexOfParent(0x01010005), 0);
  EXPECT_EQ(defs.IndexOfParent(0x01020005), -1);
}

TEST(TagList, GroupThroughThePointerTagsItHolds) {
  TTagDefList defs;
  defs.AddSubIFDTag(0x927C2010, "MakerSub", "");
  defs.AddULongTag(0x20100100, "Nested", 1, "");
  TTagList tags;
  // The definitions already hold the pointer, but a tag list resolves groups only through the tags
  // in it, and it is still empty.
  EXPECT_EQ(tags.GetTagGroup(0x20100100), tgUnknown);
  tags.Add(TTag::CreateWithByteOrder(defs[0], false));
  EXPECT_EQ(tags.GetTagGroup(0x20100100), tgExifMakerNote);
  EXPECT_EQ(tags.IndexOfTagID(0x927C2010), 0);
  EXPECT_EQ(tags.IndexOfParent(0x20100100), 0);
}

TEST(Tag, CreateWithByteOrderGivesTheDefinitionsClassAndOptions) {
  TTagDefList defs;
  defs.AddStringTag(0x00010132, "DateTime", 20, "", {}, &TDateTimeTag::Class);
  // The trailing 1 marks the definition read-only, which the created tag shows as toReadOnly
  // below. The null class leaves the default for the type, TIntegerTag.
  defs.AddULongTag(0x000100FE, "SubfileType", 1, "", {}, {}, nullptr, 1);
  auto dt = TTag::CreateWithByteOrder(defs[0], true);
  EXPECT_NE(dynamic_cast<TDateTimeTag*>(dt.get()), nullptr);
  EXPECT_EQ(dt->Options, toBigEndian);
  EXPECT_EQ(dt->Count, 20);
  EXPECT_TRUE(dt->RawData.empty());
  auto sub = TTag::CreateWithByteOrder(defs[1], false);
  EXPECT_NE(dynamic_cast<TIntegerTag*>(sub.get()), nullptr);
  EXPECT_EQ(sub->Options, toReadOnly);
}

}  // namespace
