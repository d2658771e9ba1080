// The settings file "kordalix.ini" and the window layout file.
#include <QAction>
#include <QCheckBox>
#include <QDial>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QScreen>
#include <QTabWidget>

#include "WindowFixture.h"
#include "ui/processing/ProcessingPage.h"
#include "platform/IniFile.h"
#include "ui/shell/IniSettings.h"

namespace {

// Starts the main window on a settings or layout file, lets it close, and compares the controls
// with the file in both directions. A test that needs a given start writes the file before Open; a
// test of what is stored changes controls, calls Close and only then reads the file back, because
// the settings are expected on disk once Close has returned. A second Open in the same test plays
// the next run of the program on the file the first one left. The table of first-start values and
// the small line reader serve the check of the raw file text, while the later tests read through
// TIniFile.
struct TKey {
  const char* Section;
  const char* Key;
  const char* Value;  // as written by a first start (defaults)
};

// Every key of a first start, in the order the file must hold them.
const TKey kFirstStart[] = {
    {"Tabs", "SelectedTab", "0"},
    {"PreviewPrefs", "DateTab", "1"},  // the preview toggles are down at start
    {"Misc", "FUseCustomSelectDirectoryDialog", "1"},
    {"Misc", "FPreventAppCrashByClosingPlayer", "1"},
    {"Misc", "TargetFolder", "*invalid folder*"},
    {"Misc", "optDisclaimerAgreed", "0"},
    {"Misc", "optmiDatesSeparators", "1"},
    {"Misc", "optmi30minOffsetStep", "0"},
    {"Misc", "optcbAutoCollapseFreeAtom", "0"},
    {"Misc", "optmiNeverShowVideoPreview", "0"},
    {"Misc", "optcbCircumventGPbug", "1"},
    {"Misc", "optcbCircumventGPbugRemMP4", "1"},
    {"Misc", "Volume", "10"},
    {"Misc", "cbAutZeroRootTime", "1"},
    {"Misc", "optcbAutoHideEmptyColumns", "1"},
    {"Misc", "optmiTutorial1Show", "1"},
    {"Misc", "optmiDontLookForVLC", "0"},
    {"Special", "optcbWriteZeroInMVHDAndOtherHeaders", "0"},
    {"Special", "optcbDontChangeMvhdTkhdMdHd", "0"},
    {"Special", "optcbDontWriteUDTABox", "0"},
    {"Special", "optcbDontWriteMETABox", "0"},
    {"Special", "optcbDontChangeFileSystemTime", "0"},
    {"Special", "optcbMETARemoveLocationIfPresent", "0"},
    {"Special", "optcbUDTARemoveLocationIfPresent", "0"},
    {"Special", "optcbOverWriteExistingFiles", "0"},
    {"Special", "optcbDontWriteMETA1BoxInsideUDTA", "0"},
    {"Special", "optcbDontWriteTimeAnyWhere", "0"},
    {"Special", "optcbDontShowProcessFinishedDialog", "0"},
    {"Special", "optcbUseExtendedTagList", "0"},
    {"Special", "optcbAutoOpenProcessedFiles", "0"},
    {"Special", "optcbRemoveSourceFiles", "0"},
};

// The zone offset of the dates page after one step up with the Up key (it
// is stepped back after): the step the window's option gives.
QString OffsetAfterOneStepUp(QLineEdit* offset) {
  // A missing edit gives an empty text, which matches no expected offset, so the caller's
  // comparison fails instead of the helper crashing.
  if (!offset) return {};
  QTest::keyClick(offset, Qt::Key_Up);
  // The text has to be taken between the two key presses; after the Down key it is the old offset
  // again.
  const QString text = offset->text();
  QTest::keyClick(offset, Qt::Key_Down);
  return text;
}

// The file's own lines, read independently of our ini class.
QStringList Lines(const QByteArray& bytes) {
  QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
  // A file that ends in a line break splits into one empty piece too many: "a\r\nb\r\n" gives "a",
  // "b" and "". Only that last piece is dropped, so blank lines elsewhere stay in the list. Lines
  // ended by a bare "\n" would not be split and would fail the comparison.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  return lines;
}

}  // namespace

