// The EXIF data store built by hand: the pointer-tag rule, look-ups by ID and
// by group-qualified name, GPS position, orientation and size, thumbnail
// bytes, maker-note value tags and the 35 mm focal-length completion.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "exif/imgExifData.h"
#include "exif/imgMetadata.h"
#include "exif/imgStream.h"

namespace {

// The names come in store order, so a comparison with this list checks where each tag was placed
// as well as that it is there.
std::vector<std::string> Names(const TExifData& d) {
  std::vector<std::string> names;
  for (int i = 0; i < d.GetTagCount(); ++i) names.push_back(d.GetTagByIndex(i)->Name);
  return names;
}

// A tag of the table's definition, as the reader would make it.
std::unique_ptr<TTag> TagOf(uint32_t tagID, bool bigEndian = false) {
  const TTagDef* def = FindExifTagDef(tagID);
  EXPECT_NE(def, nullptr) << std::hex << tagID;
  return TTag::CreateWithByteOrder(*def, bigEndian);
}

// The smallest JPEG the size reader accepts: SOI, a baseline frame header of
// the given size, EOI; padded with zero bytes to `total` bytes.
TBytes TinyJpeg(uint16_t width, uint16_t height, size_t total = 0) {
  // Height comes before width in the frame header, high byte first: 160 x 120 gives 00 78 00 A0.
  // The segment length 0x000B covers itself and the nine bytes after it, so a change to the header
  // has to change it too.
  TBytes b = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08,
              uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width),
              0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
  // A total below the 17 bytes of the bare image is ignored, so the image is never cut.
  if (b.size() < total) b.resize(total, 0);
  return b;
}

// A stream that takes at most `limit` bytes.
class TShortWriteStream : public TImgMemoryStream {
 public:
  explicit TShortWriteStream(int64_t limit) : FLimit(limit) {}
  // The limit holds for each call, not for the sum of calls. The lower return value is what tells
  // the caller that bytes are left over.
  int64_t Write(const void* buffer, int64_t count) override {
    return TImgMemoryStream::Write(buffer, std::min(count, FLimit));
  }

 private:
  int64_t FLimit;
};

