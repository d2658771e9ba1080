// The main window's size and place on the screen: a stored or default
// geometry is fitted into the screen's available area, and at the smallest
// sizes every page's controls stay reachable and apart.
#include <QScreen>
#include <QSplitter>
#include <QTest>

#include "PreviewFixtures.h"
#include "WindowFixture.h"
#include "ui/shell/IniSettings.h"

namespace {

class WindowGeometryTest : public WindowTest {
 protected:
  void ShowWindow() {
    Open();
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
    QtTestWait(50);
  }
  QRect Available() const { return Form->screen()->availableGeometry(); }
  // Inside the available area, as far as the window's minimum width allows.
  void ExpectInside(const QRect& frame) const {
    const QRect a = Available();
    const int minimumFrameWidth = Form->minimumSizeHint().width() + frame.width() - Form->width();
    EXPECT_GE(frame.top(), a.top());
    EXPECT_LE(frame.bottom(), a.bottom()) << "window " << frame.height() << " px high on " << a.height();
    EXPECT_GE(frame.left(), a.left());
    EXPECT_LE(frame.width(), std::max(a.width(), minimumFrameWidth));
    if (frame.width() <= a.width()) {
      EXPECT_LE(frame.right(), a.right());
    }
  }
};

TEST_F(WindowGeometryTest, TheFirstWindowFitsTheScreen) {
  ShowWindow();
  const QRect frame = Form->frameGeometry();
  ExpectInside(frame);
}

TEST_F(WindowGeometryTest, AStoredGeometryLargerThanTheScreenIsFittedIntoIt) {
  WriteFile(QStringLiteral("WINLAYOUT.INI"),
            "[Form1]\r\nHeight=3000\r\nLeft=-500\r\nTop=2500\r\nWidth=4000\r\n");
  ShowWindow();
  const QRect frame = Form->frameGeometry();
  ExpectInside(frame);
}

TEST_F(WindowGeometryTest, AStoredLeftColumnWiderThanTheScreenHoldsDoesNotWidenTheWindow) {
  // The left column stored on a wide screen, read on this narrower one.
  ShowWindow();
  const int widthWithoutLayout = Form->frameGeometry().width();
  const int screenWidth = Available().width();
  Close();
  WriteFile(QStringLiteral("WINLAYOUT.INI"), "[Form1]\r\nHeight=500\r\nLeft=0\r\npnlLeftT0.Width=" +
                                                 QByteArray::number(screenWidth + 1000) +
                                                 "\r\nTop=0\r\nWidth=790\r\n");
  ShowWindow();
  ExpectInside(Form->frameGeometry());
  EXPECT_LE(Form->frameGeometry().width(), std::max(Available().width(), widthWithoutLayout));
}

TEST_F(WindowGeometryTest, TheViewerPreviewNeverMakesTheWindowTallerThanTheScreen) {
  ASSERT_TRUE(MakeClip(PathOf("clip.mp4").toStdString(), 640, 480, 2));
  ShowWindow();
  Form->LoadFiles({PathOf("clip.mp4")});
  QtTestWait(1500);  // the preview starts
  QTest::mouseClick(Child<QToolButton>("TabButton5"), Qt::LeftButton);
  QtTestWait(500);
  QTest::mouseClick(Child<QToolButton>("TabButton0"), Qt::LeftButton);
  QtTestWait(200);
  EXPECT_LE(Form->minimumSizeHint().height(), Available().height());
  ExpectInside(Form->frameGeometry());
}

// The fitting itself, on a 1280 x 800 screen whose task bar takes 40 px
// at the bottom and a frame of 4 px with a 30 px title.
TEST(FitWindowIntoArea, SizesAndPlaces) {
  const QRect area(0, 0, 1280, 760);
  const QMargins frame(4, 30, 4, 4);
  struct TCase { QRect client; QSize minimum; QRect fitted; };
  const TCase cases[] = {
      {{100, 100, 800, 500}, {400, 300}, {100, 100, 800, 500}},     // inside: kept
      {{4, 30, 1280, 800}, {400, 300}, {4, 30, 1272, 726}},         // the default size on a small screen
      {{4, 30, 1600, 1030}, {400, 300}, {4, 30, 1272, 726}},        // a stored larger size
      {{900, 700, 800, 500}, {400, 300}, {476, 256, 800, 500}},     // hanging off right and bottom
      {{-300, -50, 800, 500}, {400, 300}, {4, 30, 800, 500}},       // left of and above the area
      {{4, 30, 1600, 1030}, {1300, 300}, {4, 30, 1300, 726}},       // never below the minimum
  };
  for (const TCase& c : cases) {
    const QRect r = FitWindowIntoArea(c.client, frame, area, c.minimum);
    EXPECT_EQ(r, c.fitted) << c.client.x() << "," << c.client.y() << " " << c.client.width() << "x"
                           << c.client.height() << " -> " << r.x() << "," << r.y() << " " << r.width() << "x"
                           << r.height();
  }
}

}  // namespace
