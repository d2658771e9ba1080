// What the window shows on screen after tab switches, fades and file changes:
// the live controls of the page shown and nothing of another page.
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QThread>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <unistd.h>

#include <cstdlib>

#include "WindowFixture.h"
#include "PreviewFixtures.h"
#include "ui/shell/MenuHintWindow.h"

namespace {

class WindowRepaintTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Open();
    // The menu-hint window, as the program makes it: a child of the main
    // window from its first show on.
    Hint = new TForm3;
    Form->SetMenuHintWindow(Hint);
    ASSERT_TRUE(MakeClip(PathOf("a.mp4").toStdString(), 320, 240, 1));
    ASSERT_TRUE(MakeClip(PathOf("b.mp4").toStdString(), 216, 384, 1));
    QFile::copy(QStringLiteral(VELTRANO_TEST_DATA "/photo_gps_time_59_6.jpg"), PathOf("c.jpg"));
    Form->resize(1280, 800);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
    Form->LoadFiles({PathOf("a.mp4"), PathOf("b.mp4"), PathOf("c.jpg")});
    QtTestWait(200);
    ASSERT_EQ(Hint->parentWidget(), Form.get());
  }
  void TearDown() override {
    WindowTest::TearDown();
    if (Hint && !Hint->parent()) delete Hint.data();
  }
  // Opens the View menu under its title, as a click on it does.
  QMenu* OpenViewMenu() {
    QMenu* view = Action("miViewDebugLog")->associatedObjects().isEmpty()
                      ? nullptr
                      : qobject_cast<QMenu*>(Action("miViewDebugLog")->associatedObjects().first());
    if (!view) return nullptr;
    const QRect title = Child<QMenuBar>("MainMenu1")->actionGeometry(view->menuAction());
    view->popup(Child<QMenuBar>("MainMenu1")->mapToGlobal(title.bottomLeft()));
    QtTestWait(50);
    return view;
  }
  // Highlights a menu entry, as the pointer resting on it does, and lets
  // the hint's fade run to its end.
  void Highlight(QMenu* menu, QAction* entry) {
    QCursor::setPos(menu->mapToGlobal(menu->actionGeometry(entry).center()));
    menu->setActiveAction(entry);
    QtTestWait(450);
  }
  void ClickTab(QToolButton* b) {
    QTest::mouseClick(b, Qt::LeftButton);
    QtTestWait(30);
  }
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
    QtTestWait(1200);  // a ghost of another page shows within this time
    // Then the screen must come to show the live controls. The player's
    // picture changes by itself (a new frame is queued to it at any time,
    // and on a slow machine the frames come late): its last frame is
    // painted right before each comparison, so that screen and fresh
    // rendering show the same frame. Stale pixels of another page never
    // go; a frame that arrived between paint and grab does by the next try.
    QImage screen, fresh;
    QRect box;
    double d = 1.0;
    QtTestWaitFor(
        [&] {
          if (Child("vlcPlayer")->isVisible()) Child("vlcPlayer")->repaint();
          screen = OnScreen();
          fresh = Fresh();
          d = Differing(screen, fresh, &box);
          return d == 0.0;
        },
        5000);
    if (std::getenv("VELTRANO_KEEP_GRABS")) {
      screen.save(QStringLiteral("/tmp/i28a/screen-%1.png").arg(QString::fromLatin1(what).left(8)));
      fresh.save(QStringLiteral("/tmp/i28a/fresh-%1.png").arg(QString::fromLatin1(what).left(8)));
    }
    EXPECT_EQ(d, 0.0) << what << ": stale pixels in " << box.x() << "," << box.y() << " " << box.width() << "x"
                      << box.height();
  }
  QPointer<TForm3> Hint;
};

TEST_F(WindowRepaintTest, TabSwitchesLeaveOnlyThePageShown) {
  ClickTab(Child<QToolButton>("TabButton3"));
  ClickTab(Child<QToolButton>("TabButton0"));
  ClickTab(Child<QToolButton>("TabButton3"));
  ExpectScreenIsLive("Pre-Process, Date, Pre-Process");
  for (QToolButton* b : {Child<QToolButton>("TabButton1"), Child<QToolButton>("TabButton2"), Child<QToolButton>("TabButton4"), Child<QToolButton>("TabButton5"), Child<QToolButton>("TabButton3"),
                         Child<QToolButton>("TabButton0")}) {
    ClickTab(b);
    ExpectScreenIsLive(qPrintable(b->text()));
  }
}

