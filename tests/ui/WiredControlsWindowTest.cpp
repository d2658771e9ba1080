// Controls that are on screen do what their captions say.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "DateFixtures.h"

namespace {
// Works the controls of a shown window through simulated clicks and compares the result in the
// menus, the grids and the clipboard. OpenShown comes first in each test, so that the clicks reach
// visible buttons. Colours are read from the grids' models and not from pixels, which keeps the
// checks independent of the style that paints them.
class WiredControlsTest : public FixtureWindowTest {};

// The colour a grid's title is drawn in; invalid: the header's own.
QColor TitleColour(TStringGrid* grid, int column) {
  // A header without a colour of its own gives an invalid variant, which becomes an invalid
  // QColor. The level 0 case can then be compared like the others.
  const QVariant v = grid->model()->headerData(column, Qt::Horizontal, Qt::ForegroundRole);
  return v.isValid() ? v.value<QBrush>().color() : QColor();
}
}  // namespace

TEST_F(WiredControlsTest, EachGreyOutButtonChoosesItsOwnLevel) {
  OpenShown();
  struct TCase {
    QToolButton* Button;
    QAction* Item;
    QColor Colour;
  };
  // Level 0 comes last, so it has to take away the grey that level 3 has just set.
  const TCase cases[] = {{Child<QToolButton>("btnGreyOutLevel1"), Action("optmiGreyOutLevel1"), QColor(0x80, 0x80, 0x80)},
                         {Child<QToolButton>("btnGreyOutLevel2"), Action("optmiGreyOutLevel2"), QColor(0xC0, 0xC0, 0xC0)},
                         {Child<QToolButton>("btnGreyOutLevel3"), Action("optmiGreyOutLevel3"), QColor(0xDA, 0xDA, 0xDA)},
                         {Child<QToolButton>("btnGreyOutLevel0"), Action("optmiGreyOutLevel0"), QColor()}};
  for (const auto& c : cases) {
    ASSERT_NE(c.Button, nullptr);
    SCOPED_TRACE(c.Button->text().toStdString());
    QTest::mouseClick(c.Button, Qt::LeftButton);
    EXPECT_TRUE(c.Item->isChecked());
    EXPECT_TRUE(c.Button->isChecked());
    EXPECT_EQ(TitleColour(Child<TStringGrid>("sgDates"), 3), c.Colour);  // the dates grid's titles take it
    // The submenu's own entry is ticked while a grey level is on and cleared at level 0.
    EXPECT_EQ(Child<QMenu>("optmiGreyOutNonFocus")->menuAction()->isChecked(), c.Colour.isValid());
  }
  EXPECT_EQ(Child<QToolButton>("btnGreyOutLevel3")->toolTip(), "Grey-out non-focus text: ultra light gray");
}

TEST_F(WiredControlsTest, CopyrightButtonHintSilverIdsAndProcessColumnLimits) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4"});
  // After this, the sign can only have come from the click.
  QApplication::clipboard()->clear();
  QTest::mouseClick(Child<QToolButton>("bntCopyRightSymbol"), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("\xC2\xA9"));
  EXPECT_TRUE(Action("optmiAutoAdjustPreviewHeight")->toolTip().startsWith("Default unchecked. Can cause 'jumping'"));
  for (int r = 1; r < Child<TStringGrid>("sgDates")->RowCount(); ++r)
    EXPECT_EQ(Child<TStringGrid>("sgDates")->model()->index(r - 1, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0xC0, 0xC0, 0xC0));
  Child<QToolButton>("TabButton3")->click();
  TStringGrid* p = Child<TStringGrid>("sgProcessList");
  // 900 is far over the limit, so the column must spring back to 250.
  p->horizontalHeader()->resizeSection(1, 900);
  EXPECT_EQ(p->columnWidth(1), 250);
}

