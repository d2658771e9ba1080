// The play state "paused" holds across a file change: the next video stops
// at its start, and the position shown is its own, not the place the video
// before was paused at.
#include <QLabel>
#include <QSlider>
#include <QTest>

#include "PreviewFixtures.h"
#include "WindowFixture.h"
#include "ui/viewer/Preview.h"
#include "ui/viewer/VideoPreview.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

class PreviewPausedFileChangeTest : public WindowTest {};

TEST_F(PreviewPausedFileChangeTest, TheNextVideoShowsItsOwnPlaceAtItsStart) {
  ASSERT_TRUE(MakeClip(PathOf(QStringLiteral("a.mp4")).toStdString(), 320, 240, 8));
  ASSERT_TRUE(MakeClip(PathOf(QStringLiteral("b.mp4")).toStdString(), 176, 144, 3));
  OpenShownAt(1280, 800);
  if (HasFatalFailure()) return;
  if (!Form->Preview()->VlcAvailable()) GTEST_SKIP() << "no libVLC on this machine";
  Form->LoadFiles({PathOf(QStringLiteral("a.mp4")), PathOf(QStringLiteral("b.mp4"))});
  auto* time = Child<QLabel>("lblTime");
  auto* slider = Child<QSlider>("trkPosition2");
  auto* player = Child<TVideoPreview>("vlcPlayer");
  // a.mp4 plays past its second second, then the user pauses it.
  ASSERT_TRUE(QtTestWaitFor([&] { return time->text() >= QStringLiteral("00:00:02"); }, 15000)) << qPrintable(time->text());
  QTest::mouseClick(Child<QToolButton>("btnPlayPause"), Qt::LeftButton);
  ASSERT_TRUE(QtTestWaitFor([&] { return player->StateName() == QStringLiteral("Paused"); }, 5000));
  ASSERT_NE(time->text(), QStringLiteral("00:00:00"));

  // A click on b.mp4's row: it stops paused at its start.
  auto* grid = Child<TStringGrid>("sgMain");
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                    grid->visualRect(grid->model()->index(1, 1)).center());
  ASSERT_EQ(Form->CurrentFile()->FileName, PathOf(QStringLiteral("b.mp4")).toStdString());
  // Its length, as ffprobe gives it, on the slider once the player has opened it.
  const double seconds = std::stod(CommandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                                                Quoted(PathOf(QStringLiteral("b.mp4")).toStdString())));
  EXPECT_TRUE(QtTestWaitFor([&] { return std::abs(slider->maximum() - seconds * 1000) < 100; }, 15000))
      << slider->maximum();
  ASSERT_TRUE(QtTestWaitFor([&] { return player->StateName() == QStringLiteral("Paused"); }, 5000));
  QtTestWait(500);
  EXPECT_EQ(time->text(), QStringLiteral("00:00:00"));
  EXPECT_EQ(slider->toolTip(), QStringLiteral("00:00:00"));
  EXPECT_EQ(slider->value(), 0);
}

}  // namespace
