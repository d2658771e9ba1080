// The pages are chosen only by the tab buttons: the keys with which a tab
// widget steps through its pages (Ctrl+Tab, Ctrl+Shift+Tab) leave the page
// shown, so that no page comes up without its shared controls and its fill,
// and the parking pages never come up at all.
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "WindowFixture.h"

namespace {

class PageKeysWindowTest : public ShownWindowTest {};

}  // namespace

TEST_F(PageKeysWindowTest, CtrlTabLeavesThePageShown) {
  Form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
  auto* pages = Child<QTabWidget>("ShadowPagecontrol");
  // A page and a control on it that the keyboard's focus can rest on.
  const struct {
    int Page;
    const char* Focused;
  } cases[] = {{0, "btnBOOLPreviewTAB0"}, {5, "btnPlayPause"}};
  for (const auto& c : cases) {
    Child<QToolButton>(QStringLiteral("TabButton%1").arg(c.Page).toLatin1().constData())->click();
    ASSERT_EQ(pages->currentIndex(), c.Page);
    auto* focused = Child<QWidget>(c.Focused);
    ASSERT_TRUE(pages->currentWidget()->isAncestorOf(focused)) << c.Focused;
    for (const Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::ControlModifier),
                                          Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)}) {
      SCOPED_TRACE(QStringLiteral("page %1, %2").arg(c.Page).arg(int(m)).toStdString());
      focused->setFocus();
      QTest::keyClick(focused, Qt::Key_Tab, m);
      EXPECT_EQ(pages->currentIndex(), c.Page);
    }
  }
}
