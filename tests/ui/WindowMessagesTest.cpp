// The message line, the stop key, the dialogs and the debug log.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTreeWidget>

#include "WindowFixture.h"
#include "ui/widgets/MainWindowWidgets.h"
#include "ui/shell/MenuHintWindow.h"
#include "ui/shell/WindowHost.h"

TEST_F(WindowTest, MessageLineStaysFourPointTwoSecondsAndBlinksEveryThreeTenths) {
  Open();
  EXPECT_EQ(Form->wrnDurationTimer->interval(), 4200);
  EXPECT_EQ(Form->wrnIntervalTimer->interval(), 300);
  EXPECT_FALSE(Form->wrnDurationTimer->isActive());
  Form->ShowMessageLine(QStringLiteral("Hello"), 0, true);
  EXPECT_TRUE(Form->wrnDurationTimer->isActive());
  EXPECT_TRUE(Form->wrnIntervalTimer->isActive());
  EXPECT_EQ(Form->memWarning->toPlainText(), QStringLiteral("Hello"));
  EXPECT_EQ(Form->StatusBar2Panel0->text(), QStringLiteral("Hello"));
  EXPECT_EQ(Form->pnlTopLeftFill->toolTip(), QStringLiteral("Last message was: Hello"));
  EXPECT_FALSE(Form->pnlMemoWarning->isHidden());
  EXPECT_FALSE(Form->Shape1->isHidden());
  // Each blink tick toggles both lamps.
  Form->wrnIntervalTimerElapsed();
  EXPECT_TRUE(Form->Shape1->isHidden());
  EXPECT_TRUE(Form->Shape2->isHidden());
  Form->wrnIntervalTimerElapsed();
  EXPECT_FALSE(Form->Shape1->isHidden());
  // The end of the duration hides it all; the hint keeps the message.
  Form->wrnDurationTimerElapsed();
  EXPECT_TRUE(Form->pnlMemoWarning->isHidden());
  EXPECT_TRUE(Form->Shape1->isHidden());
  EXPECT_TRUE(Form->Shape2->isHidden());
  EXPECT_TRUE(Form->StatusBar2Panel0->text().isEmpty());
  EXPECT_FALSE(Form->wrnDurationTimer->isActive());
  EXPECT_FALSE(Form->wrnIntervalTimer->isActive());
  EXPECT_EQ(Form->pnlTopLeftFill->toolTip(), QStringLiteral("Last message was: Hello"));
}

TEST_F(WindowTest, MessageWithoutFlashDoesNotBlinkAndASecondMessageKeepsTheFirstOnesTime) {
  Open();
  Form->ShowMessageLine(QStringLiteral("First"), 2, false);
  EXPECT_TRUE(Form->wrnDurationTimer->isActive());
  EXPECT_FALSE(Form->wrnIntervalTimer->isActive());
  const int atStart = Form->wrnDurationTimer->remainingTime();
  QtTestWait(100);
  Form->ShowMessageLine(QStringLiteral("Second"), 1, false);
  EXPECT_LE(Form->wrnDurationTimer->remainingTime(), atStart - 50);  // not restarted
  EXPECT_EQ(Form->memWarning->toPlainText(), QStringLiteral("Second"));
}

TEST_F(WindowTest, MessageLevelsColourTheLamps) {
  Open();
  struct TCase { int Level; QColor Color; };
  const TCase cases[] = {{0, QColor(255, 0, 0)}, {1, QColor(255, 255, 0)}, {2, QColor(0, 255, 0)},
                         {3, QColor(255, 255, 0)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Level);
    Form->ShowMessageLine(QStringLiteral("x"), c.Level, false);
    EXPECT_EQ(Form->Shape1->BrushColor(), c.Color);
    EXPECT_EQ(Form->Shape2->BrushColor(), c.Color);
  }
}

TEST_F(WindowTest, EscSetsThePendingFlagAndOneQueryTurnsItIntoTheStopFlag) {
  Open();
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  EXPECT_FALSE(Form->EscPressed());  // no Esc: false, and no stop
  EXPECT_FALSE(Form->FStopRequested);

  QTest::keyClick(Form.get(), Qt::Key_Escape);
  QTest::keyClick(Form.get(), Qt::Key_Escape);  // two presses before one query
  EXPECT_TRUE(Form->FEscPending);
  EXPECT_FALSE(Form->FStopRequested);
  EXPECT_EQ(MessageLine(), QStringLiteral("Esc pressed. Stopping action."));
  EXPECT_TRUE(Form->wrnIntervalTimer->isActive());
  EXPECT_EQ(Form->Shape1->BrushColor(), QColor(0, 255, 0));

  EXPECT_TRUE(Form->EscPressed());
  EXPECT_TRUE(Form->FStopRequested);
  EXPECT_FALSE(Form->FEscPending);
  EXPECT_FALSE(Form->EscPressed());   // one true per Esc
  EXPECT_TRUE(Form->FStopRequested);  // cleared only by the write run
}

