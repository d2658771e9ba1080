// Files made by ffmpeg load into box lists that agree with an independent
// walk of the same bytes (a plain ISO BMFF walker written here, descending
// only into the container boxes the format defines) and with exiftool's view
// of the media data.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>

#include "model/MediaFile.h"
#include "support/BoxBuilder.h"
#include "support/FakeHost.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(VELTRANO_TEST_DATA) + "/" + name; }

// One box as the walker saw it. Position is the file offset of its size field, TrackID stays -1
// outside a trak, and ParentPath is empty for a root box.
struct TWalked {
  std::string Path, Type, ParentPath;
  int64_t Position = 0;
  uint64_t Size = 0;
  int32_t TrackID = -1;
};

// A walker of its own: size/type headers, 64-bit sizes, the container list
// of ISO/IEC 14496-12 and QuickTime, the full-box and sample-entry headers.
class TWalker {
 public:
  explicit TWalker(std::vector<uint8_t> bytes) : b_(std::move(bytes)) {}
  std::vector<TWalked> Boxes;

  // Starts at the root prefix of two backslashes, with no parent type, track or handler.
  void Walk() { Children(0, b_.size(), "\\\\", "", -1, ""); }

 private:
  // Reads big-endian and gives 0 when the four bytes run past the end, which the callers then meet
  // as a size of zero.
  uint32_t U32(size_t at) const {
    return at + 4 <= b_.size() ? uint32_t(b_[at]) << 24 | uint32_t(b_[at + 1]) << 16 | uint32_t(b_[at + 2]) << 8 | b_[at + 3] : 0;
  }
  uint64_t U64(size_t at) const { return uint64_t(U32(at)) << 32 | U32(at + 4); }
  std::string Type(size_t at) const { return std::string(b_.begin() + static_cast<long>(at), b_.begin() + static_cast<long>(at) + 4); }

  // Lists only the types whose children start right at their data (meta gets a small correction).
  // stsd, keys, sample entries and ilst items are left out because Children must skip fields first
  // or judge them by their parent.
  static bool IsContainer(const std::string& t) {
    static const std::set<std::string> c = {"moov", "trak", "mdia", "minf", "stbl", "udta", "edts", "dinf",
                                            "mvex", "meta", "ilst", "gmhd", "tref", "free", "wave"};
    return c.count(t) > 0;
  }

