// The shift's label on the dates tab as the user sets the desired time and
// zone offset.
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "DateFixtures.h"
#include "platform/FileTimes.h"
#include "platform/RuntimeText.h"
#include "support/ZoneGuard.h"
#include "ui/dates/DatesPage.h"

namespace {
class DatesShiftLabelTest : public FixtureWindowTest {};
}  // namespace

// A file time to the millisecond as the reference: two hours more typed
// into the picker's hours and two hours more of zone offset leave the
// reference's UTC as it was. The label reads no shift, not "-0d  -00:00:00".
TEST_F(DatesShiftLabelTest, AShiftBackToZeroReadsAsNoShift) {
  ZoneGuard zone("UTC0");  // the file times' local time is UTC
  OpenShown();
  ASSERT_TRUE(QFile::copy(FixtureFolder() + "a_ref.mp4", PathOf("a_ref.mp4")));
  ASSERT_TRUE(platform::SetFileTimesUTC(PathOf("a_ref.mp4").toStdString(),
                                        EncodeDateTime({2020, 6, 1, 10, 0, 0, 700}))
                  .AccessAndModificationSet);
  Form->LoadFiles({PathOf("a_ref.mp4")});
  TickTimeSource(kTimeFileModified);
  auto* picker = Child<QDateTimeEdit>("dtPicker");
  auto* line = picker->findChild<QLineEdit*>();
  ASSERT_EQ(line->text(), "2020-06-01 10:00:00");
  const int x = 4 + line->fontMetrics().horizontalAdvance(line->text().left(12));
  QTest::mouseDClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));  // the hours
  QTest::keyClicks(picker, "12");
  ASSERT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +02:00:00");
  for (int i = 0; i < 2; ++i) QTest::keyClick(Child<QLineEdit>("edtSpinTimeZone"), Qt::Key_Up);
  EXPECT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +00:00:00");
  EXPECT_EQ(Child<QLabel>("lblDeltaTOffset")->text(), "+02:00");
  EXPECT_EQ(Cell(Child<TStringGrid>("sgDates"), 2, "a_ref.mp4"), "2020-06-01     12:00:00+02:00");
  EXPECT_EQ(Cell(Child<TStringGrid>("sgDates"), 3, "a_ref.mp4"), "2020-06-01 10:00:00");
}
