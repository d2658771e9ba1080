// Start-up and shut-down of the main window: the configuration folder, the
// column views of the tabs, the shared panels and the disclaimer.
#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QTabWidget>
#include <QTabBar>
#include <QLabel>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QSpinBox>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>

#include <QTreeView>

#include "WindowFixture.h"
#include "ui/shell/ColumnViews.h"
#include "platform/IniFile.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/boxes/BoxesPage.h"
#include "ui/widgets/Panels.h"
#include "ui/shell/About.h"
#include "ui/widgets/TextFader.h"

namespace {

// Takes the main window through its life, from creation and first show over tab changes, dialogs
// and hover events to closing, and checks the state of its named controls at each stage. What
// exists from creation on is tested right after Open; what needs a visible window is tested after
// show and a wait for FormShowDone. Dialogs are answered by hooks that must be set before the step
// that opens them, and what they saw or how often they ran is checked afterwards. The helper here
// turns a grid's hidden flags into a list of shown column numbers, so that a whole column view
// compares in one line.
std::vector<int> VisibleColumns(const TStringGrid& g) {
  std::vector<int> out;
  for (int c = 0; c < g.ColCount(); ++c)
    if (!g.isColumnHidden(c)) out.push_back(c);
  return out;
}

}  // namespace

TEST_F(WindowTest, EachTabShowsItsColumnView) {
  Open();
  // The default view of the dates tab, applied at creation.
  const std::vector<int> dates = {0, 1, 3, 5, 6, 7, 8, 9, 10, 11};
  // Checked before any ShowTab call, so the view must already be in place when the window has been
  // created.
  EXPECT_EQ(VisibleColumns(*Child<TStringGrid>("sgMain")), dates);
  struct TCase { int Tab; std::vector<int> Columns; };
  // Tab 0 comes last to show that going back restores the dates view after five others have been
  // applied. Tab 3 differs from it only by column 11.
  const TCase cases[] = {{1, {0, 1, 20, 21, 22, 23}}, {2, {0, 1}}, {4, {0, 1}}, {5, {0, 1, 30}},
                         {3, {0, 1, 3, 5, 6, 7, 8, 9, 10}}, {0, dates}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Tab);
    Form->ShowTab(c.Tab);
    EXPECT_EQ(Child<QTabWidget>("ShadowPagecontrol")->currentIndex(), c.Tab);
    EXPECT_EQ(VisibleColumns(*Child<TStringGrid>("sgMain")), c.Columns);
  }
  EXPECT_TRUE(Messages().empty());  // no "Weird..." message
}

TEST_F(WindowTest, ColumnOptionsHoldTheFourFlagsOfEveryView) {
  Open();
  const TColumnViews& views = *Child<TColumnViews>("frmColumnOptions");
  // The views are indexed below, so a wrong count ends the test first.
  ASSERT_EQ(views.ViewCount(), 10);
  for (int v = 0; v <= 8; ++v) EXPECT_EQ(views.View(v).Count(), 31);
  EXPECT_EQ(views.View(9).Count(), 0);
  // The four flags are read in the order Option, Mandatory, DefaultVisible, CurrentVisible: 0010
  // sets the third one only.
  const TColumnOption& nikonGps = views.View(2).Items(10);  // view 2, flags 0010
  EXPECT_EQ(nikonGps.Column, 10u);
  EXPECT_EQ(nikonGps.Option, 0);
  EXPECT_EQ(nikonGps.Mandatory, 0);
  EXPECT_EQ(nikonGps.DefaultVisible, 1);
  EXPECT_EQ(nikonGps.CurrentVisible, 0);
  // Here 1000 sets the first flag, Option.
  const TColumnOption& gpsTime = views.View(3).Items(11);  // view 3, flags 1000
  EXPECT_EQ(gpsTime.Option, 1);
  EXPECT_EQ(gpsTime.CurrentVisible, 0);
}