  // Walks the siblings in [from, to) and goes into each container before moving on, so Boxes ends
  // up depth first. The reader lists boxes by generation instead, which is why the test matches
  // the two by position and not by index. Track and handler are handed down from the enclosing
  // trak and mdia.
  void Children(size_t from, size_t to, const std::string& pathPrefix, const std::string& parentType,
                int32_t track, const std::string& handler) {
    size_t pos = from;
    // Local to one call, so the numbering starts again at 1 for another keys box.
    int keyIndex = 0;
    while (pos + 8 <= to) {
      uint64_t size = U32(pos);
      std::string type = Type(pos + 4);
      size_t header = 8;
      // A 32-bit size of 1 means that the real size is in the 8 bytes after the type, which makes
      // the header 16 bytes long.
      if (size == 1) {
        size = U64(pos + 8);
        header = 16;
      }
      // Stops on a size too small for its own header, 0 included, as pos would otherwise not get
      // past the box. Comparing with to - pos rather than adding size to pos keeps a huge 64-bit
      // size from wrapping round.
      if (size < header || size > to - pos) break;
      if (U32(pos + 4) == 0) break;  // a QuickTime terminator box ends a list
      TWalked w;
      w.Type = type;
      w.Position = static_cast<int64_t>(pos);
      w.Size = size;
      // Kept without a closing backslash, unlike the reader's ParentPath; the test adds it before
      // comparing.
      w.ParentPath = pathPrefix == "\\\\" ? "" : pathPrefix;
      int32_t id = track;
      if (type == "trak") {
        // The track header is the trak's first child; its id follows the two times.
        const size_t tkhd = pos + header;
        // After the 8-byte header and 4 bytes of version and flags come two times of 4 bytes each,
        // or 8 each in version 1. The id is thus 20 or 28 bytes into the tkhd.
        id = static_cast<int32_t>(U32(tkhd + 8 + 4 + (b_[tkhd + 8] == 1 ? 16 : 8)));
      }
      // Entries of keys are named by their place in the list, counted from 1, as the reader does.
      if (parentType == "keys") type = std::to_string(++keyIndex);
      // An item type whose first byte is below 0x20 is a binary key number and not text: the bytes
      // 0, 0, 0, 2 become "2", while a type starting with 0xA9 keeps its characters.
      if (parentType == "ilst" && U32(pos + 4) < 0x20000000) type = std::to_string(U32(pos + 4));
      w.Type = type;
      w.TrackID = id;
      // The id in brackets tells tracks apart, as in \\moov\trak[1]. A root box gets no further
      // backslash because the prefix already ends in one.
      w.Path = pathPrefix + (pathPrefix == "\\\\" ? "" : "\\") + type + (type == "trak" ? "[" + std::to_string(id) + "]" : "");
      Boxes.push_back(w);

      std::string hd = handler;
      // Looks ahead for the hdlr before going down, so that the boxes inside mdia get the handler
      // wherever hdlr stands. Its type is 16 bytes in: 8 of header, 4 of version and flags, 4 of
      // another field. A child of size 0 steps by the whole mdia and so ends the loop.
      if (type == "mdia")
        for (size_t c = pos + header; c + 8 <= pos + size; c += U32(c) ? U32(c) : size)
          if (Type(c + 4) == "hdlr") hd = Type(c + 16);
      const size_t dataStart = pos + header, end = pos + size;
      if (IsContainer(type)) {
        size_t first = dataStart;
        // A QuickTime meta starts at once with the size of its first child, which is not zero, so
        // four zero bytes here mark the ISO form.
        if (type == "meta" && U32(first) == 0) first += 4;  // ISO meta: version and flags
        Children(first, end, w.Path, type, id, hd);
      } else if (type == "stsd") {
        // Skips 4 bytes of version and flags and the 4-byte entry count; keys has the same layout.
        Children(dataStart + 8, end, w.Path, type, id, hd);
      } else if (type == "keys") {
        Children(dataStart + 8, end, w.Path, type, id, hd);
      } else if (parentType == "ilst") {
        // Items are recognised by their parent, since their types are tag names or key numbers
        // that no fixed list could hold.
        Children(dataStart, end, w.Path, type, id, hd);
      } else if (parentType == "stsd") {
        // Sample entries: visual 78 bytes of fields; sound 28, 44 or 64 by
        // the QuickTime sound description version.
        if (hd == "vide") Children(dataStart + 78, end, w.Path, type, id, hd);
        // The version is the 16-bit field after 6 reserved bytes and the 2-byte data reference
        // index, so it is the upper half of this word.
        const uint32_t soundVersion = U32(dataStart + 8) >> 16;
        if (hd == "soun" && soundVersion <= 2)
          Children(dataStart + (soundVersion == 0 ? 28 : soundVersion == 1 ? 44 : 64), end, w.Path, type, id, hd);
      }
      pos += size;
    }
  }
  std::vector<uint8_t> b_;
};

std::string Describe(const TWalked& w) {
  return w.Path + " @" + std::to_string(w.Position) + " size " + std::to_string(w.Size) + " track " +
         std::to_string(w.TrackID);
}

class BoxFixture : public ::testing::TestWithParam<const char*> {};

