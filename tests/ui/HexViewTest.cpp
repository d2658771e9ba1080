// The hex view widget: offsets, caret and selection by keys and mouse, the
// selection signal and the selected bytes.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "QtTestApp.h"
#include "ui/widgets/HexView.h"

namespace {

// Drives a THexView through its setters, key presses and mouse events, and reads back the offset
// texts, caret and selection. Bytes fills the data with each byte's own index, so the selected
// bytes also tell their position. QtTestApp comes first in each test, as a widget needs a running
// application object.
QByteArray Bytes(int n) {
  QByteArray b;
  for (int i = 0; i < n; ++i) b.append(static_cast<char>(i));
  return b;
}

}  // namespace

TEST(HexView, OffsetFormsCountFromTheBase) {
  QtTestApp();
  THexView v;
  v.SetData(Bytes(40));
  // 0x1F0 + 16 = 0x200, which is 512 in decimal; both forms are padded to at least four digits.
  v.SetBaseOffset(0x1F0);
  EXPECT_EQ(v.OffsetText(0), QStringLiteral("0x01F0"));
  EXPECT_EQ(v.OffsetText(16), QStringLiteral("0x0200"));
  v.SetOffsetForm(THexView::TOffsetForm::Decimal);
  EXPECT_EQ(v.OffsetText(16), QStringLiteral("0512"));
  // The base lies beyond 32 bits, so the shift needs the long long operand; the texts grow past
  // four digits instead of being cut.
  v.SetBaseOffset(5ll << 30);
  EXPECT_EQ(v.OffsetText(0), QStringLiteral("5368709120"));
  v.SetOffsetForm(THexView::TOffsetForm::Hex);
  EXPECT_EQ(v.OffsetText(0), QStringLiteral("0x140000000"));
}

TEST(HexView, KeysMoveTheCaretAndShiftSelects) {
  QtTestApp();
  THexView v;
  v.resize(600, 200);
  v.SetData(Bytes(40));
  QSignalSpy changed(&v, &THexView::SelectionChanged);
  struct TStep {
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    int Caret, Start, Count;
  };
  // The steps build on each other, starting with the caret at 0. A selection includes both its
  // anchor and the caret: from anchor 17, Shift+Up moves the caret from 19 to 3 and selects 3 to
  // 17, 15 bytes. A key without Shift drops the selection. Shift+Home goes to the start of the
  // row, so 39 to 32 gives 8 bytes.
  const TStep steps[] = {
      {Qt::Key_Right, Qt::NoModifier, 1, 1, 0},      {Qt::Key_Down, Qt::NoModifier, 17, 17, 0},
      {Qt::Key_Right, Qt::ShiftModifier, 18, 17, 2}, {Qt::Key_Right, Qt::ShiftModifier, 19, 17, 3},
      {Qt::Key_Up, Qt::ShiftModifier, 3, 3, 15},     {Qt::Key_Left, Qt::NoModifier, 2, 2, 0},
      {Qt::Key_End, Qt::ControlModifier, 39, 39, 0}, {Qt::Key_Right, Qt::NoModifier, 39, 39, 0},
      {Qt::Key_Home, Qt::ShiftModifier, 32, 32, 8},  {Qt::Key_Home, Qt::ControlModifier, 0, 0, 0},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Caret);
    QTest::keyClick(&v, s.Key, s.Mods);
    EXPECT_EQ(v.CaretPosition(), s.Caret);
    EXPECT_EQ(v.SelectionStart(), s.Start);
    EXPECT_EQ(v.SelectionCount(), s.Count);
    EXPECT_EQ(v.HasSelection(), s.Count > 0);
  }
  // Of the ten steps, Right at the last byte changes nothing, which leaves nine that must signal.
  EXPECT_GE(changed.count(), 9);
  // The ends are given backwards: bytes 2 to 5 are selected all the same, both included.
  v.SetSelection(5, 2);
  EXPECT_EQ(v.SelectedBytes(), QByteArray("\x02\x03\x04\x05", 4));
  EXPECT_EQ(v.SelectedHexText(), QStringLiteral("02030405"));
}

TEST(HexView, MouseClickSetsTheCaretAndDragSelects) {
  QtTestApp();
  THexView v;
  v.resize(700, 200);
  v.show();
  v.SetData(Bytes(64));
  const int cw = v.fontMetrics().horizontalAdvance(QLatin1Char('0'));
  const int rh = v.fontMetrics().height();
  // The hex pairs start after the gutter ("0x0000" and two blanks) and half a character.
  const int hexX = 8 * cw + cw / 2;
  // A byte takes three characters, two digits and a blank; the extra cw aims at the middle of the
  // pair. With 16 bytes in a row, at(3, 1) is byte 19.
  auto at = [&](int col, int row) { return QPoint(hexX + col * 3 * cw + cw, row * rh + rh / 2); };
  QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, at(3, 1));
  EXPECT_EQ(v.CaretPosition(), 19);
  EXPECT_FALSE(v.HasSelection());
  QTest::mousePress(v.viewport(), Qt::LeftButton, {}, at(2, 0));
  // A move event has no button of its own; the left button in the held buttons makes it a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(at(5, 0)), v.viewport()->mapToGlobal(QPointF(at(5, 0))),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(v.viewport(), &move);
  QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, at(5, 0));
  EXPECT_EQ(v.SelectionStart(), 2);
  EXPECT_EQ(v.SelectionCount(), 4);
  // Shift+click extends from the caret.
  QTest::mouseClick(v.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(1, 2));
  // The click hits byte 2 * 16 + 1 = 33 while the anchor stays at 2, so 2 to 33 makes 32 bytes.
  EXPECT_EQ(v.SelectionStart(), 2);
  EXPECT_EQ(v.SelectionCount(), 32);
}
