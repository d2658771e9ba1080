// Until the disclaimer has been agreed, nothing the user does in the main
// window reaches a file: the window's start (the splash standing, the pages
// being set up) takes no input, and the files a user tries to open then are
// neither offered nor read.
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include "DateFixtures.h"

namespace {

class DisclaimerFirstTest : public FixtureWindowTest {
 protected:
  // Answers "Open files" with the one fixture video, whenever it is asked.
  void AnswerOpenWith(const QString& name) {
    QFile::copy(FixtureFolder() + name, PathOf(name));
    OnModal = [this, name](const Dialogs::TRequest& r) {
      auto* dialog = qobject_cast<QFileDialog*>(r.Dialog);
      if (!dialog) return Dialogs::TAnswer{};
      ++OpenDialogs;
      dialog->setDirectory(Folder());
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
      QMetaObject::invokeMethod(dialog, "accept");
      return Dialogs::TAnswer{false, false, dialog->result()};
    };
  }
  int OpenDialogs = 0;
};

}  // namespace

TEST_F(DisclaimerFirstTest, NoFileIsOfferedOrReadBeforeTheDisclaimerIsAgreed) {
  AnswerOpenWith(QStringLiteral("a_ref.mp4"));
  size_t loadedAtDisclaimer = 99;
  int dialogsAtDisclaimer = 99;
  OnDisclaimer = [&](TForm2& form) {
    loadedAtDisclaimer = Form->FileList()->Count();
    dialogsAtDisclaimer = OpenDialogs;
    form.optrbDisclaimerAgreed->click();
  };
  Open();
  Form->SplashMilliseconds = 600;
  // The user clicks "File" and "Open files".
  auto openFromMenu = [this] {
    auto* bar = Child<QMenuBar>("MainMenu1");
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions().first()).center());
    if (auto* file = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
      QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(Action("MenuItem8")).center());
  };
  // The first time while the splash stands.
  bool tried = false;
  QTimer::singleShot(200, Form.get(), [&] {
    tried = true;
    openFromMenu();
  });
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  ASSERT_TRUE(tried);
  EXPECT_EQ(DisclaimerShown, 1);
  EXPECT_EQ(dialogsAtDisclaimer, 0);
  EXPECT_EQ(loadedAtDisclaimer, 0u);
  // Once agreed, the menu opens files as always.
  openFromMenu();
  EXPECT_EQ(OpenDialogs, 1);
  EXPECT_EQ(Form->FileList()->Count(), 1u);
}
