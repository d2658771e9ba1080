// The box tree reader on files built from bytes: order, skips, track ids,
// handlers, key numbers, paths, bounds and the shared bytes under moov.
#include <gtest/gtest.h>

#include "model/MediaFile.h"
#include "support/BoxBuilder.h"
#include "support/FakeHost.h"
#include "support/ScratchDir.h"

namespace {

// Gives a test one reader, a scratch folder and a fake host that collects log lines and messages.
// The order of the members matters: scoped is built from host, so host must be declared before it
// and is destroyed after it.
class BoxReader : public ::testing::Test {
 protected:
  TFakeHost host;
  TScopedHost scoped{host};
  TScratchDir dir;
  TMP4File file;

  // Writes the bytes as a ".mp4" file and loads it.
  TMP4File& Load(const TBoxBuilder& b, const std::string& name = "built.mp4") {
    // Kept so that tests can read the file's bytes again or look for its name in the log.
    path = dir.File(name);
    EXPECT_TRUE(b.WriteFile(path));
    EXPECT_TRUE(file.LoadFile(path));
    return file;
  }
  // Finds a box of the loaded file. A missing one is recorded as a failure and an empty atom is
  // returned, so the test goes on to its other checks; that atom is static because a reference to
  // it leaves the function.
  const TAtom& At(const std::string& fullPath) {
    const int64_t i = file.FindAtomByPath(fullPath);
    EXPECT_GE(i, 0) << fullPath;
    static TAtom none;
    return i < 0 ? none : file.Atoms[static_cast<size_t>(i)];
  }
  // Records no failure, which makes it the one to use for boxes that must be absent.
  bool Has(const std::string& fullPath) const { return file.FindAtomByPath(fullPath) >= 0; }
  std::vector<std::string> Paths() const {
    std::vector<std::string> p;
    for (const auto& a : file.Atoms) p.push_back(a->FullPath);
    return p;
  }
  std::string path;
};

// The file type box that starts the test files: 8 bytes of header and 16 of data, so the next box
// begins at offset 24.
TBoxBuilder Ftyp() {
  TBoxBuilder b;
  b.Box("ftyp", [](auto& f) { f.Chars("isom").BE32(512).Chars("isomiso2"); });
  return b;
}

// The list is breadth first: the roots in file order, then their children, then the grandchildren.
// So mdat comes before mvhd, although mvhd stands earlier in the file, and the children of trak[1]
// come before those of trak[2].
TEST_F(BoxReader, ListsRootsThenEachGenerationInParentOrder) {
  auto b = Ftyp();
  b.Box("moov", [](auto& m) {
    m.FullBox("mvhd", 0, 0, [](auto& v) { v.Zeros(96); });
    m.Trak(1, "vide", [](auto& mdia) { mdia.Box("minf", [](auto& minf) { minf.FullBox("vmhd", 0, 1, [](auto& v) { v.Zeros(8); }); }); });
    m.Trak(2, "soun");
    // The text is preceded by its 16-bit length, 4, and a 16-bit language code.
    m.Box("udta", [](auto& u) { u.Box("\xA9" "xyz", [](auto& x) { x.BE16(4).BE16(0).Chars("+1+2"); }); });
  });
  b.Box("mdat", [](auto& d) { d.Zeros(20); });
  Load(b);

  const std::vector<std::string> want = {
      "\\\\ftyp", "\\\\moov", "\\\\mdat",
      "\\\\moov\\mvhd", "\\\\moov\\trak[1]", "\\\\moov\\trak[2]", "\\\\moov\\udta",
      "\\\\moov\\trak[1]\\tkhd", "\\\\moov\\trak[1]\\mdia", "\\\\moov\\trak[2]\\tkhd", "\\\\moov\\trak[2]\\mdia",
      "\\\\moov\\udta\\\xA9xyz",
      "\\\\moov\\trak[1]\\mdia\\hdlr", "\\\\moov\\trak[1]\\mdia\\minf", "\\\\moov\\trak[2]\\mdia\\hdlr",
      "\\\\moov\\trak[1]\\mdia\\minf\\vmhd"};
  EXPECT_EQ(Paths(), want);

  for (size_t i = 0; i < file.Atoms.Count(); ++i) {
    const TAtom& a = file.Atoms[i];
    SCOPED_TRACE(a.FullPath);
    EXPECT_EQ(a.OriginalIndex, static_cast<int64_t>(i));
    // Holds for leaves too, not just for boxes that have children.
    EXPECT_TRUE(a.Expanded);
    if (a.ParentIndex >= 0) {
      const TAtom& p = file.Atoms[static_cast<size_t>(a.ParentIndex)];
      EXPECT_EQ(a.ParentType, p.Type);
      EXPECT_EQ(a.ParentPath, p.FullPath.substr(0, p.FullPath.size()) + "\\");
      // A child must lie wholly inside its parent's data and so cannot overlap the parent's
      // header.
      EXPECT_GE(a.Position, p.DataStart);
      EXPECT_LE(a.DataEnd, p.DataEnd);
    } else {
      EXPECT_EQ(a.ParentPath, "");
      EXPECT_EQ(a.ParentType, "");
    }
    // EndOffset is the last byte of the box, while DataEnd is one past it. For the ftyp at 0 with
    // size 24 they are 23 and 24.
    EXPECT_EQ(a.EndOffset, a.Position + a.Size - 1);
    EXPECT_EQ(a.DataStart, a.Position + 8);
    EXPECT_EQ(a.DataSize, a.Size - 8);
  }

  // Track ids and handlers reach every box of a track.
  EXPECT_EQ(At("\\\\moov\\trak[1]").TrackID, 1);
  EXPECT_EQ(At("\\\\moov\\trak[1]\\mdia\\minf\\vmhd").TrackID, 1);
  EXPECT_EQ(At("\\\\moov\\trak[2]\\mdia\\hdlr").TrackID, 2);
  EXPECT_EQ(At("\\\\moov\\trak[1]\\mdia").Handler, "vide");
  EXPECT_EQ(At("\\\\moov\\trak[1]\\mdia\\minf\\vmhd").Handler, "vide");
  EXPECT_EQ(At("\\\\moov\\trak[2]\\mdia\\hdlr").Handler, "soun");
  // The reader leaves the trak itself without a handler; the track handler
  // decoder then gives it the handler type of its mdia/hdlr.
  EXPECT_EQ(At("\\\\moov\\trak[1]").Handler, "vide");
  // Boxes outside a trak keep -1.
  EXPECT_EQ(At("\\\\moov\\mvhd").TrackID, -1);
  ASSERT_EQ(file.TrakInfos.Count(), 2u);
  EXPECT_EQ(file.TrakInfos[0].TrackID, 1u);
  EXPECT_EQ(file.TrakInfos[1].TrackID, 2u);
  // Looks up by id and not by index: id 2 is the entry at index 1.
  EXPECT_EQ(file.TrakInfos.FindByTrackID(2), file.TrakInfos.Get(1));

  // Leaves get no children, also when their bytes look like boxes.
  EXPECT_TRUE(At("\\\\moov\\udta\\\xA9xyz").Leaf);
  EXPECT_TRUE(At("\\\\moov\\mvhd").Leaf);
  EXPECT_FALSE(At("\\\\moov\\udta").Leaf);

  // The distance runs to the next box by file position and not by list order. After moov that is
  // its first child mvhd, 8 bytes on; ftyp's 24 leads to moov, and the last box, mdat, has 0.
  EXPECT_EQ(At("\\\\moov").NextDistance, 8);
  EXPECT_EQ(At("\\\\mdat").NextDistance, 0);
  EXPECT_EQ(At("\\\\ftyp").NextDistance, 24);
  EXPECT_TRUE(file.SizeMatches);
  EXPECT_FALSE(file.MoovIsLast);
  EXPECT_TRUE(host.Messages.empty());
}

// Boxes below a root moov are views into one buffer, while boxes elsewhere hold no bytes. The moov
// nested in free checks that the rule goes by the full path and not by the type.
TEST_F(BoxReader, BytesUnderARootMoovAreHeldOnceAndShared) {
  auto b = Ftyp();
  b.Box("moov", [](auto& m) {
    m.FullBox("mvhd", 0, 0, [](auto& v) { v.Zeros(96); });
    m.Trak(7, "vide");
  });
  b.Box("free", [](auto& f) { f.Box("moov", [](auto& m) { m.Box("PRIM", [](auto& p) { p.Zeros(8); }); }); });
  Load(b);
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  const TAtom& moov = At("\\\\moov");
  // The root moov itself carries no bytes, although the buffer its children share spans it.
  EXPECT_TRUE(moov.OriginalBytes.empty());
  const std::vector<uint8_t>* shared = nullptr;
  int under = 0;
  for (const auto& a : file.Atoms) {
    // A prefix test. Its closing backslash leaves out moov itself, and \\free\moov does not begin
    // this way.
    if (a->FullPath.rfind("\\\\moov\\", 0) != 0) {
      EXPECT_TRUE(a->OriginalBytes.empty()) << a->FullPath;
      continue;
    }
    ++under;
    SCOPED_TRACE(a->FullPath);
    ASSERT_EQ(a->OriginalBytes.size(), a->Size);
    EXPECT_EQ(a->OriginalBytes.ToVector(),
              std::vector<uint8_t>(bytes.begin() + a->Position, bytes.begin() + a->Position + a->Size));
    // The first box met sets the buffer that the later ones must share.
    if (!shared) shared = a->OriginalBytes.SharedBuffer();
    EXPECT_EQ(a->OriginalBytes.SharedBuffer(), shared);
    EXPECT_TRUE(a->ModifiedBytes.Empty());
    // With no modified bytes, the current bytes are the original ones at the same address and not
    // a copy.
    EXPECT_EQ(a->CurrentBytes().data(), a->OriginalBytes.data());
  }
  EXPECT_EQ(under, 5);  // mvhd, trak, tkhd, mdia, hdlr; none of the free box
  ASSERT_NE(shared, nullptr);
  // The buffer covers the whole moov with its 8-byte header, so an offset in it is the file
  // position less moov's position.
  EXPECT_EQ(shared->size(), moov.Size);
  // The old moov inside free is read as boxes too (its PRIM box is found).
  EXPECT_TRUE(Has("\\\\free\\moov\\PRIM"));
}

TEST_F(BoxReader, A64BitSizeBelow4GiBBecomesTheSizeAndChildrenStart16BytesIn) {
  auto b = Ftyp();
  b.LargeBox("moov", [](auto& m) { m.FullBox("mvhd", 0, 0, [](auto& v) { v.Zeros(96); }); });
  b.Box("free", [](auto& f) { f.Zeros(4); });
  Load(b);
  const TAtom& moov = At("\\\\moov");
  // The header is 16 bytes and mvhd is 108 (8 of header, 4 of version and flags, 96 of data), 124
  // in all. That fits in 32 bits, so Size takes the value over instead of keeping the marker 1.
  EXPECT_EQ(moov.LargeSize, 16u + 108u);
  EXPECT_EQ(moov.Size, 16u + 108u);
  EXPECT_EQ(moov.DataStart, moov.Position + 16);
  EXPECT_EQ(moov.DataEnd, moov.Position + 124);
  // A child looked for 8 bytes in would be read from the 64-bit size field.
  EXPECT_EQ(At("\\\\moov\\mvhd").Position, moov.Position + 16);
  EXPECT_TRUE(Has("\\\\free"));
  EXPECT_TRUE(file.SizeMatches);
  EXPECT_TRUE(host.LogContains("Extended size moovin "));
  EXPECT_EQ(At("\\\\moov\\mvhd").OriginalBytes.size(), 108u);
}

// In the format a size of 0 means that the box runs to the end of the file. This reader does not
// list such a box, and the checks below follow from that.
TEST_F(BoxReader, ALastRootBoxOfSizeZeroIsDroppedAndTheRestStays) {
  auto b = Ftyp();
  b.Box("moov", [](auto& m) { m.FullBox("mvhd", 0, 0, [](auto& v) { v.Zeros(96); }); });
  b.Box("mdat", [](auto& d) { d.Zeros(32); }, 0);
  Load(b);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"\\\\ftyp", "\\\\moov", "\\\\moov\\mvhd"}));
  // With mdat out of the list, moov is the last root that was read.
  EXPECT_TRUE(file.MoovIsLast);
  // The listed roots add up to less than the file's length, and that is also what the log line
  // reports.
  EXPECT_FALSE(file.SizeMatches);
  EXPECT_FALSE(file.HasMoovAndMdat);
  EXPECT_TRUE(host.LogContains("Calced<>Read in: " + path));
}

