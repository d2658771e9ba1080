// A video stored on its side with a quarter turn in its track header (as a
// phone held upright records it) is previewed upright in its own shape, not
// squeezed into the stored picture's.
#include <QTest>

#include "PreviewFixtures.h"
#include "WindowFixture.h"
#include "ui/viewer/Preview.h"
#include "ui/viewer/VideoPreview.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

class PreviewTurnedVideoTest : public WindowTest {};

TEST_F(PreviewTurnedVideoTest, AQuarterTurnedVideoShowsUprightInItsOwnShape) {
  const std::string stored = PathOf(QStringLiteral("stored.mp4")).toStdString();
  ASSERT_TRUE(MakeClip(stored, 320, 240, 2));
  struct TCase { const char* Name; const char* Rotate; QSize Shown; };
  const TCase cases[] = {{"turned.mp4", "90", QSize(240, 320)}, {"upside.mp4", "180", QSize(320, 240)},
                         {"plain.mp4", "0", QSize(320, 240)}};
  QStringList names;
  for (const TCase& c : cases) {
    const std::string path = PathOf(QString::fromLatin1(c.Name)).toStdString();
    CommandOutput("ffmpeg -v error -y -i " + Quoted(stored) + " -c copy -metadata:s:v:0 rotate=" + c.Rotate + " " +
                 Quoted(path) + " 2>&1");
    // ffprobe: the stored picture is 320 x 240, shown turned by the angle.
    ASSERT_EQ(FfprobeVideo(path, "width") + " x " + FfprobeVideo(path, "height"), "320 x 240") << c.Name;
    const std::string turn = CommandOutput("ffprobe -v error -select_streams v:0 -show_entries stream_side_data=rotation "
                                          "-of default=noprint_wrappers=1:nokey=1 " + Quoted(path));
    ASSERT_EQ(std::abs(std::atoi(turn.c_str())), std::atoi(c.Rotate)) << c.Name;
    names << QString::fromStdString(path);
  }
  OpenShownAt(1280, 800);
  if (HasFatalFailure()) return;
  if (!Form->Preview()->VlcAvailable()) GTEST_SKIP() << "no libVLC on this machine";
  Form->LoadFiles(names);
  ASSERT_EQ(Form->FileList()->Count(), 3u);
  auto* grid = Child<TStringGrid>("sgMain");
  auto* player = Child<TVideoPreview>("vlcPlayer");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].Name);
    const QRect cell = grid->visualRect(grid->model()->index(i, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    ASSERT_EQ(Form->CurrentFile()->FileName, names[i].toStdString());
    EXPECT_TRUE(QtTestWaitFor([&] { return player->Frame().size() == cases[i].Shown; }, 15000))
        << player->Frame().width() << " x " << player->Frame().height();
  }
}

}  // namespace
