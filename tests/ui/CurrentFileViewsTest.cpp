// Every view follows the current file, whichever way it changes: a click
// in a file grid, a load, a sort, a tab switch, the removal of every file.
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <functional>

#include "PreviewFixtures.h"
#include "WindowFixture.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/viewer/Preview.h"
#include "ui/viewer/VideoPreview.h"

namespace {

class CurrentFileViewsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(MakeClip(PathOf("wide.mp4").toStdString(), 320, 240, 1));
    ASSERT_TRUE(MakeClip(PathOf("tall.mp4").toStdString(), 216, 384, 1));
    // A photo whose frame is 59 x 100.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRANO_TEST_DATA "/photo_gps_time_59_6.jpg"), PathOf("photo.jpg")));
    Open();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
    Form->LoadFiles({PathOf("wide.mp4"), PathOf("photo.jpg"), PathOf("tall.mp4")});
    QtTestWait(100);
  }
  // The value of a row of the general-information grid, "" when none.
  QString Info(const QString& name) const {
    TStringGrid* g = Child<TStringGrid>("sgGeneralInfo");
    for (int r = 0; r < g->RowCount(); ++r)
      if (g->Cells(0, r) == name) return g->Cells(1, r);
    return {};
  }
  // The grid row (1..) that shows the file's name (the process list may
  // give it another extension), -1 when none.
  static int RowOf(TStringGrid* g, const QString& name) {
    const QString base = QFileInfo(name).completeBaseName() + QLatin1Char('.');
    for (int r = 1; r < g->RowCount(); ++r)
      for (int c = 0; c < g->ColCount(); ++c)
        if (g->Cells(c, r).contains(base)) return r;
    return -1;
  }
  // A click on the file's row, in the first visible column but "#".
  void ClickRow(TStringGrid* g, const QString& name) {
    const int row = RowOf(g, name);
    ASSERT_GE(row, 1) << qPrintable(name);
    int col = 1;
    while (col < g->ColCount() && g->isColumnHidden(col)) ++col;
    const QRect cell = g->visualRect(g->model()->index(row - 1, col));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QtTestWait(80);
  }
  void ClickTab(QToolButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
    QtTestWait(50);
  }
  // The preview shows no picture: every pixel of it is near black.
  bool PreviewDark() const {
    const QImage preview = Child("vlcPlayer")->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < preview.height(); ++y)
      for (int x = 0; x < preview.width(); ++x)
        if (qGray(preview.pixel(x, y)) > 16) return false;
    return true;
  }
  bool PlayerControlsOn() const {
    return Child<QToolButton>("btnPlayPause")->isEnabled() && Child<QSlider>("trkPosition2")->isEnabled();
  }
};

TEST_F(CurrentFileViewsTest, GeneralInformationAndPlayerFollowEveryChange) {
  // After the load: the first file.
  EXPECT_EQ(Info(QStringLiteral("W x H")), QStringLiteral("320 x 240"));
  EXPECT_TRUE(PlayerControlsOn());

  // A click on the photo: its own size, no player controls.
  ClickRow(Child<TStringGrid>("sgMain"), QStringLiteral("photo.jpg"));
  ASSERT_EQ(Form->CurrentFile()->FileName, PathOf("photo.jpg").toStdString());
  EXPECT_EQ(Info(QStringLiteral("W x H")), QStringLiteral("59 x 100"));
  EXPECT_FALSE(PlayerControlsOn());

  // A click on the portrait clip.
  ClickRow(Child<TStringGrid>("sgMain"), QStringLiteral("tall.mp4"));
  EXPECT_EQ(Info(QStringLiteral("W x H")), QStringLiteral("216 x 384"));
  EXPECT_EQ(Info(QStringLiteral("DisplRatio")), QStringLiteral("9:16"));
  EXPECT_TRUE(PlayerControlsOn());

  // The location tab's information panel, after a click in its own grid.
  ClickTab(Child<QToolButton>("TabButton1"));
  ASSERT_TRUE(Child<TPanel>("pnlGenerelFineInfoHolder1")->isAncestorOf(Child<TStringGrid>("sgGeneralInfo")));
  ClickRow(Child<TStringGrid>("sgGeotag"), QStringLiteral("photo.jpg"));
  EXPECT_EQ(Info(QStringLiteral("W x H")), QStringLiteral("59 x 100"));
  ClickRow(Child<TStringGrid>("sgGeotag"), QStringLiteral("wide.mp4"));
  EXPECT_EQ(Info(QStringLiteral("W x H")), QStringLiteral("320 x 240"));

  // A sort keeps the current file and its views.
  ClickTab(Child<QToolButton>("TabButton0"));
  QTest::mouseClick(Child<TStringGrid>("sgMain")->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(Child<TStringGrid>("sgMain")->horizontalHeader()->sectionViewportPosition(1) + 5, 5));
  QtTestWait(80);
  ASSERT_EQ(Form->CurrentFile()->FileName, PathOf("wide.mp4").toStdString());
  EXPECT_EQ(Info(QStringLiteral("W x H")), QStringLiteral("320 x 240"));
}