// The box is a bare header that ends exactly at the end of the file, so a loop bound that is off
// by one would lose it.
TEST_F(BoxReader, ALastRootBoxOfExactlyEightBytesIsRead) {
  auto b = Ftyp();
  b.Box("moov", [](auto& m) { m.FullBox("mvhd", 0, 0, [](auto& v) { v.Zeros(96); }); });
  b.Box("free");
  Load(b);
  EXPECT_TRUE(Has("\\\\free"));
  EXPECT_EQ(At("\\\\free").Size, 8u);
  EXPECT_TRUE(file.SizeMatches);
  EXPECT_FALSE(file.MoovIsLast);
}

TEST_F(BoxReader, MetaInIsoAndQuickTimeFormBothStartWithHdlr) {
  auto b = Ftyp();
  b.Box("moov", [](auto& m) {
    m.Box("udta", [](auto& u) {
      u.FullBox("meta", 0, 0, [](auto& meta) {  // ISO: version and flags first
        meta.Hdlr("mdir");
        meta.Box("ilst", [](auto& il) { il.Box("\xA9too", [](auto& t) { t.Box("data", [](auto& d) { d.BE32(1).BE32(0).Chars("x"); }); }); });
      });
    });
    m.Box("meta", [](auto& meta) {  // QuickTime: hdlr at once
      meta.Hdlr("mdta");
      meta.Box("keys", [](auto& k) {
        // Version and flags, then the number of entries.
        k.BE32(0).BE32(3);
        for (const char* key : {"com.apple.quicktime.creationdate", "com.apple.quicktime.make", "x"})
          k.Box("mdta", [&](auto& e) { e.Chars(key); });
      });
      meta.Box("ilst", [](auto& il) {
        // The length must be given, because a string made from the bare literal would end at its
        // first zero byte. Item 2 is written before item 1 to show that the name comes from the
        // type and not from the place in the list.
        il.Box(std::string("\0\0\0\x02", 4), [](auto& item) { item.Box("data", [](auto& d) { d.BE32(1).BE32(0).Chars("Veltrano"); }); });
        il.Box(std::string("\0\0\0\x01", 4), [](auto& item) { item.Box("data", [](auto& d) { d.BE32(1).BE32(0).Chars("2021"); }); });
      });
    });
  });
  Load(b);
  EXPECT_TRUE(Has("\\\\moov\\udta\\meta\\hdlr"));
  EXPECT_TRUE(Has("\\\\moov\\udta\\meta\\ilst\\\xA9too\\data"));
  EXPECT_TRUE(Has("\\\\moov\\meta\\hdlr"));
  // keys entries are numbered in order; key-indexed items carry the number.
  for (const char* n : {"1", "2", "3"}) {
    SCOPED_TRACE(n);
    const TAtom& e = At(std::string("\\\\moov\\meta\\keys\\") + n);
    EXPECT_EQ(e.Type, n);
    // Type holds the number while TypeNum keeps the four characters that are in the file.
    EXPECT_EQ(e.TypeNum, FourCC("mdta"));
  }
  const TAtom& item = At("\\\\moov\\meta\\ilst\\2");
  EXPECT_EQ(item.Type, "2");
  EXPECT_EQ(item.TypeNum, 2u);
  EXPECT_TRUE(Has("\\\\moov\\meta\\ilst\\2\\data"));
  EXPECT_TRUE(Has("\\\\moov\\meta\\ilst\\1\\data"));
}