TEST_F(WindowTest, EscIsSwallowedWhileFilesAreRemoved) {
  Open();
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  Form->FRemovingFiles = true;
  QTest::keyClick(Form.get(), Qt::Key_Escape);
  EXPECT_FALSE(Form->FEscPending);
  Form->FRemovingFiles = false;
  QTest::keyClick(Child<QLineEdit>("edtTargetFolder"), Qt::Key_Escape);  // a key on a child control reaches the window
  EXPECT_TRUE(Form->FEscPending);
}

TEST_F(WindowTest, DialogsGoThroughTheWrapperWithTheirFixedCaptions) {
  Open();
  Answer.Checked = true;
  Answer.Yes = true;
  EXPECT_TRUE(Form->InfoDialog(QStringLiteral("Note"), true));
  EXPECT_FALSE(Form->InfoDialog(QStringLiteral("Note"), false));  // no box offered: false
  EXPECT_TRUE(Form->YesNoDialog(QStringLiteral("Sure?")));
  EXPECT_TRUE(Form->ShowProcessFinishedDialog());
  ASSERT_EQ(Requests.size(), 4u);
  EXPECT_EQ(Requests[0].Caption, QStringLiteral("Info"));
  EXPECT_TRUE(Requests[0].ShowCheck);
  EXPECT_EQ(Requests[2].Kind, Dialogs::TKind::YesNo);
  EXPECT_EQ(Requests[3].Caption, QStringLiteral("Status"));
  EXPECT_EQ(Requests[3].Text, QStringLiteral("Processing finished"));
  EXPECT_TRUE(Requests[3].ShowCheck);
  Answer.Yes = false;
  EXPECT_FALSE(Form->YesNoDialog(QStringLiteral("Sure?")));
}

TEST_F(WindowTest, CloseIsRefusedWhileProcessing) {
  Open();
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  Form->FBusyProcessing = true;
  EXPECT_FALSE(Form->close());
  EXPECT_TRUE(Form->isVisible());
  ASSERT_FALSE(Messages(Dialogs::TKind::Info).empty());
  EXPECT_EQ(Messages(Dialogs::TKind::Info).back(),
            QStringLiteral("Sorry, busy processing, cannot close. Use Esc to stop processing."));
  Form->FBusyProcessing = false;
  EXPECT_TRUE(Form->close());
}

TEST_F(WindowTest, DebugLogLinesCarryTimeStampsAndAreSavedAsLogTxt) {
  Open();
  Form->btnDebugLogClearClick();  // the start-up's own lines (folder checks) go first
  Form->DebugLog("first line");
  Form->DebugLog("second line");
  ASSERT_EQ(Form->DebugLogTreeView->topLevelItemCount(), 2);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d$"))
                  .match(Form->DebugLogTreeView->topLevelItem(0)->text(0))
                  .hasMatch());
  Form->DebugLogTreeViewMouseUp();
  const QString text = QString::fromUtf8(ReadFile(QStringLiteral("log.txt")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d first line\\r\\n"
                                                "\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d second line\\r\\n$"))
                  .match(text)
                  .hasMatch())
      << text.toStdString();
  Form->btnDebugLogClear->click();
  EXPECT_EQ(Form->DebugLogTreeView->topLevelItemCount(), 0);
}

TEST_F(WindowTest, AFailedLogSaveShowsOnTheMessageLine) {
  QDir().mkpath(PathOf(QStringLiteral("log.txt")));  // a folder stands in the way
  Open();
  Form->DebugLog("line");
  EXPECT_FALSE(Form->SaveDebugLog(PathOf(QStringLiteral("log.txt"))));
  EXPECT_TRUE(MessageLine().startsWith(QStringLiteral("Could not save the debug log")));
}

