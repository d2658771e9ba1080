// The window's layout as a user meets it: at 1280 x 800 and at 1600 x 1000
// every control of every page can be seen and reached, nothing overlaps,
// and the tutorial callouts stand beside the controls, never on them.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <string>
#include <vector>

#include "DateFixtures.h"
#include "ui/widgets/Panels.h"

namespace {

QString NameOf(const QWidget* w) {
  QString n = w->objectName();
  if (n.isEmpty()) n = QString::fromLatin1(w->metaObject()->className());
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) n += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
  return n;
}

// Records the mouse presses that reach a widget, and keeps them from it.
class TPressCatcher : public QObject {
 public:
  explicit TPressCatcher(QObject* parent) : QObject(parent) {}
  std::vector<QObject*> Reached;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease) {
      if (e->type() == QEvent::MouseButtonPress) Reached.push_back(watched);
      return true;
    }
    return false;
  }
};

class WindowLayoutTest : public FixtureWindowTest {
 protected:
  void SetUp() override {
    FixtureWindowTest::SetUp();
    OpenShown();
    Load({"a_ref.mp4", "b_later.mp4", "20200601_110000.mp4", "photo_gps_time_59_6.jpg"});
    QtTestWait(100);
  }
  void ShowAt(const QSize& size, int page) {
    Form->resize(size);
    QTest::mouseClick(Child<QToolButton>(("TabButton" + std::to_string(page)).c_str()), Qt::LeftButton);
    QtTestWait(150);  // layouts and queued placements have run
  }
  QRect InWindow(const QWidget* w) const { return QRect(w->mapTo(Form.get(), QPoint(0, 0)), w->size()); }
  std::vector<TPanel*> Callouts() const {
    return {Child<TPanel>("tutHint1"), Child<TPanel>("tutHint2"), Child<TPanel>("tutHint3"),
            Child<TPanel>("tutHint4"), Child<TPanel>("tutHint5"), Child<TPanel>("tutHint6")};
  }
  // The visible controls under root that belong to neither a callout nor the menu-hint window.
  void Controls(const QWidget* root, std::vector<const QWidget*>& out) const {
    for (QObject* o : root->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (!w || w->isWindow() || !w->isVisible()) continue;
      if (w->objectName().startsWith(QLatin1String("tutHint")) || w->objectName() == QLatin1String("Form3")) continue;
      if (IsWorkingControl(w))
        out.push_back(w);
      else
        Controls(w, out);
    }
  }
  // A click where a user sees the control: through the window, at its centre;
  // true when the control (or a part of it) gets it.
  bool ClickReaches(QWidget* control) {
    auto* catcher = new TPressCatcher(control);
    control->installEventFilter(catcher);
    for (QWidget* part : control->findChildren<QWidget*>()) part->installEventFilter(catcher);  // an edit's field
    const QPoint at = control->mapTo(Form.get(), control->rect().center());
    QTest::mouseClick(Form->windowHandle(), Qt::LeftButton, {}, at);
    const bool reached = !catcher->Reached.empty();
    delete catcher;
    return reached;
  }
  // Every visible control under the page lies inside each of its holders
  // (nothing is cut off), and no two visible siblings overlap.
  void ExpectLaidOut(const QWidget* holder, const std::string& where) {
    const QRect inside = InWindow(holder);
    std::vector<const QWidget*> shown;
    for (QObject* o : holder->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && !w->isWindow() && w->isVisible() && !qobject_cast<const QSplitterHandle*>(w)) shown.push_back(w);
    }
    // The box page's value panel takes the size of its interpretation grid
    // by that grid's own rule; it is checked with the grid.
    if (holder->objectName() == QLatin1String("pnlInterpretedValues")) return;
    for (size_t i = 0; i < shown.size(); ++i) {
      const QRect r = InWindow(shown[i]);
      EXPECT_TRUE(r.isEmpty() || inside.contains(r))
          << where << ": " << NameOf(shown[i]).toStdString() << " is cut off by " << NameOf(holder).toStdString()
          << " (" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " in " << inside.x() << ","
          << inside.y() << " " << inside.width() << "x" << inside.height() << ")";
      for (size_t j = i + 1; j < shown.size(); ++j)
        EXPECT_FALSE(r.intersects(InWindow(shown[j])))
            << where << ": " << NameOf(shown[i]).toStdString() << " and " << NameOf(shown[j]).toStdString()
            << " overlap";
      if (!IsWorkingControl(shown[i])) ExpectLaidOut(shown[i], where);
    }
  }
  void ExpectCalloutsBesideControls(const char* where) {
    std::vector<const QWidget*> controls;
    Controls(Form.get(), controls);
    int shown = 0;
    for (TPanel* c : Callouts()) {
      if (!c->isVisible()) continue;
      ++shown;
      const QRect r = InWindow(c);
      EXPECT_TRUE(Form->rect().contains(r)) << where << ": " << c->objectName().toStdString() << " leaves the window";
      for (const QWidget* w : controls)
        EXPECT_FALSE(r.intersects(InWindow(w)))
            << where << ": " << c->objectName().toStdString() << " covers " << NameOf(w).toStdString();
      for (QAction* a : Child<QMenuBar>("MainMenu1")->actions())
        EXPECT_FALSE(r.intersects(Child<QMenuBar>("MainMenu1")->actionGeometry(a).translated(InWindow(Child<QMenuBar>("MainMenu1")).topLeft())))
            << where << ": " << c->objectName().toStdString() << " covers the menu " << a->text().toStdString();
      for (TPanel* other : Callouts()) {
        if (other == c || !other->isVisible()) continue;
        EXPECT_FALSE(r.intersects(InWindow(other)))
            << where << ": " << c->objectName().toStdString() << " covers " << other->objectName().toStdString();
      }
    }
    EXPECT_EQ(shown, 4) << where;
  }
};