TEST_F(BoxReader, KeyNumbersAreNotCutToFourCharacters) {
  // 10000 is the first number with five digits, so it shows whether the text of Type is cut to the
  // length of an ordinary type. 9999 is the last that would fit.
  constexpr uint32_t kCount = 10001;
  auto b = Ftyp();
  b.Box("moov", [](auto& m) {
    m.Box("meta", [](auto& meta) {
      meta.Hdlr("mdta");
      meta.Box("keys", [](auto& k) {
        k.BE32(0).BE32(kCount);
        for (uint32_t i = 0; i < kCount; ++i) k.Box("mdta", [](auto& e) { e.Chars("k"); });
      });
      meta.Box("ilst", [](auto& il) {
        // Here the number comes from the item's four type bytes, while in keys it comes from
        // counting, so both ways are tested past four digits.
        for (uint32_t n : {9999u, 10000u, 10001u})
          il.Box(FourCCText(n), [](auto& item) { item.Box("data", [](auto& d) { d.BE32(1).BE32(0).Chars("v"); }); });
      });
    });
  });
  Load(b);
  EXPECT_EQ(At("\\\\moov\\meta\\keys\\10000").Type, "10000");
  EXPECT_EQ(At("\\\\moov\\meta\\keys\\10001").Type, "10001");
  EXPECT_EQ(At("\\\\moov\\meta\\ilst\\10000").Type, "10000");
  EXPECT_EQ(At("\\\\moov\\meta\\ilst\\10001").Type, "10001");
  EXPECT_EQ(At("\\\\moov\\meta\\ilst\\9999").Type, "9999");
}

