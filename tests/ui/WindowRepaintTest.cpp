// What the window shows on screen after tab switches, fades and file changes:
// the live controls of the page shown and nothing of another page.
#include <QScreen>
#include <QImage>
#include <QTest>
#include <QWindow>

#include <cstdlib>

#include "WindowFixture.h"
#include "PreviewFixtures.h"

namespace {

class WindowRepaintTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(MakeClip(PathOf("a.mp4").toStdString(), 320, 240, 1));
    ASSERT_TRUE(MakeClip(PathOf("b.mp4").toStdString(), 216, 384, 1));
    QFile::copy(QStringLiteral(VELTRANO_TEST_DATA "/photo_gps_time_59_6.jpg"), PathOf("c.jpg"));
    Open();
    Form->resize(1280, 800);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
    Form->LoadFiles({PathOf("a.mp4"), PathOf("b.mp4"), PathOf("c.jpg")});
    QtTestWait(200);
  }
  void ClickTab(QToolButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
    QtTestWait(30);
  }
  // What the window system holds of the window (its backing store).
  QImage OnScreen() const {
    QWidget* w = Form.get();
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The window painted afresh from its widgets as they are now.
  QImage Fresh() const { return Form->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // The share of pixels that differ, and the box round them.
  static double Differing(const QImage& a, const QImage& b, QRect* box) {
    if (a.size() != b.size()) return 1.0;
    long n = 0;
    QRect r;
    for (int y = 0; y < a.height(); ++y) {
      const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
      const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
      for (int x = 0; x < a.width(); ++x)
        if (pa[x] != pb[x]) {
          ++n;
          r |= QRect(x, y, 1, 1);
        }
    }
    if (box) *box = r;
    return static_cast<double>(n) / (a.width() * a.height());
  }
  void ExpectScreenIsLive(const char* what) {
    QtTestWait(1200);  // the fades and delayed repaints have run
    const QImage screen = OnScreen();
    const QImage fresh = Fresh();
    QRect box;
    const double d = Differing(screen, fresh, &box);
    if (std::getenv("VELTRANO_KEEP_GRABS")) {
      screen.save(QStringLiteral("/tmp/i28a/screen-%1.png").arg(QString::fromLatin1(what).left(8)));
      fresh.save(QStringLiteral("/tmp/i28a/fresh-%1.png").arg(QString::fromLatin1(what).left(8)));
    }
    EXPECT_EQ(d, 0.0) << what << ": stale pixels in " << box.x() << "," << box.y() << " " << box.width() << "x"
                      << box.height();
  }
};

TEST_F(WindowRepaintTest, TabSwitchesLeaveOnlyThePageShown) {
  ClickTab(Form->TabButton3);
  ClickTab(Form->TabButton0);
  ClickTab(Form->TabButton3);
  ExpectScreenIsLive("Pre-Process, Date, Pre-Process");
  for (QToolButton* b : {Form->TabButton1, Form->TabButton2, Form->TabButton4, Form->TabButton5, Form->TabButton3,
                         Form->TabButton0}) {
    ClickTab(b);
    ExpectScreenIsLive(qPrintable(b->text()));
  }
}

}  // namespace
