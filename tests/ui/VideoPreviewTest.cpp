// The preview with libVLC: ffmpeg-made clips play into the preview widget,
// the transport follows the buttons, file changes and removals start and
// stop it; without libVLC the notice comes once and the rest works.
#include <QAction>
#include <QDial>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTime>
#include <QTimer>

#include <stdlib.h>

#include "PreviewFixtures.h"
#include "support/ScratchDir.h"
#include "WindowFixture.h"
#include "model/MP4Writing_Main.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/viewer/GeneralInfoGrid.h"
#include "ui/viewer/Preview.h"
#include "ui/viewer/VideoPreview.h"

namespace {

// The library file tried and the Debian packages that provide it.
const QString kNotice = QStringLiteral(
    "The VLC library \"/nonexistent/libvlc.so.5\" could not be opened: no preview, everything else works.\n"
    "On Debian and Ubuntu it comes with the package \"libvlc5\" (and \"vlc-plugin-base\" for the decoders): "
    "sudo apt install libvlc5 vlc-plugin-base");

class PreviewTest : public WindowTest {
 protected:
  TForm1& ShowWindow() {
    TForm1& f = Open();
    f.resize(1280, 800);
    f.show();
    EXPECT_TRUE(QtTestWaitFor([&] { return f.FormShowDone(); }, 10000));
    return f;
  }
  // Loads the file as the open dialog's choice; the file added.
  TMP4File* AddFile(const std::string& path) {
    const size_t before = Form->FileList()->Count();
    Form->LoadFiles({QString::fromStdString(path)});
    const bool added = Form->FileList()->Count() == before + 1;
    EXPECT_TRUE(added) << path;
    return added ? Form->FileList()->Get(before) : nullptr;
  }
  // Makes the file current as a click on its row does.
  void MakeCurrent(TMP4File* file) { Form->SetCurrentFile(file ? file->FileID : -1); }
  // The control bar's controls, by the names the settings and the user know.
  QSlider* Slider() const { return Child<QSlider>("trkPosition2"); }
  QLabel* TimeLabel() const { return Child<QLabel>("lblTime"); }
  QToolButton* PlayPause() const { return Child<QToolButton>("btnPlayPause"); }
  QDial* Knob() const { return Child<QDial>("rpbVolume"); }
  // A mouse event of the left button at height y of the widget.
  static void Mouse(QWidget* w, QEvent::Type type, int y) {
    const QPointF at(w->width() / 2, y);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  TVideoPreview& Player() { return *Child<TVideoPreview>("vlcPlayer"); }
  QString State() { return Player().StateName(); }
  bool WaitState(const char* name, int ms = 15000) {
    return QtTestWaitFor([&] { return State() == QLatin1String(name); }, ms);
  }
  bool WaitFrame(int ms = 15000) {
    return QtTestWaitFor([&] { return !Player().Frame().isNull(); }, ms);
  }
  QImage Grab() { return Child("vlcPlayer")->grab().toImage(); }

  TScratchDir Dir;
};

TEST_F(PreviewTest, ClipPlaysPausesResumesAndStops) {
  const std::string clip = Dir.File("clip.mp4");
  ASSERT_TRUE(MakeClip(clip, 320, 240, 8));
  TForm1& f = ShowWindow();
  ASSERT_TRUE(f.Preview()->VlcAvailable());
  ASSERT_TRUE(Player().IsReady());
  EXPECT_TRUE(Messages(Dialogs::TKind::Info).empty());
  EXPECT_EQ(TimeLabel()->text(), QStringLiteral("00:00:00"));
  EXPECT_EQ(Knob()->toolTip(), QStringLiteral("Adjust volume"));
  EXPECT_TRUE(Child<QToolButton>("btnRepeat")->isChecked());
  EXPECT_EQ(f.Preview()->PlayState(), 2);

  MakeCurrent(AddFile(clip));
  ASSERT_TRUE(WaitFrame());
  ASSERT_TRUE(WaitState("Playing"));
  // The player moved from its parking place into the shown page's holder.
  EXPECT_EQ(Child("vlcPlayer")->parentWidget(), Child<TPanel>("pnlVideoHOLDER0"));
  EXPECT_EQ(Player().Frame().size(), QSize(320, 240));
  EXPECT_TRUE(QtTestWaitFor([&] { return Slider()->maximum() > 7500; }, 5000)) << Slider()->maximum();
  EXPECT_LE(Slider()->maximum(), 8100);

  // Moving pictures: two grabs 300 ms apart differ, and the time label runs.
  const QImage first = Grab();
  QtTestWait(300);
  const QImage second = Grab();
  EXPECT_FALSE(first.isNull());
  EXPECT_NE(first, second);
  ASSERT_TRUE(QtTestWaitFor([&] { return TimeLabel()->text() != QLatin1String("00:00:00"); }, 5000));
  const QString before = TimeLabel()->text();
  EXPECT_TRUE(QtTestWaitFor([&] { return TimeLabel()->text() != before; }, 5000)) << before.toStdString();
  EXPECT_EQ(Slider()->toolTip(), TimeLabel()->text());

  // Pause: the play picture, the player paused, the picture stands still.
  PlayPause()->click();
  EXPECT_EQ(f.Preview()->PlayState(), 0);
  ASSERT_TRUE(WaitState("Paused", 5000));
  QtTestWait(200);
  const QImage paused = Grab();
  QtTestWait(300);
  EXPECT_EQ(paused, Grab());

  // Resume, then seek with the slider: held, it does not follow the time;
  // released, the player jumps there (far beyond where playing could get).
  PlayPause()->click();
  EXPECT_EQ(f.Preview()->PlayState(), 2);
  ASSERT_TRUE(WaitState("Playing", 5000));
  // The user holds the slider's handle and drags it.
  Mouse(Slider(), QEvent::MouseButtonPress, Slider()->height() / 2);
  Slider()->setValue(6000);
  QtTestWait(300);
  EXPECT_EQ(Slider()->value(), 6000);
  const int before6 =
      qMax(0, QTime::fromString(TimeLabel()->text(), QStringLiteral("hh:mm:ss")).msecsSinceStartOfDay());
  ASSERT_LT(before6, 4500);
  Mouse(Slider(), QEvent::MouseButtonRelease, Slider()->height() / 2);
  EXPECT_TRUE(QtTestWaitFor([&] { return Slider()->property("tag").toInt() == 0; }, 1000));
  EXPECT_TRUE(QtTestWaitFor([&] { return Slider()->value() >= 6000 && Slider()->value() < 8100; }, 10000))
      << Slider()->value();

  // Stop: stopped, the asked-for state stays "playing".
  Child<QToolButton>("btnStop")->click();
  EXPECT_EQ(State(), QStringLiteral("Stopped"));
  EXPECT_EQ(f.Preview()->PlayState(), 2);

  // Play/pause while stopped with state 0: state 2 and played from the start.
  f.Preview()->SetPlayState(0);
  PlayPause()->click();
  EXPECT_EQ(f.Preview()->PlayState(), 2);
  EXPECT_TRUE(WaitState("Playing", 5000));
}

TEST_F(PreviewTest, FileChangesStartTheLastFileOnceAndRemovalStops) {
  const std::string a = Dir.File("a.mp4"), b = Dir.File("b.mp4");
  ASSERT_TRUE(MakeClip(a, 320, 240));
  ASSERT_TRUE(MakeClip(b, 176, 144));
  TForm1& f = ShowWindow();
  TMP4File* fa = AddFile(a);
  TMP4File* fb = AddFile(b);
  MakeCurrent(fa);
  ASSERT_TRUE(WaitFrame());
  ASSERT_TRUE(WaitState("Playing"));
  ASSERT_EQ(Player().Frame().size(), QSize(320, 240));

  // Three changes within 50 ms: one start, of the last file, after the delay.
  // A change lets the queue run, so on a machine slow enough for the three
  // to take longer than the delay the timer may also go off between them;
  // then the last file must still be the one that plays.
  QSignalSpy fired(Child<QTimer>("tmrVideoDelay"), &QTimer::timeout);
  QElapsedTimer changes;
  changes.start();
  MakeCurrent(fb);
  MakeCurrent(fa);
  MakeCurrent(fb);
  const bool withinTheDelay = changes.elapsed() < 50;
  EXPECT_EQ(Child<QTimer>("tmrVideoDelay")->interval(), 50);
  if (withinTheDelay) {
    EXPECT_TRUE(Child<QTimer>("tmrVideoDelay")->isActive());
  }
  EXPECT_TRUE(QtTestWaitFor([&] { return Player().Frame().size() == QSize(176, 144); }, 15000));
  QtTestWait(200);
  if (withinTheDelay) {
    EXPECT_EQ(fired.count(), 1);
  } else {
    EXPECT_TRUE(fired.count() >= 1 && fired.count() <= 3) << fired.count();
  }
  EXPECT_TRUE(WaitState("Playing"));

  // Removing the current file stops the player: the wait for the player is
  // bounded (by a second), whatever the machine's load adds to it.
  QElapsedTimer t;
  t.start();
  f.Preview()->StopForRemoval();
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_EQ(State(), QStringLiteral("Stopped"));
  QtTestWait(300);
  EXPECT_EQ(State(), QStringLiteral("Stopped"));

  // A current file gone from disk starts nothing.
  std::filesystem::remove(a);
  MakeCurrent(fa);
  QtTestWait(400);
  EXPECT_EQ(State(), QStringLiteral("Stopped"));
}

TEST_F(PreviewTest, PausedStateHoldsForTheNextFileAndPhotosKeepTheirFrame) {
  const std::string clip = Dir.File("clip.mp4");
  ASSERT_TRUE(MakeClip(clip));
  TForm1& f = ShowWindow();
  TMP4File* video = AddFile(clip);
  TMP4File* photo = AddFile(std::string(VELTRANO_TEST_DATA) + "/photo_canon_40d_100x68.jpg");

  // Asked to pause right after play: paused as soon as it plays.
  f.Preview()->SetPlayState(0);
  MakeCurrent(video);
  ASSERT_TRUE(WaitState("Paused"));
  QtTestWait(500);
  EXPECT_EQ(State(), QStringLiteral("Paused"));
  EXPECT_FALSE(Player().PausePending());

  // A photo: controls off, shown once, its frame stays after its short play.
  f.Preview()->SetPlayState(2);
  MakeCurrent(photo);
  EXPECT_FALSE(PlayPause()->isEnabled());
  EXPECT_FALSE(Slider()->isEnabled());
  EXPECT_FALSE(Knob()->isEnabled());
  // Until the delayed start the video's paused frame is still shown, and
  // right after the start the player says "Stopped" until it opens the
  // photo: so the wait is for the photo's own frame, then for its end.
  ASSERT_TRUE(QtTestWaitFor([&] { return Player().Frame().size() == QSize(100, 68); }, 15000));
  ASSERT_TRUE(WaitState("Stopped", 5000));
  QtTestWait(500);
  EXPECT_EQ(Player().Frame().size(), QSize(100, 68));
  EXPECT_EQ(State(), QStringLiteral("Stopped"));  // the end of a photo is not repeated
  MakeCurrent(video);
  EXPECT_TRUE(PlayPause()->isEnabled());
}

// Photos as phones and editors leave them: one stored on its side with the
// EXIF orientation "Rotate 90 CW" (a portrait taken with the phone upright),
// and one without EXIF, so without the EXIF size tags. Each 60 x 100 as
// stored, blue with a red corner at the stored top left.
TEST_F(PreviewTest, PhotosShowUprightInTheirOwnShapeOnEveryPage) {
  const std::string turned = Dir.File("turned.jpg"), plain = Dir.File("plain.jpg");
  for (const std::string& path : {turned, plain})
    CommandOutput("ffmpeg -v error -y -f lavfi -i color=blue:s=60x100 -frames:v 1 -vf "
                 "drawbox=x=0:y=0:w=20:h=20:color=red:t=fill " + Quoted(path) + " 2>&1");
  CommandOutput("exiftool -q -overwrite_original -Orientation#=6 " + Quoted(turned) + " 2>&1");
  ASSERT_EQ(CommandOutput("exiftool -s3 -n -Orientation " + Quoted(turned)), "6");
  ASSERT_EQ(CommandOutput("exiftool -s3 -ExifImageWidth " + Quoted(plain)), "");
  TForm1& f = ShowWindow();
  ASSERT_NE(AddFile(turned), nullptr);
  ASSERT_NE(AddFile(plain), nullptr);
  auto* grid = Child<TStringGrid>("sgMain");
  const auto clickRow = [&](int row) {  // the file in that grid row (1 the first)
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  };
  const auto red = [](QRgb c) { return qRed(c) > 150 && qBlue(c) < 110; };
  const auto blue = [](QRgb c) { return qBlue(c) > 150 && qRed(c) < 110; };

  // On the dates page the turned photo stands upright: 100 x 60, its stored
  // top left corner now at the top right.
  clickRow(1);
  ASSERT_EQ(f.CurrentFile()->FileName, turned);
  ASSERT_TRUE(QtTestWaitFor([&] { return Player().Frame().size() == QSize(100, 60); }, 15000))
      << Player().Frame().width() << "x" << Player().Frame().height();
  EXPECT_TRUE(red(Player().Frame().pixel(95, 4)));
  EXPECT_TRUE(blue(Player().Frame().pixel(4, 4)));
  EXPECT_TRUE(blue(Player().Frame().pixel(4, 55)));

  // On the viewer page the photo without EXIF keeps its shape, and the
  // player takes the page's height for it.
  Child<QToolButton>("TabButton5")->click();
  clickRow(2);
  ASSERT_EQ(f.CurrentFile()->FileName, plain);
  ASSERT_TRUE(QtTestWaitFor([&] { return Player().Frame().size() == QSize(60, 100); }, 15000))
      << Player().Frame().width() << "x" << Player().Frame().height();
  EXPECT_TRUE(red(Player().Frame().pixel(4, 4)));
  EXPECT_TRUE(blue(Player().Frame().pixel(55, 4)));
  auto* holder = Child<QWidget>("pnlVideoHOLDER5");
  QtTestWait(200);
  EXPECT_EQ(Player().parentWidget(), holder);
  EXPECT_GT(holder->height(), 300);
  EXPECT_EQ(Player().height(), holder->height());
  EXPECT_EQ(Player().width(), holder->width());
  EXPECT_EQ(State(), QStringLiteral("Stopped"));
}

TEST_F(PreviewTest, NeverShowPreviewAndHidingAPlayingPreview) {
  const std::string clip = Dir.File("clip.mp4");
  ASSERT_TRUE(MakeClip(clip));
  TForm1& f = ShowWindow();
  MakeCurrent(AddFile(clip));
  ASSERT_TRUE(WaitState("Playing"));

  // Hiding the preview of the page shown pauses it and shows the play picture.
  Child<QToolButton>("btnBOOLPreviewTAB0")->click();
  EXPECT_TRUE(Child<TPanel>("pnlVideoHOLDER0")->isHidden());
  EXPECT_TRUE(Child<TPanel>("pnlVideoControlsHolder0")->isHidden());
  EXPECT_EQ(f.Preview()->PlayState(), 0);
  EXPECT_TRUE(WaitState("Paused", 5000));
  Child<QToolButton>("btnBOOLPreviewTAB0")->click();
  EXPECT_FALSE(Child<TPanel>("pnlVideoHOLDER0")->isHidden());
  PlayPause()->click();
  ASSERT_TRUE(WaitState("Playing", 5000));

  QToolButton* buttons[] = {Child<QToolButton>("btnBOOLPreviewTAB0"), Child<QToolButton>("btnBOOLPreviewTAB1"),
                            Child<QToolButton>("btnBOOLPreviewTAB2"), Child<QToolButton>("btnBOOLPreviewTAB3"),
                            Child<QToolButton>("btnBOOLPreviewTAB4")};
  f.findChild<QAction*>("optmiNeverShowVideoPreview")->trigger();
  ASSERT_TRUE(f.findChild<QAction*>("optmiNeverShowVideoPreview")->isChecked());
  EXPECT_TRUE(WaitState("Stopped", 10000));
  EXPECT_FALSE(Child<QToolButton>("TabButton5")->isEnabled());
  for (QToolButton* b : buttons) {
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(b->isEnabled());
  }
  f.Preview()->StartPreviewDelayed();
  QtTestWait(400);
  EXPECT_EQ(State(), QStringLiteral("Stopped"));

  // Unticked: the file of the row selected in the main grid plays again.
  f.SetCurrentFile(-1);  // no file current
  ASSERT_EQ(f.CurrentFile(), nullptr);
  ASSERT_EQ(Child<TStringGrid>("sgMain")->Cells(0, 1), QStringLiteral("0"));
  Child<TStringGrid>("sgMain")->setCurrentCell(0, 0);
  f.Preview()->SetPlayState(2);
  f.findChild<QAction*>("optmiNeverShowVideoPreview")->trigger();
  EXPECT_TRUE(Child<QToolButton>("TabButton5")->isEnabled());
  for (QToolButton* b : buttons) EXPECT_TRUE(b->isChecked() && b->isEnabled());
  EXPECT_EQ(f.CurrentFile(), f.FileList()->Get(0));
  EXPECT_TRUE(WaitState("Playing"));
}

TEST_F(PreviewTest, VolumeKnobFollowsTheDrag) {
  const std::string clip = Dir.File("clip.mp4");
  ASSERT_TRUE(MakeClip(clip, 320, 240, 1));
  ShowWindow();
  MakeCurrent(AddFile(clip));  // the knob works for a video
  ASSERT_TRUE(Knob()->isEnabled());
  Knob()->setValue(50);
  Mouse(Knob(), QEvent::MouseButtonPress, 300);
  Mouse(Knob(), QEvent::MouseMove, 270);
  EXPECT_EQ(Knob()->value(), 80);
  Mouse(Knob(), QEvent::MouseMove, 220);
  EXPECT_EQ(Knob()->value(), 100);
  Mouse(Knob(), QEvent::MouseButtonRelease, 220);
  Mouse(Knob(), QEvent::MouseMove, 400);
  EXPECT_EQ(Knob()->value(), 100);  // no drag after the release
  // The bar's controls by its width.
  auto* bar = Child<TPanel>("pnlVideoControls");
  bar->setFixedWidth(219);
  EXPECT_TRUE(QtTestWaitFor([&] { return bar->width() == 219; }, 2000));
  EXPECT_EQ(PlayPause()->iconSize(), QSize(15, 15));
  EXPECT_EQ(Slider()->height(), 13);
  bar->setFixedWidth(220);
  EXPECT_TRUE(QtTestWaitFor([&] { return bar->width() == 220; }, 2000));
  EXPECT_EQ(PlayPause()->iconSize(), QSize(23, 23));
  EXPECT_EQ(Slider()->height(), 23);
}

// At the left column's first width the buttons leave the slider beside them
// no room to aim with: it takes a row of its own, and its holder the bar's
// height, on every page; the viewer page's wide bar keeps one row.
TEST_F(PreviewTest, ThePositionSliderHasRoomInTheNarrowColumn) {
  ShowWindow();
  QToolButton* tabs[] = {Child<QToolButton>("TabButton0"), Child<QToolButton>("TabButton1"), Child<QToolButton>("TabButton2"),
                         Child<QToolButton>("TabButton3"), Child<QToolButton>("TabButton4"), Child<QToolButton>("TabButton5")};
  TPanel* holders[] = {Child<TPanel>("pnlVideoControlsHolder0"), Child<TPanel>("pnlVideoControlsHolder1"), Child<TPanel>("pnlVideoControlsHolder2"),
                       Child<TPanel>("pnlVideoControlsHolder3"), Child<TPanel>("pnlVideoControlsHolder4"), Child<TPanel>("pnlVideoControlsHolder5")};
  auto* bar = Child<TPanel>("pnlVideoControls");
  for (int page = 0; page < 6; ++page) {
    SCOPED_TRACE(page);
    QTest::mouseClick(tabs[page], Qt::LeftButton);
    // The bar and its holder are laid out from the event loop: on a slow
    // machine that happens later. Wait until they are, then check.
    auto settled = [&] {
      if (bar->parentWidget() != holders[page] || !holders[page]->rect().contains(bar->geometry())) return false;
      for (QWidget* w : bar->findChildren<QWidget*>())
        if (!bar->rect().contains(w->geometry())) return false;
      return Slider()->width() >= 100;
    };
    QtTestWaitFor(settled, 5000);
    ASSERT_EQ(bar->parentWidget(), holders[page]);
    if (page < 5) {
      EXPECT_LE(Child<TPanel>("pnlLeftT0")->width(), 320);  // the column's first width
    }
    EXPECT_GE(Slider()->width(), 100);
    // The slider, the buttons and the knob stand whole in the bar, and the
    // bar whole in its holder.
    for (QWidget* w : bar->findChildren<QWidget*>())
      EXPECT_TRUE(bar->rect().contains(w->geometry())) << w->objectName().toStdString();
    EXPECT_TRUE(holders[page]->rect().contains(bar->geometry()));
    EXPECT_FALSE(PlayPause()->geometry().intersects(Slider()->geometry()));
    EXPECT_FALSE(Knob()->geometry().intersects(Slider()->geometry()));
    const bool ownRow = Slider()->geometry().top() >= PlayPause()->geometry().bottom();
    EXPECT_EQ(ownRow, page < 5);
  }
}

TEST_F(PreviewTest, WithoutLibVlcTheNoticeComesOnceAndTheRestWorks) {
  // Named for this test only, also when it stops early.
  struct TNoLibVlc {
    TNoLibVlc() { setenv("VELTRANO_LIBVLC", "/nonexistent/libvlc.so.5", 1); }
    ~TNoLibVlc() { unsetenv("VELTRANO_LIBVLC"); }
  } noLibVlc;
  Answer.Checked = true;  // "Do not show again."
  TForm1& f = ShowWindow();
  std::vector<Dialogs::TRequest> notices;
  for (const auto& r : Requests)
    if (r.Kind == Dialogs::TKind::Info && r.Text == kNotice) notices.push_back(r);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_TRUE(notices[0].ShowCheck);
  EXPECT_FALSE(f.Preview()->VlcAvailable());
  EXPECT_TRUE(f.findChild<QAction*>("optmiDontLookForVLC")->isChecked());

  // Loading and writing still work; no preview starts.
  const std::string clip = Dir.File("clip.mp4");
  ASSERT_TRUE(MakeClip(clip, 320, 240, 1));
  TMP4File* file = AddFile(clip);
  ASSERT_TRUE(file);
  MakeCurrent(file);
  QtTestWait(200);
  EXPECT_TRUE(Player().Frame().isNull());
  EXPECT_EQ(State(), QStringLiteral("Stopped"));
  f.GeneralInfo()->ShowFile(file);
  EXPECT_EQ(Child<TStringGrid>("sgGeneralInfo")->Cells(0, 1), QStringLiteral("Filesize"));
  file->DestName = Dir.File("copy.mp4");
  file->NewTime.Value = 45000.5;
  file->NewTime.ZoneOffset = 1.0;
  file->NewTime.HasOffset = true;
  file->NewTime.Valid = true;
  file->TimeChanged = true;
  ASSERT_TRUE(WriteAndValidateMP4Copy(TakeCopyOrder(*file), ReadWriteOptions()));
  EXPECT_EQ(FfprobeVideo(file->DestName, "codec_name"), "h264");

  // The choice is stored: the next start says nothing.
  Close();
  EXPECT_TRUE(ReadFile(QStringLiteral("kordalix.ini")).contains("optmiDontLookForVLC=1"));
  Requests.clear();
  TForm1& again = ShowWindow();
  EXPECT_FALSE(again.Preview()->VlcAvailable());
  for (const auto& r : Requests) EXPECT_NE(r.Text, kNotice);
}

}  // namespace
