// Loading files into the file model: extensions, empty and odd files, flags,
// the edited copies of the item lists and the queries of the box list.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/MediaFile.h"
#include "platform/FileTimes.h"
#include "platform/RuntimeText.h"
#include "support/BoxBuilder.h"
#include "support/FakeHost.h"
#include "support/ScratchDir.h"

namespace {

// VELTRANO_TEST_DATA is defined outside the code, as the folder that holds the test files.
std::string Fixture(const char* name) { return std::string(VELTRANO_TEST_DATA) + "/" + name; }

class MP4FileLoad : public ::testing::Test {
 protected:
  // The order matters: members are destroyed in reverse, so scoped, which is built on host, is
  // gone before host is.
  TFakeHost host;
  TScopedHost scoped{host};
  TScratchDir dir;

  // copy_file raises if the target exists, so a name serves once per test. A folder within the
  // name has to be created first, as the extension test does for dir.mp4.
  std::string CopyFixture(const char* fixture, const std::string& name) {
    const std::string to = dir.File(name);
    std::filesystem::copy_file(Fixture(fixture), to);
    return to;
  }
};

TEST_F(MP4FileLoad, H264AacMp4) {
  TMP4File f;
  ASSERT_TRUE(f.LoadFile(Fixture("h264_aac.mp4")));
  EXPECT_EQ(f.FileName, Fixture("h264_aac.mp4"));
  EXPECT_EQ(f.FileSize, static_cast<int64_t>(std::filesystem::file_size(Fixture("h264_aac.mp4"))));
  EXPECT_TRUE(f.IsMP4);
  EXPECT_TRUE(f.HasFtyp);
  EXPECT_EQ(f.MajorBrand, "isom");
  EXPECT_TRUE(f.HasMoovAndMdat);
  // Agrees with the query below, which finds moov as the last box at the root.
  EXPECT_TRUE(f.MoovIsLast);
  EXPECT_TRUE(f.SizeMatches);
  EXPECT_EQ(f.Source, nullptr);  // the source is closed after loading
  EXPECT_EQ(f.GetLastRootAtom()->Type, "moov");
  // A track's name carries its number in brackets, so both searches give the same index while the
  // bare "trak" matches nothing and gives -1.
  EXPECT_EQ(f.FindAtomByName("trak[1]"), f.FindAtomByPath("\\\\moov\\trak[1]"));
  EXPECT_EQ(f.FindAtomByName("trak"), -1);
  EXPECT_TRUE(host.Messages.empty());
}

TEST_F(MP4FileLoad, ExtensionsChooseTheReaderWithoutRegardToCase) {
  struct Case { const char* name; bool boxes; };
  // What counts is the text after the last dot of the file's own name: "clip.mp4.bak" ends in bak,
  // and the dot in "dir.mp4/clip" belongs to the folder.
  const Case cases[] = {{"clip.MP4", true}, {"clip.Mov", true}, {"clip.3GP", true}, {"clip.mv4", true},
                        {"clip.m4v", false}, {"clip.mp4.bak", false}, {"clip", false}, {"clip.JPEG", false},
                        {"dir.mp4/clip", false}};
  std::filesystem::create_directory(dir.File("dir.mp4"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = CopyFixture("h264_aac.mp4", c.name);
    TMP4File f;
    // The bytes are the same video each time. Under a name that does not ask for boxes the load
    // still succeeds, but the box list stays empty and IsMP4 false.
    EXPECT_TRUE(f.LoadFile(path));
    EXPECT_EQ(f.IsMP4, c.boxes);
    EXPECT_EQ(f.Atoms.Empty(), !c.boxes);
  }
}

TEST_F(MP4FileLoad, AFileThatCannotBeOpenedGivesFalse) {
  TMP4File f;
  // One object takes both failures, a missing name and then a folder, and is still without boxes
  // or flags afterwards.
  EXPECT_FALSE(f.LoadFile(dir.File("missing.mp4")));
  EXPECT_FALSE(f.LoadFile(dir.Path()));
  EXPECT_TRUE(f.Atoms.Empty());
  EXPECT_FALSE(f.IsMP4);
}

TEST_F(MP4FileLoad, AnEmptyFileHasNoBoxes) {
  const std::string path = dir.File("empty.mp4");
  // A builder that was given no boxes writes a file of zero bytes.
  ASSERT_TRUE(TBoxBuilder().WriteFile(path));
  TMP4File f;
  ASSERT_TRUE(f.LoadFile(path));
  EXPECT_TRUE(f.Atoms.Empty());
  EXPECT_FALSE(f.HasFtyp);
  EXPECT_FALSE(f.MoovIsLast);
  // No boxes and no bytes still count as matching sizes, so an empty file is not reported as cut
  // short.
  EXPECT_TRUE(f.SizeMatches);
  EXPECT_FALSE(f.HasMoovAndMdat);
  EXPECT_EQ(f.MajorBrand, "");
  EXPECT_TRUE(host.Messages.empty());
}

TEST_F(MP4FileLoad, WithoutFtypTheBrandIsBytes8To11) {
  const std::string path = dir.File("noftyp.mov");
  // A box starts with four bytes of size and four of type, so the first content of "wide" lies at
  // bytes 8 to 11, where an ftyp box would hold its major brand. The two boxes take 16 bytes each
  // and fill the file, hence SizeMatches.
  ASSERT_TRUE(TBoxBuilder()
                  .Box("wide", [](auto& b) { b.Chars("qt  ").Zeros(4); })
                  .Box("mdat", [](auto& b) { b.Zeros(8); })
                  .WriteFile(path));
  TMP4File f;
  ASSERT_TRUE(f.LoadFile(path));
  EXPECT_FALSE(f.HasFtyp);
  // The two trailing spaces of "qt  " are not part of the brand as kept.
  EXPECT_EQ(f.MajorBrand, "qt");
  EXPECT_EQ(f.Atoms.Count(), 2u);
  EXPECT_TRUE(f.SizeMatches);
  EXPECT_FALSE(f.HasMoovAndMdat);
}

TEST_F(MP4FileLoad, FileSystemAndFileNameTimesFillSources6To8) {
  const std::string path = CopyFixture("h264_aac.mp4", "20210304_123456_clip.mp4");
  // 2020-01-02 03:04:05 UTC as the modification time.
  ASSERT_TRUE(platform::SetFileTimesUTC(path, EncodeDate(2020, 1, 2) + EncodeTime(3, 4, 5, 0)).AccessAndModificationSet);
  TMP4File f;
  // Set before loading to show that the load fills in the slot's value and leaves its label.
  f.TimeTub.Source(kTimeFileModified)->Label = "kept";
  ASSERT_TRUE(f.LoadFile(path));
  EXPECT_EQ(f.TimeTub.GetTime(kTimeFileModified).Value, platform::GetFileModificationTime(path));
  EXPECT_EQ(f.TimeTub.GetTime(kTimeFileModified).Label, "kept");
  EXPECT_NE(f.TimeTub.GetTime(kTimeFileModified).Value, 0.0);
  const double created = platform::GetFileCreationTime(path);
  // A creation time of -1.0 means that none could be had; the slot then holds 0.0, the value for
  // no time, and not the -1.0.
  EXPECT_EQ(f.TimeTub.GetTime(kTimeFileCreated).Value, created == -1.0 ? 0.0 : created);
  // The digits 20210304_123456 are read as 2021-03-04 12:34:56, with the "_clip" after them
  // ignored.
  EXPECT_DOUBLE_EQ(f.TimeTub.GetTime(kTimeFileName).Value, EncodeDate(2021, 3, 4) + EncodeTime(12, 34, 56, 0));

  TMP4File plain;
  ASSERT_TRUE(plain.LoadFile(CopyFixture("h264_aac.mp4", "clip.mp4")));
  // A name without a date in it leaves the slot at 0.0.
  EXPECT_EQ(plain.TimeTub.GetTime(kTimeFileName).Value, 0.0);
}

TEST_F(MP4FileLoad, NewObjectsStartCleared) {
  TMP4File f;
  EXPECT_EQ(f.PixelAspect, 1.0);
  EXPECT_FALSE(f.IsMP4 || f.HasPRIM || f.MoovIsLast || f.SizeMatches || f.HasFtyp || f.HasMoovAndMdat ||
               f.TimeChanged || f.GeotagChanged || f.HasGeotag || f.CopyValidated);
  // Unsigned numbers, so one sum covers them: no negative value can cancel another out.
  EXPECT_EQ(f.Width + f.Height + f.Timescale + f.Orientation, 0u);
  EXPECT_EQ(f.VideoSample.Width, 0);
  EXPECT_FALSE(f.Geotag.Valid);
  for (int n = 20; n <= 23; ++n) EXPECT_FALSE(f.GeotagTub.GetGeotag(n).Valid);
  TAtom a;
  EXPECT_EQ(a.TrackID, -1);
  EXPECT_EQ(a.SoundVersion, -1);
  EXPECT_EQ(a.LargeSize, 0u);
  // The type starts as four zero bytes, not as an empty string, so it has the length of a real box
  // type from the start.
  EXPECT_EQ(a.Type, std::string(4, '\0'));
  EXPECT_TRUE(a.Handler.empty());
  EXPECT_FALSE(a.Leaf || a.Expanded);
  EXPECT_TRUE(a.OriginalBytes.empty() && a.ModifiedBytes.Empty() && a.SpecificData.Empty());
}

TEST_F(MP4FileLoad, EditedListsAreCopiesWithTheirOwnIndexes) {
  TMP4File f;
  for (const char* key : {"com.apple.quicktime.creationdate", "com.apple.quicktime.make"}) {
    TMetaData& m = f.MetaItems.Add();
    m.Key = key;
    m.Namespace = "mdta";
    m.DataType = 1;
    // A value no copy should have: the indexes 0 and 1 expected below can then come only from the
    // cloning, which numbers the copies by their place in the list.
    m.Index = 77;
    m.UnderUdta = true;
    // Only the first four bytes of the key become the value, "com." for both items.
    m.Value.WriteBuffer(key, 4);
  }
  f.UdtaItems.Add().Name = "\xC2\xA9xyz";
  f.UdtaItems[0].Value.WriteBuffer("+1+2/", 5);
  f.XtraItems.Add().Name = "WM/Category";
  f.UdtaMetaItems.Add().Key = "\xC2\xA9too";

  f.CloneMetaItems();
  f.CloneUdtaItems();
  f.CloneXtraItems();
  f.CloneUdtaMetaItems();
  ASSERT_EQ(f.MetaItemsEdited.Count(), 2u);
  EXPECT_EQ(f.MetaItemsEdited[1].Key, "com.apple.quicktime.make");
  EXPECT_EQ(f.MetaItemsEdited[1].Namespace, "mdta");
  EXPECT_TRUE(f.MetaItemsEdited[1].UnderUdta);
  EXPECT_EQ(f.MetaItemsEdited[0].Index, 0u);
  EXPECT_EQ(f.MetaItemsEdited[1].Index, 1u);
  EXPECT_EQ(f.UdtaItemsEdited[0].Index, 0u);
  EXPECT_EQ(f.XtraItemsEdited[0].Name, "WM/Category");
  EXPECT_EQ(f.UdtaMetaItemsEdited[0].Key, "\xC2\xA9too");

  // Changing a copy leaves the item as read alone.
  f.MetaItemsEdited[0].Value.Clear();
  // One copy is changed by replacing its content and the next by writing through its data pointer;
  // a buffer shared with the original would show up in either.
  f.MetaItemsEdited[0].Value.WriteBuffer("XXXXXX", 6);
  f.UdtaItemsEdited[0].Value.Data()[0] = '-';
  EXPECT_EQ(f.MetaItems[0].Value.Vector(), (std::vector<uint8_t>{'c', 'o', 'm', '.'}));
  EXPECT_EQ(f.UdtaItems[0].Value.Vector()[0], '+');
  // Cloning numbers the copies only; the item as read keeps its 77.
  EXPECT_EQ(f.MetaItems[0].Index, 77u);
}

TEST_F(MP4FileLoad, GetTimeLeavesTheRecordAloneForNumbersWithoutASlot) {
  TTimeTub tub;
  // Each slot gets a value of its own, such as 101 for slot 1, so a number that led to the wrong
  // slot would show in the last loop.
  for (int n : {kTimeHeader, kTimeQtCreation, kTimeFileModified, kTimeFileCreated, kTimeFileName, kTimeNikonOriginal,
                 kTimeNikonGps, kTimeExifGps}) tub.Source(n)->Value = 100.0 + n;
  // Gaps between the slots, a negative number and one past them: Source gives nullptr for each,
  // and GetTime leaves the caller's record as it was.
  for (int n : {4, 12, 0, 2, -1, 20}) {
    SCOPED_TRACE(n);
    TVideoTime t;
    t.Value = 42.0;
    t.Label = "mine";
    tub.GetTime(n, t);
    EXPECT_EQ(t.Value, 42.0);
    EXPECT_EQ(t.Label, "mine");
    EXPECT_EQ(tub.Source(n), nullptr);
  }
  for (int n : {kTimeHeader, kTimeQtCreation, kTimeFileModified, kTimeFileCreated, kTimeFileName, kTimeNikonOriginal,
                 kTimeNikonGps, kTimeExifGps}) EXPECT_EQ(tub.GetTime(n).Value, 100.0 + n);

  TGeotagTub geo;
  geo.Source(kPlaceAppleIso6709)->Lat = 52.0;
  TGeotag g;
  g.Lat = 1.0;
  // 19 and 24 lie just outside the places 20 to 23, so g keeps its latitude of 1.0 through both
  // calls.
  geo.GetGeotag(19, g);
  geo.GetGeotag(24, g);
  EXPECT_EQ(g.Lat, 1.0);
  geo.GetGeotag(kPlaceAppleIso6709, g);
  EXPECT_EQ(g.Lat, 52.0);
}

TEST_F(MP4FileLoad, FileListFindsFilesById) {
  TMP4List list;
  // The IDs hold a duplicate (1) and a gap (2). FindByID gives the first match or nullptr, while
  // GetMP4 goes by position: GetMP4(2) is the second file with ID 1.
  for (int id : {0, 1, 1, 3}) list.Add().FileID = id;
  list[0].FileName = "/a/Clip.mp4";
  EXPECT_EQ(list.FindByID(1), list.Get(1));
  EXPECT_EQ(list.FindByID(3), list.Get(3));
  EXPECT_EQ(list.FindByID(2), nullptr);
  EXPECT_EQ(list.GetMP4(2), list.Get(2));
  EXPECT_EQ(list.GetMP4(4), nullptr);
  EXPECT_EQ(list.GetMP4(-1), nullptr);
  // Only the two GetMP4 calls out of range write to the log; the ID that FindByID missed does not.
  ASSERT_EQ(host.Log.size(), 2u);
  EXPECT_EQ(host.Log[0], "In GetMP4, error: 4");
  EXPECT_EQ(host.Log[1], "In GetMP4, error: -1");
  EXPECT_TRUE(list.ContainsFile("/a/Clip.mp4"));
  // File names are compared with regard to case.
  EXPECT_FALSE(list.ContainsFile("/a/clip.mp4"));
}

TEST_F(MP4FileLoad, BoxSearchByPathText) {
  const std::string path = dir.File("search.mp4");
  ASSERT_TRUE(TBoxBuilder()
                  .Box("moov", [](auto& m) {
                    m.Trak(1, "vide");
                    m.Box("udta", [](auto& u) { u.Box("\xA9xyz", [](auto& x) { x.Zeros(4); }); });
                  })
                  .WriteFile(path));
  TMP4File f;
  ASSERT_TRUE(f.LoadFile(path));
  std::vector<TAtom*> found;
  // The type is stored with © as the single byte A9, while the search text spells it C2 A9. The
  // flag true makes the search ignore case; with false, "TRAK[1]\\" below finds nothing.
  f.GetAtomsByPath("UDTA\\\xC2\xA9XYZ", true, found);  // the path as UTF-8, any case
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->Type, "\xA9xyz");
  found.clear();
  // With its closing backslash the text matches the boxes below the track at any depth, but not
  // the track itself.
  f.GetAtomsByPath("trak[1]\\", false, found);
  EXPECT_EQ(found.size(), 3u);  // tkhd, mdia, mdia\hdlr
  found.clear();
  f.GetAtomsByPath("TRAK[1]\\", false, found);
  EXPECT_TRUE(found.empty());

  TMemoryStream bytes;
  // Loading closes the source, and LoadAtomBytes reads from it, so it has to be opened again
  // first.
  f.Source = std::make_unique<TFileReadStream>(path);
  f.LoadAtomBytes(bytes, static_cast<size_t>(f.FindAtomByPath("\\\\moov\\udta")));
  f.Source.reset();
  EXPECT_EQ(bytes.Vector(), f.Atoms[static_cast<size_t>(f.FindAtomByPath("\\\\moov\\udta"))].OriginalBytes.ToVector());
  // Eight bytes of udta header, eight of the inner box's header and its four zeros.
  EXPECT_EQ(bytes.Size(), 20);
}

TEST_F(MP4FileLoad, SortOrdersOfTheBoxList) {
  TAtom a, b;
  a.Position = 10;
  b.Position = 20;
  a.OriginalIndex = 5;
  b.OriginalIndex = 2;
  // Comparing positions gives only -1, 0 or 1, whereas the original indexes give their difference,
  // here 5 - 2 = 3. Callers should rely on the sign alone.
  EXPECT_EQ(CompareAtomsByPosition(a, b), -1);
  EXPECT_EQ(CompareAtomsByPosition(b, a), 1);
  EXPECT_EQ(CompareAtomsByPosition(a, a), 0);
  EXPECT_EQ(CompareAtomsByOriginalIndex(a, b), 3);
}

}  // namespace
