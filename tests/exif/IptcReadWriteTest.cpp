// IPTC in APP13: reading a fixture made by exiftool, copies checked by
// exiftool, the byte format of written blocks and datasets, damaged segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "JpegTestSupport.h"
#include "support/TimeLimits.h"
#include "exif/imgExifData.h"
#include "exif/imgIptcData.h"
#include "exif/imgIptcReadWrite.h"
#include "exif/imgMetadata.h"
#include "exif/imgUtils.h"

using namespace jpegtest;

namespace {
// Checks reading and writing of IPTC data against bytes built by hand, fixture files and the
// output of exiftool. The helpers nest: Dataset goes into Block, Block into App13 and App13 into
// Jpeg, and Load parses the result into a TImgInfo. From there SavedApp13 gives the whole written
// segment and BuildIptcBlock only the datasets. An untouched segment is written back as it was, so
// tests of the writer's own format change a tag first. Several tests run exiftool, which must be
// installed.
const std::string kFixture = std::string(VELTRANO_TEST_DATA) + "/iptc_keywords_latin1_city.jpg";

// Both helpers write the high byte first and drop the bits that do not fit, so Be16 is only right
// up to 65535.
Bytes Be16(size_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
Bytes Be32(size_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }
// A dataset is the marker 0x1C, the record, the dataset number, a two-byte size and the text. The
// text must stay below 32768 bytes, because a set top bit in the size announces the extended form.
Bytes Dataset(uint8_t rec, uint8_t ds, const std::string& text) {
  return Cat({{0x1C, rec, ds}, Be16(text.size()), B(text)});
}
// One block with a standard (padded, uncounted) name field and data pad.
Bytes Block(uint16_t id, const std::string& name, const Bytes& data, bool pad = true) {
  // The length byte and the name together are padded to an even size: "abcd" takes 5 bytes and a
  // pad, "xyz" takes 4 and none, and an empty name takes 2.
  Bytes nameField = Cat({{uint8_t(name.size())}, B(name)});
  if (nameField.size() % 2) nameField.push_back(0);
  Bytes out = Cat({B("8BIM"), Be16(id), nameField, Be32(data.size()), data});
  // The pad is not counted in the size field. Passing false for pad builds a block as some other
  // writers leave it.
  if (pad && data.size() % 2) out.push_back(0);
  return out;
}
// The explicit length 14 keeps the zero byte that ends the signature; without it the string would
// stop after 13 characters.
Bytes App13(const Bytes& blocks) { return Cat({B(std::string("Photoshop 3.0\0", 14)), blocks}); }
Bytes Jpeg(const Bytes& app13Payload) {
  TJpegBuilder b;
  b.Segment(0xED, app13Payload);
  b.Frame(8, 8).Scan();
  return b.Get();
}

std::unique_ptr<TImgInfo> Load(const Bytes& jpeg) {
  auto info = std::make_unique<TImgInfo>();
  TImgMemoryStream s(jpeg);
  info->LoadFromStream(s);
  return info;
}

// A missing tag gives a text that no test expects, so the comparison fails with a readable message
// instead of a null pointer being used.
std::string Text(const TIptcData& d, uint32_t id) {
  TTag* t = d.FindTagByID(id);
  return t ? t->GetAsString() : std::string("<none>");
}

// Returns the first APP13 segment with its marker and size bytes, or nothing when the file has
// none.
Bytes App13Of(const Bytes& jpeg) {
  for (const TSeg& s : Split(jpeg))
    if (s.Type == 0xED) return s.Whole;
  return {};
}

// The IPTC datasets of the written APP13 segment.
Bytes SavedApp13(TImgInfo& info) {
  TImgMemoryStream out;
  TIPTCWriter w(info);
  w.WriteToStream(out, ifJpeg);
  return out.Bytes();
}
}  // namespace

TEST(IptcReadTest, ExiftoolFixtureGivesKeywordsAndLatin1City) {
  TImgInfo info;
  info.LoadFromFile(kFixture);
  ASSERT_TRUE(info.HasIptc());
  const TIptcData& d = *info.IptcData;
  auto* kw = dynamic_cast<TIptcMultiStringTag*>(d.FindTagByID(IptcTagID(2, 25)));
  ASSERT_NE(kw, nullptr);
  // One keyword contains the separator used for joining, so the separate values are compared and
  // not the joined text.
  EXPECT_EQ(kw->Values(), (std::vector<std::string>{"alpha", "beta", "Brot, Butter"}));
  // The fixture stores the city in Latin-1, and the tag gives it as UTF-8, where the u with umlaut
  // is the two bytes C3 BC.
  EXPECT_EQ(Text(d, IptcTagID(2, 90)), "M\xC3\xBCnchen");
  EXPECT_EQ(Text(d, IptcTagID(2, 5)), "Brunch");
  EXPECT_EQ(d.FindTagByID(IptcTagID(2, 0))->GetAsInteger(), 4);
  EXPECT_FALSE(info.HasWarnings()) << info.GetWarnings();
}

TEST(IptcCopyTest, UntouchedCopyKeepsApp13Bytes) {
  TTempDir dir;
  TImgInfo info;
  info.LoadFromFile(kFixture);
  const std::string copy = dir.File("copy.jpg");
  info.SaveToFile(copy);
  const Bytes source = App13Of(ReadFile(kFixture));
  // Without this check two files lacking the segment would compare as equal.
  ASSERT_FALSE(source.empty());
  EXPECT_EQ(App13Of(ReadFile(copy)), source);
}

TEST(IptcCopyTest, RewrittenCopyListsSameKeywordsAndCityInExiftool) {
  TTempDir dir;
  TImgInfo info;
  info.LoadFromFile(kFixture);
  // A changed tag makes the writer build the segment.
  info.IptcData->FindTagByID(IptcTagID(2, 5))->SetAsString("Brunch am Sonntag");
  const std::string copy = dir.File("copy.jpg");
  info.SaveToFile(copy);
  // Different bytes show that the segment was built anew and not copied from the source.
  EXPECT_NE(App13Of(ReadFile(copy)), App13Of(ReadFile(kFixture)));
  // With "|" as the separator of list values, the comma inside "Brot, Butter" cannot be taken for
  // a border between keywords.
  const std::string listed = RunCommand(
      "exiftool -s3 -sep '|' -charset iptc=Latin -IPTC:Keywords -IPTC:City -IPTC:ObjectName " +
      Quote(copy));
  EXPECT_EQ(listed, "alpha|beta|Brot, Butter\nM\xC3\xBCnchen\nBrunch am Sonntag\n");
  const std::string warnings = RunCommand("exiftool -validate -warning -a -s3 " + Quote(copy));
  // The source's own warnings are the measure, so only a change caused by the rewriting fails.
  const std::string sourceWarnings =
      RunCommand("exiftool -validate -warning -a -s3 " + Quote(kFixture));
  EXPECT_EQ(warnings, sourceWarnings);
  // Read back by this reader: the same values.
  TImgInfo again;
  again.LoadFromFile(copy);
  auto* kw = dynamic_cast<TIptcMultiStringTag*>(again.IptcData->FindTagByID(IptcTagID(2, 25)));
  ASSERT_NE(kw, nullptr);
  EXPECT_EQ(kw->Values(), (std::vector<std::string>{"alpha", "beta", "Brot, Butter"}));
  EXPECT_EQ(Text(*again.IptcData, IptcTagID(2, 90)), "M\xC3\xBCnchen");
  // ESC % G in this dataset declares UTF-8, which tells other programs how the rewritten texts are
  // encoded.
  EXPECT_EQ(Text(*again.IptcData, IptcTagID(1, 90)), "\x1B%G");
}

TEST(IptcWriteTest, BlocksAroundIptcKeepOrderSizesAndPads) {
  const Bytes before{1, 2, 3};  // odd: written with its true size and a pad
  const Bytes after{9, 8};
  const Bytes seg = App13(Cat({Block(0x03ED, "abcd", before), Block(0x0404, "", Dataset(2, 5, "Title")),
                               Block(0x0409, "xyz", after)}));
  auto info = Load(Jpeg(seg));
  const TIptcData& d = *info->IptcData;
  ASSERT_EQ(d.GetResourceBlockCount(), 3);
  EXPECT_EQ(d.ResourceBlock(0).Identifier, 0x03ED);
  EXPECT_EQ(d.ResourceBlock(0).Name, "abcd");
  EXPECT_EQ(d.ResourceBlock(0).Data, before);
  // The IPTC block keeps its place in the list but holds no data, since its content now lives in
  // the tags. The writer puts the rebuilt datasets at this place, which keeps the order of the
  // blocks.
  EXPECT_TRUE(d.ResourceBlock(1).Data.empty());
  EXPECT_EQ(d.ResourceBlock(2).Name, "xyz");
  info->IptcData->FindTagByID(IptcTagID(2, 5))->SetAsString("Title2");
  const Bytes written = SavedApp13(*info);
  const Bytes payload =
      App13(Cat({Block(0x03ED, "abcd", before), Block(0x0404, "", Dataset(2, 5, "Title2")),
                 Block(0x0409, "xyz", after)}));
  // The size field counts itself but not the marker, hence the 2 added to the payload. Offset 24,
  // used below, is the first block's name field: 4 bytes of marker and size, 14 of signature, 4 of
  // "8BIM" and 2 of identifier.
  EXPECT_EQ(written, Cat({{0xFF, 0xED}, Be16(payload.size() + 2), payload}));
  // The odd block: true size 3, then one uncounted pad byte.
  EXPECT_EQ(Bytes(written.begin() + 24, written.begin() + 38),
            Cat({{4}, B("abcd"), {0}, Be32(3), before, {0}}));
}

TEST(IptcWriteTest, RepeatedDatasetsStayOneDatasetPerValue) {
  // The first value contains the separator itself. The joined text "a, b, c" could not be split
  // back into the two values, so they have to be kept apart inside the tag.
  const Bytes iptc = Cat({Dataset(2, 25, "a, b"), Dataset(2, 25, "c")});
  auto info = Load(Jpeg(App13(Block(0x0404, "", iptc))));
  auto* kw = dynamic_cast<TIptcMultiStringTag*>(info->IptcData->FindTagByID(IptcTagID(2, 25)));
  ASSERT_NE(kw, nullptr);
  EXPECT_EQ(kw->GetAsString(), "a, b, c");
  EXPECT_EQ(kw->Values(), (std::vector<std::string>{"a, b", "c"}));
  // AddString appends without splitting anything, so the existing datasets must come out byte for
  // byte, followed by one for "d".
  kw->AddString("d");
  const Bytes expected = Cat({iptc, Dataset(2, 25, "d")});
  TIPTCWriter w(*info);
  EXPECT_EQ(w.BuildIptcBlock(*info->IptcData), expected);
}

TEST(IptcWriteTest, LongTextUsesExtendedSizeAndReadsBack) {
  // 40000 is above 32767, the largest size the plain two-byte field can hold.
  const std::string longText(40000, 'x');
  auto info = Load(Jpeg(App13(Block(0x0404, "", Dataset(2, 120, "short")))));
  info->IptcData->FindTagByID(IptcTagID(2, 120))->SetAsString(longText);
  TIPTCWriter w(*info);
  const Bytes block = w.BuildIptcBlock(*info->IptcData);
  ASSERT_EQ(block.size(), 7u + 40000u);
  // 0x80 0x02 says that the real size follows in two bytes, and 0x9C40 is 40000. The header
  // therefore takes 7 bytes instead of 5.
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 7), (Bytes{0x1C, 2, 120, 0x80, 0x02, 0x9C, 0x40}));
  TImgInfo again;
  TIPTCReader r(again);
  // The reader is called directly, without a JPEG around the datasets, and creates the IptcData
  // store itself.
  r.ReadIptcData(block);
  EXPECT_EQ(Text(*again.IptcData, IptcTagID(2, 120)), longText);
  // A four-byte extended size is read too.
  TIPTCReader r4(again);
  // The extended form is accepted even for a size of 3, which the plain field could hold.
  r4.ReadIptcData(Cat({{0x1C, 2, 5, 0x80, 0x04}, Be32(3), B("abc")}));
  EXPECT_EQ(Text(*again.IptcData, IptcTagID(2, 5)), "abc");
}