// There is one grid, one info grid and one video panel for the pages; showing a tab gives them a
// new parent, the holder panel of that page. The parent therefore tells where a control is, even
// while the window itself is not shown.
TEST_F(WindowTest, SharedControlsMoveToTheTabShown) {
  Open();
  Form->ShowTab(1);
  EXPECT_EQ(Child<TStringGrid>("sgMain")->parentWidget(), Child<TPanel>("pnlFileStringgridHOLDER1"));
  EXPECT_EQ(Child<TStringGrid>("sgGeneralInfo")->parentWidget(), Child<TPanel>("pnlGenerelFineInfoHolder1"));
  EXPECT_EQ(Child<TPanel>("pnlVideoControls")->parentWidget(), Child<TPanel>("pnlVideoControlsHolder1"));
  EXPECT_TRUE(Child<QToolButton>("TabButton1")->isChecked());
  EXPECT_FALSE(Child<QToolButton>("TabButton0")->isChecked());
  Form->ShowTab(3);  // the processing tab leaves the main grid where it was
  EXPECT_EQ(Child<TStringGrid>("sgMain")->parentWidget(), Child<TPanel>("pnlFileStringgridHOLDER1"));
  EXPECT_EQ(Child<TStringGrid>("sgGeneralInfo")->parentWidget(), Child<TPanel>("pnlGenerelFineInfoHolder3"));
  // This time the change comes from the button instead of ShowTab and must have the same effect,
  // moving the grid on from holder 1 to holder 4.
  Child<QToolButton>("TabButton4")->click();
  EXPECT_EQ(Child<QTabWidget>("ShadowPagecontrol")->currentIndex(), 4);
  EXPECT_EQ(Child<TStringGrid>("sgMain")->parentWidget(), Child<TPanel>("pnlFileStringgridHOLDER4"));
  // isHidden() is true only for a widget hidden on its own account. In a window not yet shown,
  // isVisible() would be false for the other controls as well and prove nothing.
  EXPECT_TRUE(Child<QTabWidget>("ShadowPagecontrol")->tabBar()->isHidden());
}

TEST_F(WindowTest, TutorialCalloutsFollowTheTabAndTheOption) {
  Open();
  // isVisible() needs each parent to be visible too, so without a shown window the list below
  // would be empty on any tab.
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  auto shown = [&] {
    std::vector<int> out;
    for (int i = 1; i <= 6; ++i)
      if (Child<TPanel>(("tutHint" + std::to_string(i)).c_str())->isVisible()) out.push_back(i);
    return out;
  };
  Form->ShowTab(0);
  // Callouts 1 and 4 show on each of the three tabs tried; 2 and 3 belong to tab 0, 5 and 6 to tab
  // 3.
  EXPECT_EQ(shown(), (std::vector<int>{1, 2, 3, 4}));
  Form->ShowTab(3);
  EXPECT_EQ(shown(), (std::vector<int>{1, 4, 5, 6}));
  Form->ShowTab(1);
  EXPECT_EQ(shown(), (std::vector<int>{1, 4}));
  // The option is on at a first start, so one trigger turns it off. The tab stays at 1, where two
  // callouts showed just before.
  Action("optmiTutorial1Show")->trigger();  // off
  EXPECT_TRUE(shown().empty());
}

TEST_F(WindowTest, EveryNamedControlExistsOnce) {
  Open();
  const char* names[] = {"sgMain", "sgGeneralInfo", "sgDates", "sgGeotag", "sgGeotagPresetList",
                         "sgDeltaTPresetList", "sgAvailableMetaItems", "SGTags", "sgMainGridConfig",
                         "sgProcessList", "SGAtomInfoListT2", "TV", "pnlSpecialOptions", "btnGoProcess",
                         "btnExternaliseItemlist", "optcbDontWriteXtraBoxInsideUDTA", "optmiGreyOutLevel3",
                         "DebugLogTreeView", "wrnDurationTimer", "TimerShowInitialDialog", "tutHint6",
                         "pnlVideoHOLDER_PARK", "TAB7_Stuff2", "TabSheet1", "StatusBar1", "ProgressBar1",
                         "plCheckBox2", "edtOffset", "lblTime"};
  for (const char* n : names) {
    SCOPED_TRACE(n);
    // A count of one catches a missing control as well as a doubled name; with two of a name, a
    // lookup would return just one of them and could pick the wrong one. Searching as QObject
    // takes in timers and actions besides widgets.
    EXPECT_EQ(Form->findChildren<QObject*>(QString::fromLatin1(n)).size(), 1);
  }
}

