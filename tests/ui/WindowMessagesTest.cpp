// The message line, the stop key, the dialogs and the debug log.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QFontInfo>
#include <QScrollBar>
#include <QTextCursor>
#include <QDateTime>
#include <QTime>
#include <QTreeView>

#include "WindowFixture.h"
#include "support/ZoneGuard.h"
#include "ui/widgets/Panels.h"
#include "ui/shell/MenuHintWindow.h"
#include "ui/shell/MessageLine.h"
#include "ui/shell/DebugLogWindow.h"
#include "ui/shell/WindowHost.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/widgets/StringGridAdapter.h"
#include "model/MediaFile.h"
#include "model/ModelHost.h"
#include "platform/RuntimeText.h"

TEST_F(WindowTest, MessageLineStaysFourPointTwoSecondsAndBlinksEveryThreeTenths) {
  Open();
  auto* duration = Child<QTimer>("wrnDurationTimer");
  auto* blink = Child<QTimer>("wrnIntervalTimer");
  auto* line = Child<TMessageLine>("pnlMemoWarning");
  auto* lamp = Child<TShape>("Shape1");
  auto* statusLamp = Child<TShape>("Shape2");
  auto* statusText = Child<QLabel>("StatusBar2Panel0");
  EXPECT_EQ(duration->interval(), 4200);
  EXPECT_EQ(blink->interval(), 300);
  EXPECT_FALSE(duration->isActive());
  Form->ShowMessageLine(QStringLiteral("Hello"), 0, true);
  EXPECT_TRUE(duration->isActive());
  EXPECT_TRUE(blink->isActive());
  EXPECT_EQ(MessageLine(), QStringLiteral("Hello"));
  EXPECT_EQ(statusText->text(), QStringLiteral("Hello"));
  EXPECT_EQ(Child<TPanel>("pnlTopLeftFill")->toolTip(), QStringLiteral("Last message was: Hello"));
  EXPECT_FALSE(line->isHidden());
  EXPECT_FALSE(lamp->isHidden());
  // Each blink tick toggles both lamps.
  line->BlinkTick();
  EXPECT_TRUE(lamp->isHidden());
  EXPECT_TRUE(statusLamp->isHidden());
  line->BlinkTick();
  EXPECT_FALSE(lamp->isHidden());
  // The end of the duration hides it all; the hint keeps the message.
  line->DurationEnded();
  EXPECT_TRUE(line->isHidden());
  EXPECT_TRUE(lamp->isHidden());
  EXPECT_TRUE(statusLamp->isHidden());
  EXPECT_TRUE(statusText->text().isEmpty());
  EXPECT_FALSE(duration->isActive());
  EXPECT_FALSE(blink->isActive());
  EXPECT_EQ(Child<TPanel>("pnlTopLeftFill")->toolTip(), QStringLiteral("Last message was: Hello"));
}

TEST_F(WindowTest, MessageWithoutFlashDoesNotBlinkAndASecondMessageKeepsTheFirstOnesTime) {
  Open();
  auto* duration = Child<QTimer>("wrnDurationTimer");
  Form->ShowMessageLine(QStringLiteral("First"), 2, false);
  EXPECT_TRUE(duration->isActive());
  EXPECT_FALSE(Child<QTimer>("wrnIntervalTimer")->isActive());
  const int atStart = duration->remainingTime();
  QtTestWait(100);
  Form->ShowMessageLine(QStringLiteral("Second"), 1, false);
  EXPECT_LE(duration->remainingTime(), atStart - 50);  // not restarted
  EXPECT_EQ(MessageLine(), QStringLiteral("Second"));
}

TEST_F(WindowTest, MessageLevelsColourTheLamps) {
  Open();
  struct TCase { int Level; QColor Color; };
  const TCase cases[] = {{0, QColor(255, 0, 0)}, {1, QColor(255, 255, 0)}, {2, QColor(0, 255, 0)},
                         {3, QColor(255, 255, 0)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Level);
    Form->ShowMessageLine(QStringLiteral("x"), c.Level, false);
    EXPECT_EQ(Child<TShape>("Shape1")->BrushColor(), c.Color);
    EXPECT_EQ(Child<TShape>("Shape2")->BrushColor(), c.Color);
  }
}