TEST(IptcReadTest, UnknownRecordsDatasetsAndBadUrgencyStayRaw) {
  const Bytes iptc = Cat({Dataset(2, 200, "zz"), Dataset(3, 5, "rec3"), Dataset(2, 10, "x"),
                          Dataset(2, 55, "2024XX01"), Dataset(2, 60, "101500")});
  // These values do not fit their tags: an urgency that is no digit, a month "XX" and a time
  // without zone. Reading keeps them as they are, where SetAsString would throw for such an
  // urgency.
  auto info = Load(Jpeg(App13(Block(0x0404, "", iptc))));
  const TIptcData& d = *info->IptcData;
  ASSERT_NE(d.FindTagByID(IptcTagID(3, 5)), nullptr);
  EXPECT_EQ(d.FindTagByID(IptcTagID(3, 5))->RawData, B("rec3"));
  EXPECT_EQ(d.FindTagByID(IptcTagID(2, 200))->RawData, B("zz"));
  EXPECT_EQ(dynamic_cast<TIptcStringTag*>(d.FindTagByID(IptcTagID(2, 10)))->StoredText(), "x");
  EXPECT_EQ(dynamic_cast<TIptcStringTag*>(d.FindTagByID(IptcTagID(2, 55)))->StoredText(), "2024XX01");
  EXPECT_EQ(dynamic_cast<TIptcStringTag*>(d.FindTagByID(IptcTagID(2, 60)))->StoredText(), "101500");
  // The kept urgency is still reported, with the tag's name in the warning.
  EXPECT_NE(info->GetWarnings().find("Urgency"), std::string::npos);
  // Written back as they were (record 2 before record 3).
  TIPTCWriter w(*info);
  EXPECT_EQ(w.BuildIptcBlock(d), Cat({Dataset(2, 200, "zz"), Dataset(2, 10, "x"),
                                      Dataset(2, 55, "2024XX01"), Dataset(2, 60, "101500"),
                                      Dataset(3, 5, "rec3")}));
}

