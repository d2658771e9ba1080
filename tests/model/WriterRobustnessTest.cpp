// Copies of damaged sources: a copy the writer accepts is read back by our
// own reader, and what it holds of the source's moov is the source's.
#include <chrono>
#include <random>

#include "WriterTestUtil.h"
#include "model/MP4Writing_Main.h"

namespace {

using namespace writertest;

// The children of the last root moov as (type, bytes), without the udta and
// meta the writer rebuilds.
std::vector<std::pair<std::string, Bytes>> MoovChildren(const TMP4File& f) {
  const int64_t moov = LastRootMoovIndex(f);
  std::vector<std::pair<std::string, Bytes>> out;
  for (const auto& a : f.Atoms)
    if (a->ParentIndex == moov && a->Type != "udta" && a->Type != "meta")
      out.emplace_back(a->Type, a->OriginalBytes.ToVector());
  return out;
}

TEST(WriterRobustness, AcceptedCopiesOfDamagedSourcesHoldTheSourcesBoxes) {
  TTempDir dir;
  TFakeHost host;
  TScopedHost scope(host);
  const Bytes bytes = ReadFile(std::string(VELTRANO_TEST_DATA) + "/h264_aac.mp4");
  const size_t moovAt = 2345;  // the damage goes into the moov
  std::mt19937 random(20261215);
  int accepted = 0, refused = 0;
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    Bytes m = bytes;
    const int changes = 1 + int(random() % 4);
    for (int c = 0; c < changes; ++c) {
      const size_t at = moovAt + 8 + random() % (m.size() - moovAt - 8);
      m[at] = random() % 2 ? uint8_t(random()) : uint8_t(m[at] ^ (1u << (random() % 8)));
    }
    const std::string src = dir / "src.mp4", dest = dir / ("copy" + std::to_string(round) + ".mp4");
    WriteFile(src, m);
    auto f = LoadVideo(src);
    ASSERT_TRUE(f);
    f->DestName = dest;
    host.ErrorLog.clear();
    bool ok = false;
    ASSERT_NO_THROW(ok = CopyVideo(*f));
    EXPECT_EQ(ReadFile(src), m);
    if (!ok) {
      ++refused;
      EXPECT_FALSE(fs::exists(dest));
      EXPECT_EQ(host.ErrorLog.size(), 1u);
      continue;
    }
    ++accepted;
    auto c = LoadVideo(dest);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->SizeMatches);
    EXPECT_TRUE(RootBlocksConsecutive(*c));
    EXPECT_EQ(MoovChildren(*c), MoovChildren(*f));
    // Every source byte stands in the copy but for the two renamed types.
    const Bytes copy = ReadFile(dest);
    ASSERT_GE(copy.size(), m.size());
    size_t differing = 0;
    for (size_t i = 0; i < m.size(); ++i) differing += copy[i] != m[i];
    EXPECT_LE(differing, 8u);
    fs::remove(dest);
  }
  EXPECT_GT(accepted, 0);
  EXPECT_EQ(accepted + refused, 60);
}

// A moov of 800 KB holding 50000 small boxes that each hold one box. The
// read-back of its copy asks, for every box below the moov that holds
// children, where those children end; each answer went through the whole
// box list, so the copy took minutes (time growing with the square of the
// number of boxes). Now it takes about a second (a few under the
// sanitizers).
TEST(WriterRobustness, CopyOfAMoovOfManySmallBoxesIsWrittenInSeconds) {
  TTempDir dir;
  TFakeHost host;
  TScopedHost scope(host);
  Bytes many;
  const Bytes one = Box("pbox", Box("cbox", {}));
  for (int i = 0; i < 50000; ++i) many.insert(many.end(), one.begin(), one.end());
  const std::string src = dir / "src.mp4";
  WriteFile(src, SyntheticVideo(1000, Box("moov", Cat({Mvhd(0, 3600), Trak(1, 3600), Box("many", many)}))));
  auto f = LoadVideo(src);
  ASSERT_TRUE(f);
  ASSERT_GE(f->Atoms.Count(), 100000u);
  f->DestName = dir / "copy.mp4";
  f->NewTime.Value = Utc(2021, 3, 4, 10, 10, 10);
  f->NewTime.Valid = true;
  f->TimeChanged = true;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(CopyVideo(*f)) << (host.ErrorLog.empty() ? "" : host.ErrorLog[0]);
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 25.0);
  EXPECT_EQ(Shell("ffprobe -v error -show_entries format=duration -of csv=p=0 " + Quote(f->DestName) + " >/dev/null"), "");
  auto copy = LoadVideo(f->DestName);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->SizeMatches);
  auto boxesOfMany = [](const TMP4File& file) {
    return std::count_if(file.Atoms.begin(), file.Atoms.end(),
                         [](const auto& a) { return a->FullPath.rfind("\\\\moov\\many", 0) == 0; });
  };
  EXPECT_EQ(boxesOfMany(*copy), 100001);
  EXPECT_EQ(boxesOfMany(*copy), boxesOfMany(*f));
}

}  // namespace