// Compares in both directions: a box the walker found must be in the reader's list with the same
// values, and the reader may hold no others.
TEST_P(BoxFixture, AgreesWithAnIndependentWalk) {
  TFakeHost host;
  TScopedHost scoped(host);
  const std::string path = Fixture(GetParam());
  TMP4File f;
  ASSERT_TRUE(f.LoadFile(path));
  TWalker walker(ReadFileBytes(path));
  walker.Walk();
  // Keeps the test from passing on a walk that broke off early and left little to compare.
  ASSERT_GT(walker.Boxes.size(), 20u);

  std::map<int64_t, const TAtom*> byPosition;
  for (const auto& a : f.Atoms) {
    // A child starts at least 8 bytes after its parent, so positions are unique and emplace must
    // succeed.
    EXPECT_TRUE(byPosition.emplace(a->Position, a.get()).second) << "two boxes at " << a->Position;
  }
  for (const TWalked& w : walker.Boxes) {
    SCOPED_TRACE(Describe(w));
    auto it = byPosition.find(w.Position);
    ASSERT_NE(it, byPosition.end());
    const TAtom& a = *it->second;
    EXPECT_EQ(a.FullPath, w.Path);
    EXPECT_EQ(a.Type, w.Type);
    // BoxSize() is compared instead of Size, because Size is 1 when a 64-bit size does not fit in
    // 32 bits.
    EXPECT_EQ(a.BoxSize(), w.Size);
    EXPECT_EQ(a.ParentPath, w.ParentPath.empty() ? "" : w.ParentPath + "\\");
    if (a.ParentIndex >= 0) {
      EXPECT_EQ(f.Atoms[static_cast<size_t>(a.ParentIndex)].FullPath, w.ParentPath);
    }
    EXPECT_EQ(a.TrackID, w.TrackID);
  }
  // Every box of ours is one the walker found too: nothing made up.
  std::set<int64_t> walked;
  for (const TWalked& w : walker.Boxes) walked.insert(w.Position);
  for (const auto& a : f.Atoms) EXPECT_TRUE(walked.count(a->Position)) << "extra box " << a->FullPath;

  EXPECT_TRUE(f.SizeMatches);
  EXPECT_TRUE(f.HasFtyp);
  EXPECT_TRUE(f.HasMoovAndMdat);
  EXPECT_TRUE(host.Messages.empty());
  // Bytes of every box under moov are the file's bytes.
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  for (const auto& a : f.Atoms)
    if (a->FullPath.rfind("\\\\moov\\", 0) == 0) {
      ASSERT_EQ(a->OriginalBytes.size(), a->BoxSize()) << a->FullPath;
      EXPECT_TRUE(std::equal(a->OriginalBytes.data(), a->OriginalBytes.data() + a->OriginalBytes.size(),
                             bytes.begin() + a->Position))
          << a->FullPath;
    }
}

struct TExiftoolView {
  std::string MajorBrand;
  int64_t MediaDataOffset = -1;
  int64_t MediaDataSize = -1;
};

// exiftool's major brand and media data of every fixture, read in one run
// (empty when exiftool is missing).
const std::map<std::string, TExiftoolView>& ExiftoolViews() {
  // Being a static local, the map is filled on first use and shared by the test's five fixtures,
  // so exiftool is started once.
  static const std::map<std::string, TExiftoolView> views = [] {
    std::map<std::string, TExiftoolView> m;
    const std::string dir = VELTRANO_TEST_DATA;
    const std::string cmd = "exiftool -T -n -FileName -MajorBrand -MediaDataOffset -MediaDataSize '" + dir +
                            "'/*.mp4 '" + dir + "'/*.mov '" + dir + "'/*.3gp 2>/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return m;
    char line[1024];
    while (std::fgets(line, sizeof line, p)) {
      char name[512], brand[64];
      long long offset = -1, size = -1;
      // A line counts only when its four fields parse. exiftool prints "-" for a missing tag,
      // which is no number, so such a file is absent from the map and fails the lookup in the
      // test.
      if (std::sscanf(line, "%511[^\t]\t%63[^\t]\t%lld\t%lld", name, brand, &offset, &size) == 4)
        m[name] = {brand, offset, size};
    }
    ::pclose(p);
    return m;
  }();
  return views;
}