// The names settings and tests go by belong to the controls that work.
TEST_F(WindowTest, DesignNamesAreTheWorkingControls) {
  Open();
  auto* onlyAtom = Form->findChild<QCheckBox*>(QStringLiteral("plCheckBox2"));
  ASSERT_NE(onlyAtom, nullptr);
  EXPECT_EQ(onlyAtom->text(), QStringLiteral("Only atom"));
  EXPECT_TRUE(onlyAtom->isChecked());
  // The box must lie inside both the named tab and the page object, so the name cannot belong to a
  // stray control elsewhere in the window.
  EXPECT_TRUE(Child("TAB4_Atom")->isAncestorOf(onlyAtom));
  EXPECT_TRUE(Form->BoxesPage()->isAncestorOf(onlyAtom));
  EXPECT_EQ(Form->findChildren<QCheckBox*>(QStringLiteral("plCheckBox2")).size(), 1);
  auto* offset = Form->findChild<QLineEdit*>(QStringLiteral("edtOffset"));
  ASSERT_NE(offset, nullptr);
  EXPECT_TRUE(Child("TAB4_Atom")->isAncestorOf(offset));
  EXPECT_TRUE(Form->BoxesPage()->isAncestorOf(offset));
  EXPECT_EQ(Form->findChildren<QLineEdit*>(QStringLiteral("edtOffset")).size(), 1);
  auto* time = Form->findChild<QLabel*>(QStringLiteral("lblTime"));
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->parentWidget(), Child<TPanel>("pnlVideoControls"));
  EXPECT_EQ(time->text(), QStringLiteral("00:00:00"));
}

TEST_F(WindowTest, ConfigurationFolderIsTheProgramFolderWhenWritableElseTheApplicationFolder) {
  const QString program = Folder() + "program";
  const QString app = Folder() + "app/Veltrano";
  QDir().mkpath(program);
  // Neither argument ends in a slash, but the result does, so that a file name can be appended to
  // it directly.
  EXPECT_EQ(TForm1::FindConfigFolder(program, app), program + "/");
  // The second folder is made only when it is needed: with a writable program folder it must not
  // appear.
  EXPECT_FALSE(QFileInfo::exists(app));
  EXPECT_EQ(TForm1::FindConfigFolder(Folder() + "missing", app), app + "/");  // created when missing
  EXPECT_TRUE(QFileInfo(app).isDir());
  WriteFile("blocker", "x");
  // "blocker" is a file, so no folder can be made below it, whatever rights the test runs with.
  // With both places ruled out, the answer is an empty text.
  EXPECT_EQ(TForm1::FindConfigFolder(Folder() + "missing", Folder() + "blocker/sub"), QString());
}

TEST_F(WindowTest, WithoutAConfigurationFolderNothingIsReadOrWritten) {
  WriteFile("blocker", "x");
  const QString cwd = QDir::currentPath();
  QDir().mkpath(Folder() + "work");
  // With an empty folder name, a file name put after it would be a relative path and land in the
  // current directory. An empty working folder makes such a file show up in the listing at the
  // end.
  ASSERT_TRUE(QDir::setCurrent(Folder() + "work"));
  // The window is made directly, because it needs a folder that cannot be created instead of the
  // one the other tests open on.
  Form = std::make_unique<TForm1>(Folder() + "blocker/config");
  EXPECT_TRUE(Form->ConfigFolder().isEmpty());
  EXPECT_EQ(MessageLine(), QStringLiteral("I cannot find a place to store settings..."));
  EXPECT_EQ(Child<TStringGrid>("sgMain")->ColCount(), 31);  // built-in tables
  EXPECT_EQ(Child<TStringGrid>("sgGeotagPresetList")->RowCount(), 29);
  Child<QToolButton>("btnExternaliseItemlist")->click();
  QTest::mouseClick(Child<QTreeView>("DebugLogTreeView")->viewport(), Qt::LeftButton);
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  Form->close();
  Close();
  // The message ends after "in " because the folder name put there is empty.
  EXPECT_EQ(Messages().back(), QStringLiteral("Sorry, I could not write setting file in "));
  // Hidden entries are listed too, so a dot file would also fail the test; "." and ".." are left
  // out, or the list could not be empty.
  EXPECT_TRUE(QDir(Folder() + "work").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
  // The current directory belongs to the whole process, so it is set back for the tests that
  // follow.
  QDir::setCurrent(cwd);
}

TEST_F(WindowTest, DeclinedDisclaimerShutsDownAndKeepsTheAgreementFalse) {
  // Agreeing first and then declining before "Continue": the last choice counts.
  OnDisclaimer = [](TForm2& form) {
    form.optrbDisclaimerAgreed->click();
    form.optrbDisclaimerNOTAgreed->click();
  };
  Open();
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  EXPECT_EQ(DisclaimerShown, 1);
  EXPECT_FALSE(Form->DisclaimerAgreed());
  const auto messages = Messages();
  // Guards the back() call on the next line against an empty list.
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), QStringLiteral("Sorry, can only continue when you agree...Shutting down now."));
  EXPECT_TRUE(Form->TerminateRequested());
  // The quit was queued before any event loop ran: the next loop ends at once.
  // The guard timer lives on this test's stack: it must not fire (and write
  // into a stack frame that is gone) after the test has returned.
  bool timedOut = false;
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    timedOut = true;
    QApplication::exit(1);
  });
  guard.start(5000);
  Form->RequestTerminate();
  // The exit code tells which side ended the loop: the program's quit gives 0, the guard gives 1
  // after five seconds. Without the guard, a lost quit would leave the test hanging here.
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_FALSE(timedOut);
  Close();
  TIniFile ini(PathOf(QStringLiteral("kordalix.ini")).toStdString());
  ASSERT_TRUE(ini.Load());
  // The file must hold the last choice too, although the agreeing button was clicked first.
  EXPECT_EQ(ini.ReadString("Misc", "optDisclaimerAgreed", ""), "0");
}