TEST(IptcReadTest, OddBlockWithoutPadAndOddNames) {
  // Another writer left out the pad of an odd block: the next block is read.
  const Bytes seg = App13(Cat({Block(0x03ED, "", {7}, false), Block(0x0404, "ab", Dataset(2, 5, "T"))}));
  // The first block has one data byte and no pad. A reader that skipped a pad byte regardless
  // would lose the first character of the next "8BIM" and with it the IPTC block.
  auto info = Load(Jpeg(seg));
  ASSERT_EQ(info->IptcData->GetResourceBlockCount(), 2);
  EXPECT_EQ(info->IptcData->ResourceBlock(1).Name, "ab");
  EXPECT_EQ(Text(*info->IptcData, IptcTagID(2, 5)), "T");
}

TEST(IptcWriteTest, DigestIsMadeAgainAndDroppedWithoutTags) {
  // The second block is the digest of the IPTC data, 16 bytes long and filled with zeros here, so
  // it does not match the datasets.
  const Bytes seg = App13(Cat({Block(0x0404, "", Dataset(2, 5, "T")), Block(0x0425, "", Bytes(16, 0))}));
  TTempDir dir;
  auto info = Load(Jpeg(seg));
  info->IptcData->FindTagByID(IptcTagID(2, 5))->SetAsString("Other");
  const std::string copy = dir.File("d.jpg");
  // The info was loaded from memory, so SaveToFile is given a file to take the rest of the image
  // from.
  WriteFile(dir.File("src.jpg"), Jpeg(seg));
  info->SaveToFile(copy, dir.File("src.jpg"));
  // The first command prints the stored digest and the one exiftool computes, the second prints
  // the computed one twice. The outputs are equal only if the stored digest was brought up to
  // date.
  EXPECT_EQ(RunCommand("exiftool -s3 -IPTCDigest -CurrentIPTCDigest " + Quote(copy)),
            RunCommand("exiftool -s3 -CurrentIPTCDigest -CurrentIPTCDigest " + Quote(copy)));
  // Without tags the other blocks stay and the digest goes.
  auto bare = Load(Jpeg(App13(Cat({Block(0x03ED, "", {1, 2}), Block(0x0404, "", Dataset(2, 5, "T")),
                                   Block(0x0425, "", Bytes(16, 0))}))));
  bare->IptcData->ClearTags();
  // The size is 2 for the field itself, 14 for the signature and 14 for the remaining block. The
  // emptied IPTC block is left out along with its digest.
  EXPECT_EQ(SavedApp13(*bare), Cat({{0xFF, 0xED}, Be16(2 + 14 + 14), App13(Block(0x03ED, "", {1, 2}))}));
}

