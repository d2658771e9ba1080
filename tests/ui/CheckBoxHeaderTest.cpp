#include "ui/widgets/CheckBoxHeader.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QScrollBar>
#include <QVBoxLayout>

#include "QtTestApp.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

// A window with the panel of boxes right above the grid, as in the main window.
struct THeaderFixture {
  QApplication& app = QtTestApp();  // before any widget
  QWidget window;
  QWidget* panel;
  TStringGrid* grid;
  TCheckBoxHeader header;
  int changes = 0;

  explicit THeaderFixture(int cols, Qt::KeyboardModifiers required = Qt::NoModifier) {
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    panel = new QWidget(&window);
    panel->setFixedHeight(22);
    grid = new TStringGrid(&window);
    layout->addWidget(panel);
    layout->addWidget(grid);
    grid->SetColCount(cols);
    grid->SetRowCount(3);
    for (int c = 0; c < cols; ++c) {
      grid->SetCells(c, 0, QString("col %1").arg(c));
      grid->setColumnWidth(c, 60);
    }
    window.resize(800, 200);
    window.show();
    header.SetPanel(panel);
    header.SetGrid(grid);
    header.RequiredShiftState = required;
    QObject::connect(&header, &TCheckBoxHeader::Changed, [this](TCheckBoxHeader* s) {
      EXPECT_EQ(s, &header);
      ++changes;
    });
    header.Update();
  }

  void Click(int index, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QCheckBox* box = header.Box(index);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    QTest::mouseClick(box, Qt::LeftButton, mods, box->rect().center());
  }
  std::vector<bool> States() {
    std::vector<bool> s;
    for (int i = 0; i < header.BoxCount(); ++i) s.push_back(header.Box(i)->isChecked());
    return s;
  }
};

}  // namespace

TEST(CheckBoxHeader, OneBoxPerColumnShownFromColumnTwoAtTheMiddleOfItsHeaderCell) {
  THeaderFixture f(6);
  ASSERT_EQ(f.header.BoxCount(), 6);
  EXPECT_FALSE(f.header.Box(0)->isVisible());
  EXPECT_FALSE(f.header.Box(1)->isVisible());
  for (int i = 2; i < 6; ++i) {
    SCOPED_TRACE(i);
    QCheckBox* box = f.header.Box(i);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->parentWidget(), f.panel);
    QRect cell = f.grid->CellRect(i, 0);
    EXPECT_EQ(box->x(), cell.left() + 30);
  }
  EXPECT_EQ(f.header.GetCheckedIndex(), -1);
}

TEST(CheckBoxHeader, PlainClickSelectsOneColumnAndModifiersClear) {
  THeaderFixture f(6);
  f.Click(3);
  EXPECT_EQ(f.header.CheckedIndex(), 3);
  EXPECT_EQ(f.changes, 1);
  f.Click(4);
  EXPECT_EQ(f.States(), (std::vector<bool>{false, false, false, false, true, false}));
  EXPECT_EQ(f.header.GetCheckedIndex(), 4);
  f.Click(4);  // the checked box stays checked
  EXPECT_EQ(f.header.GetCheckedIndex(), 4);
  EXPECT_EQ(f.changes, 3);
  f.Click(5, Qt::ShiftModifier);  // any modifier clears the row, and still reports
  EXPECT_EQ(f.header.GetCheckedIndex(), -1);
  EXPECT_EQ(f.header.CheckedIndex(), -1);
  EXPECT_EQ(f.changes, 4);
  f.Click(2, Qt::ControlModifier);
  EXPECT_EQ(f.header.GetCheckedIndex(), -1);
}

TEST(CheckBoxHeader, CtrlVariantSelectsOnlyWithCtrl) {
  THeaderFixture f(6, Qt::ControlModifier);
  f.Click(3);
  EXPECT_EQ(f.header.GetCheckedIndex(), -1);
  f.Click(3, Qt::ControlModifier);
  EXPECT_EQ(f.header.GetCheckedIndex(), 3);
  f.Click(5, Qt::ControlModifier | Qt::ShiftModifier);  // not exactly Ctrl
  EXPECT_EQ(f.header.GetCheckedIndex(), -1);
  f.Click(5, Qt::ControlModifier);
  f.Click(2);  // a plain click clears
  EXPECT_EQ(f.header.GetCheckedIndex(), -1);
  EXPECT_EQ(f.changes, 5);
}

TEST(CheckBoxHeader, SetCheckedDoesNotReportAndIgnoresIndexesOutside) {
  THeaderFixture f(6);
  EXPECT_EQ(f.header.SetChecked(3), 3);
  EXPECT_EQ(f.header.SetChecked(6), 3);
  EXPECT_EQ(f.header.SetChecked(-1), 3);
  EXPECT_EQ(f.header.SetChecked(5), 5);
  EXPECT_EQ(f.States(), (std::vector<bool>{false, false, false, false, false, true}));
  EXPECT_EQ(f.changes, 0);
  THeaderFixture none(4);
  EXPECT_EQ(none.header.SetChecked(4), -1);
}

