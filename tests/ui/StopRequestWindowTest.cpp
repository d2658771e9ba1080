// An Esc pressed while nothing runs stops nothing later: the next "Open
// files" loads what was chosen.
#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include "DateFixtures.h"

namespace {
class StopRequestTest : public FixtureWindowTest {};
}  // namespace

TEST_F(StopRequestTest, EscThatCancelsTheOpenDialogDoesNotSwallowTheNextLoad) {
  OpenShown();
  for (const char* n : {"a_ref.mp4", "b_later.mp4"}) QFile::copy(FixtureFolder() + n, PathOf(n));
  bool choose = false;
  OnModal = [&](const Dialogs::TRequest& r) {
    auto* dialog = qobject_cast<QFileDialog*>(r.Dialog);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return Dialogs::TAnswer{};
    if (!choose) {  // the user leaves the dialog with Esc
      QTest::keyPress(dialog, Qt::Key_Escape);
      return Dialogs::TAnswer{false, false, QDialog::Rejected};
    }
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_NE(name, nullptr);
    if (!name) return Dialogs::TAnswer{};
    dialog->setDirectory(Folder());
    name->setText(QStringLiteral("\"a_ref.mp4\" \"b_later.mp4\""));
    QMetaObject::invokeMethod(dialog, "accept");
    return Dialogs::TAnswer{false, false, dialog->result()};
  };
  Form->findChild<QAction*>("MenuItem8")->trigger();
  // The key comes up once the dialog has gone: the window gets its release.
  QTest::keyRelease(Form.get(), Qt::Key_Escape);
  ASSERT_EQ(Form->FFileList->Count(), 0u);
  choose = true;
  Form->findChild<QAction*>("MenuItem8")->trigger();
  EXPECT_EQ(Form->FFileList->Count(), 2u);
  EXPECT_FALSE(Form->StopRequested());  // nothing is left to stop the next run
}