TEST(IptcReadTest, DamagedSegmentsLoadWithWarnings) {
  const Bytes good = Dataset(2, 5, "Title");
  // KeepsTitle tells whether the dataset from before the damage must still be readable.
  struct TCase {
    const char* Name;
    Bytes Payload;
    bool KeepsTitle;
  };
  // In all cases but the first an intact dataset stands before the damage and must survive it. In
  // the first the size of the block itself is broken, so nothing in it is read. 0xFFFFFFF0 and
  // 0xFFFFFFFF are so large that adding them to a 32-bit position would wrap around, so the sizes
  // have to be checked against the bytes that are left.
  const TCase cases[] = {
      {"huge block size", App13(Cat({B("8BIM"), Be16(0x0404), {0, 0}, Be32(0xFFFFFFF0), good})), false},
      {"huge dataset size", App13(Block(0x0404, "", Cat({good, {0x1C, 2, 25, 0x7F, 0xFF}, B("ab")}))), true},
      {"huge extended size",
       App13(Block(0x0404, "", Cat({good, {0x1C, 2, 25, 0x80, 0x04}, Be32(0xFFFFFFFF)}))), true},
      {"bad extended size field", App13(Block(0x0404, "", Cat({good, {0x1C, 2, 25, 0x80, 0x03, 0}}))), true},
      {"cut dataset header", App13(Block(0x0404, "", Cat({good, {0x1C, 2}}))), true},
      {"not a dataset", App13(Block(0x0404, "", Cat({good, {0x33, 0x44}}))), true},
      {"cut block header", Cat({App13(Block(0x0404, "", good)), B("8BIM"), {0x04}}), true},
      {"name past the end", Cat({App13(Block(0x0404, "", good)), B("8BIM"), {0x04, 0x04, 200, 'a'}}), true},
      {"garbage after blocks", Cat({App13(Block(0x0404, "", good)), B("xyz")}), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TImgInfo> info;
    ASSERT_NO_THROW(info = Load(Jpeg(c.Payload)));
    EXPECT_TRUE(info->HasWarnings());
    // The store is tested before the search, so a missing store counts as a missing title instead
    // of crashing the test.
    EXPECT_EQ(info->IptcData && info->IptcData->FindTagByID(IptcTagID(2, 5)) != nullptr, c.KeepsTitle);
    // A copy keeps the damaged segment as it was.
    ASSERT_TRUE(info->IptcData);
    EXPECT_EQ(SavedApp13(*info), Cat({{0xFF, 0xED}, Be16(c.Payload.size() + 2), c.Payload}));
  }
  // A segment without the signature holds no IPTC and is not carried over.
  auto info = Load(Jpeg(Cat({B("Photoshop 2.5"), {0}, Block(0x0404, "", good)})));
  EXPECT_TRUE(info->HasWarnings());
  ASSERT_TRUE(info->IptcData);
  // The store exists but is empty: a wrong signature stops the reading before any block is looked
  // at.
  EXPECT_EQ(info->IptcData->GetTagCount(), 0);
  EXPECT_TRUE(SavedApp13(*info).empty());
}

// A TIFF carries its IPTC datasets in IFD0's IPTC tag ($83BB). Made with
//   ffmpeg -f lavfi -i color=c=red:s=8x8 -frames:v 1 -pix_fmt rgb24 t.tif
//   exiftool -charset iptc=Latin -IPTC:Keywords=alpha -IPTC:Keywords=beta
//     "-IPTC:Keywords=Brot, Butter" -IPTC:City=München -IFD0:Make=Veltrano t.tif
const std::string kTiffFixture =
    std::string(VELTRANO_TEST_DATA) + "/tiff_iptc_keywords_latin1_city.tif";

TEST(IptcReadTest, TiffIptcTagGivesKeywordsAndCity) {
  // exiftool reads the fixture so.
  ASSERT_EQ(RunCommand("exiftool -s3 -sep '|' -charset iptc=Latin -IPTC:Keywords -IPTC:City " +
                       Quote(kTiffFixture)),
            "alpha|beta|Brot, Butter\nM\xC3\xBCnchen\n");
  TImgInfo info;
  info.LoadFromFile(kTiffFixture);
  // The format is recognised from the content, and the IPTC data then come from a tag of IFD0
  // instead of an APP13 segment.
  EXPECT_EQ(info.ImgFormat, ifTiff);
  ASSERT_TRUE(info.HasIptc());
  auto* kw = dynamic_cast<TIptcMultiStringTag*>(info.IptcData->FindTagByID(IptcTagID(2, 25)));
  ASSERT_NE(kw, nullptr);
  EXPECT_EQ(kw->Values(), (std::vector<std::string>{"alpha", "beta", "Brot, Butter"}));
  EXPECT_EQ(Text(*info.IptcData, IptcTagID(2, 90)), "M\xC3\xBCnchen");
  // The EXIF data stay beside them.
  ASSERT_TRUE(info.HasExif());
  EXPECT_EQ(info.ExifData->FindTagByName("Make")->GetAsString(), "Veltrano");
  EXPECT_FALSE(info.HasWarnings()) << info.GetWarnings();
}

TEST(IptcReadTest, DamagedTiffIptcTagWarnsAndKeepsExif) {
  Bytes tiff = ReadFile(kTiffFixture);
  // The search uses the whole dataset with its header, so the word "alpha" elsewhere in the file
  // could not match.
  const Bytes keyword = Cat({{0x1C, 2, 25}, Be16(5), B("alpha")});
  const auto at = std::search(tiff.begin(), tiff.end(), keyword.begin(), keyword.end());
  // The byte is changed through this iterator below, which must not happen if nothing was found.
  ASSERT_NE(at, tiff.end());
  *at = 0x55;  // the first dataset no longer starts with its tag marker
  TImgInfo info;
  TImgMemoryStream s(tiff);
  ASSERT_NO_THROW(info.LoadFromStream(s));
  EXPECT_TRUE(info.HasWarnings());
  // Reading stops at the broken first dataset; the intact ones behind it are not picked up.
  EXPECT_FALSE(info.HasIptc());
  ASSERT_TRUE(info.HasExif());
  EXPECT_EQ(info.ExifData->FindTagByName("Make")->GetAsString(), "Veltrano");
}

TEST(IptcReadTest, WarningsOfEarlierSegmentsStay) {
  // EXIF block: IFD0 with Make whose text lies outside the block (a
  // warning) and Orientation.
  const Bytes exif = Cat({B(std::string("Exif\0\0II*\0\x08\0\0\0", 14)), {2, 0},
                          {0x0F, 0x01, 2, 0}, {100, 0, 0, 0}, {0xE8, 0x03, 0, 0},
                          {0x12, 0x01, 3, 0}, {1, 0, 0, 0}, {6, 0, 0, 0}, {0, 0, 0, 0}});
  // The title is valid, and the two bytes after it, which start no dataset, cause exactly one
  // warning.
  const Bytes badIptc = App13(Block(0x0404, "", Cat({Dataset(2, 5, "T"), {0x33, 0x44}})));
  const Bytes goodIptc = App13(Block(0x0404, "", Dataset(2, 5, "T")));
  auto load = [](const Bytes& first, uint8_t firstType, const Bytes& second,
                 uint8_t secondType) {
    // Both orders go through the same builder, so only the sequence of the segments differs
    // between the two checks.
    TJpegBuilder b;
    b.Segment(firstType, first).Segment(secondType, second).Frame(8, 8).Scan();
    return Load(b.Get());
  };
  // The EXIF warning survives the IPTC segment that follows it ...
  auto exifFirst = load(exif, 0xE1, goodIptc, 0xED);
  ASSERT_TRUE(exifFirst->HasExif() && exifFirst->HasIptc());
  // The good IPTC segment adds no warning, so exactly the one from the EXIF block must be left.
  ASSERT_EQ(exifFirst->Warnings.size(), 1u);
  // $010F is the tag number of Make, whose entry claims 100 bytes at offset 1000, far behind the
  // end of the block.
  EXPECT_NE(exifFirst->Warnings[0].find("$010F"), std::string::npos) << exifFirst->Warnings[0];
  // ... and the IPTC warning the EXIF segment that follows it.
  auto iptcFirst = load(badIptc, 0xED, exif, 0xE1);
  ASSERT_TRUE(iptcFirst->HasExif() && iptcFirst->HasIptc());
  // One warning comes from each segment; a reader that cleared the list when it started would
  // leave only one.
  EXPECT_EQ(iptcFirst->Warnings.size(), 2u) << testing::PrintToString(iptcFirst->Warnings);
}

// Photoshop spreads large resource data over several APP13 segments, a block
// running on from one segment's payload into the next one's; exiftool reads
// their payloads joined.
TEST(IptcReadTest, SeveralApp13SegmentsAreReadJoined) {
  const Bytes iptc = Cat({Dataset(2, 5, "Title"), Dataset(2, 25, "kw1")});
  const Bytes iptcBlock = Block(0x0404, "", iptc);
  const Bytes resolution = Block(0x03ED, "", Bytes(16, 7));
  const Bytes signature = B(std::string("Photoshop 3.0\0", 14));
  struct TCase {
    const char* Name;
    Bytes First, Second;
    int Blocks;
  };
  // In the second case the cut after 10 bytes falls into the middle of the block's four-byte size
  // field, which starts at offset 8. The block can only be read once the payloads are joined, and
  // the second signature must not end up between the halves.
  const TCase cases[] = {
      {"a block in each", App13(iptcBlock), App13(resolution), 2},
      {"a block cut in two", Cat({signature, Bytes(iptcBlock.begin(), iptcBlock.begin() + 10)}),
       Cat({signature, Bytes(iptcBlock.begin() + 10, iptcBlock.end())}), 1},
  };
  TTempDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TJpegBuilder b;
    b.Segment(0xED, c.First).Segment(0xED, c.Second).Frame(8, 8).Scan();
    const std::string source = dir.File("two.jpg");
    WriteFile(source, b.Get());
    // exiftool reads the file first, which shows that the hand-made segments are valid before this
    // reader is judged by them.
    ASSERT_EQ(RunCommand("exiftool -s3 -IPTC:ObjectName -IPTC:Keywords " + Quote(source)), "Title\nkw1\n");
    TImgInfo info;
    info.LoadFromFile(source);
    EXPECT_FALSE(info.HasWarnings()) << info.GetWarnings();
    ASSERT_TRUE(info.HasIptc());
    EXPECT_EQ(Text(*info.IptcData, IptcTagID(2, 5)), "Title");
    EXPECT_EQ(Text(*info.IptcData, IptcTagID(2, 25)), "kw1");
    EXPECT_EQ(info.IptcData->GetResourceBlockCount(), c.Blocks);
    // An untouched copy keeps both segments as they were.
    const std::string copy = dir.File("copy.jpg");
    info.SaveToFile(copy);
    std::vector<Bytes> app13;
    for (const TSeg& s : Split(ReadFile(copy)))
      if (s.Type == 0xED) app13.push_back(s.Whole);
    // The blocks were read as one stream, but the two segments are written separately, cut at the
    // same place as in the source.
    ASSERT_EQ(app13.size(), 2u);
    EXPECT_EQ(app13[0], Cat({{0xFF, 0xED}, Be16(c.First.size() + 2), c.First}));
    EXPECT_EQ(app13[1], Cat({{0xFF, 0xED}, Be16(c.Second.size() + 2), c.Second}));
  }
}

