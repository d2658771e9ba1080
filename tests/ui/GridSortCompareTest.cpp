// The shared cell comparison of the sortable grids, as a table of cases.
#include <gtest/gtest.h>

#include "ui/widgets/GridSortCompare.h"

namespace {

struct TCase {
  int tag;
  const char* a;
  const char* b;
  int sign;  // expected sign ascending
};

int SignOf(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(GridCompareCells, ComparesByColumnTagAndTurnsForDescending) {
  const TCase cases[] = {
      {0, "abc", "ABD", -1},
      {0, "Clip", "clip", 0},
      {0, "b.mp4", "a.mp4", 1},
      {1, "10", "9", 1},            // numbers, not texts
      {1, " 1 000 ", "999", 1},     // blanks removed
      {1, "2.5", "2.50", 0},
      {1, "N/F", "0", 0},           // no number counts as 0
      {1, "-3", "N/F", -1},
      {2, "2021-03-04     13:34:56", "2021-03-04 9:00:00", -1},  // as texts: "20210304133456" < "2021030490000"
      {2, "2020-12-31 23:59:59", "2021-01-01 00:00:00", -1},
      {2, "N/F", "n/f", 0},
      {3, "+1d  +00:00:00", "+23:59:59", 1},
      {3, "-0d  -01:00:00", "+0d  +00:00:00", -1},
      {3, "-12:00:00", "-0d  -12:00:00", 0},
      {3, "garbage", "+0d  +00:00:00", 0},  // unreadable counts as 0
      {7, "a", "b", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tag << " '" << c.a << "' vs '" << c.b << "'");
    const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
    EXPECT_EQ(SignOf(GridCompareCells(c.tag, a, b, false)), c.sign);
    EXPECT_EQ(SignOf(GridCompareCells(c.tag, a, b, true)), -c.sign);
    EXPECT_EQ(SignOf(GridCompareCells(c.tag, b, a, false)), -c.sign);
  }
}

}  // namespace
