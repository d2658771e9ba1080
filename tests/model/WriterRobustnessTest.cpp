// Copies of damaged sources: a copy the writer accepts is read back by our
// own reader, and what it holds of the source's moov is the source's.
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

}  // namespace