TEST_F(BoxReader, TrackIdOfAVersion1TrackHeaderComesFromOffset28) {
  auto b = Ftyp();
  b.Box("moov", [](auto& m) {
    // The id follows 8 bytes of header, 4 of version and flags and two 8-byte times, hence offset
    // 28; in version 0 it is at 20. 0x01020304 is 16909060, and its four different bytes would
    // reveal a wrong offset or byte order.
    m.Box("trak", [](auto& t) { t.Tkhd(1, 0x01020304); });
    m.Box("trak", [](auto& t) { t.Tkhd(0, 9); });
  });
  Load(b);
  EXPECT_EQ(At("\\\\moov\\trak[16909060]").TrackID, 16909060);
  EXPECT_EQ(At("\\\\moov\\trak[16909060]\\tkhd").TrackID, 16909060);
  EXPECT_EQ(At("\\\\moov\\trak[9]\\tkhd").TrackID, 9);
}

// An audio sample entry (QuickTime sound description) of the given version.
void SoundEntry(TBoxBuilder& b, uint16_t version, const std::string& childType) {
  // Before its child the entry has 6 + 2 + 2 + 18 = 28 bytes of fields. Version 1 adds 16 to make
  // 44, and version 2 adds 36 to make 64.
  b.Box("mp4a", [&](auto& e) {
    e.Zeros(6).BE16(1);        // reserved, data reference index
    e.BE16(version).Zeros(18);  // version at offset 16 of the entry, then 18 more header bytes (28 in all)
    if (version == 1) e.Zeros(16);
    if (version == 2) e.Zeros(36);
    e.Box(childType, [](auto& c) { c.Zeros(4); });
  });
}

