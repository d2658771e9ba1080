// The dates grid's cells for files with and without a time.
#include <QTest>

#include "DateFixtures.h"
#include "ui/dates/DatesPage.h"

namespace {
class DatesGridTest : public FixtureWindowTest {};
}  // namespace

TEST_F(DatesGridTest, MutualOffsetOfAFileWithoutATimeReadsNotFoundAndIsNotShaded) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4", "nohead.mp4"});
  TStringGrid* d = Child<TStringGrid>("sgDates");
  EXPECT_EQ(Cell(d, 4, "nohead.mp4"), "N/F");
  EXPECT_EQ(Cell(d, 4, "b_later.mp4"), "+214d  +00:00:00");
  EXPECT_FALSE(Form->DatesPage()->DifferenceCellColor(RowOf(d, "nohead.mp4")).isValid());
  EXPECT_TRUE(Form->DatesPage()->DifferenceCellColor(RowOf(d, "b_later.mp4")).isValid());
  // Sorted by the column, the missing difference counts as none at all.
  ClickTitle(d, 4);
  EXPECT_EQ(Cell(d, 4, "nohead.mp4"), "N/F");
}
