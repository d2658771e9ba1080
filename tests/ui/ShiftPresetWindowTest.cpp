// A new shift preset keeps the name it is offered when its editor closes,
// and finds it again at the next start.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "DateFixtures.h"

namespace {
class ShiftPresetTest : public FixtureWindowTest {
 protected:
  // "Add to presets" clicked: the editor of the new preset's name, or null.
  QLineEdit* AddPreset() const {
    Child<QToolButton>("btnAddToPresetList")->click();
    return Child<TStringGrid>("sgDeltaTPresetList")->viewport()->findChild<QLineEdit*>();
  }
};
}  // namespace

TEST_F(ShiftPresetTest, AnOfferedNameKeptByEnterOrEscIsThereAfterARestart) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4"});
  for (Qt::Key closing : {Qt::Key_Return, Qt::Key_Escape}) {
    QLineEdit* editor = AddPreset();
    ASSERT_NE(editor, nullptr) << "the new preset's name is open for editing";
    EXPECT_EQ(editor->text(), "...give your Preset a name...");
    QTest::keyClick(editor, closing);
  }
  ASSERT_EQ(Child<TStringGrid>("sgDeltaTPresetList")->RowCount(), 3);
  Close();

  OpenShown();
  TStringGrid* p = Child<TStringGrid>("sgDeltaTPresetList");
  ASSERT_EQ(p->RowCount(), 3);
  EXPECT_EQ(p->Cells(0, 1), "...give your Preset a name...");
  EXPECT_EQ(p->Cells(0, 2), "...give your Preset a name...");
  EXPECT_EQ(p->Cells(1, 1), "+0d  +00:00:00+00:00");
}

// The list of presets drops down only while its button is down: at start it
// is closed (the preset box with its buttons is hidden too, as its menu item
// says), and the button opens and closes it.
TEST_F(ShiftPresetTest, TheListOfPresetsIsOpenOnlyWhileItsButtonIsDown) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4"});
  TStringGrid* list = Child<TStringGrid>("sgDeltaTPresetList");
  auto* button = Child<QToolButton>("btnShowDeltaTPresetList");
  ASSERT_FALSE(Action("optmiShowDeltaTPresetBox")->isChecked());
  EXPECT_FALSE(Child<QWidget>("pnlDeltaTPresets")->isVisible());
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(list->isVisible()) << "no list of presets stands on the dates tab at start";
  Action("optmiShowDeltaTPresetBox")->trigger();
  ASSERT_TRUE(Child<QWidget>("pnlDeltaTPresets")->isVisible());
  EXPECT_FALSE(list->isVisible());
  for (const bool open : {true, false}) {
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(button->isChecked(), open);
    EXPECT_EQ(list->isVisible(), open);
    EXPECT_EQ(Child<QToolButton>("btnUseSelectedPreset")->isVisible(), open);
  }
}

// The list drops down from the preset box: hiding the box by its menu item
// closes an open list with it, which has no button to close it by then.
TEST_F(ShiftPresetTest, HidingThePresetBoxClosesItsOpenList) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4"});
  Action("optmiShowDeltaTPresetBox")->trigger();
  auto* button = Child<QToolButton>("btnShowDeltaTPresetList");
  QTest::mouseClick(button, Qt::LeftButton);
  TStringGrid* list = Child<TStringGrid>("sgDeltaTPresetList");
  ASSERT_TRUE(list->isVisible());
  Action("optmiShowDeltaTPresetBox")->trigger();
  ASSERT_FALSE(Child<QWidget>("pnlDeltaTPresets")->isVisible());
  EXPECT_FALSE(list->isVisible());
  // Shown again, the box stands with its list closed and its button up.
  Action("optmiShowDeltaTPresetBox")->trigger();
  EXPECT_TRUE(Child<QWidget>("pnlDeltaTPresets")->isVisible());
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(list->isVisible());
  EXPECT_FALSE(Child<QToolButton>("btnUseSelectedPreset")->isVisible());
}

// A name being typed when the window is closed is the end of its edit: the
// new preset is saved with it.
TEST_F(ShiftPresetTest, ANameBeingTypedWhenTheWindowClosesIsKept) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4"});
  QLineEdit* editor = AddPreset();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, QStringLiteral("Camera A"));
  EXPECT_TRUE(Form->close());
  Close();

  OpenShown();
  TStringGrid* p = Child<TStringGrid>("sgDeltaTPresetList");
  ASSERT_EQ(p->RowCount(), 2);
  EXPECT_EQ(p->Cells(0, 1), "Camera A");
  EXPECT_EQ(p->Cells(3, 1), "3");
}

// A preset file that is not a preset table is kept beside, and the message
// says that the list starts empty: there is no built-in list of presets.
TEST_F(ShiftPresetTest, ARefusedPresetFileIsKeptAndTheListStartsEmpty) {
  const QByteArray damaged = "Remark/name\tDelta T\tRoot\tTrak\tdT\tdTZ\r\nsummer\tx\tMVHD/EXIF-creat\t3\t0.5";
  WriteFile("DELTATPRESETS.TAB", damaged);
  OpenShown();
  EXPECT_EQ(MessageLine(), "The file DELTATPRESETS.TAB does not hold the table it should. The list of shift presets "
                           "starts empty. It was kept as DELTATPRESETS.TAB.refused.");
  EXPECT_EQ(Child<TStringGrid>("sgDeltaTPresetList")->RowCount(), 1);
  Load({"a_ref.mp4", "b_later.mp4"});
  QLineEdit* editor = AddPreset();
  ASSERT_NE(editor, nullptr);
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the editor closes after its key
  EXPECT_EQ(ReadFile("DELTATPRESETS.TAB.refused"), damaged);
  EXPECT_TRUE(ReadFile("DELTATPRESETS.TAB").contains("...give your Preset a name..."));
}