TEST_F(WindowTest, FirstStartWritesEverySectionAndKeyInOrder) {
  Open();
  EXPECT_EQ(Form->ConfigFolder(), Folder());
  Close();
  QStringList expected;
  QString section;
  for (const TKey& k : kFirstStart) {
    // A header is expected only where the section name changes from one row to the next, so the
    // rows of a section must stand together in the table. The rows as they are give four headers:
    // Tabs, PreviewPrefs, Misc and Special.
    if (section != QLatin1String(k.Section)) {
      section = QLatin1String(k.Section);
      expected << QLatin1Char('[') + section + QLatin1Char(']');
    }
    expected << QString::fromLatin1(k.Key) + QLatin1Char('=') + QString::fromLatin1(k.Value);
  }
  QStringList lines = Lines(ReadFile(QStringLiteral("kordalix.ini")));
  lines.removeAll(QString());  // blank lines between sections are allowed
  // The lists are compared as a whole: a missing key, an extra one, a changed value or two keys in
  // swapped order each fail here.
  EXPECT_EQ(lines, expected);
}

TEST_F(WindowTest, FirstStartTakesTheDefaults) {
  // No settings file is written first, so what the controls show below comes from the program's
  // defaults.
  Open();
  EXPECT_FALSE(Form->DisclaimerAgreed());
  EXPECT_TRUE(Action("optmiTutorial1Show")->isChecked());
  EXPECT_EQ(Child<QDial>("rpbVolume")->value(), 10);
  EXPECT_EQ(OffsetAfterOneStepUp(Child<QLineEdit>("edtSpinTimeZone")), QStringLiteral("+01:00"));  // 60 minutes
  EXPECT_EQ(Form->ProcessingPage()->TargetFolder(), QStringLiteral("*invalid folder*"));
  EXPECT_EQ(Child<QTabWidget>("ShadowPagecontrol")->currentIndex(), 0);
}

