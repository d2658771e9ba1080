// Damaged files: every truncation of each fixture and seeded random byte
// mutations load without crash or hang, and the box list keeps its bounds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>

#include "model/MediaFile.h"
#include "support/BoxBuilder.h"
#include "support/FakeHost.h"
#include "support/ScratchDir.h"

namespace {

// Every fixture needs a top-level mdat box longer than 32 bytes, because EveryTruncationLoads
// asserts that payloadFrom is less than payloadTo.
const char* const kFixtures[] = {"h264_aac.mp4", "faststart_moov_first.mp4", "quicktime_keys.mov",
                                 "phone_h263.3gp", "mdat_64bit_size.mp4"};

std::string Fixture(const char* name) { return std::string(VELTRANO_TEST_DATA) + "/" + name; }

// What every loaded box list must hold, whatever the bytes were.
void ExpectSoundList(const TMP4File& f) {
  // Each box owns at least 8 header bytes that no other box shares, so the file length limits the
  // count: a 20-byte file may list at most 20 / 8 + 1 = 3 boxes. A failed ASSERT leaves only this
  // helper, and the calling test goes on.
  ASSERT_LE(f.Atoms.Count(), static_cast<size_t>(f.FileSize / 8) + 1);
  for (size_t i = 0; i < f.Atoms.Count(); ++i) {
    const TAtom& a = f.Atoms[i];
    ASSERT_GE(a.BoxSize(), 8u) << a.FullPath;
    ASSERT_GE(a.Position, 0);
    ASSERT_LT(a.Position, f.FileSize);
    // Only a box with a parent must end within the file. One with a negative ParentIndex is not
    // held to that, since a cut file leaves its last box claiming more than is there.
    if (a.ParentIndex >= 0) {
      // A parent is listed ahead of its children. This check also keeps the lookup on the next
      // line within the list.
      ASSERT_LT(a.ParentIndex, static_cast<int64_t>(i));
      const TAtom& p = f.Atoms[static_cast<size_t>(a.ParentIndex)];
      ASSERT_GE(a.Position, p.DataStart) << a.FullPath;
      ASSERT_LE(a.DataEnd, p.DataEnd) << a.FullPath;
      ASSERT_LE(a.DataEnd, f.FileSize) << a.FullPath;
    }
    // Kept bytes are all or nothing: either none, or the whole box with its header.
    if (!a.OriginalBytes.empty()) {
      ASSERT_EQ(a.OriginalBytes.size(), a.BoxSize()) << a.FullPath;
    }
  }
}

class BoxRobustness : public ::testing::Test {
 protected:
  // host is declared before scoped, which is built from it, so it is constructed first and
  // destroyed last.
  TFakeHost host;
  TScopedHost scoped{host};
  TScratchDir dir;
};

TEST_F(BoxRobustness, EveryTruncationLoads) {
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = ReadFileBytes(Fixture(name));
    ASSERT_FALSE(bytes.empty());
    const std::string path = dir.File(std::string("cut_") + name);
    ASSERT_TRUE(TBoxBuilder().Raw(bytes).WriteFile(path));
    // The descriptor stays open so that each shorter length is one ftruncate on the same file
    // instead of a fresh write.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Cut the file shorter one byte at a time. Cuts inside the payload of
    // the mdat box all leave the same boxes, so there every 61st will do.
    size_t payloadFrom = 0, payloadTo = 0;
    // Steps over the top-level boxes by their big-endian sizes. A 32-bit size of 1 means a 64-bit
    // size follows the type. Only its low four bytes are read, so a fixture box must stay below 4
    // GB.
    for (size_t pos = 0; pos + 8 <= bytes.size();) {
      const size_t size = size_t(bytes[pos]) << 24 | size_t(bytes[pos + 1]) << 16 | size_t(bytes[pos + 2]) << 8 | bytes[pos + 3];
      const size_t whole = size == 1 ? size_t(bytes[pos + 12]) << 24 | size_t(bytes[pos + 13]) << 16 |
                                           size_t(bytes[pos + 14]) << 8 | bytes[pos + 15]
                                     : size;
      // A size of 0 would keep pos in place forever, and any other size below 8 cannot even cover
      // its own header.
      if (whole < 8) break;
      if (std::string(bytes.begin() + long(pos) + 4, bytes.begin() + long(pos) + 8) == "mdat") {
        // 24 covers the longest header, 16 bytes, plus 8 of payload, so cuts near either end of
        // the box are all tried. For an mdat at 40 with size 1000 the range is 64 to 1032, and
        // between them only 125, 186 and so on are loaded.
        payloadFrom = pos + 24;
        payloadTo = pos + whole - 8;
      }
      pos += whole;
    }
    ASSERT_LT(payloadFrom, payloadTo);
    // The test comes before the decrement, so the lengths run from one byte short down to 0, and
    // even an empty file must load.
    for (size_t len = bytes.size(); len-- > 0;) {
      if (len > payloadFrom && len < payloadTo && (len - payloadFrom) % 61 != 0) continue;
      ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(len)), 0);
      host.Log.clear();
      TMP4File f;
      ASSERT_NO_THROW(ASSERT_TRUE(f.LoadFile(path))) << "length " << len;
      ASSERT_EQ(f.FileSize, static_cast<int64_t>(len));
      ExpectSoundList(f);
      if (len == bytes.size() - 1) {
        EXPECT_FALSE(f.SizeMatches);
      }
    }
    ::close(fd);
  }
  // Messages is not cleared between loads, so this one check covers all lengths of all fixtures.
  EXPECT_TRUE(host.Messages.empty());
}