// Only EImgMeta is turned into text; an exception of another type leaves the helper and fails the
// test. The fallback text equals none of the expected messages, so a missing error shows up in the
// comparison.
template <class F>
std::string MessageOf(F f) {
  try {
    f();
  } catch (const EImgMeta& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace

TEST(ExifData, StartsEmptyWithTheDefaultOptions) {
  TExifData d(true);
  EXPECT_EQ(d.GetTagCount(), 0);
  EXPECT_TRUE(d.BigEndian);
  EXPECT_EQ(d.Options, 0x19);
  // The byte order is not part of these options even though the store is big-endian; toBigEndian
  // is added when a tag is made, as the GetTag test below checks.
  EXPECT_EQ(d.GetTagOptions(), toDecodeValue | toTruncateLongValues);
  EXPECT_FALSE(d.HasThumbnail());
  // An index equal to the count and one below zero both give null instead of an error.
  EXPECT_EQ(d.GetTagByIndex(0), nullptr);
  EXPECT_EQ(d.GetTagByIndex(-1), nullptr);
}

// A tag of a sub-directory brings the pointer tags of its directory.
TEST(ExifData, AddTagPlacesThePointerTagsFirst) {
  struct TCase {
    uint32_t TagID;
    std::vector<std::string> Names;
  };
  // The high word of an ID names the directory and the low word the tag. 0x0001 and 0x0002 are
  // IFD0 and IFD1, which need no pointer; any other high word is the number of the pointer tag.
  // 0xA0050001 needs tag 0xA005, which itself lives in directory 0x8769, so two pointers precede
  // it.
  const TCase cases[] = {
      {0x0001010F, {"Make"}},
      {0x00020112, {"Orientation"}},
      {0x87699003, {"ExifOffset", "DateTimeOriginal"}},
      {0x88250002, {"GPSInfo", "GPSLatitude"}},
      {0xA0050001, {"ExifOffset", "InterOperabilityOffset", "InterOpIndex"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Names.back());
    for (bool bigEndian : {false, true}) {
      TExifData d(bigEndian);
      // AddTag returns the index of the tag itself, not of the first pointer made for it: three
      // names mean index 2.
      EXPECT_EQ(d.AddTag(TagOf(c.TagID, bigEndian)), int(c.Names.size()) - 1);
      EXPECT_EQ(Names(d), c.Names);
      // Everything before the last tag has to be a pointer, in the store's byte order and with the
      // value 0.
      for (int i = 0; i + 1 < d.GetTagCount(); ++i) {
        TTag* pointer = d.GetTagByIndex(i);
        EXPECT_NE(dynamic_cast<TSubIFDTag*>(pointer), nullptr);
        EXPECT_EQ(pointer->IsBigEndian(), bigEndian);
        EXPECT_EQ(pointer->GetAsInteger(), 0);
      }
    }
  }
  // The pointer that is there already is used.
  TExifData d(false);
  d.AddTag(TagOf(0x87699003));
  // ExifOffset and DateTimeOriginal hold 0 and 1, so only InterOperabilityOffset is new, at 2, and
  // the tag lands at 3. A second ExifOffset would make this 4.
  EXPECT_EQ(d.AddTag(TagOf(0xA0050001)), 3);
  EXPECT_EQ(Names(d), (std::vector<std::string>{"ExifOffset", "DateTimeOriginal",
                                                "InterOperabilityOffset", "InterOpIndex"}));
}

// A directory without a defined pointer tag cannot take tags; the store
// stays as it was and nothing loops.
TEST(ExifData, AddTagRefusesATagWithoutAPointerDefinition) {
  TExifData d(false);
  d.AddTag(TagOf(0x0001010F));
  TTagDef def;
  def.TagID = 0x20100100;  // a maker-note sub-directory whose maker note is absent
  def.Name = "Nested";
  def.TagType = ttUInt16;
  def.Count = 1;
  EXPECT_EQ(d.AddTag(TTag::Create(def, 0)), -1);
  def.TagID = 0x12340001;
  // With no tag of that ID to replace, the call falls under the same pointer rule as AddTag and is
  // refused in the same way.
  EXPECT_EQ(d.AddOrReplaceTag(TTag::Create(def, 0)), -1);
  EXPECT_EQ(d.AddTag(nullptr), -1);
  EXPECT_EQ(Names(d), std::vector<std::string>{"Make"});
}

// Replacing must not disturb the order: the list is Make, ExifOffset, DateTimeOriginal, Model, and
// the new date has to land at 2 rather than behind Model.
TEST(ExifData, AddOrReplaceTagKeepsThePlace) {
  TExifData d(false);
  d.AddTag(TagOf(0x0001010F));
  d.AddTag(TagOf(0x87699003));
  auto model = TagOf(0x00010110);
  d.AddTag(std::move(model));
  auto newer = TagOf(0x87699003);
  static_cast<TDateTimeTag*>(newer.get())->SetAsDateTime(44381.5);
  // The raw pointer is taken before ownership moves into the store. Comparing it afterwards shows
  // that the store holds the new object itself and did not copy its value into the old one.
  TTag* kept = newer.get();
  EXPECT_EQ(d.AddOrReplaceTag(std::move(newer)), 2);
  EXPECT_EQ(d.GetTagCount(), 4);
  EXPECT_EQ(d.GetTagByIndex(2), kept);
  EXPECT_EQ(Names(d), (std::vector<std::string>{"Make", "ExifOffset", "DateTimeOriginal", "Model"}));
  // A new ID goes through the pointer rule.
  EXPECT_EQ(d.AddOrReplaceTag(TagOf(0x88250004)), 5);
  // GPSInfo was missing, so it took index 4 and pushed the new tag to 5.
  EXPECT_EQ(d.GetTagByIndex(4)->Name, "GPSInfo");
}

// The GetTag look-ups create a missing tag from its definition, pointers included, while the
// FindTag look-ups only search. Callers that merely inspect a store need the second kind, or they
// change it.
TEST(ExifData, GetTagCreatesFromTheDefinitionWithTheStoreOptions) {
  for (bool bigEndian : {false, true}) {
    TExifData d(bigEndian);
    TTag* tag = d.GetTagByName("GPSDateStamp");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->TagID, 0x8825001Du);
    EXPECT_EQ(tag->Options, TTagOptions(toDecodeValue | toTruncateLongValues |
                                        (bigEndian ? toBigEndian : 0)));
    // Once created, the tag is found by name in any case and by ID, and no second one is made.
    EXPECT_EQ(d.GetTagByName("gpsdatestamp"), tag);
    EXPECT_EQ(d.GetTagByID(0x8825001D), tag);
    EXPECT_EQ(Names(d), (std::vector<std::string>{"GPSInfo", "GPSDateStamp"}));
    TTag* dto = d.GetTagByID(0x87699003);
    // The definition also decides the class: a date tag must come out as TDateTimeTag, because
    // other tests cast to it without a check. Together with its ExifOffset it raises the count
    // from 2 to 4.
    ASSERT_NE(dynamic_cast<TDateTimeTag*>(dto), nullptr);
    EXPECT_EQ(d.GetTagCount(), 4);
  }
  TExifData d(false);
  EXPECT_EQ(d.GetTagByName("NoSuchTag"), nullptr);
  // The directory 0x8769 is known but has no tag 0x0001, so nothing is created, not even the
  // pointer. The count after it proves that.
  EXPECT_EQ(d.GetTagByID(0x87690001), nullptr);
  EXPECT_EQ(d.GetTagCount(), 0);
  // Make has a definition, yet a Find look-up leaves the store empty.
  EXPECT_EQ(d.FindTagByName("Make"), nullptr);
  EXPECT_EQ(d.FindTagByID(0x0001010F), nullptr);
  EXPECT_EQ(d.GetTagCount(), 0);
}

// Two names of one ID, and names the group rule of the store does not see,
// give the tag that is there instead of a second tag of the same ID.
TEST(ExifData, GetTagByNameNeverDuplicatesAnID) {
  TExifData d(false);
  d.AddTag(TagOf(0x00010101));  // named "ImageHeight", as reading names it
  d.AddTag(TagOf(0x0001010F));
  // The name resolves to ID 0x00010101, which the store holds under its other name. A search by
  // name alone would miss it and add the same ID again.
  EXPECT_EQ(d.GetTagByName("ImageLength"), d.GetTagByIndex(0));
  EXPECT_EQ(d.FindTagByName(".Make"), nullptr);  // the store's ".Make" is the unnamed group's
  EXPECT_EQ(d.GetTagByName(".Make"), d.GetTagByIndex(1));
  EXPECT_EQ(d.GetTagCount(), 2);
}

TEST(ExifData, NamesAreFoundWithoutCaseAndByGroup) {
  TExifData d(false);
  d.AddTag(TagOf(0x00010112));  // IFD0 Orientation
  d.AddTag(TagOf(0x00020112));  // IFD1 Orientation
  // This brings ExifOffset in at index 2, so ExifImageWidth is at 3 in the table below and Make at
  // 4.
  d.AddTag(TagOf(0x8769A002));  // ExifImageWidth
  d.AddTag(TagOf(0x0001010F));
  struct TCase {
    std::string Name;
    int Index;
  };
  // An unqualified name gives the first match in list order. A group prefix restricts the search,
  // with Primary and thumbnail standing for IFD0 and IFD1. A known name in the wrong group, an
  // unknown group, a partial name and an empty name all give -1.
  const TCase cases[] = {
      {"orientation", 0},       {"ORIENTATION", 0},        {"IFD0.Orientation", 0},
      {"Primary.orientation", 0}, {"IFD1.Orientation", 1}, {"thumbnail.ORIENTATION", 1},
      {"Exif.ExifImageWidth", 3}, {"EXIF.exifimagewidth", 3}, {"ExifImageWidth", 3},
      {"IFD0.ExifImageWidth", -1}, {"GPS.Orientation", -1}, {"Nowhere.Make", -1},
      {"Orient", -1},           {"", -1},                  {".Make", -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(d.IndexOfTagName(c.Name), c.Index);
  }
  // Only IFD1 carries it: the unqualified name finds that one.
  TExifData thumbOnly(false);
  thumbOnly.AddTag(TagOf(0x00020112));
  EXPECT_EQ(thumbOnly.IndexOfTagName("Orientation"), 0);
  EXPECT_EQ(thumbOnly.IndexOfTagName("IFD0.Orientation"), -1);
}

// The parent is the tag whose number equals the high word of the child's ID: 0xA0050001 leads to
// tag 0xA005, and 0x8769A005 to tag 0x8769.
TEST(ExifData, FindParentTag) {
  TExifData d(false);
  d.AddTag(TagOf(0xA0050001));
  EXPECT_EQ(d.FindParentTag(d.GetTagByIndex(2))->Name, "InterOperabilityOffset");
  EXPECT_EQ(d.FindParentTag(d.GetTagByIndex(1))->Name, "ExifOffset");
  // The rule is by tag number alone: IFD0's word 1 is the tag number of
  // InterOpIndex. Adding IFD0 tags never asks for a parent.
  EXPECT_EQ(d.FindParentTag(d.GetTagByIndex(0))->Name, "InterOpIndex");
  TExifData e(false);
  e.AddTag(TagOf(0x0001010F));
  // Make has the high word 1 as well, but this store has no tag numbered 1, so there is no parent.
  EXPECT_EQ(e.FindParentTag(e.GetTagByIndex(0)), nullptr);
  EXPECT_EQ(e.FindParentTag(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Views

TEST(ExifData, ImageSizeFromIFD0ElseTheExifDirectory) {
  TExifData d(false);
  EXPECT_EQ(d.GetImageWidth(), 0);
  EXPECT_EQ(d.GetImageHeight(), 0);
  d.GetTagByID(0x8769A002)->SetAsInteger(4000);  // ExifImageWidth
  d.GetTagByID(0x8769A003)->SetAsInteger(3000);  // ExifImageHeight
  EXPECT_EQ(d.GetImageWidth(), 4000);
  EXPECT_EQ(d.GetImageHeight(), 3000);
  // The IFD0 tags are added last and still win, so the choice goes by directory and not by list
  // order. Orientation, tested next, does depend on list order.
  d.GetTagByID(0x00010100)->SetAsInteger(640);
  d.GetTagByID(0x00010101)->SetAsInteger(480);
  EXPECT_EQ(d.GetImageWidth(), 640);
  EXPECT_EQ(d.GetImageHeight(), 480);
  // A tag without a value counts as absent.
  TExifData empty(false);
  // The look-up creates the tag but gives it no value, which is the state tested here.
  empty.GetTagByName("ImageWidth");
  EXPECT_EQ(empty.GetImageWidth(), 0);
}

TEST(ExifData, OrientationIsTheLowByte) {
  TExifData d(false);
  EXPECT_EQ(d.GetOrientation(), 0);
  d.GetTagByID(0x00020112)->SetAsInteger(3);
  EXPECT_EQ(d.GetOrientation(), 3);  // only the thumbnail's
  // 0x0106 has the low byte 6, but the IFD1 tag added earlier is found first, so the 3 stands.
  d.GetTagByID(0x00010112)->SetAsInteger(0x0106);
  EXPECT_EQ(d.GetOrientation(), 3);  // IFD1 came first in the list
  TExifData e(true);
  // A big-endian store keeps this value as the bytes 01 06. Getting 6 shows that the low byte is
  // taken from the decoded number and not from the first raw byte.
  e.GetTagByID(0x00010112)->SetAsInteger(0x0106);
  EXPECT_EQ(e.GetOrientation(), 6);
  // A file that gives the tag a rational type still gives no error.
  TExifData f(false);
  TTag* o = f.GetTagByID(0x00010112);
  o->TagType = ttURational;
  // One little-endian rational, 6/0. Only the absence of an error is required; the returned number
  // is left open.
  o->SetRawData(TBytes{6, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_NO_THROW(f.GetOrientation());
}

// The position is degrees + minutes / 60 + seconds / 3600, negated for a southern reference: 48,
// 30, 0 with "S" gives -48.5. In the last case the seconds are 3850/100 = 38.5.
TEST(ExifData, GPSPositionReadsTheReferenceSign) {
  struct TCase {
    const char* What;
    TExifRationalArray Value;
    const char* Ref;  // nullptr: no reference tag
    double Expected;
  };
  const TCase cases[] = {
      {"south", {{48, 1}, {30, 1}, {0, 1}}, "S", -48.5},
      {"north", {{48, 1}, {30, 1}, {0, 1}}, "N", 48.5},
      {"no reference", {{48, 1}, {30, 1}, {0, 1}}, nullptr, 48.5},
      {"empty reference", {{48, 1}, {30, 1}, {0, 1}}, "", 48.5},
      {"lower-case s", {{48, 1}, {30, 1}, {0, 1}}, "s", -48.5},  // shown as "South"
      {"seconds", {{51, 1}, {28, 1}, {3850, 100}}, "N", 51.0 + 28.0 / 60 + 38.5 / 3600},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TExifData d(false);
    d.GetTagByName("GPSLatitude")->SetAsRationalArray(c.Value);
    // A null Ref leaves the reference tag out, while "" creates it without a letter. Both have to
    // read as positive.
    if (c.Ref) d.GetTagByName("GPSLatitudeRef")->SetAsString(c.Ref);
    EXPECT_NEAR(d.GetGPSPosition(gcLatitude), c.Expected, 1e-12);
  }
  TExifData d(false);
  EXPECT_TRUE(std::isnan(d.GetGPSPosition(gcLatitude)));
  // A reference without a coordinate is still no position, so the result stays NaN rather than 0.
  d.GetTagByName("GPSLatitudeRef")->SetAsString("S");
  EXPECT_TRUE(std::isnan(d.GetGPSPosition(gcLatitude)));
  EXPECT_TRUE(std::isnan(d.GetGPSPosition(gcAltitude)));
}

// The sign goes into the reference tag and the value tag holds the magnitude: -8.25 is stored as
// 8.25 with "W". Zero counts as positive and gets E, N or 0.
TEST(ExifData, GPSPositionRoundTrip) {
  struct TCase {
    TGPSCoordinate Coordinate;
    double Value;
    const char* ValueName;
    const char* RefName;
    std::string RefRaw;  // raw text, or the decimal integer of the altitude reference
    double Stored;
  };
  const TCase cases[] = {
      {gcLongitude, -8.25, "GPSLongitude", "GPSLongitudeRef", "W", 8.25},
      {gcLongitude, 8.25, "GPSLongitude", "GPSLongitudeRef", "E", 8.25},
      {gcLongitude, 0, "GPSLongitude", "GPSLongitudeRef", "E", 0},
      {gcLatitude, -33.8688, "GPSLatitude", "GPSLatitudeRef", "S", 33.8688},
      {gcLatitude, 0, "GPSLatitude", "GPSLatitudeRef", "N", 0},
      {gcLatitude, 89.999999, "GPSLatitude", "GPSLatitudeRef", "N", 89.999999},
      {gcAltitude, -12, "GPSAltitude", "GPSAltitudeRef", "1", 12},
      {gcAltitude, 0, "GPSAltitude", "GPSAltitudeRef", "0", 0},
      {gcAltitude, 1234.5, "GPSAltitude", "GPSAltitudeRef", "0", 1234.5},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.ValueName) + " " + std::to_string(c.Value));
    for (bool bigEndian : {false, true}) {
      TExifData d(bigEndian);
      d.SetGPSPosition(c.Coordinate, c.Value);
      EXPECT_EQ(d.GetTagCount(), 3);  // GPSInfo, value, reference
      EXPECT_EQ(d.GetTagByIndex(0)->Name, "GPSInfo");
      const TTag* value = d.FindTagByName(c.ValueName);
      const TTag* ref = d.FindTagByName(c.RefName);
      ASSERT_NE(value, nullptr);
      ASSERT_NE(ref, nullptr);
      // The value is stored as rationals, which may round it, hence a wider tolerance than the
      // 1e-12 used for exact fractions above.
      EXPECT_NEAR(value->GetAsFloat(), c.Stored, 1e-7);
      // The altitude reference is a number, 1 for below sea level. The others are a letter plus
      // its NUL, which RawData includes; '\0' is added as a char because an empty or "\0" literal
      // would append nothing.
      if (c.Coordinate == gcAltitude)
        EXPECT_EQ(std::to_string(ref->GetAsInteger()), c.RefRaw);
      else
        EXPECT_EQ(std::string(ref->RawData.begin(), ref->RawData.end()), c.RefRaw + '\0');
      EXPECT_NEAR(d.GetGPSPosition(c.Coordinate), c.Value, 1e-7);
      // Setting again changes the tags in place.
      d.SetGPSPosition(c.Coordinate, -c.Value - 1);
      // Each new value has the opposite sign, -8.25 becoming 7.25 for example, so the reference
      // has to flip as well. A stale "W" would make the next check fail.
      EXPECT_EQ(d.GetTagCount(), 3);
      EXPECT_NEAR(d.GetGPSPosition(c.Coordinate), -c.Value - 1, 1e-7);
    }
  }
}

// Zero denominators and refused getters give NaN, never an error.
TEST(ExifData, GPSPositionNeverRaisesOnBadValues) {
  TExifData d(false);
  d.GetTagByName("GPSLatitude")->SetAsRationalArray({{48, 1}, {30, 0}, {0, 1}});
  // The reference of 1 set next asks for a negated altitude, and the 5/0 must still come out as
  // NaN.
  d.GetTagByName("GPSAltitude")->SetAsRational({5, 0});
  d.GetTagByName("GPSAltitudeRef")->SetAsInteger(1);
  TTag* lon = d.GetTagByName("GPSLongitude");
  lon->TagType = ttUInt16;  // a type the float tag refuses
  // These are three proper little-endian words, 1, 2 and 3, so it is the type and not the length
  // of the data that makes the getter refuse.
  lon->SetRawData(TBytes{1, 0, 2, 0, 3, 0});
  EXPECT_TRUE(std::isnan(d.GetGPSPosition(gcLatitude)));
  EXPECT_TRUE(std::isnan(d.GetGPSPosition(gcAltitude)));
  EXPECT_TRUE(std::isnan(d.GetGPSPosition(gcLongitude)));
}

// ---------------------------------------------------------------------------
// Thumbnail

TEST(ExifData, ThumbnailLoadsWithItsTagsAndSavesItsBytes) {
  const TBytes jpeg = TinyJpeg(160, 120, 5000);
  for (bool bigEndian : {false, true}) {
    TExifData d(bigEndian);
    d.GetTagByID(0x0001010F)->SetAsString("Maker");
    static_cast<TDateTimeTag*>(d.GetTagByID(0x00020132))->SetAsDateTime(43831);  // IFD1, removed
    TImgMemoryStream in(jpeg);
    // A size of -1 takes everything from the stream position on; true asks for the IFD1 tags to be
    // rebuilt from the image.
    d.LoadThumbnailFromStream(in, -1, true);
    EXPECT_TRUE(d.HasThumbnail());
    EXPECT_EQ(d.ThumbnailSize(), 5000);
    EXPECT_EQ(d.Thumbnail, jpeg);
    EXPECT_EQ(d.FindTagByID(0x00020132), nullptr);
    // Compression 6 is the TIFF code for JPEG. Width and height are read from the frame header,
    // not from tags that were there before.
    EXPECT_EQ(d.FindTagByID(0x00020103)->GetAsInteger(), 6);
    EXPECT_EQ(d.FindTagByID(0x00020100)->GetAsInteger(), 160);
    EXPECT_EQ(d.FindTagByID(0x00020101)->GetAsInteger(), 120);
    EXPECT_EQ(d.FindTagByID(0x00020201)->GetAsInteger(), 0);
    EXPECT_EQ(d.FindTagByID(0x00020202)->GetAsInteger(), 5000);
    EXPECT_EQ(d.FindTagByID(0x00020202)->IsBigEndian(), bigEndian);
    // Make plus the five new IFD1 tags. The old IFD1 date is gone, and IFD1 needs no pointer tag.
    EXPECT_EQ(d.GetTagCount(), 6);
    TImgMemoryStream out;
    // Two bytes go in first to show that saving writes at the current position and leaves earlier
    // output alone.
    out.Write("ab", 2);
    d.SaveThumbnailToStream(out);
    EXPECT_EQ(TBytes(out.Bytes().begin() + 2, out.Bytes().end()), jpeg);
    d.RemoveThumbnail();
    EXPECT_FALSE(d.HasThumbnail());
    // Removing the thumbnail takes its IFD1 tags along but must not touch IFD0.
    EXPECT_EQ(Names(d), std::vector<std::string>{"Make"});
  }
}

TEST(ExifData, ThumbnailFromTheStreamPositionWithoutTags) {
  TBytes bytes = {1, 2, 3};
  const TBytes jpeg = TinyJpeg(8, 8, 100);
  bytes.insert(bytes.end(), jpeg.begin(), jpeg.end());
  bytes.insert(bytes.end(), {9, 9});
  TImgMemoryStream in(bytes);
  // The stream holds 3 + 100 + 2 bytes. Starting at 3 with size 100 has to stop at 103, before the
  // two trailing bytes.
  in.SetPosition(3);
  TExifData d(false);
  d.LoadThumbnailFromStream(in, 100, false);
  EXPECT_EQ(d.Thumbnail, jpeg);
  EXPECT_EQ(d.GetTagCount(), 0);
  EXPECT_EQ(in.Position(), 103);
  // Without a size: everything from the position on.
  in.SetPosition(3);
  d.LoadThumbnailFromStream(in, -1, false);
  // 105 - 3 = 102: the trailing bytes are taken too, and the second load replaces the first image
  // instead of adding to it.
  EXPECT_EQ(d.ThumbnailSize(), 102);
}

TEST(ExifData, ThumbnailLimitsAndFailures) {
  TExifData d(false);
  {
    // 65000 bytes is the largest size accepted; the first case below is one byte over.
    TImgMemoryStream in(TinyJpeg(8, 8, 65000));
    EXPECT_NO_THROW(d.LoadThumbnailFromStream(in, 65000, false));
    EXPECT_EQ(d.ThumbnailSize(), 65000);
  }
  struct TCase {
    const char* What;
    TBytes Bytes;
    int64_t Size;
    std::string Message;
  };
  // The size limit also applies when -1 leaves the size to the stream. An empty stream is reported
  // as not being a JPEG, whereas asking for 200 bytes of a 100-byte stream is a read error.
  const TCase cases[] = {
      {"65001 bytes", TinyJpeg(8, 8, 65001), 65001, "Thumbnail too large."},
      {"whole stream too large", TinyJpeg(8, 8, 70000), -1, "Thumbnail too large."},
      {"not a JPEG", TBytes(100, 0x41), 100, "Only jpeg images accepted for thumbnail."},
      {"empty stream", TBytes{}, 0, "Only jpeg images accepted for thumbnail."},
      {"short", TinyJpeg(8, 8, 100), 200, "Could not read thumbnail image."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TExifData e(false);
    e.GetTagByID(0x00020100)->SetAsInteger(77);
    TImgMemoryStream in(c.Bytes);
    EXPECT_EQ(MessageOf([&] { e.LoadThumbnailFromStream(in, c.Size, true); }), c.Message);
    EXPECT_FALSE(e.HasThumbnail());
    EXPECT_EQ(e.FindTagByID(0x00020202), nullptr);  // tags only after a good read
  }
  // d still holds the 65000 bytes loaded at the top, of which this stream takes 10.
  TShortWriteStream out(10);
  EXPECT_EQ(MessageOf([&] { d.SaveThumbnailToStream(out); }),
            "Error writing thumbnail image to stream.");
  TExifData none(false);
  TShortWriteStream nothing(0);
  // With no thumbnail there is nothing to write, so even a stream that accepts no bytes gives no
  // error.
  EXPECT_NO_THROW(none.SaveThumbnailToStream(nothing));
}

// ---------------------------------------------------------------------------
// Maker-note value tags

TEST(ExifData, MakerNoteValueTagsBypassThePointerRule) {
  TExifData d(false);
  // The value 2 is looked up in the list "1:Macro,2:Normal" and shown as "Normal" further down.
  // The ID is given without a directory word here and with 0x927C in the next call, and both tags
  // end up in the maker-note group.
  EXPECT_EQ(d.AddMakerNoteIntegerTag(3, 0x0001, "MacroMode", 2, "1:Macro,2:Normal", "", ttUInt16), 0);
  EXPECT_EQ(d.AddMakerNoteFloatTag(4, 0x927C0004, "Ratio", 1.5, "", ttURational), 1);
  const uint8_t text[] = {'A', 'B', 'C', 0};
  // The four bytes include the closing NUL, which does not appear in the string that is read back.
  EXPECT_EQ(d.AddMakerNoteStringTag(0, 0x0010, "Name", text, sizeof text, 4, ""), 2);
  EXPECT_EQ(d.GetTagCount(), 3);  // no pointer tags
  for (int i = 0; i < 3; ++i) {
    const TTag* t = d.GetTagByIndex(i);
    EXPECT_EQ(t->Group, tgExifMakerNote);
    EXPECT_EQ(t->Options, TTagOptions(toDecodeValue | toTruncateLongValues | toReadOnly | toVolatile));
  }
  EXPECT_EQ(dynamic_cast<TMakerNoteIntegerTag*>(d.GetTagByIndex(0))->Index, 3);
  EXPECT_EQ(d.GetTagByIndex(0)->GetAsString(), "Normal");
  EXPECT_EQ(d.GetTagByIndex(1)->GetAsFloat(), 1.5);
  EXPECT_EQ(d.GetTagByIndex(2)->GetAsString(), "ABC");
  // A type the class does not take is refused by an error before anything is added, so the count
  // checked at the end is still 3.
  EXPECT_EQ(MessageOf([&] { d.AddMakerNoteIntegerTag(0, 1, "X", 1, "", "", ttURational); }),
            "Tag type not allowed for TMakerNoteIntegerTag");
  EXPECT_EQ(MessageOf([&] { d.AddMakerNoteFloatTag(0, 1, "X", 1, "", ttUInt16); }),
            "Tag type not allowed for TMakerNoteFloatTag");
  EXPECT_EQ(d.GetTagCount(), 3);
}

// ---------------------------------------------------------------------------
// Reading brackets and the 35 mm focal length

namespace {

// FocalLength, focal-plane resolutions and unit, image size as a reader
// would leave them.
void FillFocalTags(TExifData& d, TExifRational focal, TExifRational resX, TExifRational resY,
                   int32_t unit, int32_t width, int32_t height) {
  d.GetTagByID(ExifTagIDFocalLength)->SetAsRational(focal);
  d.GetTagByID(ExifTagIDFocalPlaneXResolution)->SetAsRational(resX);
  d.GetTagByID(ExifTagIDFocalPlaneYResolution)->SetAsRational(resY);
  // A negative unit leaves the tag out altogether, which differs from storing an unknown unit.
  if (unit >= 0) d.GetTagByID(ExifTagIDFocalPlaneResolutionUnit)->SetAsInteger(unit);
  d.GetTagByID(0x8769A002)->SetAsInteger(width);
  d.GetTagByID(0x8769A003)->SetAsInteger(height);
}

// An empty reading bracket is enough to trigger the completion, so no EXIF stream is needed. -1
// stands for a missing tag and cannot be mistaken for a stored 16-bit value.
int32_t Read35mm(TExifData& d) {
  d.BeginReading();
  d.EndReading();
  const TTag* t = d.FindTagByID(ExifTagIDFocalLengthIn35mmFilm);
  return t ? t->GetAsInteger() : -1;
}

}  // namespace

TEST(ExifData, FocalLengthIn35mmIsCompletedAtTheEndOfReading) {
  struct TCase {
    const char* What;
    TExifRational Focal, ResX, ResY;
    int32_t Unit, Width, Height;
    int32_t Expected;  // -1: no tag added
  };
  // 43.27 mm is the diagonal of a 36 x 24 mm frame. The first four rows express the same 1000
  // pixels per mm in different units, 25400 per inch for instance, and so share one result. The
  // clamped row has a plane of 0.00001 mm a side, giving about 3 billion, which is held to the
  // 16-bit maximum. An input that is zero, undefined or of unknown unit adds no tag.
  const TCase cases[] = {
      // 4000 x 3000 at 1000 px/mm: a 4 x 3 mm plane, diagonal 5 mm: 5.8 * 43.27 / 5 = 50.19.
      {"per centimetre", {58, 10}, {10000, 1}, {10000, 1}, 3, 4000, 3000, 50},
      {"per inch", {58, 10}, {254000, 10}, {254000, 10}, 2, 4000, 3000, 50},
      {"per millimetre", {58, 10}, {1000, 1}, {1000, 1}, 4, 4000, 3000, 50},
      {"per micrometre", {58, 10}, {1, 1}, {1, 1}, 5, 4000, 3000, 50},
      // 24 x 16 mm plane: diagonal 28.84 mm, 35 mm * 1.5 = 52.5 -> 53 (half away from zero).
      {"rounded", {35, 1}, {250, 1}, {250, 1}, 4, 6000, 4000, 53},
      {"clamped", {1000, 1}, {1000000, 1}, {1000000, 1}, 4, 10, 10, 65535},
      {"unknown unit", {58, 10}, {10000, 1}, {10000, 1}, 7, 4000, 3000, -1},
      {"zero focal length", {0, 1}, {10000, 1}, {10000, 1}, 3, 4000, 3000, -1},
      {"focal 1/0", {1, 0}, {10000, 1}, {10000, 1}, 3, 4000, 3000, -1},
      {"resolution 1/0", {58, 10}, {10000, 0}, {10000, 1}, 3, 4000, 3000, -1},
      {"resolution 0", {58, 10}, {10000, 1}, {0, 1}, 3, 4000, 3000, -1},
      {"no image size", {58, 10}, {10000, 1}, {10000, 1}, 3, 0, 0, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TExifData d(false);
    FillFocalTags(d, c.Focal, c.ResX, c.ResY, c.Unit, c.Width, c.Height);
    EXPECT_NO_THROW(EXPECT_EQ(Read35mm(d), c.Expected));
  }
}

TEST(ExifData, FocalLengthIn35mmTagIsVolatileAndKeptWhenPresent) {
  TExifData d(true);
  FillFocalTags(d, {58, 10}, {10000, 1}, {10000, 1}, 3, 4000, 3000);
  ASSERT_EQ(Read35mm(d), 50);
  const TTag* t = d.FindTagByID(ExifTagIDFocalLengthIn35mmFilm);
  // The options lack toDecodeValue, unlike those of tags made by GetTagByID, yet the text below
  // still carries its unit.
  EXPECT_EQ(t->Options, TTagOptions(toReadOnly | toVolatile | toBigEndian));
  EXPECT_EQ(t->TagType, ttUInt16);
  EXPECT_EQ(t->GetAsString(), "50 mm");
  // An image that carries its own value keeps it.
  TExifData own(false);
  FillFocalTags(own, {58, 10}, {10000, 1}, {10000, 1}, 3, 4000, 3000);
  // The value differs from the computed 50, so overwriting it would be noticed. It must also stay
  // non-volatile, as it belongs to the image.
  own.GetTagByID(ExifTagIDFocalLengthIn35mmFilm)->SetAsInteger(28);
  EXPECT_EQ(Read35mm(own), 28);
  EXPECT_FALSE(own.FindTagByID(ExifTagIDFocalLengthIn35mmFilm)->IsVolatile());
  // Without a focal-plane unit the IFD0 resolution unit serves.
  TExifData ifd0(false);
  FillFocalTags(ifd0, {58, 10}, {10000, 1}, {10000, 1}, -1, 4000, 3000);
  // Neither unit tag exists yet, so nothing can be computed. The second bracket on the same store
  // succeeds once ResolutionUnit is set to 3, centimetres.
  EXPECT_EQ(Read35mm(ifd0), -1);
  ifd0.GetTagByID(ExifTagIDResolutionUnit)->SetAsInteger(3);
  EXPECT_EQ(Read35mm(ifd0), 50);
}

// Brackets may nest, and both the callbacks and the completion belong to the outermost pair.
// Running them on an inner end would compute from tags that are still being read.
TEST(ExifData, OnlyTheOutermostEndOfReadingCompletes) {
  TExifData d(false);
  int begins = 0, ends = 0;
  d.OnBeginReading = [&] { ++begins; };
  d.OnEndReading = [&] { ++ends; };
  FillFocalTags(d, {58, 10}, {10000, 1}, {10000, 1}, 3, 4000, 3000);
  d.BeginReading();
  d.BeginReading();
  EXPECT_EQ(d.ReadNesting, 2);
  d.EndReading();
  EXPECT_EQ(d.FindTagByID(ExifTagIDFocalLengthIn35mmFilm), nullptr);
  EXPECT_EQ(ends, 0);
  d.EndReading();
  EXPECT_NE(d.FindTagByID(ExifTagIDFocalLengthIn35mmFilm), nullptr);
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
  d.EndReading();  // unbalanced: nothing happens
  // An extra end must leave the counter at 0. At -1 the next BeginReading would only bring it back
  // to 0, and the levels would no longer match.
  EXPECT_EQ(d.ReadNesting, 0);
  EXPECT_EQ(ends, 1);
}

// The image container makes its store through this class.
TEST(ExifData, ImageInfoCreatesAStore) {
  TImgInfo info;
  TExifData* d = info.CreateExifData(false);
  ASSERT_NE(d, nullptr);
  // The store exists but has no tags, and HasExif asks for tags. Creating one is enough, even
  // without a value.
  EXPECT_FALSE(info.HasExif());
  d->GetTagByName("DateTimeOriginal");
  EXPECT_TRUE(info.HasExif());
  EXPECT_FALSE(info.HasThumbnail());
}