// The same text is put under four keys, in two sections, and read back through check boxes, a menu
// action and Option(), which must agree on the rule.
TEST_F(WindowTest, FlagsAreTrueOnlyWhenTheirTextBeginsWithOne) {
  struct TCase {
    const char* Text;
    bool DefaultFalse;  // optcbAutoCollapseFreeAtom, default 0
    bool DefaultTrue;   // optcbCircumventGPbug, default 1
  };
  // The two expected values part in one row only: an empty text leaves each flag at its own
  // default, false for the first and true for the second. A blank before the 1 does not count,
  // while "true" and "yes" are false even where the default is true.
  const TCase cases[] = {{"1", true, true},       {"10", true, true},    {"1abc", true, true},
                         {"true", false, false},  {"0", false, false},   {"", false, true},
                         {" 1", true, true},      {"yes", false, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Written anew in each round, since the window of the round before was closed over the same
    // file.
    WriteFile(QStringLiteral("kordalix.ini"),
              QByteArray("[Misc]\r\noptcbAutoCollapseFreeAtom=") + c.Text + "\r\noptcbCircumventGPbug=" + c.Text +
                  "\r\noptmiDontLookForVLC=" + c.Text + "\r\n[Special]\r\noptcbDontWriteMETABox=" + c.Text + "\r\n");
    Open();
    EXPECT_EQ(Child<QCheckBox>("optcbAutoCollapseFreeAtom")->isChecked(), c.DefaultFalse);
    EXPECT_EQ(Child<QCheckBox>("optcbCircumventGPbug")->isChecked(), c.DefaultTrue);
    EXPECT_EQ(Action("optmiDontLookForVLC")->isChecked(), c.DefaultFalse);
    EXPECT_EQ(Child<QCheckBox>("optcbDontWriteMETABox")->isChecked(), c.DefaultFalse);
    EXPECT_EQ(Form->Option("optcbDontWriteMETABox"), c.DefaultFalse);
    Close();
  }
}

// The naming options that only refine another ("and REPLACE current date",
// "also remove mp4") can be ticked exactly while the one they refine is
// ticked, from the start on, whatever the settings file holds.
TEST_F(WindowTest, ARefiningNamingOptionIsEnabledExactlyWhileItsOptionIsTicked) {
  // The null entry writes nothing and so stands for a first start. It has to come first, because a
  // closed window leaves a settings file behind for the rounds after it. The other three set the
  // option and its refinement to off/off, off/on and on/off.
  const char* files[] = {nullptr, "[Misc]\r\noptcbCircumventGPbug=0\r\noptcbCircumventGPbugRemMP4=0\r\n",
                         "[Misc]\r\noptcbCircumventGPbug=0\r\noptcbCircumventGPbugRemMP4=1\r\n",
                         "[Misc]\r\noptcbCircumventGPbug=1\r\noptcbCircumventGPbugRemMP4=0\r\n"};
  for (const char* file : files) {
    SCOPED_TRACE(file ? file : "no settings file");
    if (file) WriteFile(QStringLiteral("kordalix.ini"), QByteArray(file));
    Open();
    Form->show();
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
    // The boxes below are clicked with the mouse, so the window is shown and page 3 brought to the
    // front before that.
    QTest::mouseClick(Child<QToolButton>("TabButton3"), Qt::LeftButton);
    ASSERT_EQ(Form->CurrentPage(), 3);
    for (auto [option, refining] : {std::pair{"optcbAddDateToFileName", "optcbReplaceExistingDateInFileName"},
                                    std::pair{"optcbCircumventGPbug", "optcbCircumventGPbugRemMP4"}}) {
      SCOPED_TRACE(refining);
      EXPECT_EQ(Child<QCheckBox>(refining)->isEnabled(), Child<QCheckBox>(option)->isChecked());
      // The click turns the option over, so the rule is checked in both of its states whatever the
      // file started with: once as loaded, once after the change.
      QTest::mouseClick(Child<QCheckBox>(option), Qt::LeftButton);
      EXPECT_EQ(Child<QCheckBox>(refining)->isEnabled(), Child<QCheckBox>(option)->isChecked());
    }
    Close();
  }
}

TEST_F(WindowTest, SettingsSurviveARestartButEveryRunStartsOnTheDatesTab) {
  OnDisclaimer = [](TForm2& disclaimer) { disclaimer.optrbDisclaimerAgreed->click(); };  // the user agrees
  Open();
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  ASSERT_EQ(DisclaimerShown, 1);
  ASSERT_TRUE(Form->DisclaimerAgreed());
  // The tab number is stored, as the file shows after Close, yet the second run still opens on
  // index 0.
  Form->ShowTab(3);
  Child<QCheckBox>("optcbDontWriteUDTABox")->setChecked(true);
  Child<QCheckBox>("optcbDontWriteXtraBoxInsideUDTA")->setChecked(true);  // not stored
  Action("optmi30minOffsetStep")->trigger();  // checks it, as a click on it does
  Child<QDial>("rpbVolume")->setValue(42);
  Close();
  // The second window is not shown in this test, so the agreement found at the end can only come
  // from the stored file, not from a dialog answered again.
  OnDisclaimer = nullptr;
  TIniFile ini(PathOf(QStringLiteral("kordalix.ini")).toStdString());
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadString("Tabs", "SelectedTab", ""), "3");
  // Asking whether the key exists tells "not stored" from "stored as 0", which ReadString with a
  // default could hide.
  EXPECT_FALSE(ini.ValueExists("Special", "optcbDontWriteXtraBoxInsideUDTA"));

  Open();
  EXPECT_EQ(Child<QTabWidget>("ShadowPagecontrol")->currentIndex(), 0);
  EXPECT_TRUE(Child<QCheckBox>("optcbDontWriteUDTABox")->isChecked());
  EXPECT_FALSE(Child<QCheckBox>("optcbDontWriteXtraBoxInsideUDTA")->isChecked());
  EXPECT_TRUE(Action("optmi30minOffsetStep")->isChecked());
  EXPECT_EQ(OffsetAfterOneStepUp(Child<QLineEdit>("edtSpinTimeZone")), QStringLiteral("+00:30"));  // 30 minutes
  EXPECT_EQ(Child<QDial>("rpbVolume")->value(), 42);
  EXPECT_TRUE(Form->DisclaimerAgreed());
}