TEST_F(CurrentFileViewsTest, AfterEveryFileIsRemovedNothingOfThemIsShown) {
  QtTestWait(1500);  // the preview has had time for a picture
  Child<TStringGrid>("sgMain")->setFocus();
  QTest::keyClick(Child<TStringGrid>("sgMain"), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(Child<TStringGrid>("sgMain"), Qt::Key_Delete);
  QtTestWait(200);
  ASSERT_EQ(Form->FileList()->Count(), 0u);
  EXPECT_EQ(Form->CurrentFile(), nullptr);
  EXPECT_EQ(Info(QStringLiteral("W x H")), QString());
  EXPECT_FALSE(PlayerControlsOn());
  // The preview is black: no picture of a removed file stays.
  const QImage preview = Child("vlcPlayer")->grab().toImage().convertToFormat(QImage::Format_RGB32);
  int lit = 0;
  for (int y = 0; y < preview.height(); ++y)
    for (int x = 0; x < preview.width(); ++x)
      if (qGray(preview.pixel(x, y)) > 16) ++lit;
  EXPECT_EQ(lit, 0);
}

// The position slider and the time label show the current video's place
// only: a photo made current, or a video that leaves the list (by the Delete
// key or gone from disk), takes its place and length with it.
TEST_F(CurrentFileViewsTest, NoPositionOfAVideoStaysOnceItIsNoLongerCurrent) {
  ASSERT_TRUE(Form->Preview()->VideoPlayer().IsReady());
  ASSERT_TRUE(MakeClip(PathOf("long.mp4").toStdString(), 320, 240, 6));
  Form->LoadFiles({PathOf("long.mp4")});
  TStringGrid* grid = Child<TStringGrid>("sgMain");
  auto* slider = Child<QSlider>("trkPosition2");
  auto* time = Child<QLabel>("lblTime");
  const struct {
    const char* Name;
    std::function<void()> Leave;
  } cases[] = {
      {"a photo made current", [&] { ClickRow(grid, QStringLiteral("photo.jpg")); }},
      {"Delete on its row",
       [&] {
         grid->setFocus();
         QTest::keyClick(grid, Qt::Key_Delete);
         ASSERT_TRUE(QtTestWaitFor([&] { return RowOf(grid, QStringLiteral("long.mp4")) < 0; }));
         // The file that moved into the row is current: away from it, to the photo.
         ClickRow(grid, QStringLiteral("photo.jpg"));
       }},
      {"gone from disk", [&] {
         ASSERT_TRUE(QFile::remove(PathOf("long.mp4")));
         ASSERT_TRUE(QtTestWaitFor([&] { return RowOf(grid, QStringLiteral("long.mp4")) < 0; }));
       }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!QFileInfo::exists(PathOf("long.mp4"))) {
      ASSERT_TRUE(MakeClip(PathOf("long.mp4").toStdString(), 320, 240, 6));
    }
    if (RowOf(grid, QStringLiteral("long.mp4")) < 0) Form->LoadFiles({PathOf("long.mp4")});
    ClickRow(grid, QStringLiteral("long.mp4"));
    ASSERT_EQ(Form->CurrentFile()->FileName, PathOf("long.mp4").toStdString());
    ASSERT_TRUE(QtTestWaitFor([&] { return time->text() != QStringLiteral("00:00:00") && slider->value() > 0; },
                              15000));
    ASSERT_GT(slider->maximum(), 0);
    c.Leave();
    ASSERT_TRUE(!Form->CurrentFile() || !Form->CurrentFile()->IsMP4);
    QtTestWait(500);  // time for the player's last news of the video
    EXPECT_EQ(time->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(slider->maximum(), 0);
  }
}

// With "Never show video preview" ticked on the viewer page no preview
// starts on a file change, and none of the file before stays there either:
// neither its last frame nor a file the user played with the transport.
TEST_F(CurrentFileViewsTest, WithPreviewsOffAFileChangeLeavesNoPictureOfTheFileBefore) {
  ASSERT_TRUE(Form->Preview()->VideoPlayer().IsReady());
  ClickTab(Child<QToolButton>("TabButton5"));
  TStringGrid* grid = Child<TStringGrid>("sgMain");
  ASSERT_TRUE(QtTestWaitFor([&] { return !PreviewDark(); }, 15000));  // the first file's preview
  Action("optmiNeverShowVideoPreview")->trigger();
  ASSERT_TRUE(Action("optmiNeverShowVideoPreview")->isChecked());
  const struct {
    const char* Name;
    bool PlayByHand;
  } cases[] = {{"the preview shown before", false}, {"a file played with the transport", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.PlayByHand) {
      ClickRow(grid, QStringLiteral("wide.mp4"));
      ASSERT_EQ(Form->CurrentFile()->FileName, PathOf("wide.mp4").toStdString());
      QTest::mouseClick(Child<QToolButton>("btnSkipToStart"), Qt::LeftButton);
      ASSERT_TRUE(QtTestWaitFor([&] { return !PreviewDark(); }, 15000));
    }
    ClickRow(grid, QStringLiteral("tall.mp4"));
    ASSERT_EQ(Form->CurrentFile()->FileName, PathOf("tall.mp4").toStdString());
    EXPECT_TRUE(QtTestWaitFor([&] { return PreviewDark(); }, 5000)) << "a picture of wide.mp4 beside tall.mp4's info";
    QtTestWait(300);  // and it stays so
    EXPECT_TRUE(PreviewDark());
  }
}

TEST_F(CurrentFileViewsTest, TheProcessingTabShowsAnOldPhotoOnlyWhileAPhotoIsCurrent) {
  ClickTab(Child<QToolButton>("TabButton3"));
  ClickRow(Child<TStringGrid>("sgProcessList"), QStringLiteral("photo.jpg"));
  // A photo copy shown as it was checked, as a write run does.
  const std::vector<uint8_t> rgb(4 * 4 * 3, 200);
  Form->ProcessingPage()->ShowPhotoView(4, 4, rgb);
  ASSERT_TRUE(Child<QLabel>("Image2")->isVisible());
  ClickRow(Child<TStringGrid>("sgProcessList"), QStringLiteral("tall.mp4"));
  EXPECT_FALSE(Child<QLabel>("Image2")->isVisible() && Child<QLabel>("Image2")->pixmap().toImage().width() > 0)
      << "an older photo stands beside the video's preview";
}

}  // namespace

namespace {

TEST_F(CurrentFileViewsTest, EveryPageGivesThePreviewAUsableHeightInsideItsHolder) {
  Form->resize(1280, 760);
  QtTestWait(100);
  QToolButton* tabs[] = {Child<QToolButton>("TabButton0"), Child<QToolButton>("TabButton1"), Child<QToolButton>("TabButton2"), Child<QToolButton>("TabButton3"), Child<QToolButton>("TabButton4")};
  for (int round = 0; round < 2; ++round)
    for (QToolButton* tab : tabs) {
      ClickTab(tab);
      QtTestWait(100);
      SCOPED_TRACE(tab->text().toStdString());
      QWidget* player = Child("vlcPlayer");
      QWidget* holder = player->parentWidget();
      ASSERT_TRUE(holder && holder->isVisible());
      EXPECT_GE(player->height(), 100) << "a strip of " << player->height() << " px in a holder of "
                                       << holder->height() << " px";
      EXPECT_TRUE(QRect(QPoint(0, 0), holder->size()).contains(player->geometry()))
          << "the picture reaches past its holder";
    }
}

}  // namespace