TEST(IptcReadTest, ManyDatasetsLoadInSeconds) {
  // A hundred thousand keywords, then every dataset of records 10 to 255
  // four times, each later one replacing the one before (a TIFF may hold an
  // IPTC block of any size, a JPEG one spread over several segments).
  Bytes block;
  for (int i = 0; i < 100000; ++i) block.insert(block.end(), {0x1C, 2, 25, 0, 1, 'k'});
  // Records from 10 on keep clear of the keywords in record 2. The counters are wider than a byte
  // because an 8-bit one could never reach 256 and the loop would not end.
  for (uint8_t pass = 0; pass < 4; ++pass)
    for (uint32_t record = 10; record < 256; ++record)
      for (uint32_t dataset = 0; dataset < 256; ++dataset)
        block.insert(block.end(), {0x1C, uint8_t(record), uint8_t(dataset), 0, 1, pass});
  const auto start = std::chrono::steady_clock::now();
  TImgInfo info;
  TIPTCReader(info).ReadIptcData(block);
  // The block has about 250000 datasets with up to 62977 tags in the store. Comparing each dataset
  // with every stored tag would take billions of steps, so this limit fails if the lookup by ID
  // becomes linear.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0 * kTimeLimitFactor);
  // All keywords share one tag, and the 246 records from 10 to 255 have 256 datasets each, however
  // often they are repeated.
  ASSERT_EQ(info.IptcData->GetTagCount(), 1 + 246 * 256);
  auto* kw = dynamic_cast<TIptcMultiStringTag*>(info.IptcData->GetTagByIndex(0));
  ASSERT_NE(kw, nullptr);
  EXPECT_EQ(kw->Values(), std::vector<std::string>(100000, "k"));
  // The value of the last pass wins. A replaced tag keeps its index, so record 10, dataset 0 still
  // stands right behind the keywords.
  EXPECT_EQ(info.IptcData->GetTagByIndex(1)->RawData, Bytes{3});
  EXPECT_EQ(info.IptcData->FindTagByID(IptcTagID(255, 255))->RawData, Bytes{3});
}