TEST_F(WindowTest, KeysOfOtherNamesInTheSettingsFileAreKept) {
  // Volume is a key the program knows, set off its default of 10; Colour and Old are not in the
  // first-start table. The closing write must keep all three.
  WriteFile(QStringLiteral("kordalix.ini"), "[Mine]\r\nColour=blue\r\n[Misc]\r\nVolume=7\r\nOld=x\r\n");
  Open();
  EXPECT_EQ(Child<QDial>("rpbVolume")->value(), 7);
  Close();
  TIniFile ini(PathOf(QStringLiteral("kordalix.ini")).toStdString());
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.ReadString("Mine", "Colour", ""), "blue");
  EXPECT_EQ(ini.ReadString("Misc", "Old", ""), "x");
  EXPECT_EQ(ini.ReadString("Misc", "Volume", ""), "7");
}

TEST_F(WindowTest, WindowLayoutIsStoredOnCloseAndRestoredOnFirstShow) {
  Open();
  Form->resize(1100, 700);
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  Child<QDial>("rpbVolume")->setValue(33);
  // Taken from the window after its first show rather than assumed to be 1100, since showing may
  // fit the size to the screen.
  const int width = Form->width();
  Form->close();
  Close();
  TIniFile ini(PathOf(QStringLiteral("WINLAYOUT.INI")).toStdString());
  ASSERT_TRUE(ini.Load());
  // Both sides are vectors, so the order counts too: names in alphabetical order regardless of
  // case, then the five splitter entries.
  const std::vector<std::string> keys = {"Height",          "Left",            "Panel114.Height", "pnlAtomValues.Width",
                                         "pnlLeftT0.Width", "pnlLeftT1.Width", "pnlLeftT2.Width",
                                         "pnlLeftT3.Width", "pnlLeftT6.Width", "pnlLeftT7.Width",
                                         "rpbVolume.Value", "Top",             "Width",
                                         // the preview's height in the left columns
                                         "SplitterLeftT0.Sizes", "SplitterLeftT1.Sizes", "SplitterLeftT2.Sizes",
                                         "SplitterLeftT3.Sizes", "SplitterLeftT4.Sizes"};
  EXPECT_EQ(ini.Keys("Form1"), keys);
  EXPECT_EQ(ini.ReadInteger("Form1", "Width", 0), width);
  EXPECT_EQ(ini.ReadInteger("Form1", "rpbVolume.Value", 0), 33);
}

TEST_F(WindowTest, StoredLayoutIsAppliedWhenTheWindowIsFirstShown) {
  // Only some of the layout keys are given; those present must be applied although the others are
  // missing.
  WriteFile(QStringLiteral("WINLAYOUT.INI"),
            "[Form1]\r\nHeight=700\r\nLeft=10\r\npnlLeftT0.Width=300\r\nrpbVolume.Value=21\r\nTop=20\r\nWidth=1400\r\n");
  Open();
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  // The stored size, as far as the screen holds it (the test screen is
  // narrower than 1400 px: the width is fitted into it).
  const int room = Form->screen()->availableGeometry().width() - (Form->frameGeometry().width() - Form->width());
  // The screen's room limits the stored width, and the window's minimum wins over both. With room
  // for 1280 and a minimum of 900 the result is 1280; with a minimum of 1300 it would be 1300.
  EXPECT_EQ(Form->width(), std::max(std::min(1400, room), Form->minimumSizeHint().width()));
  // Unlike the width, the height is expected unchanged, so the test screen must have room for 700
  // rows and the window frame.
  EXPECT_EQ(Form->height(), 700);
  EXPECT_EQ(Child("pnlLeftT0")->width(), 300);
}

TEST_F(WindowTest, ASettingsFileThatCannotBeReadIsNotReplaced) {
  // A folder can be neither read nor written as a file, and the entry inside keeps it from being
  // removed or replaced as an empty folder could be.
  QDir().mkpath(PathOf(QStringLiteral("kordalix.ini/keep")));  // a folder where the file should be
  Open();
  EXPECT_TRUE(Action("optmiTutorial1Show")->isChecked());  // defaults
  Close();
  EXPECT_TRUE(QFileInfo(PathOf(QStringLiteral("kordalix.ini/keep"))).isDir());
  // Stops the test here when there is no message, because back() must not be called on an empty
  // list.
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), QStringLiteral("Sorry, I could not write setting file in ") + Folder());
}