TEST_F(WindowTest, AcceptedDisclaimerIsStoredAndNotShownAgain) {
  OnDisclaimer = [](TForm2& form) { form.optrbDisclaimerAgreed->click(); };
  Open();
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  EXPECT_EQ(DisclaimerShown, 1);
  EXPECT_TRUE(Form->DisclaimerAgreed());
  EXPECT_FALSE(Form->TerminateRequested());
  // The tutorial note follows 300 ms after the show.
  EXPECT_EQ(Child<QTimer>("TimerShowInitialDialog")->interval(), 300);
  // The wait is ten times the timer's interval, which leaves room for a slow machine.
  ASSERT_TRUE(QtTestWaitFor([&] { return !Messages(Dialogs::TKind::Information).empty(); }, 3000));
  EXPECT_EQ(Requests.back().Caption, QStringLiteral("About tutorial callouts"));
  Close();

  Open();
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  // The counter runs on over both windows, so it must still be 1. The hook is still set and would
  // agree again, so a second dialog would show in this number alone.
  EXPECT_EQ(DisclaimerShown, 1);
  EXPECT_FALSE(Form->TerminateRequested());
}

TEST_F(WindowTest, HoverTextsFadeInOnEnterAndOutOnLeave) {
  Open();
  QEvent enter(QEvent::Enter);
  // The events are sent straight to the control, so neither a shown window nor the real pointer
  // position matters.
  QApplication::sendEvent(Child<QPlainTextEdit>("memDisabledGoButtonInfo1"), &enter);
  auto* fader = Child<QPlainTextEdit>("memDisabledGoButtonInfo1")->findChild<TTextFader*>();
  ASSERT_NE(fader, nullptr);
  EXPECT_TRUE(fader->FadingIn());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(Child<QPlainTextEdit>("memDisabledGoButtonInfo1"), &leave);
  // Looked up again instead of reusing the pointer, as the leave event may have put another fader
  // in place of the first.
  fader = Child<QPlainTextEdit>("memDisabledGoButtonInfo1")->findChild<TTextFader*>();
  ASSERT_NE(fader, nullptr);
  EXPECT_FALSE(fader->FadingIn());
  // The leave follows the enter with no waiting between, so the fade-in had no time to get far;
  // the level is 100 all the same.
  EXPECT_EQ(fader->Level(), 100);  // a fade-out starts from fully shown
  // The info icon fades the second text.
  QApplication::sendEvent(Child<QLabel>("Image12"), &enter);
  // The enter event went to the icon, not to this text, so a fader here shows that the two are
  // connected.
  EXPECT_NE(Child<QPlainTextEdit>("memDisabledGoButtonInfo2")->findChild<TTextFader*>(), nullptr);
}

TEST_F(WindowTest, AboutNamesTheVersionAndTheConfigurationFolder) {
  QString title, text;
  // Title and text are copied while the dialog exists. The hook writes into local variables of
  // this test and is therefore cleared as soon as the menu action has returned.
  AboutExecHook = [&](QDialog& about) {
    title = about.windowTitle();
    if (auto* browser = about.findChild<QTextBrowser*>()) text = browser->toPlainText();
  };
  Open();
  Action("miAbout")->trigger();
  AboutExecHook = nullptr;
  EXPECT_EQ(title, QStringLiteral("About ") + Form->VersionText());
  EXPECT_TRUE(Form->VersionText().startsWith(QStringLiteral("Veltrano ")));
  EXPECT_EQ(Form->windowTitle(), Form->VersionText());
  // Blanks and line breaks after the last line are cut off first, so the folder has to be the last
  // thing the text names.
  EXPECT_TRUE(text.trimmed().endsWith(Folder())) << text.toStdString();
}

