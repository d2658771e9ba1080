// The window's view options reach the dates page as they stand when the page
// fills its grid or steps its offset: the menu's date separators and the
// 30-minute offset step, set through their menu items.
#include <QAction>
#include <QLineEdit>
#include <QTest>

#include "DateFixtures.h"
#include "WindowFixture.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

class PageViewOptionsTest : public FixtureWindowTest {
 protected:
  QAction* MenuItem(const char* name) { return Form->findChild<QAction*>(QString::fromLatin1(name)); }
  QString StepOffsetUp() {
    QTest::keyClick(Child<QLineEdit>("edtSpinTimeZone"), Qt::Key_Up);
    return Child<QLineEdit>("edtSpinTimeZone")->text();
  }
};

}  // namespace

TEST_F(PageViewOptionsTest, TheDatesPageFollowsTheSeparatorsAndTheOffsetStepOfTheMenu) {
  OpenShown();  // separators on
  Load({"a_ref.mp4"});
  TStringGrid* dates = Child<TStringGrid>("sgDates");
  ASSERT_NE(MenuItem("optmiDatesSeparators"), nullptr);
  ASSERT_NE(MenuItem("optmi30minOffsetStep"), nullptr);
  // The movie header's time (ffprobe: creation_time 2020-06-01T10:00:00Z) in the source-time column.
  EXPECT_EQ(Cell(dates, 5, "a_ref.mp4"), "2020-06-01 10:00:00");
  MenuItem("optmiDatesSeparators")->trigger();  // off
  EXPECT_EQ(Cell(dates, 5, "a_ref.mp4"), "20200601     100000");
  MenuItem("optmiDatesSeparators")->trigger();  // on again
  EXPECT_EQ(Cell(dates, 5, "a_ref.mp4"), "2020-06-01 10:00:00");

  ASSERT_FALSE(MenuItem("optmi30minOffsetStep")->isChecked());
  EXPECT_EQ(StepOffsetUp(), "+01:00");
  MenuItem("optmi30minOffsetStep")->trigger();  // 30 minutes
  EXPECT_EQ(StepOffsetUp(), "+01:30");
  EXPECT_EQ(StepOffsetUp(), "+02:00");
  MenuItem("optmi30minOffsetStep")->trigger();  // an hour again
  EXPECT_EQ(StepOffsetUp(), "+03:00");
}