// Three entries of different versions stand in one stsd, so a version kept from an earlier entry
// would put the search for the next child at the wrong offset.
TEST_F(BoxReader, EachSoundEntryTakesItsOwnVersionAndSkip) {
  auto b = Ftyp();
  b.Box("moov", [](auto& m) {
    m.Trak(1, "soun", [](auto& mdia) {
      mdia.Box("minf", [](auto& minf) {
        minf.Box("stbl", [](auto& stbl) {
          stbl.FullBox("stsd", 0, 0, [](auto& sd) {
            sd.BE32(3);
            SoundEntry(sd, 0, "esds");
            SoundEntry(sd, 1, "wave");
            SoundEntry(sd, 2, "chan");
          });
        });
      });
    });
  });
  Load(b);
  std::vector<const TAtom*> entries;
  // The three entries have the same path, and a lookup by path could not tell them apart, so they
  // are collected by parent type in file order.
  for (const auto& a : file.Atoms)
    if (a->ParentType == "stsd") entries.push_back(a.get());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0]->SoundVersion, 0);
  EXPECT_EQ(entries[1]->SoundVersion, 1);
  EXPECT_EQ(entries[2]->SoundVersion, 2);
  const std::string stbl = "\\\\moov\\trak[1]\\mdia\\minf\\stbl\\stsd\\mp4a\\";
  EXPECT_TRUE(Has(stbl + "esds"));
  EXPECT_TRUE(Has(stbl + "wave"));
  EXPECT_TRUE(Has(stbl + "chan"));
  // The child starts after the entry's 8-byte box header and the fields of its version.
  EXPECT_EQ(At(stbl + "wave").Position, entries[1]->Position + 8 + 44);
  EXPECT_EQ(At(stbl + "chan").Position, entries[2]->Position + 8 + 64);
  EXPECT_EQ(At(stbl + "chan").Handler, "soun");
}

