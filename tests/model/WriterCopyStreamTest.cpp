// The block copy: block sizes, counts, the stop key, progress reports and
// stream errors.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "model/MP4Writing_Main.h"
#include "support/FakeHost.h"

namespace {

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + i / 251);
  return v;
}

// A destination that accepts `room` bytes, then writes nothing more.
class TFullStream final : public TStream {
 public:
  explicit TFullStream(size_t room) : room_(room) {}
  size_t Read(void*, size_t) override { return 0; }
  size_t Write(const void*, size_t count) override {
    size_t n = std::min(count, room_ - std::min(room_, size_t(pos_)));
    pos_ += int64_t(n);
    size_ = std::max(size_, pos_);
    return n;
  }
  int64_t Size() const override { return size_; }
  int64_t Position() const override { return pos_; }
  void Seek(int64_t p) override { pos_ = p; }

 private:
  size_t room_;
  int64_t pos_ = 0, size_ = 0;
};

struct CopyCase {
  const char* name;
  size_t sourceSize;
  int64_t start;   // source position before the copy
  int64_t count;
  int escAfter;    // EscPressed answers true on this call; -1 never
  int64_t copied;  // expected result
  int reports;     // "Copying" reports
  int lastPercent; // percent of the last "Copying" report (-1: none)
};

class CopyStreamTest : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyStreamTest, CopiesCountsAndReports) {
  const CopyCase& c = GetParam();
  TFakeHost host;
  host.EscAfterCalls = c.escAfter;
  TScopedHost scope(host);
  auto bytes = Pattern(c.sourceSize);
  TMemoryStream src(bytes), dst;
  src.Seek(c.start);
  int64_t copied = CopyStreamWithProgress(dst, src, c.count);
  EXPECT_EQ(copied, c.copied);
  ASSERT_EQ(dst.Size(), c.copied);
  int64_t from = c.count == 0 ? 0 : c.start;
  EXPECT_TRUE(std::equal(dst.Vector().begin(), dst.Vector().end(), bytes.begin() + from));
  EXPECT_EQ(dst.Position(), c.copied);  // left after the bytes written

  int copying = 0, last = -1;
  for (const auto& p : host.ProgressCalls)
    if (p.Status == "Copying") {
      ++copying;
      last = p.Percent;
      EXPECT_FALSE(p.Clear);
    }
  EXPECT_EQ(copying, c.reports);
  EXPECT_EQ(last, c.lastPercent);
  if (c.count >= 0) {
    ASSERT_FALSE(host.ProgressCalls.empty());
    EXPECT_EQ(host.ProgressCalls.back().Status, "...");
    EXPECT_TRUE(host.ProgressCalls.back().Clear);
  }
  EXPECT_EQ(host.Stop, c.escAfter >= 0 && c.copied < (c.count ? c.count : int64_t(c.sourceSize)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyStreamTest,
    ::testing::Values(
        // 10 full blocks and one more read of 0 bytes, which counts as a block:
        // 10 total blocks (round(10.5) = 10), step 1.
        CopyCase{"tenBlocks", 131072 * 10, 0, 0, -1, 1310720, 11, 110},
        CopyCase{"smallWhole", 1000, 0, 0, -1, 1000, 1, 100},
        // Count 500 from position 100: block size 500, round(2.5) = 2 blocks.
        CopyCase{"countFromPosition", 1000, 100, 500, -1, 500, 1, 50},
        // 100 blocks: step round(100/50) = 2, reports after blocks 2, 4, ..., 100.
        CopyCase{"hundredBlocks", 131072 * 100, 0, 0, -1, 131072 * 100, 50, 100},
        // Esc answers on the 4th query: 3 blocks copied.
        CopyCase{"escStops", 131072 * 10, 0, 0, 3, 131072 * 3, 3, 30},
        CopyCase{"escStopsCount", 131072 * 10, 0, 131072 * 5, 2, 131072 * 2, 2, 20},
        CopyCase{"countWithLastShortBlock", 300000, 0, 300000, -1, 300000, 3, 100},
        CopyCase{"negativeCount", 1000, 0, -5, -1, 0, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CopyStreamErrors, FullDestinationRaisesAndClearsTheDisplay) {
  TFakeHost host;
  TScopedHost scope(host);
  TMemoryStream src(Pattern(131072 * 4));
  TFullStream dst(200000);
  EXPECT_THROW(CopyStreamWithProgress(dst, src, 0), EWriteError);
  ASSERT_FALSE(host.ProgressCalls.empty());
  EXPECT_TRUE(host.ProgressCalls.back().Clear);
}

TEST(CopyStreamErrors, ShortSourceWithCountRaises) {
  TFakeHost host;
  TScopedHost scope(host);
  TMemoryStream src(Pattern(1000)), dst;
  EXPECT_THROW(CopyStreamWithProgress(dst, src, 5000), EReadError);
  EXPECT_TRUE(host.ProgressCalls.back().Clear);
}

}  // namespace