TEST(CheckBoxHeader, UpdateKeepsTheCheckedColumnAlsoWhenItIsHidden) {
  THeaderFixture f(6);
  f.header.SetChecked(4);
  f.grid->setColumnHidden(4, true);
  f.header.Update();
  ASSERT_EQ(f.header.BoxCount(), 6);
  EXPECT_FALSE(f.header.Box(4)->isVisible());
  EXPECT_TRUE(f.header.Box(4)->isChecked());
  EXPECT_EQ(f.header.GetCheckedIndex(), 4);
  // More columns after a fill: more boxes, the check stays.
  f.grid->SetColCount(8);
  f.header.Update();
  EXPECT_EQ(f.header.BoxCount(), 8);
  EXPECT_EQ(f.header.GetCheckedIndex(), 4);
}

TEST(CheckBoxHeader, UpdateKeepsTheBoxesOfTheColumnsThatStay) {
  THeaderFixture f(6);
  std::vector<QCheckBox*> before;
  for (int i = 0; i < 6; ++i) before.push_back(f.header.Box(i));
  f.header.Update();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(f.header.Box(i), before[size_t(i)]) << i;
  f.grid->SetColCount(4);
  f.header.Update();
  ASSERT_EQ(f.header.BoxCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f.header.Box(i), before[size_t(i)]) << i;
  f.grid->SetColCount(7);
  f.header.Update();
  ASSERT_EQ(f.header.BoxCount(), 7);
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f.header.Box(i)->objectName(), QStringLiteral("CheckBoxHeader%1").arg(i));
    EXPECT_EQ(f.header.Box(i)->isVisible(), i >= 2);
  }
  f.Click(6);
  EXPECT_EQ(f.header.GetCheckedIndex(), 6);
  EXPECT_EQ(f.changes, 1);
}

TEST(CheckBoxHeader, TwoColumnsOrFewerShowNoBox) {
  for (int cols : {0, 1, 2}) {
    SCOPED_TRACE(cols);
    THeaderFixture f(cols);
    EXPECT_EQ(f.header.BoxCount(), cols);
    for (int i = 0; i < cols; ++i) EXPECT_FALSE(f.header.Box(i)->isVisible());
  }
  TCheckBoxHeader noGrid;
  noGrid.Update();  // nothing happens
  EXPECT_EQ(noGrid.BoxCount(), 0);
}

TEST(CheckBoxHeader, BoxesFollowColumnResizeAndScroll) {
  THeaderFixture f(20);
  QCheckBox* box = f.header.Box(3);
  const int before = box->x();
  f.grid->setColumnWidth(2, 160);  // column 3 moves 100 pixels right
  ASSERT_TRUE(QtTestWaitFor([&] { return box->x() == before + 100; }));
  EXPECT_EQ(f.header.Box(2)->x(), f.grid->CellRect(2, 0).left() + 80);
  const int scrolledFrom = f.header.Box(10)->x();
  f.grid->horizontalScrollBar()->setValue(3);  // per-item scrolling: three columns
  ASSERT_TRUE(QtTestWaitFor([&] { return f.header.Box(10)->x() != scrolledFrom; }));
  EXPECT_EQ(f.header.Box(10)->x(), f.grid->CellRect(10, 0).left() + 30);
  EXPECT_FALSE(f.header.Box(2)->isVisible());  // scrolled out to the left
}

TEST(CheckBoxHeader, ChangeHandlerMayRebuildTheHeader) {
  THeaderFixture f(6);
  QObject::connect(&f.header, &TCheckBoxHeader::Changed, [&] { f.header.Update(); });
  f.Click(3);
  QtTestWait(10);
  EXPECT_EQ(f.header.GetCheckedIndex(), 3);
  f.Click(4);
  QtTestWait(10);
  EXPECT_EQ(f.header.GetCheckedIndex(), 4);
}

TEST(CheckBoxHeader, ClickFromCodeCountsAsAPlainClick) {
  THeaderFixture f(6);
  f.Click(3, Qt::ShiftModifier);  // a real click with Shift first
  QTest::mouseClick(f.panel, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));  // Shift let go
  f.header.Box(4)->click();  // then one from code, no key held
  EXPECT_EQ(f.header.GetCheckedIndex(), 4);
  EXPECT_EQ(f.changes, 2);
  THeaderFixture ctrl(6, Qt::ControlModifier);
  ctrl.header.Box(4)->click();
  EXPECT_EQ(ctrl.header.GetCheckedIndex(), -1);
}