// A video entry has 78 bytes of fields before its first child, and a uuid box has its 16-byte
// identifier there.
TEST_F(BoxReader, VideoEntrySkips78AndUuidSkips16) {
  auto b = Ftyp();
  b.Box("moov", [](auto& m) {
    m.Trak(1, "vide", [](auto& mdia) {
      mdia.Box("minf", [](auto& minf) {
        minf.Box("stbl", [](auto& stbl) {
          stbl.FullBox("stsd", 0, 0, [](auto& sd) {
            sd.BE32(1);
            sd.Box("avc1", [](auto& e) {
              e.Zeros(78);
              e.Box("avcC", [](auto& c) { c.Raw({1, 0x64, 0, 0x0A}); });
            });
          });
        });
      });
    });
    m.Box("uuid", [](auto& u) {
      // Exactly 16 characters, standing in the place of the identifier.
      u.Chars("0123456789abcdef");
      u.Box("abcd", [](auto& c) { c.Zeros(2); });
    });
  });
  Load(b);
  const TAtom& avcc = At("\\\\moov\\trak[1]\\mdia\\minf\\stbl\\stsd\\avc1\\avcC");
  EXPECT_EQ(avcc.Handler, "vide");
  // The version belongs to sound entries, so it stays 0 for a video one.
  EXPECT_EQ(At("\\\\moov\\trak[1]\\mdia\\minf\\stbl\\stsd\\avc1").SoundVersion, 0);
  EXPECT_EQ(At("\\\\moov\\uuid\\abcd").Position, At("\\\\moov\\uuid").Position + 8 + 16);
  EXPECT_TRUE(host.Log.empty() || !host.LogContains("weird handler"));
}