const QSize kSizes[] = {{1280, 800}, {1600, 1000}};

TEST_F(WindowLayoutTest, TutorialCalloutsStandBesideTheControls) {
  ASSERT_TRUE(Action("optmiTutorial1Show")->isChecked());
  for (const QSize& size : kSizes) {
    const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
    ShowAt(size, 0);
    ExpectCalloutsBesideControls(("dates page at " + at).c_str());
    for (QWidget* w : std::initializer_list<QWidget*>{Child<QToolButton>("TabButton4"), Child<QToolButton>("btnZeroDeltaT"),
                                                      Child<QDateTimeEdit>("dtPicker"),
                                                      Child<QToolButton>("btnRowxAsReferenceTime")})
      EXPECT_TRUE(ClickReaches(w)) << at << ": " << NameOf(w).toStdString();
    ShowAt(size, 3);
    ExpectCalloutsBesideControls(("processing page at " + at).c_str());
    Child<QToolButton>("btnGoProcess")->setEnabled(true);  // as with a valid target folder; the catcher keeps the click
    for (QWidget* w : std::initializer_list<QWidget*>{Child<QToolButton>("TabButton4"), Child<QToolButton>("TabButton3"), Child<QToolButton>("btnSelectTargetFolder"),
                                                      Child<QToolButton>("btnGoProcess"), Child<QCheckBox>("optcbCircumventGPbug"),
                                                      Child<QCheckBox>("optcbCircumventGPbugRemMP4")})
      EXPECT_TRUE(ClickReaches(w)) << at << ": " << NameOf(w).toStdString();
  }
}

// At the first size (1280 x 800, or fitted into a 1280 x 800 screen with its
// task bar) and at 1600 x 1000 every page shows all its controls whole, and
// no control lies on another.
TEST_F(WindowLayoutTest, EveryPageShowsItsControlsWholeAndApart) {
  Action("optmiTutorial1Show")->trigger();  // the callouts stand over the pages on purpose
  ASSERT_FALSE(Child<TPanel>("tutHint1")->isVisible());
  for (const QSize& size : {QSize(1272, 726), kSizes[0], kSizes[1]})
    for (int page = 0; page < 6; ++page) {
      ShowAt(size, page);
      const std::string where = std::to_string(size.width()) + "x" + std::to_string(size.height()) + ", page " +
                                std::to_string(page);
      ExpectLaidOut(Child<QTabWidget>("ShadowPagecontrol")->currentWidget(), where);
      ExpectLaidOut(Child<TPanel>("pnlTop"), where);
      ExpectLaidOut(Child<QStatusBar>("StatusBar1"), where);
      // Nothing of the window's own covers a page or the status bar.
      for (QObject* o : Form->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisible() || w == Form->centralWidget() || w == Child<QMenuBar>("MainMenu1") ||
            w == Child<QStatusBar>("StatusBar1"))
          continue;
        EXPECT_FALSE(InWindow(w).intersects(InWindow(Form->centralWidget())))
            << where << ": " << NameOf(w).toStdString() << " lies over the pages";
      }
      if (page == 0) {
        // Every column of the new times, and the reference button over "Source time".
        EXPECT_EQ(Child<TStringGrid>("sgDates")->horizontalScrollBar()->maximum(), 0)
            << where << ": the new-time columns are cut";
        const QRect page0 = InWindow(Child("TAB0_Dates"));
        EXPECT_TRUE(page0.contains(InWindow(Child<QToolButton>("btnRowxAsReferenceTime")))) << where;
      }
    }
}