TEST_F(WindowTest, SelectingANikonTagCellShowsItInTheEdit) {
  WriteFile(QStringLiteral("NikonNCTGTAGS.TAB"), "Family\tTag\t\r\n\t\xA9nam\t\r\n\"Nikon NCTG tags\"\t\t\r\n");
  Open();
  Child<TStringGrid>("SGTags")->setCurrentCell(0, 1);  // grid row 1 of the table: the row after the title row
  EXPECT_EQ(Child<QLineEdit>("edtTagCell")->text(), QString::fromUtf8("\xC2\xA9nam"));
}

TEST_F(WindowTest, ResizingTheLeftPanelOfOnePageResizesThemAll) {
  Open();
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  Form->ShowTab(1);
  QList<int> sizes = Child<QSplitter>("SplitterT1")->sizes();
  const int total = sizes[0] + sizes[1];
  // The two sizes add up to the old total, so the splitter has no space left to share out and 300
  // stays 300: a total of 1200 becomes 300 and 900.
  Child<QSplitter>("SplitterT1")->setSizes({300, total - 300});
  ASSERT_TRUE(QtTestWaitFor([&] { return Child<TPanel>("pnlLeftT1")->width() == 300; }));
  // Gives the window time to pass the new width on to the splitters of the pages not shown.
  QtTestWait(20);
  EXPECT_EQ(Child<QSplitter>("SplitterT0")->sizes()[0], 300);
  EXPECT_EQ(Child<QSplitter>("SplitterT5")->sizes()[0], 300);
  // The fill panel is expected 8 pixels wider than the left panel: 300 + 8.
  EXPECT_EQ(Child<TPanel>("pnlTopLeftFill")->width(), 308);
}

TEST_F(WindowTest, FontStepSetsTheGridsAndTheirTitles) {
  Open();
  const int base = Form->font().pointSize();  // the window's own size, which a step of 0 keeps
  // pointSize() is -1 for a font whose size was set in pixels, and the sums below would then mean
  // nothing.
  ASSERT_GT(base, 0);
  // The second step counts from the window's own size, not from the first result. With a base of
  // 10, a step of 3 gives 13 and 12 in the titles; -1 then gives 9 and 8, not 12 and 11.
  for (int step : {3, -1}) {
    SCOPED_TRACE(step);
    Child<QSpinBox>("SpinEdit1")->setValue(step);
    EXPECT_EQ(Child<TStringGrid>("sgMain")->font().pointSize(), base + step);
    EXPECT_EQ(Child<TStringGrid>("sgMain")->horizontalHeader()->font().pointSize(), base + step - 1);
    EXPECT_EQ(Child<QDateTimeEdit>("dtPicker")->font().pointSize(), base + step);
  }
}

TEST_F(WindowTest, SpecialOptionsOpenInTheirModalWindowAndGoBack) {
  QWidget* parentWhileShown = nullptr;
  OnModal = [&](const Dialogs::TRequest& r) {
    // The panel sits in the dialog only while that is open, so its parent has to be noted inside
    // the hook.
    parentWhileShown = Child("pnlSpecialOptions")->parentWidget();
    EXPECT_EQ(r.Dialog, Child<QDialog>("cySpecialOptionsModal"));
    return Dialogs::TAnswer{};
  };
  Open();
  QWidget* home = Child("pnlSpecialOptions")->parentWidget();
  Child<QToolButton>("SpeedButton9")->click();  // the top bar's "Special Options"
  // The click returns after the dialog is done. Had the hook not run, the pointer would still be
  // null and fail here.
  EXPECT_EQ(parentWhileShown, Child<QDialog>("cySpecialOptionsModal"));
  EXPECT_EQ(Child("pnlSpecialOptions")->parentWidget(), home);
}

TEST_F(WindowTest, DebugLogWindowFollowsItsMenuItem) {
  Open();
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  Action("miViewDebugLog")->trigger();  // checks itself
  EXPECT_TRUE(Action("miViewDebugLog")->isChecked());
  EXPECT_TRUE(Child<QWidget>("cyFlyingDebugLog")->isVisible());
  EXPECT_EQ(Child<QWidget>("cyFlyingDebugLog")->windowTitle(), QStringLiteral("Veltrano debug log"));
  // Closing the log by its own window must also take the tick off the menu item; otherwise the
  // next trigger would untick it instead of opening the log.
  Child<QWidget>("cyFlyingDebugLog")->close();
  EXPECT_FALSE(Action("miViewDebugLog")->isChecked());
  Action("miViewDebugLog")->trigger();
  Form->close();  // closing the main window closes the log
  EXPECT_FALSE(Child<QWidget>("cyFlyingDebugLog")->isVisible());
}