// The handler is neither "vide" nor "soun", so the reader has no known skip for the entry and logs
// its type and the file.
TEST_F(BoxReader, AnUnexpectedSampleEntryHandlerIsLogged) {
  auto b = Ftyp();
  b.Box("moov", [](auto& m) {
    m.Trak(1, "tmcd", [](auto& mdia) {
      // stsd stands right under mdia, without minf and stbl. That is enough here, because the log
      // line depends on the entry and its handler and not on the full path.
      mdia.FullBox("stsd", 0, 0, [](auto& sd) {
        sd.BE32(1);
        sd.Box("tmcd", [](auto& e) { e.Box("name", [](auto& n) { n.Zeros(4); }); });
      });
    });
  });
  Load(b);
  EXPECT_TRUE(host.LogContains("tmcd weird handler in: " + path));
}

// Two ways for a list of children to end early: a type with a character that is not allowed, and
// an item number that keys does not have. In both, a well-formed box behind the bad one must stay
// unread.
TEST_F(BoxReader, AControlCharacterOrAnUnknownKeyEndsTheChildren) {
  auto b = Ftyp();
  b.Box("moov", [](auto& m) {
    m.Box("udta", [](auto& u) {
      u.Box("good", [](auto& x) { x.Zeros(1); });
      // The literal is split because "d" is a hex digit and would otherwise become part of the
      // \x01 escape.
      u.Box("ba\x01" "d", [](auto& x) { x.Zeros(1); });
      u.Box("late", [](auto& x) { x.Zeros(1); });
    });
    m.Box("meta", [](auto& meta) {
      meta.Hdlr("mdta");
      meta.Box("keys", [](auto& k) { k.BE32(0).BE32(1).Box("mdta", [](auto& e) { e.Chars("k"); }); });
      meta.Box("ilst", [](auto& il) {
        il.Box(FourCCText(1), [](auto& item) { item.Zeros(1); });
        // keys has one entry, so 5 names no key. The item after it uses the valid number 1 again
        // and still must not be listed, which leaves one item.
        il.Box(FourCCText(5), [](auto& item) { item.Zeros(1); });
        il.Box(FourCCText(1), [](auto& item) { item.Zeros(2); });
      });
    });
  });
  Load(b);
  EXPECT_TRUE(Has("\\\\moov\\udta\\good"));
  EXPECT_FALSE(Has("\\\\moov\\udta\\late"));
  EXPECT_TRUE(Has("\\\\moov\\meta\\ilst\\1"));
  int items = 0;
  for (const auto& a : file.Atoms) items += a->ParentType == "ilst";
  EXPECT_EQ(items, 1);
}

