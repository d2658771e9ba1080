/*
 * Runs the splash, About, disclaimer and menu hint windows as real widgets and checks what a user
 * would see of them. ShowSplash, and ShowDisclaimer without a hook, return only once their window
 * is done, so those tests start a timer first and look or click from inside the event loop that
 * the call runs. AboutExecHook and DisclaimerExecHook instead hand the finished window to the test
 * in place of its modal run. The hooks outlive a test, so whoever sets one has to clear it again.
 * QtTestApp() comes first in each test, because no widget may exist before the application.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTimer>

#include "QtTestApp.h"
#include "ui/shell/About.h"
#include "ui/shell/Splash.h"
#include "ui/shell/DisclaimerWindow.h"
#include "ui/shell/MenuHintWindow.h"

namespace {
// Only a visible window counts, so null means that the window is gone or was never shown. The
// tests use it both to catch the splash while it stands and to prove that it has left.
QWidget* FindTopLevel(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == name && w->isVisible()) return w;
  return nullptr;
}
}  // namespace

// At scale 1 the splash window shows its picture pixel for pixel: not cut,
// not stretched.
TEST(Splash, ShowsTheWholePictureAtItsOwnSize) {
  QtTestApp();
  QWidget main;
  main.setGeometry(100, 100, 1000, 700);
  main.show();
  QImage seen;
  // Started before ShowSplash, which blocks: the timer fires at 50 ms, inside the 200 ms that the
  // splash stands. If no splash is found, seen stays a null image of size 0x0 and the size check
  // below fails.
  QTimer::singleShot(50, &main, [&] {
    if (QWidget* s = FindTopLevel("Splash")) seen = s->grab().toImage();
  });
  ShowSplash(&main, 200, 1.0);
  // Both images are brought to one format, since QImage compares pixels meaningfully only between
  // like formats.
  const QImage picture = SplashPicture().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(seen.size(), picture.size());
  EXPECT_TRUE(seen.convertToFormat(QImage::Format_RGB32) == picture);
}

TEST(Splash, StandsForTheTimeCentredOnTheOwnerThenGoes) {
  QtTestApp();
  QWidget main;
  main.setGeometry(100, 100, 1000, 700);
  main.show();
  QSize seen;
  QPoint seenCentre;
  // Size and centre are copied while the splash stands, because it is gone when ShowSplash
  // returns.
  QTimer::singleShot(50, &main, [&] {
    if (QWidget* s = FindTopLevel("Splash")) {
      seen = s->size();
      seenCentre = s->geometry().center();
    }
  });
  QElapsedTimer t;
  t.start();
  ShowSplash(&main, 200, 1.0);
  // The call itself lasts as long as the splash does. The upper bound is wide, to leave room for
  // the fade on a slow machine.
  EXPECT_GE(t.elapsed(), 200);
  EXPECT_LT(t.elapsed(), 3000);
  EXPECT_EQ(seen, SplashPicture().size());
  // Centres are whole pixels, so halving odd and even sizes may shift them by one in each
  // direction; a distance of 2 allows for that.
  EXPECT_LE((seenCentre - main.frameGeometry().center()).manhattanLength(), 2);
  EXPECT_EQ(FindTopLevel("Splash"), nullptr);
}

TEST(Splash, ZeroTimeStillShowsAndFadesAScaledPicture) {
  QtTestApp();
  QWidget main;
  main.show();
  ShowSplash(&main, 0, 0.5);  // returns at once, nothing stays
  EXPECT_EQ(FindTopLevel("Splash"), nullptr);
  QTimer::singleShot(10, &main, [] {
    // GoogleTest's macros are built so that a following else still pairs with the outer if, here
    // the one that found the splash.
    if (QWidget* s = FindTopLevel("Splash")) EXPECT_EQ(s->size(), QSize(298, 218));  // 297.5, 217.5 rounded
    else ADD_FAILURE() << "no splash";
  });
  ShowSplash(&main, 60, 0.5);
}

// Work that runs its own event loop while the splash stands (a step of a
// script of user steps, a dialog) does not keep the splash on screen.
TEST(Splash, GoesAtItsTimeWhileAnotherEventLoopRuns) {
  QtTestApp();
  QWidget main;
  main.show();
  SplashPicture();  // the fonts are loaded before the clock runs
  // Both flags start at the failing value, so a timer that never fires fails the test.
  bool stoodBefore = false;
  bool standsAfter = true;
  QTimer::singleShot(50, &main, [&] {
    stoodBefore = FindTopLevel("Splash") != nullptr;
    QElapsedTimer t;
    t.start();
    // This loop runs on until the splash has gone (at its 500 ms, later on a
    // loaded machine: its fade paints 41 times, slow in a sanitizer build).
    while (t.elapsed() < 30000 && FindTopLevel("Splash")) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    standsAfter = FindTopLevel("Splash") != nullptr;
  });
  ShowSplash(&main, 500, 1.0);
  EXPECT_TRUE(stoodBefore);
  EXPECT_FALSE(standsAfter);
  EXPECT_EQ(FindTopLevel("Splash"), nullptr);
}

TEST(About, CaptionSizePictureTextAndConfigurationFolder) {
  QtTestApp();
  QWidget main;
  auto about = CreateAboutWindow(&main, 1.0, 300, "Veltrano 1.0.0.0", "/home/u/.config/Veltrano/");
  EXPECT_EQ(about->windowTitle(), "About Veltrano 1.0.0.0");
  // The height is the picture's 435 at scale 1 plus the 300 asked for the text below it.
  EXPECT_EQ(about->size(), QSize(595, 435 + 300));
  auto* picture = about->findChild<QLabel*>("AboutPicture");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->size(), QSize(595, 435));
  auto* text = about->findChild<QTextBrowser*>("AboutText");
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_EQ(text->frameShape(), QFrame::NoFrame);
  const QString plain = text->toPlainText();
  EXPECT_TRUE(plain.startsWith("Veltrano"));
  EXPECT_TRUE(plain.contains("manual"));
  EXPECT_TRUE(plain.contains("without warranty"));
  EXPECT_TRUE(plain.contains("licensed, not sold"));
  EXPECT_TRUE(plain.endsWith("The configuration files are stored in/read from: /home/u/.config/Veltrano/"));
  QImage splash = SplashPicture().toImage();
  // Pixel (594, 434) is the bottom right corner of the 595 x 435 picture: the text's background
  // continues the picture's colour there.
  EXPECT_EQ(text->palette().color(QPalette::Base), splash.pixelColor(594, 434));
}

TEST(About, NoConfigurationFolderLeavesNothingAfterTheColon) {
  QtTestApp();
  QString seen;
  // The text is read inside the hook, while the dialog is certain to exist. The lambda refers to
  // the local seen, so the hook is cleared right after the call.
  AboutExecHook = [&](QDialog& d) { seen = d.findChild<QTextBrowser*>("AboutText")->toPlainText(); };
  ShowAbout(nullptr, 1.0, 300, "Veltrano 1.0.0.0", "");
  AboutExecHook = nullptr;
  EXPECT_TRUE(seen.endsWith("The configuration files are stored in/read from: ")) << seen.toStdString();
}

TEST(Disclaimer, FormHasItsControlsAndStartsOnNo) {
  QtTestApp();
  TForm2 form;
  EXPECT_EQ(form.RadioGroup1->title(), "Acceptation");
  EXPECT_EQ(form.optrbDisclaimerAgreed->text(), "Confirmed, I have read and agree");
  EXPECT_EQ(form.optrbDisclaimerNOTAgreed->text(), "No, I do not confirm...");
  EXPECT_EQ(form.SpeedButton1->text(), "Continue");
  // Agreement takes a deliberate click: a window closed untouched counts as a refusal.
  EXPECT_TRUE(form.optrbDisclaimerNOTAgreed->isChecked());
  EXPECT_FALSE(form.Agreed());
  for (const char* name : {"KMemo1", "Panel1", "RadioGroup1", "optrbDisclaimerAgreed",
                           "optrbDisclaimerNOTAgreed", "SpeedButton1"})
    EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
}

TEST(Disclaimer, LastChoiceBeforeClosingDecides) {
  QtTestApp();
  QWidget main;
  struct Case { const char* name; std::vector<int> clicks; bool agreed; };  // 1 agree, 0 not
  const Case cases[] = {
      {"untouched", {}, false},
      {"agree", {1}, true},
      {"agree then no", {1, 0}, false},
      {"no, agree, agree", {0, 1, 1}, true},
  };
  // Clears the hook however the test is left, a failed ASSERT included. The hook refers to locals
  // of this test, and RealModalRunClosedByContinue needs it empty.
  struct TResetHook {
    ~TResetHook() { DisclaimerExecHook = nullptr; }
  } resetHook;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool agreed = false;
    QString title, text;
    DisclaimerExecHook = [&](TForm2& form) {
      title = form.windowTitle();
      text = form.KMemo1->toPlainText();
      // Clicks run in order and the last one wins: {1, 0} agrees, then refuses, and gives false.
      for (int click : c.clicks)
        (click ? form.optrbDisclaimerAgreed : form.optrbDisclaimerNOTAgreed)->click();
      form.SpeedButton1->click();
      EXPECT_FALSE(form.isVisible());  // "Continue" closes the window
    };
    bool result = ShowDisclaimer(&main, "Veltrano 1.0.0.0", agreed);
    DisclaimerExecHook = nullptr;
    // The answer comes back twice, in the reference argument and as the result, and both must
    // match.
    EXPECT_EQ(agreed, c.agreed);
    EXPECT_EQ(result, c.agreed);
    EXPECT_EQ(title, "Disclaimer Veltrano 1.0.0.0");
    EXPECT_TRUE(text.contains("without warranty"));
    EXPECT_TRUE(text.trimmed().endsWith("Please confirm below that you have read these terms and agree to them."));
    ASSERT_FALSE(Form2.isNull());
    EXPECT_EQ(Form2->parent(), &main);  // a new window each time, owned by the main window
  }
  // One window for each of the four cases: earlier ones stay as children of main until it is
  // destroyed.
  EXPECT_EQ(main.findChildren<TForm2*>().size(), 4);
}

TEST(Disclaimer, RealModalRunClosedByContinue) {
  QtTestApp();
  ASSERT_FALSE(DisclaimerExecHook);  // the window's own modal run
  QWidget main;
  bool agreed = false;
  bool clicked = false;
  // The user's clicks once the modal window shows. The timer belongs to the
  // test's window, so nothing of this test fires after it.
  QTimer user(&main);
  QObject::connect(&user, &QTimer::timeout, [&] {
    // The timer ticks every 10 ms inside the modal loop. Ticks before the window shows do nothing,
    // and clicked keeps later ones from clicking again.
    if (clicked || Form2.isNull() || !Form2->isVisible()) return;
    clicked = true;
    Form2->optrbDisclaimerAgreed->click();
    Form2->SpeedButton1->click();
  });
  user.start(10);
  // A ceiling: a window that never shows or never closes fails the test
  // instead of holding it.
  QTimer ceiling(&main);
  ceiling.setSingleShot(true);
  QObject::connect(&ceiling, &QTimer::timeout, [&] {
    // Rejecting ends the modal run, so ShowDisclaimer returns and the checks below report the
    // failure.
    if (!Form2.isNull()) Form2->reject();
  });
  ceiling.start(30000);
  EXPECT_TRUE(ShowDisclaimer(&main, "V", agreed));
  EXPECT_TRUE(clicked);
  EXPECT_TRUE(agreed);
}

TEST(MenuHint, WindowLooksAsDesigned) {
  QtTestApp();
  TForm3 form;
  EXPECT_EQ(form.size(), QSize(217, 115));
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(form.Alpha(), 255);
  EXPECT_EQ(form.memMenuHint->font().pixelSize(), 15);
  EXPECT_TRUE(form.memMenuHint->isReadOnly());
  EXPECT_EQ(form.memMenuHint->palette().color(QPalette::Text), QColor(Qt::black));
  // The background follows the application's tooltip colour, so the expected value is read from
  // the palette and not written as a constant.
  EXPECT_EQ(form.memMenuHint->palette().color(QPalette::Base),
            QApplication::palette().color(QPalette::ToolTipBase));
  form.ShowHint("Open files");
  EXPECT_EQ(form.HintText(), "Open files");
}

TEST(MenuHint, AttachedBottomRightAndFadedAsAChild) {
  QtTestApp();
  QWidget main;
  main.resize(900, 600);
  main.show();
  TForm3 form;
  // From here main is the parent. The form is declared after main and so destroyed first, which
  // takes it off main's list of children; the other way round main would delete an object on the
  // stack.
  form.AttachToMainWindow(&main);
  EXPECT_EQ(form.parentWidget(), &main);
  EXPECT_FALSE(form.isWindow());
  // The form's 217 x 115 sits in the corner of the 900 x 600 window, at (683, 485), in main's
  // coordinates.
  EXPECT_EQ(form.pos(), QPoint(900 - 217, 600 - 115));
  // No hint yet: nothing covers the window's corner.
  EXPECT_FALSE(form.isVisible());
  form.ShowHint("Open files");
  EXPECT_TRUE(form.isVisible());
  const QColor info = QApplication::palette().color(QPalette::ToolTipBase);
  EXPECT_EQ(form.memMenuHint->palette().color(QPalette::Base), info);
  // Half faded: the memo's colours carry the opacity.
  form.SetAlpha(119);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.memMenuHint->palette().color(QPalette::Base).alpha(), 119);
  EXPECT_EQ(form.memMenuHint->palette().color(QPalette::Text).alpha(), 119);
  // The fade is done by the palette alone, without a graphics effect on the window.
  EXPECT_EQ(form.graphicsEffect(), nullptr);
  form.SetAlpha(0);
  EXPECT_EQ(form.Alpha(), 0);
  EXPECT_FALSE(form.isVisible());
  // Values above 255 are capped, and leaving 0 shows the window again without a new ShowHint.
  form.SetAlpha(300);
  EXPECT_EQ(form.Alpha(), 255);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.memMenuHint->palette().color(QPalette::Base), info);
  // Beside a menu whose right edge is at screen x 499: left edge 503.
  QPoint origin = main.mapToGlobal(QPoint(0, 0));
  // The menu and the point are given in screen coordinates, the resulting position in main's. The
  // menu spans x 300 to 499, and the form starts 4 further on, at 503. Its top is the point's y of
  // 140, not the menu's top of 20.
  form.PlaceBesideMenu(QRect(origin + QPoint(300, 20), QSize(200, 300)), origin + QPoint(350, 140));
  EXPECT_EQ(form.pos(), QPoint(503, 140));
}