TEST_P(BoxFixture, BrandAndMediaDataAgreeWithExiftool) {
  const auto& views = ExiftoolViews();
  if (views.empty()) GTEST_SKIP() << "exiftool not available";
  auto it = views.find(GetParam());
  ASSERT_NE(it, views.end());
  TMP4File f;
  ASSERT_TRUE(f.LoadFile(Fixture(GetParam())));
  EXPECT_EQ(f.MajorBrand, it->second.MajorBrand);
  const int64_t i = f.FindAtomByPath("\\\\mdat");
  ASSERT_GE(i, 0);
  // exiftool gives the offset of the media bytes and not of the box, hence DataStart and not
  // Position.
  EXPECT_EQ(f.Atoms[static_cast<size_t>(i)].DataStart, it->second.MediaDataOffset);
  EXPECT_EQ(f.Atoms[static_cast<size_t>(i)].DataSize, it->second.MediaDataSize);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BoxFixture,
                         ::testing::Values("h264_aac.mp4", "faststart_moov_first.mp4", "quicktime_keys.mov",
                                           "phone_h263.3gp", "mdat_64bit_size.mp4"),
                         [](const auto& info) {
                           // gtest allows only letters, digits and underscores in these names, so
                           // h264_aac.mp4 becomes h264_aac_mp4.
                           std::string n = info.param;
                           for (char& c : n)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

TEST(BoxFixtures, LayoutOfEachFile) {
  struct Case { const char* file; bool moovIsLast; int tracks; };
  const Case cases[] = {{"h264_aac.mp4", true, 2},
                        {"faststart_moov_first.mp4", false, 2},
                        {"quicktime_keys.mov", true, 2},
                        {"phone_h263.3gp", true, 2},
                        {"mdat_64bit_size.mp4", true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TMP4File f;
    ASSERT_TRUE(f.LoadFile(Fixture(c.file)));
    EXPECT_EQ(f.MoovIsLast, c.moovIsLast);
    EXPECT_EQ(static_cast<int>(f.TrakInfos.Count()), c.tracks);
    EXPECT_GE(f.FindAtomByPath("\\\\moov\\trak[1]\\mdia\\hdlr"), 0);
    EXPECT_EQ(f.Atoms[static_cast<size_t>(f.FindAtomByPath("\\\\moov\\trak[1]\\mdia\\hdlr"))].Handler, "vide");
    EXPECT_EQ(f.Atoms[static_cast<size_t>(f.FindAtomByPath("\\\\moov\\trak[2]\\mdia\\hdlr"))].Handler, "soun");
  }
}

TEST(BoxFixtures, The64BitMdatHasA16ByteHeader) {
  TFakeHost host;
  TScopedHost scoped(host);
  TMP4File f;
  ASSERT_TRUE(f.LoadFile(Fixture("mdat_64bit_size.mp4")));
  const TAtom& mdat = f.Atoms[static_cast<size_t>(f.FindAtomByPath("\\\\mdat"))];
  // The size fits in 32 bits, so the reader puts the 64-bit value in Size as well.
  EXPECT_EQ(mdat.LargeSize, mdat.Size);
  EXPECT_EQ(mdat.DataStart, mdat.Position + 16);
  EXPECT_EQ(mdat.NextDistance, static_cast<int64_t>(mdat.Size));
  // The log text has no space between the type and "in", and the match depends on that.
  EXPECT_TRUE(host.LogContains("Extended size mdatin "));
  EXPECT_EQ(f.FindAtomByPath("\\\\free"), -1);  // the free box became the mdat's large-size field
}

TEST(BoxFixtures, KeysOfTheQuickTimeFileAreNumbered) {
  TMP4File f;
  ASSERT_TRUE(f.LoadFile(Fixture("quicktime_keys.mov")));
  int keys = 0, items = 0;
  for (const auto& a : f.Atoms) {
    // The counter runs over the whole atom list, so this holds as long as the file has a single
    // keys box.
    if (a->ParentType == "keys") {
      ++keys;
      EXPECT_EQ(a->Type, std::to_string(keys));
    }
    if (a->ParentPath == "\\\\moov\\udta\\meta\\ilst\\") {
      ++items;
      // Type is the decimal text of the number that TypeNum holds.
      EXPECT_EQ(a->Type, std::to_string(a->TypeNum));
    }
  }
  // ffmpeg wrote four keys (creation_time, location, make, encoder) and one
  // item for each, as exiftool lists them.
  EXPECT_EQ(keys, 4);
  EXPECT_EQ(items, 4);
  EXPECT_GE(f.FindAtomByPath("\\\\moov\\udta\\meta\\keys\\4"), 0);
}

}  // namespace