TEST_F(BoxRobustness, RandomByteMutationsLoad) {
  // The fixed seed makes a failing round repeatable. All fixtures draw from this one generator, so
  // changing the list or the round count changes the mutations that follow.
  std::mt19937 random(20261215);
  const std::string path = dir.File("mutated.mp4");
  for (const char* name : kFixtures) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> bytes = ReadFileBytes(Fixture(name));
    for (int round = 0; round < 80; ++round) {
      std::vector<uint8_t> m = bytes;
      const int changes = 1 + static_cast<int>(random() % 8);
      for (int c = 0; c < changes; ++c) {
        const size_t at = random() % m.size();
        // Besides random values, zeros, 0xFF and single flipped bits are used, which turn size and
        // count fields into extremes or near misses.
        switch (random() % 4) {
          case 0: m[at] = static_cast<uint8_t>(random()); break;
          case 1: m[at] = 0; break;
          case 2: m[at] = 0xFF; break;
          default: m[at] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
        }
      }
      ASSERT_TRUE(TBoxBuilder().Raw(m).WriteFile(path));
      host.Log.clear();
      TMP4File f;
      ASSERT_NO_THROW(ASSERT_TRUE(f.LoadFile(path))) << "round " << round;
      ExpectSoundList(f);
    }
  }
}

TEST_F(BoxRobustness, HostileSizesAndNesting) {
  struct Case { const char* what; TBoxBuilder bytes; };
  std::vector<Case> cases;
  // Read as a signed 64-bit number this size is -16, and added to a position it can wrap around.
  cases.push_back({"64-bit size near the largest offset",
                   TBoxBuilder().LargeBox("moov", [](auto& m) { m.Box("abcd"); }, 0xFFFFFFFFFFFFFFF0ull)});
  cases.push_back({"64-bit size of 1", TBoxBuilder().LargeBox("moov", {}, 1)});
  cases.push_back({"64-bit size cut off", TBoxBuilder().BE32(1).Chars("mdat").BE32(0)});
  cases.push_back({"child with 64-bit size past its parent",
                   TBoxBuilder().Box("moov", [](auto& m) { m.LargeBox("udta", {}, 1u << 20); })});
  cases.push_back({"child with a 64-bit size that fits",
                   TBoxBuilder().Box("moov", [](auto& m) { m.LargeBox("udta", [](auto& u) { u.Box("abcd"); }); })});
  cases.push_back({"meta of zero words", TBoxBuilder().Box("moov", [](auto& m) { m.Box("meta", [](auto& x) { x.Zeros(64); }); })});
  cases.push_back({"stsd of one byte", TBoxBuilder().Box("moov", [](auto& m) { m.Box("stsd", [](auto& x) { x.Zeros(1); }); })});
  cases.push_back({"uuid shorter than its id", TBoxBuilder().Box("moov", [](auto& m) { m.Box("uuid", [](auto& x) { x.Zeros(10); }); })});
  // The count promises 4294967295 entries but the box ends right after it, so the loader must not
  // loop or allocate by the count alone.
  cases.push_back({"keys with a lying count",
                   TBoxBuilder().Box("moov", [](auto& m) {
                     m.Box("meta", [](auto& x) { x.Box("keys", [](auto& k) { k.BE32(0).BE32(0xFFFFFFFF); }); });
                   })});
  cases.push_back({"trak without room for its track header", TBoxBuilder().Box("moov", [](auto& m) { m.Box("trak", [](auto& t) { t.Zeros(2); }); })});
  cases.push_back({"hdlr cut short under mdia",
                   TBoxBuilder().Box("moov", [](auto& m) { m.Box("mdia", [](auto& d) { d.Box("hdlr", [](auto& h) { h.Zeros(2); }); }); })});
  TBoxBuilder deep;
  // A std::function because the lambda calls itself by name. Levels 0 to 999 each open one box
  // inside the last, which tests a loader's recursion depth with a file of only about 8000 bytes.
  std::function<void(TBoxBuilder&, int)> nest = [&](TBoxBuilder& x, int level) {
    if (level < 1000) x.Box("nest", [&](auto& c) { nest(c, level + 1); });
  };
  nest(deep, 0);
  cases.push_back({"1000 levels of nesting", deep});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("hostile.mp4");
    ASSERT_TRUE(c.bytes.WriteFile(path));
    TMP4File f;
    ASSERT_NO_THROW(ASSERT_TRUE(f.LoadFile(path)));
    ExpectSoundList(f);
  }
  EXPECT_TRUE(host.Messages.empty());
}

}  // namespace
