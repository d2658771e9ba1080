// The target folder picker as the user browses it: the title bar names the
// folder that "Select Folder" will pick, after every click.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <vector>

#include "WindowFixture.h"
#include "ui/processing/FolderPicker.h"
#include "ui/processing/ProcessingPage.h"

namespace {

const QString kCaption = QStringLiteral("Selected Folder:       ");

class FolderPickerTest : public WindowTest {
 protected:
  // The picker's list entry of the given name in the folder it shows.
  static QRect EntryRect(TTamskSelectDirectory& picker, const QString& name) {
    auto* list = picker.findChild<QListView*>(QStringLiteral("listView"));
    EXPECT_NE(list, nullptr);
    if (!list) return {};
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
      const QModelIndex entry = list->model()->index(row, 0, list->rootIndex());
      if (entry.data().toString() == name) return list->visualRect(entry);
    }
    ADD_FAILURE() << "no entry " << name.toStdString();
    return {};
  }
  static QWidget* ListArea(TTamskSelectDirectory& picker) {
    return picker.findChild<QListView*>(QStringLiteral("listView"))->viewport();
  }
};

TEST_F(FolderPickerTest, TheTitleNamesTheFolderThatIsPicked) {
  QDir().mkpath(PathOf("A/S"));
  QDir().mkpath(PathOf("A/T"));
  Open();
  Form->ShowTab(3);
  Form->ProcessingPage()->SetTargetFolder(PathOf("A/"));
  // What the user does in the picker, and the folder the title must name after it.
  struct TStep {
    const char* Does;
    std::function<void(TTamskSelectDirectory&)> Act;
    QString Shown;
  };
  const std::vector<TStep> steps = {
      {"opens the picker", [](TTamskSelectDirectory&) {}, PathOf("A/")},
      {"highlights S", [](TTamskSelectDirectory& p) {
         QTest::mouseClick(ListArea(p), Qt::LeftButton, {}, EntryRect(p, QStringLiteral("S")).center());
       }, PathOf("A/S/")},
      {"opens S", [](TTamskSelectDirectory& p) {
         QTest::mouseDClick(ListArea(p), Qt::LeftButton, {}, EntryRect(p, QStringLiteral("S")).center());
       }, PathOf("A/S/")},
      {"goes up to A", [](TTamskSelectDirectory& p) {
         QTest::mouseClick(p.findChild<QToolButton*>(QStringLiteral("toParentButton")), Qt::LeftButton);
       }, PathOf("A/")},
      {"highlights T", [](TTamskSelectDirectory& p) {
         QTest::mouseClick(ListArea(p), Qt::LeftButton, {}, EntryRect(p, QStringLiteral("T")).center());
       }, PathOf("A/T/")},
      // Then the dialog picks the name in its name field, or else the folder
      // shown: which, depends on where the focus was (the last check below).
      {"clicks beside the entries", [](TTamskSelectDirectory& p) {
         QWidget* area = ListArea(p);
         QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() - 3, area->height() - 3));
       }, QString()},
  };
  QString lastShown;
  OnModal = [&](const Dialogs::TRequest& r) {
    auto* picker = qobject_cast<TTamskSelectDirectory*>(r.Dialog);
    EXPECT_NE(picker, nullptr);
    if (!picker) return Dialogs::TAnswer{};
    picker->resize(640, 420);  // room beside the two entries
    picker->show();
    for (const TStep& step : steps) {
      step.Act(*picker);
      QtTestWait(100);  // the folder's entries are listed meanwhile
      if (!step.Shown.isEmpty()) {
        EXPECT_EQ(picker->windowTitle(), kCaption + step.Shown) << "after the user " << step.Does;
      }
      lastShown = picker->windowTitle().mid(kCaption.size());
    }
    auto* select = picker->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Open);
    EXPECT_EQ(select->text(), QStringLiteral("Select Folder"));
    QTest::mouseClick(select, Qt::LeftButton);
    return Dialogs::TAnswer{false, false, picker->result()};
  };
  QTest::mouseClick(Child<QToolButton>("btnSelectTargetFolder"), Qt::LeftButton);
  EXPECT_EQ(Form->ProcessingPage()->TargetFolder(), lastShown);
  EXPECT_TRUE(lastShown == PathOf("A/") || lastShown == PathOf("A/T/")) << lastShown.toStdString();
}

}  // namespace