// The preview's height is the user's: a drag of the handle under it sets
// it, and it stays through page visits, a larger window and a restart.
TEST_F(WindowLayoutTest, ThePreviewKeepsTheHeightTheUserGivesIt) {
  ShowAt(kSizes[0], 2);
  QSplitter* s = Child<QSplitter>("SplitterLeftT2");
  auto* pane = Form->findChild<QWidget*>(QStringLiteral("pnlPreviewPaneT2"));
  ASSERT_TRUE(s && pane);
  ASSERT_TRUE(pane->isAncestorOf(Child<TPanel>("pnlVideoHOLDER2")));
  EXPECT_GE(Child<TPanel>("pnlVideoHOLDER2")->height(), 120);
  const int before = pane->height();
  QSplitterHandle* handle = s->handle(s->indexOf(pane) + 1);
  const QPoint from = handle->rect().center();
  const QPoint start = handle->mapToGlobal(from);  // the handle moves under the pointer
  QTest::mousePress(handle, Qt::LeftButton, {}, from);
  for (int dy = 10; dy <= 60; dy += 10) {
    const QPoint global = start + QPoint(0, dy);
    QMouseEvent move(QEvent::MouseMove, QPointF(handle->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
  }
  QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(start + QPoint(0, 60)));
  QtTestWait(50);
  const int set = pane->height();
  EXPECT_NEAR(set, before + 60, 2);
  ShowAt(kSizes[0], 0);
  ShowAt(kSizes[0], 2);
  EXPECT_EQ(pane->height(), set) << "after a visit of another page";
  ShowAt(kSizes[1], 2);
  EXPECT_EQ(pane->height(), set) << "in a larger window";
  Form->close();
  Close();
  OpenShown();
  ShowAt(kSizes[1], 2);
  pane = Form->findChild<QWidget*>(QStringLiteral("pnlPreviewPaneT2"));
  EXPECT_EQ(pane->height(), set) << "after a restart";
}

// Every splitter's handles are five pixels thick and flat: the window colour,
// the highlight colour while the mouse is over one, the window colour again
// when it has left.
TEST_F(WindowLayoutTest, SplitterHandlesAreFlatAndLightUnderTheMouse) {
  ShowAt(kSizes[0], 2);
  const auto colourOf = [](QSplitterHandle* h) { return h->grab().toImage().pixelColor(h->rect().center()); };
  int seen = 0;
  for (QSplitter* s : Form->findChildren<QSplitter*>()) {
    EXPECT_EQ(s->handleWidth(), 5) << s->objectName().toStdString();
    for (int i = 1; i < s->count(); ++i) {
      QSplitterHandle* h = s->handle(i);
      if (!h->isVisible()) continue;
      ++seen;
      EXPECT_EQ(colourOf(h), h->palette().color(QPalette::Window)) << s->objectName().toStdString();
    }
  }
  EXPECT_GT(seen, 0);
  QSplitter* s = Child<QSplitter>("SplitterLeftT2");
  QSplitterHandle* h = s->handle(1);
  QTest::mouseMove(h, h->rect().center());
  QtTestWait(20);
  ASSERT_TRUE(h->underMouse());
  EXPECT_EQ(colourOf(h), h->palette().color(QPalette::Highlight));
  QTest::mouseMove(Form.get(), QPoint(2, Form->height() / 2));
  QtTestWait(20);
  EXPECT_EQ(colourOf(h), h->palette().color(QPalette::Window));
}

// A click on a callout itself goes to what lies beneath it, never to the callout.
TEST_F(WindowLayoutTest, TutorialCalloutsTakeNoClicks) {
  ShowAt(kSizes[0], 3);
  for (TPanel* c : Callouts()) {
    if (!c->isVisible()) continue;
    const QPoint centre = InWindow(c).center();
    QWidget* hit = Form->childAt(centre);
    EXPECT_TRUE(hit == nullptr || (hit != c && !c->isAncestorOf(hit)))
        << c->objectName().toStdString() << " takes the click at its centre";
  }
}

}  // namespace

// The callout beside the desired time goes with it when the dates page's
// controls move: the preset box shown or hidden from the menu moves the
// time's row up or down.
TEST_F(WindowLayoutTest, TheTimeCalloutStaysBesideTheTimeWhenThePresetBoxComesAndGoes) {
  ASSERT_TRUE(Action("optmiTutorial1Show")->isChecked());
  ShowAt(kSizes[0], 0);
  TPanel* callout = Child<TPanel>("tutHint3");
  QWidget* time = Child("pnlDesiredTime");
  ASSERT_TRUE(callout->isVisible());
  const QPoint beside = InWindow(callout).topLeft() - InWindow(time).topLeft();
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "preset box shown" : "preset box hidden");
    const QPoint before = InWindow(time).topLeft();
    Action("optmiShowDeltaTPresetBox")->trigger();
    ASSERT_EQ(Child("pnlDeltaTPresets")->isVisible(), shown);
    // The layout and the callout's place both come from the event loop.
    ASSERT_TRUE(QtTestWaitFor([&] { return InWindow(time).topLeft() != before; })) << "the time's row moved";
    QtTestWaitFor([&] { return InWindow(callout).topLeft() - InWindow(time).topLeft() == beside; });
    EXPECT_EQ(InWindow(callout).topLeft() - InWindow(time).topLeft(), beside);
  }
}
