/*
 * Checks the colour arithmetic behind the fades and the two faders built on it: one fades a whole
 * widget through an overlay, the other fades the text and background colours of a label or memo. A
 * fade call starts a fader or takes up the running one, which Of finds until the fade ends and it
 * gives nullptr. Both faders move 5 levels a tick between 0 and 100, so a full fade is 20 ticks.
 * Most tests stop the timer right after the fade call and step by hand, which makes the levels
 * exact; two let the timer run to the end.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "QtTestApp.h"
#include "ui/widgets/TextFader.h"
#include "ui/widgets/ControlFader.h"

namespace {

// A white window with a red panel, so that one pixel tells how far a fade has come. The member
// order matters: app comes first because a QWidget needs a QApplication before it is constructed.
// The window owns the panel as its parent.
struct TFadeWindow {
  QApplication& app = QtTestApp();
  QWidget window;
  QWidget* panel;
  TFadeWindow() {
    window.resize(300, 200);
    QPalette wp = window.palette();
    wp.setColor(QPalette::Window, Qt::white);
    window.setPalette(wp);
    window.setAutoFillBackground(true);
    panel = new QWidget(&window);
    panel->setGeometry(50, 40, 120, 80);
    QPalette pp = panel->palette();
    pp.setColor(QPalette::Window, QColor(255, 0, 0));
    panel->setPalette(pp);
    panel->setAutoFillBackground(true);
    window.show();
  }
  // The point is the middle of the panel: 50 + 120/2 = 110 and 40 + 80/2 = 80. The grab draws the
  // child widgets too, so it shows whatever covers that place.
  QColor PixelAtPanel() { return window.grab().toImage().pixelColor(110, 80); }
};

}  // namespace

TEST(BlendReduceColor, ChannelArithmetic) {
  // 255 x 50 / 100 = 127.5 is cut to 127 (0x7F) in each channel.
  EXPECT_EQ(BlendColor(0x000000, 0xFFFFFF, 50), 0x7F7F7Fu);
  EXPECT_EQ(ReduceColor(0xC8C8C8, 50), 0x646464u);
  struct Case { TColor a, b; int p; TColor blended; };
  const Case cases[] = {
      {0x000000, 0xFFFFFF, 0, 0x000000}, {0x000000, 0xFFFFFF, 100, 0xFFFFFF},
      {0xFFFFFF, 0x000000, 50, 0x808080},  // 255 + (-255*50) div 100 = 255 - 127 (toward zero)
      {0x0000FF, 0xFF0000, 10, 0x1900E6},  // red 255-25, blue 0+25
      {0x102030, 0x102030, 37, 0x102030},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.p);
    EXPECT_EQ(BlendColor(c.a, c.b, c.p), c.blended);
  }
  // Reduce: halves round upward (3 x 50 / 100 = 1.5 -> 2).
  EXPECT_EQ(ReduceColor(0x030303, 50), 0x010101u);
  // The percentage is the part taken away: 0 leaves the colour alone, 100 gives black.
  EXPECT_EQ(ReduceColor(0x0A1464, 0), 0x0A1464u);
  EXPECT_EQ(ReduceColor(0xFFFFFF, 100), 0x000000u);
  EXPECT_EQ(ReduceColor(0x0000FF, 5), 0x0000F2u);  // 255 - round(12.75)
  // A TColor holds red in its lowest byte and blue in its highest, the reverse of the usual
  // RRGGBB.
  EXPECT_EQ(ColorToQColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(QColorToColor(QColor(1, 2, 3)), 0x030201u);
}

TEST(WinControlFader, FadeInOfHiddenPanelGrowsToAlmostOpaqueThenShowsThePanel) {
  TFadeWindow w;
  w.panel->hide();
  FadeInWinControl(w.panel);
  TWinControlFader* f = TWinControlFader::Of(w.panel);
  ASSERT_NE(f, nullptr);
  f->Timer()->stop();  // stepped by hand below
  EXPECT_FALSE(w.panel->isVisible());
  ASSERT_NE(f->Overlay(), nullptr);
  EXPECT_TRUE(f->Overlay()->isVisible());
  EXPECT_EQ(f->Overlay()->geometry(), w.panel->geometry());
  EXPECT_EQ(f->Level(), 0);
  EXPECT_EQ(w.PixelAtPanel(), QColor(Qt::white));  // transparent at the start
  for (int i = 1; i <= 10; ++i) f->EachTimerTick();
  EXPECT_EQ(f->Level(), 50);
  // Opacity follows the level at 2.5 per level: 50 gives 125, and 95 gives 237.5, expected below
  // as 238.
  EXPECT_EQ(f->Opacity(), 125);
  QColor mid = w.PixelAtPanel();  // red over white at 125/255
  EXPECT_EQ(mid.red(), 255);
  // Green comes only from the white behind: 255 x (1 - 125/255) = 130.
  EXPECT_NEAR(mid.green(), 130, 2);
  for (int i = 11; i <= 19; ++i) f->EachTimerTick();
  EXPECT_EQ(f->Opacity(), 238);
  EXPECT_FALSE(w.panel->isVisible());
  f->EachTimerTick();  // the 20th step ends the fade
  EXPECT_TRUE(w.panel->isVisible());
  EXPECT_EQ(TWinControlFader::Of(w.panel), nullptr);
  QtTestWait(5);
  // The overlay is looked up by its object name, so a renamed overlay would let this pass without
  // checking anything.
  EXPECT_TRUE(w.window.findChildren<QWidget*>("WinControlFaderOverlay").isEmpty());
  EXPECT_EQ(w.PixelAtPanel(), QColor(255, 0, 0));
}

// Turning round keeps the level reached, so the way back takes as many steps as the way in: 40 / 5
// = 8.
TEST(WinControlFader, FadeOutTurnsRoundARunningFadeIn) {
  TFadeWindow w;
  w.panel->hide();
  FadeInWinControl(w.panel);
  TWinControlFader* f = TWinControlFader::Of(w.panel);
  f->Timer()->stop();
  for (int i = 0; i < 8; ++i) f->EachTimerTick();  // 200 ms in
  EXPECT_EQ(f->Level(), 40);
  FadeOutWinControl(w.panel);
  EXPECT_EQ(TWinControlFader::Of(w.panel), f);  // the same fader, turned round
  f->Timer()->stop();
  EXPECT_EQ(f->Level(), 40);
  EXPECT_FALSE(f->FadingIn());
  for (int i = 0; i < 7; ++i) f->EachTimerTick();
  EXPECT_EQ(f->Level(), 5);
  f->EachTimerTick();  // 8 steps, 200 ms later
  EXPECT_FALSE(w.panel->isVisible());
  EXPECT_EQ(TWinControlFader::Of(w.panel), nullptr);
}

TEST(WinControlFader, RunsOnItsOwnTimerAndEndsHidden) {
  TFadeWindow w;
  ASSERT_TRUE(w.panel->isVisible());
  QElapsedTimer t;
  t.start();
  FadeOutWinControl(w.panel);
  EXPECT_EQ(TWinControlFader::Of(w.panel)->Timer()->interval(), 25);
  EXPECT_FALSE(w.panel->isVisible());  // the overlay stands in for it
  ASSERT_TRUE(QtTestWaitFor([&] { return TWinControlFader::Of(w.panel) == nullptr; }, 5000));
  // The nominal time is 500 ms; the lower bound leaves 50 ms for ticks that come early.
  EXPECT_GE(t.elapsed(), 450);  // 20 steps of 25 ms
  EXPECT_FALSE(w.panel->isVisible());
  EXPECT_EQ(w.PixelAtPanel(), QColor(Qt::white));
}

TEST(TextFader, FadesTextAndBackgroundFromTheParentsColour) {
  QtTestApp();
  QWidget parent;
  QPalette pp = parent.palette();
  pp.setColor(QPalette::Window, QColor(200, 200, 200));
  parent.setPalette(pp);
  auto* label = new QLabel("hover text", &parent);
  parent.show();
  const TColor target = 0x00FF8040;
  FadeMemoText(label, true, target);
  TTextFader* f = TTextFader::Of(label);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Timer()->interval(), 50);
  f->Timer()->stop();
  // The base is the parent's window colour, 200 = 0xC8 per channel. The text starts from it and
  // darkens towards black, while the background blends from it to the target.
  EXPECT_EQ(f->BaseColor(), 0xC8C8C8u);
  f->EachTimerTick();
  EXPECT_EQ(f->Level(), 5);
  EXPECT_EQ(QColorToColor(label->palette().color(QPalette::WindowText)), ReduceColor(0xC8C8C8, 5));
  for (int i = 0; i < 9; ++i) f->EachTimerTick();
  EXPECT_EQ(f->Level(), 50);
  EXPECT_EQ(QColorToColor(label->palette().color(QPalette::WindowText)), 0x646464u);
  EXPECT_EQ(QColorToColor(label->palette().color(QPalette::Window)), BlendColor(0xC8C8C8, target, 50));
  // Leaving within the fade: the fade-out starts at level 100 at once.
  FadeMemoText(label, false, target);
  EXPECT_EQ(TTextFader::Of(label), f);
  f->Timer()->stop();
  // Unlike the widget fader, which turns round at its current level, this one jumps from 50 to 100
  // and then needs all 20 steps.
  EXPECT_EQ(f->Level(), 100);
  for (int i = 0; i < 19; ++i) f->EachTimerTick();
  EXPECT_EQ(f->Level(), 5);
  f->EachTimerTick();
  EXPECT_EQ(TTextFader::Of(label), nullptr);
  // Faded out: the text has the parent's colour and cannot be seen.
  EXPECT_EQ(QColorToColor(label->palette().color(QPalette::WindowText)), 0xC8C8C8u);
  EXPECT_EQ(QColorToColor(label->palette().color(QPalette::Window)), 0xC8C8C8u);
}

TEST(TextFader, MemoFadesInOnItsTimerToBlackText) {
  QtTestApp();
  QWidget parent;
  auto* memo = new QPlainTextEdit("disabled button info", &parent);
  parent.show();
  FadeMemoText(memo, true, 0x00E0E0E0);
  ASSERT_TRUE(QtTestWaitFor([&] { return TTextFader::Of(memo) == nullptr; }, 6000));
  // A memo is coloured through other palette roles than a label: Text on the memo itself and Base
  // on its viewport.
  EXPECT_EQ(QColorToColor(memo->palette().color(QPalette::Text)), 0x000000u);
  EXPECT_EQ(QColorToColor(memo->viewport()->palette().color(QPalette::Base)), 0xE0E0E0u);
}

TEST(WinControlFader, PanelInALayoutKeepsItsPlaceDuringTheFade) {
  QtTestApp();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* above = new QLabel("above", &window);
  auto* panel = new QLabel("orange notice", &window);
  panel->setFixedHeight(40);
  auto* below = new QLabel("below", &window);
  layout->addWidget(above);
  layout->addWidget(panel);
  layout->addWidget(below);
  // The stretch takes the spare height, so the label below moves only when the panel's room comes
  // or goes.
  layout->addStretch(1);
  window.resize(300, 300);
  panel->hide();
  window.show();
  QtTestWait(5);
  const int belowWithoutPanel = below->y();
  FadeInWinControl(panel);
  TWinControlFader* f = TWinControlFader::Of(panel);
  f->Timer()->stop();
  // Lets the layout place the panel's room before the geometries are compared.
  QtTestWait(5);
  EXPECT_EQ(f->Overlay()->geometry(), panel->geometry());
  EXPECT_EQ(f->Overlay()->height(), 40);
  EXPECT_GT(below->y(), belowWithoutPanel);  // the room for the panel is there
  for (int i = 0; i < 20; ++i) f->EachTimerTick();
  EXPECT_TRUE(panel->isVisible());
  EXPECT_FALSE(panel->sizePolicy().retainSizeWhenHidden());  // as it was
  FadeOutWinControl(panel);
  f = TWinControlFader::Of(panel);
  f->Timer()->stop();
  for (int i = 0; i < 20; ++i) f->EachTimerTick();
  QtTestWait(5);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(below->y(), belowWithoutPanel);  // the room is given up after a fade-out
}
