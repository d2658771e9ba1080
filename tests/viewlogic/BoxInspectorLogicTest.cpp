// The texts of the boxes tab without widgets: shown byte counts, list cells,
// node texts and images.
#include <gtest/gtest.h>

#include "model/MediaFile.h"
#include "ui/boxes/BoxInspectorLogic.h"

namespace {

TAtom Box(int64_t position, uint32_t size, uint64_t largeSize = 0) {
  TAtom a;
  a.Position = position;
  a.Size = size;
  a.LargeSize = largeSize;
  return a;
}

}  // namespace

TEST(AtomBytesToShow, AtMost2048NeverPastTheFileAndTheWholeBoxWithItsLargeOrZeroSize) {
  struct TCase {
    const char* Name;
    TAtom Atom;
    int64_t FileSize;
    bool OnlyAtom;
    int64_t Count;
  };
  const TCase cases[] = {
      {"small box, only atom", Box(40, 108), 5000, true, 108},
      {"small box, from it onward", Box(40, 108), 5000, false, 2048},
      {"near the end, from it onward", Box(4000, 108), 4461, false, 461},
      {"big box, only atom", Box(0, 100000), 200000, true, 2048},
      {"64-bit size over 4 GiB (size field 1)", Box(48, 1, 5ull << 30), (5ll << 30) + 48, true, 2048},
      {"64-bit size, small", Box(48, 1, 300), 5000, true, 300},
      {"size 0 runs to the end of the file", Box(100, 0), 400, true, 300},
      {"size 0, long file", Box(100, 0), 10000, true, 2048},
      {"file shrank inside the box", Box(100, 1000), 150, true, 50},
      {"file shrank before the box", Box(100, 1000), 80, true, 0},
      {"file shrank to the box start", Box(100, 1000), 100, false, 0},
      {"negative position", Box(-5, 10), 100, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AtomBytesToShow(c.Atom, c.FileSize, c.OnlyAtom), c.Count);
  }
}

TEST(AtomListCells, NumbersPathsAndTheDistanceOnlyWhenItDiffersFromTheSize) {
  TAtom a = Box(1652, 2809);
  a.OriginalIndex = 41;
  a.EndOffset = 1652 + 2809 - 1;
  a.FullPath = "\\\\moov\\udta\\\xA9xyz";
  a.NextDistance = 2809;
  auto cells = AtomListCells(a);
  EXPECT_EQ(cells[0], "41");
  EXPECT_EQ(cells[1], "\\\\moov\\udta\\\xC2\xA9xyz");
  EXPECT_EQ(cells[2], "1652");
  EXPECT_EQ(cells[3], "4460");
  EXPECT_EQ(cells[4], "2809");
  EXPECT_EQ(cells[5], "\xC2\xA9xyz");
  EXPECT_EQ(cells[6], "");
  a.NextDistance = 8;
  EXPECT_EQ(AtomListCells(a)[6], "8");
}

TEST(AtomImageIndex, DecodedRowsThenTheTrackHandlerWins) {
  struct TCase {
    const char* Type;
    const char* Handler;
    bool Rows;
    int Image;
  };
  const TCase cases[] = {{"free", "", false, 0}, {"mvhd", "", true, 1},    {"trak", "soun", false, 2},
                         {"trak", "vide", true, 3}, {"trak", "tmcd", false, 4}, {"trak", "meta", false, 5},
                         {"trak", "pano", false, 6}, {"tkhd", "vide", true, 1},  {"trak", "text", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + "/" + c.Handler);
    TAtom a;
    a.Type = c.Type;
    a.Handler = c.Handler;
    if (c.Rows) a.SpecificData.Add().Name = "x";
    EXPECT_EQ(AtomImageIndex(a), c.Image);
  }
}