// Every line of a message is readable at the window's sizes: the last line
// ends inside the memo, the first begins inside it.
TEST_F(WindowTest, MessageLineShowsEveryLineOfAMessage) {
  const QString messages[] = {
      QStringLiteral("Finished processing!\n2 copies written and validated, 0 failed or not written."),
      QStringLiteral("Finished and: \n  \u2022process files loaded.\n2 copies written and validated, 0 failed or "
                     "not written."),
      QStringLiteral("Finished and: \n  \u2022source files removed\n  \u2022process files loaded.\n2 copies "
                     "written and validated, 0 failed or not written.")};
  for (const QSize size : {QSize(1280, 800), QSize(1600, 1000)}) {
    Open();
    Form->resize(size);
    Form->show();
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
    auto* memo = Child<QPlainTextEdit>("memWarning");
    for (const QString& text : messages) {
      SCOPED_TRACE(QStringLiteral("%1x%2: %3").arg(size.width()).arg(size.height()).arg(text).toStdString());
      Form->ShowMessageLine(text, 2, false);
      QtTestWait(50);
      ASSERT_EQ(MessageLine(), text);
      QTextCursor end(memo->document());
      end.movePosition(QTextCursor::End);
      QTextCursor start(memo->document());
      const int view = memo->viewport()->height();
      EXPECT_GE(memo->cursorRect(start).top(), 0);
      EXPECT_LE(memo->cursorRect(end).bottom(), view) << "the last line is cut";
      EXPECT_GE(QFontInfo(memo->font()).pixelSize(), 9);
    }
    // A message too long for the line scrolls.
    Form->ShowMessageLine(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"), 0, false);
    QtTestWait(50);
    EXPECT_GT(memo->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(memo->verticalScrollBar()->isVisible());
    Close();
  }
}

// A message that comes while the window is hidden (as at the end of a run
// started before the window shows) is fitted to the line when it shows.
TEST_F(WindowTest, AMessageOfTheHiddenWindowFitsTheLineWhenItShows) {
  Open();
  const QString text = QStringLiteral("Finished and: \n  \u2022process files loaded.\n2 copies written and validated, "
                                      "0 failed or not written.");
  Form->ShowMessageLine(text, 2, false);
  Form->resize(QSize(1280, 800));
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  QtTestWait(50);
  auto* memo = Child<QPlainTextEdit>("memWarning");
  ASSERT_EQ(MessageLine(), text);
  QTextCursor end(memo->document());
  end.movePosition(QTextCursor::End);
  EXPECT_GE(memo->cursorRect(QTextCursor(memo->document())).top(), 0);
  EXPECT_LE(memo->cursorRect(end).bottom(), memo->viewport()->height()) << "the last line is cut";
  EXPECT_GE(QFontInfo(memo->font()).pixelSize(), 9);
}

TEST_F(WindowTest, EscSetsThePendingFlagAndOneQueryTurnsItIntoTheStopFlag) {
  Open();
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  // The model asks EscPressed() in its loops and StopRequested() before each file of a run.
  EXPECT_FALSE(Form->EscPressed());  // no Esc: false, and no stop
  EXPECT_FALSE(ModelHost().StopRequested());

  QTest::keyClick(Form.get(), Qt::Key_Escape);
  QTest::keyClick(Form.get(), Qt::Key_Escape);  // two presses before one query
  EXPECT_EQ(MessageLine(), QStringLiteral("Esc pressed. Stopping action."));
  EXPECT_TRUE(Child<QTimer>("wrnIntervalTimer")->isActive());
  EXPECT_EQ(Child<TShape>("Shape1")->BrushColor(), QColor(0, 255, 0));

  EXPECT_TRUE(Form->EscPressed());  // the pending Esc
  EXPECT_TRUE(ModelHost().StopRequested());
  EXPECT_FALSE(Form->EscPressed());          // one true per Esc: none is pending now
  EXPECT_TRUE(ModelHost().StopRequested());  // cleared only by the write run
}

// A photo copied into the test's folder and loaded.
static void LoadPhotos(TForm1& form, const QStringList& paths) {
  for (const QString& p : paths) QFile::copy(QStringLiteral(VELTRANO_TEST_DATA "/photo_gps_portrait.jpg"), p);
  form.LoadFiles(paths);
}

TEST_F(WindowTest, EscIsSwallowedWhileFilesAreRemoved) {
  Open();
  Form->show();
  ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }));
  LoadPhotos(*Form, {PathOf("a.jpg"), PathOf("b.jpg")});
  ASSERT_EQ(Form->FileList()->Count(), 2u);
  Form->SetCurrentFile(0);
  // The user removes the current file with Delete and presses Esc while the
  // removal lets go of it.
  bool pressed = false;
  const QMetaObject::Connection during = QObject::connect(Form.get(), &TForm1::FileListChanged, [&] {
    if (pressed) return;
    pressed = true;
    QTest::keyClick(Form.get(), Qt::Key_Escape);
  });
  TStringGrid* d = Child<TStringGrid>("sgDates");
  d->setFocus();
  d->setCurrentCell(0, 0);
  d->selectRow(0);
  QTest::keyClick(d, Qt::Key_Delete);
  QObject::disconnect(during);
  ASSERT_TRUE(pressed);
  ASSERT_EQ(Form->FileList()->Count(), 1u);
  EXPECT_FALSE(Form->EscPressed());
  EXPECT_NE(MessageLine(), QStringLiteral("Esc pressed. Stopping action."));
  QTest::keyClick(Child<QLineEdit>("edtTargetFolder"), Qt::Key_Escape);  // a key on a child control reaches the window
  EXPECT_TRUE(Form->EscPressed());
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