TEST_F(WindowTest, ModelHostAnswersFromTheWindow) {
  Open();
  EXPECT_NE(dynamic_cast<TWindowHost*>(&ModelHost()), nullptr);  // the window's host is installed
  EXPECT_FALSE(ModelHost().Option("optcbDontWriteMETABox"));
  Form->optcbDontWriteMETABox->setChecked(true);
  EXPECT_TRUE(ModelHost().Option("optcbDontWriteMETABox"));
  EXPECT_TRUE(ModelHost().Option("optmiTutorial1Show"));
  EXPECT_FALSE(ModelHost().Option("noSuchControl"));
  ModelHost().ShowCopyProgress("Copying", "clip.mp4", 40, 12, false);
  EXPECT_EQ(Form->StatusBar1Panel0->text(), QStringLiteral("12 MB/s"));
  EXPECT_EQ(Form->StatusBar1Panel1->text(), QStringLiteral("clip.mp4"));
  EXPECT_EQ(Form->StatusBar1Panel2->text(), QStringLiteral("Copying"));
  EXPECT_EQ(Form->ProgressBar1->value(), 40);
  ModelHost().ShowCopyProgress("...", "clip.mp4", 0, 0, true);
  EXPECT_TRUE(Form->StatusBar1Panel0->text().isEmpty());
  EXPECT_EQ(Form->ProgressBar1->value(), 0);
  ModelHost().MessageBox("From the model");
  EXPECT_EQ(Messages().back(), QStringLiteral("From the model"));
  Close();
  EXPECT_EQ(dynamic_cast<TWindowHost*>(&ModelHost()), nullptr);  // the silent host again
}

TEST_F(WindowTest, MenuHintsFadeInOnHoverAndOutOnACommand) {
  Open();
  auto hint = std::make_unique<TForm3>();
  Form->SetMenuHintWindow(hint.get());
  EXPECT_EQ(Form->tmrMenuHintFader->interval(), 20);
  QMenu* options = Form->optmi30minOffsetStep->associatedObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QMenu*>(Form->optmi30minOffsetStep->associatedObjects().first());
  ASSERT_NE(options, nullptr);
  emit options->hovered(Form->optmi30minOffsetStep);
  EXPECT_EQ(hint->HintText(), QStringLiteral("Step-size when setting timezone offset."));
  EXPECT_EQ(Form->FMenuHintAlpha, 0);
  EXPECT_TRUE(Form->tmrMenuHintFader->isActive());
  for (int tick = 1; tick <= 15; ++tick) Form->tmrMenuHintFaderOnEachTick();  // 15 ticks of 20 ms
  EXPECT_EQ(Form->FMenuHintAlpha, 255);
  EXPECT_EQ(hint->Alpha(), 255);
  EXPECT_FALSE(Form->tmrMenuHintFader->isActive());
  emit options->triggered(Form->optmi30minOffsetStep);
  EXPECT_TRUE(Form->tmrMenuHintFader->isActive());
  for (int tick = 1; tick <= 15; ++tick) Form->tmrMenuHintFaderOnEachTick();
  EXPECT_EQ(hint->Alpha(), 0);
  EXPECT_FALSE(Form->tmrMenuHintFader->isActive());
  Form->SetMenuHintWindow(nullptr);
}

// What the model logs while files load is in the debug log, in its order,
// when the load is over (the lines of a load are put in once per interval).
TEST_F(WindowTest, TheModelsLinesOfALoadAreInTheDebugLogWhenItEnds) {
  Open();
  // ftyp, then a moov whose one box claims more bytes than the moov holds.
  const QByteArray file = QByteArray::fromHex("00000010" "66747970" "69736f6d" "00000200"
                                              "00000018" "6d6f6f76" "00000064" "7472616b"
                                              "0000000000000000");
  QStringList names;
  for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
    WriteFile(QString::fromLatin1(name), file);
    names << PathOf(QString::fromLatin1(name));
  }
  Form->btnDebugLogClearClick();
  Form->LoadFiles(names);
  QStringList misfits;
  for (int i = 0; i < Form->DebugLogTreeView->topLevelItemCount(); ++i) {
    const QString line = Form->DebugLogTreeView->topLevelItem(i)->text(1);
    if (line.contains(QStringLiteral("does not fit"))) misfits << line;
  }
  ASSERT_EQ(misfits.size(), 3) << misfits.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(misfits[0].endsWith(QStringLiteral("a.mp4")));
  EXPECT_TRUE(misfits[1].endsWith(QStringLiteral("b.mp4")));
  EXPECT_TRUE(misfits[2].endsWith(QStringLiteral("c.mp4")));
}
