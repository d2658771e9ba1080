// The texts of the boxes tab without widgets: shown byte counts, list cells,
// node texts and images.
#include <gtest/gtest.h>

#include <vector>

#include "model/MediaFile.h"
#include "ui/boxes/BoxInspectorLogic.h"

namespace {

// Passes hand-made boxes to the functions behind the boxes tab and compares the byte counts, cell
// texts, image numbers and the check that a box is still as it was loaded. No file is opened:
// sizes, times and bytes are plain arguments, so boxes over 4 GiB cost nothing. Box sets only the
// position and the two size fields, and each test adds what its function reads.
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
  // The count is the smallest of 2048, the bytes left in the file and, with OnlyAtom, the bytes of
  // the box. Near the end that is 4461 - 4000 = 461. A size field of 1 hands over to LargeSize,
  // and size 0 means up to the end of the file: 400 - 100 = 300. A start at or past the end, or
  // before 0, gives 0.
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
  // The end offset is the last byte inside the box: 1652 + 2809 - 1 = 4460.
  a.EndOffset = 1652 + 2809 - 1;
  // The path holds the sign as the byte A9, and the cells must show it as UTF-8. Type is not set
  // here, so the name in cell 5 has to come from the end of the path.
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
  // The handler counts only for a trak: tkhd with "vide" keeps image 1 for its decoded rows. A
  // trak with "vide" gets 3 although it has rows, and an unlisted handler such as "text" without
  // rows gets 0.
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

TEST(AtomBytesAsLoaded, TheFileSizeItsTimeAndTheBoxHeaderAtItsOffset) {
  auto typed = [](TAtom a, uint32_t typeNum) {
    a.TypeNum = typeNum;
    return a;
  };
  // The numbers are the four type characters read as one big-endian value, 6D 6F 6F 76 being
  // "moov".
  const uint32_t moov = 0x6D6F6F76, mdat = 0x6D646174;
  const TAtom mvhd = typed(Box(40, 108), 0x6D766864);
  // A key entry: Type holds its number, TypeNum the type bytes of the file.
  TAtom key = typed(Box(1008, 40), moov);
  key.Type = "1";
  // Size holds the real 300 here, while the file has 1 in that field and 300 as 01 2C at the end
  // of the 64-bit size.
  const TAtom small64 = typed(Box(48, 300, 300), mdat);       // 64-bit size below 4 GiB
  // 5 << 30 is 0x140000000, which is stored as 00 00 00 01 40 00 00 00.
  const TAtom large64 = typed(Box(48, 1, 5ull << 30), mdat);  // and over it
  const int64_t largeFile = (5ll << 30) + 48;
  using B = std::vector<uint8_t>;
  const B head = {0, 0, 0, 108, 'm', 'v', 'h', 'd'};
  struct TCase {
    const char* Name;
    const TAtom* Atom;
    // A stamp is the file's size and its modification time. A time of 0 means not known, and then
    // only the size is compared.
    TFileStamp Loaded, Now;
    B Shown;
    bool AsLoaded;
  };
  // Bytes that were not read do not count as a change, so an empty or cut-off header still passes.
  // A different file size fails even when the header matches. In the last case the value 300 is
  // right, but it stands in the 32-bit field where a box with a LargeSize must have 1.
  const TCase cases[] = {
      {"size and type as loaded", &mvhd, {5000, 7}, {5000, 7}, {0, 0, 0, 108, 'm', 'v', 'h', 'd', 0, 0}, true},
      {"another type there", &mvhd, {5000, 7}, {5000, 7}, {0, 0, 0, 108, 'm', 'o', 'o', 'v'}, false},
      {"another size there", &mvhd, {5000, 7}, {5000, 7}, {0, 0, 0, 120, 'm', 'v', 'h', 'd'}, false},
      {"the file grew by a byte", &mvhd, {5000, 7}, {5001, 7}, head, false},
      {"the file shrank", &mvhd, {5000, 7}, {4999, 7}, head, false},
      {"written since the load", &mvhd, {5000, 7}, {5000, 8}, head, false},
      {"modification time not known then", &mvhd, {5000, 0}, {5000, 8}, head, true},
      {"modification time not known now", &mvhd, {5000, 7}, {5000, 0}, head, true},
      {"nothing read, same size", &mvhd, {5000, 7}, {5000, 7}, {}, true},
      {"only the size field read", &mvhd, {5000, 7}, {5000, 7}, {0, 0, 0, 108}, true},
      {"only part of the size field read", &mvhd, {5000, 7}, {5000, 7}, {0, 0}, true},
      {"a key entry", &key, {3000, 7}, {3000, 7}, {0, 0, 0, 40, 'm', 'o', 'o', 'v'}, true},
      {"64-bit size below 4 GiB: field 1, then the size", &small64, {5000, 7}, {5000, 7},
       {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 1, 0x2C}, true},
      {"64-bit size over 4 GiB", &large64, {largeFile, 7}, {largeFile, 7},
       {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 1, 0x40, 0, 0, 0}, true},
      {"64-bit size, another size there", &large64, {largeFile, 7}, {largeFile, 7},
       {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 1, 0x40, 0, 0, 8}, false},
      {"64-bit size, a 32-bit size there", &small64, {5000, 7}, {5000, 7}, {0, 0, 1, 0x2C, 'm', 'd', 'a', 't'}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(AtomBytesAsLoaded(*c.Atom, c.Loaded, c.Now, c.Shown), c.AsLoaded);
  }
}