// A size below 8 cannot even cover the box header. It ends the children of udta, while moov goes
// on with its next child, since udta's own size is right. The "xml " and "rle " cases show that a
// special type does not get round the minimum.
TEST_F(BoxReader, SizesBelowEightNeverPassAndTheWalkMovesOn) {
  struct Case { const char* what; uint32_t size; const char* type; };
  const Case cases[] = {{"size 0", 0, "abcd"}, {"size 4", 4, "abcd"}, {"size 7", 7, "abcd"},
                        {"forced-valid size 0", 0, "xml "}, {"forced-valid size 3", 3, "rle "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh reader for each case, so that nothing read for the previous one can satisfy the
    // checks.
    TMP4File f;
    auto b = Ftyp();
    b.Box("moov", [&](auto& m) {
      m.Box("udta", [&](auto& u) {
        u.Box("good", [](auto& x) { x.Zeros(1); });
        // Written by hand as size, type and eight zero bytes, so the bad header is followed by
        // data inside udta.
        u.BE32(c.size).Chars(c.type).Zeros(8);
      });
      m.Box("free", [](auto& x) { x.Zeros(1); });
    });
    const std::string p = dir.File("small.mp4");
    ASSERT_TRUE(b.WriteFile(p));
    ASSERT_TRUE(f.LoadFile(p));
    EXPECT_GE(f.FindAtomByPath("\\\\moov\\udta\\good"), 0);
    EXPECT_GE(f.FindAtomByPath("\\\\moov\\free"), 0);
    int underUdta = 0;
    for (const auto& a : f.Atoms) underUdta += a->ParentType == "udta";
    // Only "good" may be listed; the undersized box must not show up under any name.
    EXPECT_EQ(underUdta, 1);
  }
}

TEST_F(BoxReader, AChildThatDoesNotFitEndsItsParentAndWhatWasReadStays) {
  auto b = Ftyp();
  b.Box("moov", [](auto& m) {
    m.Box("udta", [](auto& u) {
      u.Box("good", [](auto& x) { x.Zeros(4); });
      // udta is 44 bytes in all, 8 of header and three children of 12, so a claim of 200 cannot
      // fit. "late" is lost with it, because the reader cannot tell where the next box begins.
      u.Box("long", [](auto& x) { x.Zeros(4); }, 200);  // claims more than udta holds
      u.Box("late", [](auto& x) { x.Zeros(4); });
    });
    m.Box("tail", [](auto& x) { x.Zeros(4); });
  });
  Load(b);
  EXPECT_TRUE(Has("\\\\moov\\udta\\good"));
  EXPECT_FALSE(Has("\\\\moov\\udta\\long"));
  EXPECT_FALSE(Has("\\\\moov\\udta\\late"));
  EXPECT_TRUE(Has("\\\\moov\\tail"));
  EXPECT_TRUE(host.LogContains("does not fit in \\\\moov\\udta"));
  // The misfit goes to the log only, and no message is raised on the host.
  EXPECT_TRUE(host.Messages.empty());
}

TEST_F(BoxReader, ATruncatedRootKeepsTheChildrenThatExist) {
  auto b = Ftyp();
  b.Box("moov", [](auto& m) {
    m.FullBox("mvhd", 0, 0, [](auto& v) { v.Zeros(96); });
    // Four bytes are too few for a box header, so udta is listed without children.
    m.Box("udta", [](auto& u) { u.Zeros(4); });
  }, 5000);  // the file ends long before
  Load(b);
  EXPECT_TRUE(Has("\\\\moov\\mvhd"));
  EXPECT_TRUE(Has("\\\\moov\\udta"));
  // The bytes of mvhd are complete although its parent was cut short.
  EXPECT_EQ(At("\\\\moov\\mvhd").OriginalBytes.size(), 108u);
  EXPECT_FALSE(file.SizeMatches);
  EXPECT_TRUE(host.LogContains("runs past the end"));
}

TEST_F(BoxReader, NestingIsCapped) {
  TBoxBuilder b = Ftyp();
  // Puts 200 boxes inside one another and a single byte in the innermost. It is a std::function
  // because a lambda held by auto could not call itself by name.
  std::function<void(TBoxBuilder&, int)> nest = [&](TBoxBuilder& x, int level) {
    if (level < 200) x.Box("nest", [&](auto& c) { nest(c, level + 1); });
    else x.Zeros(1);
  };
  b.Box("moov", [&](auto& m) { nest(m, 0); });
  Load(b);
  // A level adds one box, so the count measures the depth; the 2 leaves room for ftyp and moov.
  EXPECT_LE(file.Atoms.Count(), static_cast<size_t>(TMP4File::kMaxDepth + 2));
  EXPECT_TRUE(host.LogContains("nested too deep"));
}

// The same keys layout as in a meta box, but under udta: its entry keeps the type mdta and gets no
// number.
TEST_F(BoxReader, KeysEntriesAreNumberedOnlyUnderMeta) {
  auto b = Ftyp();
  b.Box("moov", [](auto& m) {
    m.Box("udta", [](auto& u) {
      u.Box("keys", [](auto& k) { k.BE32(0).BE32(1).Box("mdta", [](auto& e) { e.Chars("k"); }); });
    });
  });
  Load(b);
  EXPECT_TRUE(Has("\\\\moov\\udta\\keys\\mdta"));
}

}  // namespace