TEST(IptcReadTest, ManyApp13SegmentsLoadInSeconds) {
  // One IPTC block of ten thousand keywords in each of 300 segments.
  Bytes iptc;
  // Ten thousand datasets of 6 bytes make 60000, which still fits into one segment with the
  // headers.
  for (int i = 0; i < 10000; ++i) iptc.insert(iptc.end(), {0x1C, 2, 25, 0, 1, 'k'});
  const Bytes payload = App13(Block(0x0404, "", iptc));
  TJpegBuilder b;
  for (int i = 0; i < 300; ++i) b.Segment(0xED, payload);
  b.Frame(8, 8).Scan();
  const auto start = std::chrono::steady_clock::now();
  auto info = Load(b.Get());
  // The 300 segments hold three million keywords, so work that starts over from the first segment
  // each time another one arrives would show up here.
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 5.0 * kTimeLimitFactor);
  ASSERT_TRUE(info->HasIptc());
  auto* kw = dynamic_cast<TIptcStringTag*>(info->IptcData->GetTagByIndex(0));
  ASSERT_NE(kw, nullptr);
  // The values are stored in one text with a separator between neighbours, so three million values
  // have one separator fewer. Counting them avoids building a list of all the strings.
  EXPECT_EQ(CountChar(IptcValueSeparator, kw->StoredText()), 3000000 - 1);
  // Each source segment is kept separately, even though their datasets were merged into one tag.
  EXPECT_EQ(info->IptcData->SourceSegments.size(), 300u);
}