TEST_F(WindowTest, DebugLogLinesCarryTimeStampsAndAreSavedAsLogTxt) {
  Open();
  Child<QPushButton>("btnDebugLogClear")->click();  // the start-up's own lines (folder checks) go first
  Form->DebugLog("first line");
  Form->DebugLog("second line");
  ASSERT_EQ(DebugLogRows(), 2);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d$"))
                  .match(DebugLogText(0, 0))
                  .hasMatch());
  QTest::mouseClick(Child<QTreeView>("DebugLogTreeView")->viewport(), Qt::LeftButton);
  const QString text = QString::fromUtf8(ReadFile(QStringLiteral("log.txt")));
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d first line\\r\\n"
                                                "\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d second line\\r\\n$"))
                  .match(text)
                  .hasMatch())
      << text.toStdString();
  Child<QPushButton>("btnDebugLogClear")->click();
  EXPECT_EQ(DebugLogRows(), 0);
}

// Lines put in in many batches stand in their order under "Time" and
// "Text"; "Clear" empties the log for the lines that follow, and the saved
// file holds exactly those, each "hh:mm:ss:zzz line" in UTF-8 and CR LF.
TEST_F(WindowTest, TheDebugLogKeepsItsBatchesInOrderAcrossAClear) {
  Open();
  TDebugLogWindow& log = *Form->DebugLogWindow();
  Child<QPushButton>("btnDebugLogClear")->click();
  for (int batch = 0; batch < 50; ++batch) {
    std::vector<std::pair<QTime, std::string>> lines;
    for (int i = batch * 40; i < batch * 40 + 40; ++i)
      lines.emplace_back(QTime(0, 0).addMSecs(i), "old " + std::to_string(i));
    log.AddLines(std::move(lines));
  }
  ASSERT_EQ(DebugLogRows(), 2000);
  EXPECT_EQ(DebugLogText(0, 1), QStringLiteral("old 0"));
  EXPECT_EQ(DebugLogText(1234, 0), QStringLiteral("00:00:01:234"));
  EXPECT_EQ(DebugLogText(1999, 1), QStringLiteral("old 1999"));
  Child<QPushButton>("btnDebugLogClear")->click();
  EXPECT_EQ(DebugLogRows(), 0);
  log.AddLines({});
  log.AddLines({{QTime(9, 5, 7, 8), "Gr\xc3\xb6\xc3\x9f" "e 1"}});
  log.AddLines({{QTime(23, 59, 59, 999), "na\xc3\xafve \xe2\x86\x92 end"}, {QTime(0, 0), "x"}});
  ASSERT_EQ(DebugLogRows(), 3);
  const QAbstractItemModel* shown = Child<QTreeView>("DebugLogTreeView")->model();
  EXPECT_EQ(shown->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Time"));
  EXPECT_EQ(shown->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Text"));
  EXPECT_EQ(DebugLogText(0, 0), QStringLiteral("09:05:07:008"));
  EXPECT_EQ(DebugLogText(1, 1), QStringLiteral("na\u00efve \u2192 end"));
  EXPECT_EQ(DebugLogText(2, 0), QStringLiteral("00:00:00:000"));
  QTest::mouseClick(Child<QTreeView>("DebugLogTreeView")->viewport(), Qt::LeftButton);
  EXPECT_EQ(ReadFile(QStringLiteral("log.txt")), QByteArray("09:05:07:008 Gr\xc3\xb6\xc3\x9f" "e 1\r\n"
                                                            "23:59:59:999 na\xc3\xafve \xe2\x86\x92 end\r\n"
                                                            "00:00:00:000 x\r\n"));
}

TEST_F(WindowTest, AFailedLogSaveShowsOnTheMessageLine) {
  QDir().mkpath(PathOf(QStringLiteral("log.txt")));  // a folder stands in the way
  Open();
  Form->DebugLog("line");
  EXPECT_FALSE(Form->DebugLogWindow()->SaveDebugLog(PathOf(QStringLiteral("log.txt"))));
  EXPECT_TRUE(MessageLine().startsWith(QStringLiteral("Could not save the debug log")));
}

TEST_F(WindowTest, ModelHostAnswersFromTheWindow) {
  Open();
  EXPECT_NE(dynamic_cast<TWindowHost*>(&ModelHost()), nullptr);  // the window's host is installed
  EXPECT_FALSE(ModelHost().Option("optcbDontWriteMETABox"));
  Child<QCheckBox>("optcbDontWriteMETABox")->setChecked(true);
  EXPECT_TRUE(ModelHost().Option("optcbDontWriteMETABox"));
  EXPECT_TRUE(ModelHost().Option("optmiTutorial1Show"));
  EXPECT_FALSE(ModelHost().Option("noSuchControl"));
  ModelHost().ShowCopyProgress("Copying", "clip.mp4", 40, 12, false);
  EXPECT_EQ(Child<QLabel>("StatusBar1Panel0")->text(), QStringLiteral("12 MB/s"));
  EXPECT_EQ(Child<QLabel>("StatusBar1Panel1")->text(), QStringLiteral("clip.mp4"));
  EXPECT_EQ(Child<QLabel>("StatusBar1Panel2")->text(), QStringLiteral("Copying"));
  EXPECT_EQ(Child<QProgressBar>("ProgressBar1")->value(), 40);
  ModelHost().ShowCopyProgress("...", "clip.mp4", 0, 0, true);
  EXPECT_TRUE(Child<QLabel>("StatusBar1Panel0")->text().isEmpty());
  EXPECT_EQ(Child<QProgressBar>("ProgressBar1")->value(), 0);
  ModelHost().MessageBox("From the model");
  EXPECT_EQ(Messages().back(), QStringLiteral("From the model"));
  Close();
  EXPECT_EQ(dynamic_cast<TWindowHost*>(&ModelHost()), nullptr);  // the silent host again
}

TEST_F(WindowTest, MenuHintsFadeInOnHoverAndOutOnACommand) {
  Open();
  auto hint = std::make_unique<TForm3>();
  Form->SetMenuHintWindow(hint.get());
  auto* fader = hint->findChild<QTimer*>(QStringLiteral("tmrMenuHintFader"));
  ASSERT_NE(fader, nullptr);
  EXPECT_EQ(fader->interval(), 20);
  QMenu* options = Action("optmi30minOffsetStep")->associatedObjects().isEmpty()
                       ? nullptr
                       : qobject_cast<QMenu*>(Action("optmi30minOffsetStep")->associatedObjects().first());
  ASSERT_NE(options, nullptr);
  emit options->hovered(Action("optmi30minOffsetStep"));
  EXPECT_EQ(hint->HintText(), QStringLiteral("Step-size when setting timezone offset."));
  EXPECT_TRUE(fader->isActive());
  hint->FadeTick();
  EXPECT_EQ(hint->Alpha(), 17);  // from nothing
  for (int tick = 2; tick <= 15; ++tick) hint->FadeTick();  // 15 ticks of 20 ms
  EXPECT_EQ(hint->Alpha(), 255);
  EXPECT_FALSE(fader->isActive());
  emit options->triggered(Action("optmi30minOffsetStep"));
  EXPECT_TRUE(fader->isActive());
  for (int tick = 1; tick <= 15; ++tick) hint->FadeTick();
  EXPECT_EQ(hint->Alpha(), 0);
  EXPECT_FALSE(fader->isActive());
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
  Child<QPushButton>("btnDebugLogClear")->click();
  Form->LoadFiles(names);
  QStringList misfits;
  for (int i = 0; i < DebugLogRows(); ++i) {
    const QString line = DebugLogText(i, 1);
    if (line.contains(QStringLiteral("does not fit"))) misfits << line;
  }
  ASSERT_EQ(misfits.size(), 3) << misfits.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(misfits[0].endsWith(QStringLiteral("a.mp4")));
  EXPECT_TRUE(misfits[1].endsWith(QStringLiteral("b.mp4")));
  EXPECT_TRUE(misfits[2].endsWith(QStringLiteral("c.mp4")));
}

// The lines held during a load are stamped with the local time of day, in a
// zone whose offset from UTC is not whole hours.
TEST_F(WindowTest, TheLinesOfALoadAreStampedInLocalTime) {
  const ZoneGuard zone("<+0545>-5:45");
  Open();
  // ftyp, then a moov whose one box claims more bytes than the moov holds: the model logs it.
  WriteFile(QStringLiteral("z.mp4"), QByteArray::fromHex("00000010" "66747970" "69736f6d" "00000200"
                                                         "00000018" "6d6f6f76" "00000064" "7472616b"
                                                         "0000000000000000"));
  Child<QPushButton>("btnDebugLogClear")->click();
  const int before = QTime::currentTime().msecsSinceStartOfDay();
  Form->LoadFiles({PathOf(QStringLiteral("z.mp4"))});
  const int after = QTime::currentTime().msecsSinceStartOfDay();
  const QString text = DebugLogRows() > 0 ? DebugLogText(0, 0) : QString();
  const QTime stamp = QTime::fromString(text, QStringLiteral("hh:mm:ss:zzz"));
  ASSERT_TRUE(stamp.isValid()) << text.toStdString();
  if (after >= before) {  // not across midnight
    EXPECT_TRUE(stamp.msecsSinceStartOfDay() >= before && stamp.msecsSinceStartOfDay() <= after) << text.toStdString();
  }
}

// The debug log's stamps follow the zone's offset as it changes: at a change
// of summer time (within a second of the instant before it), and at a change
// of the system's zone a second after the last stamp.
TEST(DebugLogStamps, LocalTimeOfDayFollowsTheZonesOffset) {
  const auto utc = [](int month, int day, int h, int m, int s, int ms) {
    return QDateTime(QDate(2021, month, day), QTime(h, m, s, ms), Qt::UTC).toMSecsSinceEpoch();
  };
  const ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");  // summer time from 28 March and to 31 October 2021, at 01:00 UTC
  const struct {
    qint64 Utc;
    QTime Local;
  } cases[] = {
      {utc(3, 28, 0, 59, 59, 900), QTime(1, 59, 59, 900)},  // winter time
      {utc(3, 28, 1, 0, 0, 100), QTime(3, 0, 0, 100)},      // summer time, 200 ms later
      {utc(3, 28, 1, 0, 0, 500), QTime(3, 0, 0, 500)},
      {utc(3, 28, 0, 30, 0, 0), QTime(1, 30, 0, 0)},        // an earlier instant again
      {utc(10, 31, 0, 59, 59, 999), QTime(2, 59, 59, 999)},
      {utc(10, 31, 1, 0, 0, 0), QTime(2, 0, 0, 0)},         // winter time again
      {utc(7, 1, 23, 30, 0, 0), QTime(1, 30, 0, 0)},        // past midnight
  };
  const auto text = [](QTime t) { return t.toString(QStringLiteral("hh:mm:ss.zzz")).toStdString(); };
  for (const auto& c : cases) EXPECT_EQ(text(LocalTimeOfDay(c.Utc)), text(c.Local)) << c.Utc;
  const qint64 noon = utc(7, 1, 12, 0, 0, 0);
  EXPECT_EQ(text(LocalTimeOfDay(noon)), "14:00:00.000");
  const ZoneGuard moved("<+0545>-5:45");  // the user's system moved to another zone
  EXPECT_EQ(text(LocalTimeOfDay(noon + 1000)), "17:45:01.000");
}