// The menu hint fades in beside the open menu, over the page, and out again
// when an entry without a hint is highlighted; then the user switches pages.
TEST_F(WindowRepaintTest, AMenuHintThatFadedOutLeavesNothingOnThePages) {
  QMenu* view = OpenViewMenu();
  ASSERT_NE(view, nullptr);
  Highlight(view, Action("optmiNonPrintAsHex"));
  EXPECT_EQ(Hint->HintText(), Action("optmiNonPrintAsHex")->statusTip());
  QtTestWaitFor([&] { return Hint->Alpha() == 255; }, 5000);
  EXPECT_EQ(Hint->Alpha(), 255);
  // Beside the menu, over the top of the page.
  const QRect hintRect(Hint->pos(), Hint->size());
  EXPECT_TRUE(hintRect.intersects(QRect(Child<QTabWidget>("ShadowPagecontrol")->mapTo(Form.get(), QPoint(0, 0)),
                                        Child<QTabWidget>("ShadowPagecontrol")->size())));
  Highlight(view, Action("miViewDebugLog"));  // no hint: fades out, on its timer
  QtTestWaitFor([&] { return Hint->Alpha() == 0; }, 5000);
  EXPECT_EQ(Hint->Alpha(), 0);
  view->hide();
  QtTestWait(50);
  ClickTab(Child<QToolButton>("TabButton3"));
  ClickTab(Child<QToolButton>("TabButton0"));
  ClickTab(Child<QToolButton>("TabButton3"));
  ExpectScreenIsLive("hint, Pre-Process, Date, Pre-Process");
  for (QToolButton* b : {Child<QToolButton>("TabButton0"), Child<QToolButton>("TabButton2"), Child<QToolButton>("TabButton4")}) {
    ClickTab(b);
    ExpectScreenIsLive(qPrintable(QStringLiteral("hint, ") + b->text()));
  }
}

// A menu closed while its hint shows (Esc, or a click beside it) takes the
// hint with it.
TEST_F(WindowRepaintTest, AMenuHintGoesWithItsMenu) {
  QMenu* view = OpenViewMenu();
  ASSERT_NE(view, nullptr);
  Highlight(view, Action("optmiNonPrintAsHex"));
  // The fade runs on its timer: on a slow machine it may still be on its way.
  QtTestWaitFor([&] { return Hint->Alpha() == 255; }, 5000);
  EXPECT_EQ(Hint->Alpha(), 255);
  QTest::keyClick(view, Qt::Key_Escape);
  QtTestWaitFor([&] { return Hint->Alpha() == 0; }, 5000);
  EXPECT_EQ(Hint->Alpha(), 0);
  EXPECT_FALSE(Hint->isVisible());
  ClickTab(Child<QToolButton>("TabButton2"));
  ClickTab(Child<QToolButton>("TabButton0"));
  ExpectScreenIsLive("hint after Esc, Meta data, Date");
}

// Files that load are painted at most ten times a second, however often the
// load lets the queue run and whatever changed in between (the name of the
// file in the status bar at each pump); what the load ended with is on the
// screen soon after it.
TEST_F(WindowRepaintTest, FilesThatLoadArePaintedAtMostTenTimesASecond) {
  // One photo under 3,000 names (links to one copy: a copy each takes seconds).
  QStringList names;
  QDir().mkpath(PathOf("many"));
  const QString first = PathOf("many/p0.jpg");
  ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRANO_TEST_DATA "/photo_gps_time_59_6.jpg"), first));
  names << first;
  for (int i = 1; i < 3000; ++i) {
    names << PathOf(QStringLiteral("many/p%1.jpg").arg(i));
    ASSERT_EQ(::link(first.toLocal8Bit().constData(), names.back().toLocal8Bit().constData()), 0);
  }
  // While the load runs: when the window's paints start (the update requests
  // that reach it), and when the status bar's file name (set anew at each
  // pump) is painted; a pump that takes its time: with the load's own work
  // between its pumps, the load lasts a few tenths of a second.
  QElapsedTimer clock;
  clock.start();
  const auto loading = [&] { return Form->FileListBusy(); };
  TEventTimes passes(Form.get(), QEvent::UpdateRequest, clock, loading);
  TEventTimes labelPaints(Child<QLabel>("StatusBar1Panel1"), QEvent::Paint, clock, loading);
  qint64 start = -1, end = -1;
  QTimer slow;
  slow.setInterval(0);
  QObject::connect(&slow, &QTimer::timeout, [&] {
    if (!Form->FileListBusy()) return;
    if (start < 0) start = clock.elapsed();
    QThread::msleep(15);
    end = clock.elapsed();
  });
  slow.start();
  Form->LoadFiles(names);
  slow.stop();
  ASSERT_EQ(Form->FileList()->Count(), 3003u);
  ASSERT_GE(end - start, 300) << "the load was too short to tell";
  EXPECT_GE(labelPaints.Times().size(), 2u);  // painted while it loaded
  const std::vector<qint64>& paints = passes.Times();
  EXPECT_LE(int(paints.size()), int((end - start) / 100) + 2);
  // 100 ms apart, less what the timer's lateness takes off.
  for (size_t i = 1; i < paints.size(); ++i) EXPECT_GE(paints[i] - paints[i - 1], 60) << "paint " << i;
  ExpectScreenIsLive("after the load");
}

}  // namespace
