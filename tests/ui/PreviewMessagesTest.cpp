// What the preview tells the user: the place sought while paused, and a
// file the player cannot play.
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTime>

#include "PreviewFixtures.h"
#include "WindowFixture.h"
#include "ui/viewer/Preview.h"
#include "ui/viewer/VideoPreview.h"

namespace {

// Each test starts with a freshly made four-second clip loaded in a shown window, and is skipped
// where libVLC is not available.
class PreviewMessagesTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(MakeClip(PathOf("clip.mp4").toStdString(), 320, 240, 4));
    OpenShownAt(1280, 800);
    // A failed ASSERT inside OpenShownAt returns only from that helper, so SetUp has to stop here
    // itself before it uses Form.
    if (HasFatalFailure()) return;
    if (!Form->Preview()->VlcAvailable()) GTEST_SKIP() << "no libVLC on this machine";
    Form->LoadFiles({PathOf("clip.mp4")});
  }
};

TEST_F(PreviewMessagesTest, ASeekWhilePausedShowsTheTimeSought) {
  // The slider counts milliseconds: a maximum above 3000 means the length of the four-second clip
  // has arrived, so the drag has a real range to move in.
  ASSERT_TRUE(QtTestWaitFor([&] { return Child<QSlider>("trkPosition2")->maximum() > 3000; }, 8000));
  QTest::mouseClick(Child<QToolButton>("btnPlayPause"), Qt::LeftButton);
  auto* player = Child<TVideoPreview>("vlcPlayer");
  ASSERT_TRUE(QtTestWaitFor([&] { return player->StateName() == QStringLiteral("Paused"); }, 5000));
  QtTestWait(300);
  // The user drags the slider's handle to three quarters and lets go.
  QSlider* s = Child<QSlider>("trkPosition2");
  // QSlider's own initStyleOption is protected, so the option is filled by hand; the style needs
  // range and position to say where the handle is drawn.
  QStyleOptionSlider opt;
  opt.initFrom(s);
  opt.orientation = s->orientation();
  opt.minimum = s->minimum();
  opt.maximum = s->maximum();
  opt.sliderPosition = s->sliderPosition();
  opt.sliderValue = s->value();
  const QRect handle = s->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, s);
  const QPoint from = handle.center();
  const QPoint to(s->width() * 3 / 4, from.y());
  QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, from);
  // Ten even moves, the last exactly on `to`: from x 10 to x 300 the first lands on 39. Each
  // reports the left button as held, as in a drag.
  for (int step = 1; step <= 10; ++step) {
    const QPoint p = from + (to - from) * step / 10;
    QMouseEvent move(QEvent::MouseMove, QPointF(p), s->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(s, &move);
  }
  QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, to);
  QtTestWait(500);
  const QString shown = Child<QLabel>("lblTime")->text();
  ASSERT_GT(s->value(), s->maximum() / 2) << "the drag did not move the slider";
  EXPECT_NE(shown, QStringLiteral("00:00:00"));
  // The time of the place let go (the slider's value), to the second.
  const int sought = s->value() / 1000;
  // A text that does not parse gives 0 seconds and fails below, since the value is past half of
  // more than 3000 ms and `sought` is at least 1.
  const int secs = QTime::fromString(shown, QStringLiteral("hh:mm:ss")).msecsSinceStartOfDay() / 1000;
  // The label may round up: at 2960 ms both 00:00:02 and 00:00:03 pass.
  EXPECT_TRUE(secs == sought || secs == sought + 1) << shown.toStdString() << " for " << s->value() << " ms";
}

// The signal is emitted directly, so the clip itself can stay playable.
TEST_F(PreviewMessagesTest, AFileThePlayerCannotPlayIsSaidOnTheMessageLine) {
  // The player's own report of a file it could not open or decode.
  emit Child<TVideoPreview>("vlcPlayer")->MediaPlayerEncounteredError(QStringLiteral("VLC could not play ") +
                                                                      PathOf("clip.mp4"));
  QtTestWait(50);
  EXPECT_TRUE(MessageLine().contains(QStringLiteral("VLC could not play"))) << MessageLine().toStdString();
  for (const auto& r : Requests) EXPECT_FALSE(r.Text.startsWith(QStringLiteral("Other error"))) << "a dialog";
}

}  // namespace
