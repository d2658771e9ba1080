// The window's file list, file grids, date correction and shift presets,
// driven through their controls on ffmpeg-made videos and a sample photo.
#include <QAction>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <map>

#include "DateFixtures.h"
#include "WindowFixture.h"
#include "ui/dates/DatesPage.h"
#include "ui/processing/ProcessingPage.h"
#include "model/MediaFile.h"
#include "ui/widgets/CheckBoxHeader.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

const char* const kPhoto = "photo_gps_time_59_6.jpg";

class FileDatesTest : public FixtureWindowTest {
 protected:
  QColor PixelIn(TStringGrid* g, int col, int row, QPoint inset) {
    const QModelIndex it = g->model()->index(row - 1, col);
    g->scrollTo(it);  // a window fitted into a small screen shows fewer columns
    const QRect r = g->visualRect(it);
    const QImage img = g->viewport()->grab().toImage();
    return img.pixelColor(r.topLeft() + inset);
  }
  void SetPicker(double hoursAfterReference) {
    QDateTime t = Child<QDateTimeEdit>("dtPicker")->dateTime().addSecs(static_cast<qint64>(hoursAfterReference * 3600));
    Child<QDateTimeEdit>("dtPicker")->setDateTime(t);
  }
  void KeyOffset(Qt::Key key, int times) {
    for (int i = 0; i < times; ++i) QTest::keyClick(Child<QLineEdit>("edtSpinTimeZone"), key);
  }
  const QStringList kAll = {"a_ref.mp4", "b_later.mp4", "20200601_110000.mp4", "20200601_123000.mp4",
                            "nohead.mp4", kPhoto};
};

}  // namespace

TEST_F(FileDatesTest, GridsShowEverySourceTheReferenceFrameAndTheShading) {
  OpenShown();
  Load(kAll);
  TStringGrid* m = Child<TStringGrid>("sgMain");
  TStringGrid* d = Child<TStringGrid>("sgDates");
  ASSERT_EQ(m->RowCount(), 7);
  for (int r = 1; r < 7; ++r) EXPECT_EQ(m->Cells(0, r), QString::number(r - 1));
  EXPECT_EQ(Cell(m, 3, "a_ref.mp4"), "2020-06-01 10:00:00");
  EXPECT_EQ(Cell(m, 3, "b_later.mp4"), "2021-01-01 10:00:00");
  EXPECT_EQ(Cell(m, 3, "nohead.mp4"), "N/F");  // a zero header time (exiftool: 0000:00:00 00:00:00) is no time
  EXPECT_EQ(Cell(m, 8, "20200601_110000.mp4"), "2020-06-01 11:00:00");
  EXPECT_EQ(Cell(m, 8, "a_ref.mp4"), "N/F");
  EXPECT_EQ(Cell(m, 3, kPhoto), "2021-03-04 23:59:59");  // exiftool: DateTimeOriginal 2021:03:04 23:59:59
  EXPECT_EQ(Cell(m, 4, "a_ref.mp4"), "N");
  EXPECT_FALSE(Cell(m, 6, "nohead.mp4").isEmpty());
  EXPECT_NE(Cell(m, 6, "nohead.mp4"), "N/F");  // the file system's modification time
  // After a load every file is untouched and the first file is the reference.
  EXPECT_EQ(Form->DatesPage()->ReferenceFileID(), 0);
  EXPECT_EQ(Child<QLabel>("lblRootTimeSource")->text(), "[MVHD/EXIF-creat]");
  for (int r = 1; r < 7; ++r) {
    EXPECT_EQ(d->Cells(2, r), "Untouched");
    EXPECT_EQ(d->Cells(3, r), "Untouched");
  }
  EXPECT_EQ(Cell(d, 4, "a_ref.mp4"), "+00:00:00");
  EXPECT_EQ(Cell(d, 4, "b_later.mp4"), "+214d  +00:00:00");
  EXPECT_EQ(Cell(d, 5, "b_later.mp4"), "2021-01-01 10:00:00");
  EXPECT_EQ(Child<QDateTimeEdit>("dtPicker")->dateTime().toString("yyyy-MM-dd HH:mm:ss"), "2020-06-01 10:00:00");
  EXPECT_EQ(Child<QLineEdit>("edtSpinTimeZone")->text(), "+00:00");
  EXPECT_TRUE(Child<TPanel>("pnlWarningDateMax")->property("warning").toBool());  // untouched files are at 0

  QtTestWait(50);
  // The red frame around the reference's "Source time" and not elsewhere.
  const QColor frame = PixelIn(d, 5, RowOf(d, "a_ref.mp4"), {1, 1});
  EXPECT_GT(frame.red(), 200);
  EXPECT_LT(frame.green(), 60);
  const QColor noFrame = PixelIn(d, 5, RowOf(d, "b_later.mp4"), {1, 1});
  EXPECT_LT(noFrame.red() - noFrame.green(), 50);
  // Shading: the largest positive difference (the photo) full light green,
  // no difference white; a file without a time has no difference and no shade.
  EXPECT_EQ(PixelIn(d, 4, RowOf(d, kPhoto), {2, 2}), QColor(128, 192, 128));
  EXPECT_EQ(PixelIn(d, 4, RowOf(d, "a_ref.mp4"), {2, 2}), QColor(255, 255, 255));
  EXPECT_EQ(PixelIn(d, 4, RowOf(d, "nohead.mp4"), {2, 2}), QColor(255, 255, 255));
  const QColor between = PixelIn(d, 4, RowOf(d, "b_later.mp4"), {2, 2});
  EXPECT_GT(between.red(), 128);
  EXPECT_LT(between.red(), 255);

  // Hints of the title row.
  EXPECT_EQ(d->model()->headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(), "New UTC time preview (=local-offset)");
  EXPECT_TRUE(m->model()->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString().startsWith(
      "Files loaded. You can easily remove a file by pressing\ndelete."));
}

// One instant in several sources, with and without a zone: each column
// shows its own source's text, the same text where the two agree.
TEST_F(FileDatesTest, EachTimeColumnShowsItsOwnSourcesZone) {
  Open();
  Load({"a_ref.mp4"});
  TMP4File& f = (*Form->FileList())[0];
  const double utc = f.TimeTub.Source(3)->Value;  // 2020-06-01 10:00:00
  auto set = [&](int source, bool hasOffset, double offset) {
    TVideoTime& t = *f.TimeTub.Source(source);
    t.Value = utc;
    t.HasOffset = hasOffset;
    t.ZoneOffset = offset;
  };
  set(5, true, 2.0);
  set(6, true, 2.0);
  set(7, true, -5.0);
  set(8, false, 2.0);  // an offset that is not there is not shown
  set(9, true, 2.0);
  Form->ShowTab(0);
  TStringGrid* m = Child<TStringGrid>("sgMain");
  EXPECT_EQ(m->Cells(3, 1), "2020-06-01 10:00:00");
  EXPECT_EQ(m->Cells(5, 1), "2020-06-01 12:00:00+02:00");
  EXPECT_EQ(m->Cells(6, 1), "2020-06-01 12:00:00+02:00");
  EXPECT_EQ(m->Cells(7, 1), "2020-06-01 05:00:00-05:00");
  EXPECT_EQ(m->Cells(8, 1), "2020-06-01 10:00:00");
  EXPECT_EQ(m->Cells(9, 1), "2020-06-01 12:00:00+02:00");
}

TEST_F(FileDatesTest, LoadingTwiceAddsOnceAndBusyWindowRefusesToLoad) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4"});
  Load({"b_later.mp4", "nohead.mp4"});
  ASSERT_EQ(Form->FileList()->Count(), 3u);
  EXPECT_EQ(Form->FileList()->Get(2)->FileID, 2);
  // While a write run goes on (a watch acts during it), a load is refused.
  QDir().mkpath(PathOf("out"));
  Form->ProcessingPage()->SetTargetFolder(PathOf("out/"));
  Form->ShowTab(3);
  bool triedDuringRun = false;
  size_t countDuringRun = 0;
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (triedDuringRun || !Form->FileListBusy()) return;
    triedDuringRun = true;
    Load({kPhoto});
    countDuringRun = Form->FileList()->Count();
  });
  watch.start();
  QTest::mouseClick(Child<QToolButton>("btnGoProcess"), Qt::LeftButton);
  watch.stop();
  ASSERT_TRUE(triedDuringRun);
  EXPECT_EQ(countDuringRun, 3u);
  EXPECT_EQ(Form->FileList()->Count(), 3u);
}

TEST_F(FileDatesTest, ShiftFromOffsetAndPickerGivesEachFileItsNewTime) {
  OpenShown();
  Load(kAll);
  KeyOffset(Qt::Key_Up, 2);
  EXPECT_EQ(Child<QLineEdit>("edtSpinTimeZone")->text(), "+02:00");
  SetPicker(4.0);  // the reference's local time at +02:00, two hours later
  EXPECT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +02:00:00");
  EXPECT_EQ(Child<QLabel>("lblDeltaTOffset")->text(), "+02:00");
  TStringGrid* d = Child<TStringGrid>("sgDates");
  EXPECT_EQ(Cell(d, 2, "a_ref.mp4"), "2020-06-01     14:00:00+02:00");
  EXPECT_EQ(Cell(d, 3, "a_ref.mp4"), "2020-06-01 12:00:00");
  EXPECT_EQ(Cell(d, 2, "b_later.mp4"), "2021-01-01     14:00:00+02:00");
  EXPECT_EQ(Cell(d, 3, "b_later.mp4"), "2021-01-01 12:00:00");
  EXPECT_EQ(Cell(d, 2, kPhoto), "2021-03-05     03:59:59+02:00");
  EXPECT_EQ(Cell(d, 3, kPhoto), "2021-03-05 01:59:59");
  // Files without a header time stay untouched while the reference has one.
  for (const char* name : {"nohead.mp4", "20200601_110000.mp4", "20200601_123000.mp4"})
    EXPECT_EQ(Cell(d, 2, name), "Untouched") << name;
  for (const auto& f : *Form->FileList())
    EXPECT_EQ(f->TimeChanged, f->TimeTub.GetTime(kTimeHeader).Value != 0.0) << f->FileName;

  // Zero resets every file and the picker shows the reference's own time.
  Child<QToolButton>("btnZeroDeltaT")->click();
  EXPECT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +00:00:00");
  EXPECT_EQ(Cell(d, 2, "a_ref.mp4"), "Untouched");
  EXPECT_EQ(Child<QDateTimeEdit>("dtPicker")->dateTime().toString("yyyy-MM-dd HH:mm:ss"), "2020-06-01 10:00:00");
  EXPECT_EQ(Child<QLineEdit>("edtSpinTimeZone")->text(), "+00:00");

  // The offset edit stops at +14:00 and at -12:00: from an hour before
  // each limit, one press reaches it and the next ones stay there.
  Form->DatesPage()->SetOffsetEdit(13.0);
  ASSERT_EQ(Child<QLineEdit>("edtSpinTimeZone")->text(), "+13:00");
  KeyOffset(Qt::Key_Up, 1);
  EXPECT_EQ(Child<QLineEdit>("edtSpinTimeZone")->text(), "+14:00");
  KeyOffset(Qt::Key_Up, 2);
  EXPECT_EQ(Child<QLineEdit>("edtSpinTimeZone")->text(), "+14:00");
  Form->DatesPage()->SetOffsetEdit(-11.0);
  ASSERT_EQ(Child<QLineEdit>("edtSpinTimeZone")->text(), "-11:00");
  KeyOffset(Qt::Key_Down, 1);
  EXPECT_EQ(Child<QLineEdit>("edtSpinTimeZone")->text(), "-12:00");
  KeyOffset(Qt::Key_Down, 2);
  EXPECT_EQ(Child<QLineEdit>("edtSpinTimeZone")->text(), "-12:00");
}

TEST_F(FileDatesTest, NewRootSourceZeroesTheShiftBeforeThePickerShowsTheReference) {
  OpenShown();
  Load(kAll);
  SetPicker(3.0);
  EXPECT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +03:00:00");
  // Tick "Time in Filename": the first file with a name time becomes the reference.
  // The first preview after a load moves the grid to the parking page and
  // back, which can undo a scroll: scroll until the box shows.
  QtTestWaitFor([&] {
    Child<TStringGrid>("sgMain")->scrollTo(Child<TStringGrid>("sgMain")->model()->index(0, 8));
    QCheckBox* b = TimeSourceBox(8);
    return b && b->isVisible();
  });
  QCheckBox* box = TimeSourceBox(8);
  ASSERT_TRUE(box && box->isVisible()) << Child<TStringGrid>("sgMain")->isColumnHidden(8);
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_EQ(Form->DatesPage()->RootTimeSource(), 8);
  EXPECT_EQ(Child<QLabel>("lblRootTimeSource")->text(), "[Time in Filename]");
  EXPECT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +00:00:00");
  EXPECT_EQ(Form->FileList()->Get(static_cast<size_t>(Form->DatesPage()->ReferenceFileID()))->FileName,
            PathOf("20200601_110000.mp4").toStdString());
  EXPECT_EQ(Child<QDateTimeEdit>("dtPicker")->dateTime().toString("yyyy-MM-dd HH:mm:ss"), "2020-06-01 11:00:00");
  SetPicker(0.5);
  EXPECT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +00:30:00");
  TStringGrid* d = Child<TStringGrid>("sgDates");
  EXPECT_EQ(Cell(d, 2, "20200601_123000.mp4"), "2020-06-01     13:00:00+00:00");
  EXPECT_EQ(Cell(d, 2, "20200601_110000.mp4"), "2020-06-01     11:30:00+00:00");
  // Files without a time in their name stay untouched.
  for (const char* untouched : {"a_ref.mp4", "nohead.mp4", kPhoto}) {
    EXPECT_EQ(Cell(d, 2, untouched), "Untouched") << untouched;
    EXPECT_EQ(Cell(d, 3, untouched), "Untouched") << untouched;
  }
  for (const auto& f : *Form->FileList()) {
    const bool hasTime = f->TimeTub.GetTime(kTimeFileName).Value != 0.0;
    EXPECT_EQ(f->TimeChanged, hasTime) << f->FileName;
    if (!hasTime) {
      EXPECT_EQ(f->NewTime.Value, 0.0) << f->FileName;
    }
  }
  EXPECT_EQ(Cell(d, 5, "20200601_123000.mp4"), "2020-06-01 12:30:00");
  // A click on a column that is no time source keeps the root.
  QCheckBox* notTime = TimeSourceBox(20);
  if (notTime && notTime->isVisible()) {
    QTest::mouseClick(notTime, Qt::LeftButton);
    EXPECT_EQ(Form->DatesPage()->RootTimeSource(), 8);
  }
}

TEST_F(FileDatesTest, SortingReordersTheListAndKeepsIds) {
  OpenShown();
  Load(kAll);
  TStringGrid* m = Child<TStringGrid>("sgMain");
  std::map<std::string, int> ids;
  for (const auto& f : *Form->FileList()) ids[f->FileName] = f->FileID;
  const int x = m->horizontalHeader()->sectionViewportPosition(1) + 5;
  QTest::mouseClick(m->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
  QTest::mouseClick(m->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));  // descending
  EXPECT_EQ(m->Cells(1, 1), QString(kPhoto));
  EXPECT_EQ(m->Cells(1, 2), "nohead.mp4");
  EXPECT_EQ(m->Cells(1, 6), "20200601_110000.mp4");
  for (int r = 1; r < m->RowCount(); ++r) {
    const TMP4File* f = Form->FileList()->Get(static_cast<size_t>(r - 1));
    EXPECT_EQ(QFileInfo(QString::fromStdString(f->FileName)).fileName(), m->Cells(1, r));
    EXPECT_EQ(f->FileID, ids[f->FileName]);
    EXPECT_EQ(m->Cells(0, r), QString::number(f->FileID));
    EXPECT_EQ(Child<TStringGrid>("sgDates")->Cells(1, r), m->Cells(1, r));
  }
  // Sorting by the time column (date-time texts).
  const int x3 = m->horizontalHeader()->sectionViewportPosition(3) + 5;
  QTest::mouseClick(m->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x3, 5));
  // Digits sort before "N/F": the three files with a header time come first, in time order.
  EXPECT_EQ(m->Cells(3, 1), "2020-06-01 10:00:00");
  EXPECT_EQ(m->Cells(3, 2), "2021-01-01 10:00:00");
  EXPECT_EQ(m->Cells(3, 3), "2021-03-04 23:59:59");
  EXPECT_EQ(m->Cells(1, 3), QString(kPhoto));
  for (int r = 4; r < m->RowCount(); ++r) EXPECT_EQ(m->Cells(3, r), "N/F");
}

TEST_F(FileDatesTest, DeleteOfTheReferenceChoosesANewOneAndCtrlADeleteEmptiesTheList) {
  OpenShown();
  Load({"nohead.mp4", "a_ref.mp4", "b_later.mp4"});
  EXPECT_EQ(Form->DatesPage()->ReferenceFileID(), 1);  // the first file with a header time
  TStringGrid* d = Child<TStringGrid>("sgDates");
  d->setCurrentCell(1, 0);
  Child<QToolButton>("btnRowxAsReferenceTime")->click();
  EXPECT_EQ(Form->DatesPage()->ReferenceFileID(), 1);
  // Remove the first file: ids 0 and 1, the reference stays on a_ref.mp4.
  d->setFocus();
  d->setCurrentCell(0, 0);
  d->selectRow(0);
  QTest::keyClick(d, Qt::Key_Delete);
  ASSERT_EQ(Form->FileList()->Count(), 2u);
  EXPECT_EQ(Form->DatesPage()->ReferenceFileID(), 0);
  EXPECT_EQ(d->Cells(0, 1), "0");
  EXPECT_EQ(d->Cells(0, 2), "1");
  // Remove the reference: b_later.mp4 becomes it.
  d->setCurrentCell(0, 0);
  d->selectRow(0);
  QTest::keyClick(d, Qt::Key_Delete);
  ASSERT_EQ(Form->FileList()->Count(), 1u);
  EXPECT_EQ(Form->DatesPage()->ReferenceFileID(), 0);
  EXPECT_EQ(Child<QDateTimeEdit>("dtPicker")->dateTime().toString("yyyy-MM-dd HH:mm:ss"), "2021-01-01 10:00:00");
  Load({"a_ref.mp4", kPhoto});
  ASSERT_EQ(Form->FileList()->Count(), 3u);
  QTest::keyClick(d, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(d, Qt::Key_Delete);
  EXPECT_EQ(Form->FileList()->Count(), 0u);
  EXPECT_EQ(d->RowCount(), 1);
  EXPECT_EQ(Child<TStringGrid>("sgMain")->RowCount(), 1);
  EXPECT_EQ(Form->CurrentFile(), nullptr);
  EXPECT_TRUE(Form->windowTitle().endsWith("   --  "));
}

TEST_F(FileDatesTest, ClickMakesTheFileCurrentInEveryGrid) {
  OpenShown();
  Load(kAll);
  TStringGrid* d = Child<TStringGrid>("sgDates");
  const QRect r = d->visualRect(d->model()->index(2, 1));
  QTest::mouseClick(d->viewport(), Qt::LeftButton, {}, r.center());
  ASSERT_NE(Form->CurrentFile(), nullptr);
  EXPECT_EQ(Form->CurrentFile()->FileID, 2);
  EXPECT_TRUE(Form->windowTitle().endsWith("   --  " + PathOf("20200601_110000.mp4")));
  EXPECT_EQ(Child<TStringGrid>("sgMain")->currentRow(), 2);
  // The location page's grid is filled when that page is shown, at the current file.
  Form->ShowTab(1);
  EXPECT_EQ(Child<TStringGrid>("sgGeotag")->currentRow(), 2);
  Form->ShowTab(0);
  // Ctrl-click on sgDates makes that row the reference.
  const QRect r4 = d->visualRect(d->model()->index(1, 1));
  QTest::mouseClick(d->viewport(), Qt::LeftButton, Qt::ControlModifier, r4.center());
  EXPECT_EQ(Form->DatesPage()->ReferenceFileID(), 1);
  EXPECT_EQ(Child<QDateTimeEdit>("dtPicker")->dateTime().toString("yyyy-MM-dd HH:mm:ss"), "2021-01-01 10:00:00");
}

TEST_F(FileDatesTest, FileDeletedOnDiskLeavesTheListWithinASecond) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4", "nohead.mp4"});
  // The watch looks every 300 ms; the wait allows for a busy machine.
  EXPECT_LE(Child<QTimer>("ttCheckDeletedFiles")->interval(), 1000);
  ASSERT_TRUE(QFile::remove(PathOf("a_ref.mp4")));
  EXPECT_TRUE(QtTestWaitFor([&] { return Form->FileList()->Count() == 2; }, 10000));
  EXPECT_EQ(Child<TStringGrid>("sgMain")->RowCount(), 3);
  EXPECT_EQ(Child<TStringGrid>("sgMain")->Cells(1, 1), "b_later.mp4");
  EXPECT_EQ(Child<TStringGrid>("sgMain")->Cells(0, 1), "0");
  EXPECT_EQ(Form->DatesPage()->ReferenceFileID(), 0);  // b_later.mp4 took over
}

TEST_F(FileDatesTest, PresetFileIsWrittenWithCrlfAndAppliesToAnotherLoad) {
  OpenShown();
  Load(kAll);
  KeyOffset(Qt::Key_Up, 2);
  SetPicker(4.0);
  Child<QToolButton>("btnAddToPresetList")->click();
  TStringGrid* p = Child<TStringGrid>("sgDeltaTPresetList");
  ASSERT_EQ(p->RowCount(), 2);
  EXPECT_EQ(p->Cells(0, 1), "...give your Preset a name...");
  if (QWidget* editor = QApplication::focusWidget(); auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText("camera clock");
    QTest::keyClick(line, Qt::Key_Return);
  } else {
    p->SetCells(0, 1, "camera clock");
  }
  EXPECT_EQ(p->Cells(0, 1), "camera clock");
  const QByteArray file = ReadFile("DELTATPRESETS.TAB");
  // Cells with blanks stand between quotes, as the table format has it.
  EXPECT_TRUE(file.startsWith("Remark/name\t\"Delta T\"\tRoot\tTrak\tdT\tdTZ\r\n")) << file.toStdString();
  EXPECT_TRUE(file.contains("\r\n\"camera clock\"\t\"+0d  +02:00:00+02:00\"\tMVHD/EXIF-creat\t3\t0.08333333"))
      << file.toStdString();
  EXPECT_TRUE(file.endsWith("\t2\r\n"));
  EXPECT_NEAR(p->Cells(4, 1).toDouble(), 2.0 / 24, 1e-9);  // two hours in days, to the day count's precision
  EXPECT_EQ(file.count('\n'), file.count("\r\n"));
  Close();

  OpenShown();
  p = Child<TStringGrid>("sgDeltaTPresetList");
  ASSERT_EQ(p->RowCount(), 2);
  EXPECT_EQ(p->Cells(0, 1), "camera clock");
  Load({"b_later.mp4", kPhoto});
  p->setCurrentCell(0, 0);
  Child<QToolButton>("btnUseSelectedPreset")->click();
  EXPECT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +02:00:00");
  EXPECT_EQ(Child<QLabel>("lblDeltaTOffset")->text(), "+02:00");
  EXPECT_EQ(Cell(Child<TStringGrid>("sgDates"), 2, "b_later.mp4"), "2021-01-01     14:00:00+02:00");
  EXPECT_EQ(Child<QDateTimeEdit>("dtPicker")->dateTime().toString("yyyy-MM-dd HH:mm:ss"), "2021-01-01 14:00:00");
  EXPECT_EQ(Child<QLineEdit>("edtSpinTimeZone")->text(), "+02:00");

  // Deleting the preset saves the table without it.
  p->setCurrentCell(0, 0);
  Child<QAction>("misgPresetListDeleteSelectedRows")->trigger();
  EXPECT_EQ(ReadFile("DELTATPRESETS.TAB"), QByteArray("Remark/name\t\"Delta T\"\tRoot\tTrak\tdT\tdTZ\r\n"));
}

TEST_F(FileDatesTest, HandBrokenPresetRowsAreReportedAndNotApplied) {
  // A file with a number that does not read is refused as a whole when loaded.
  WriteFile("DELTATPRESETS.TAB", "Remark/name\tDelta T\tRoot\tTrak\tdT\tdTZ\r\nbad\tx\tMVHD/EXIF-creat\t3\tabc\t0\r\n");
  OpenShown();
  EXPECT_EQ(Child<TStringGrid>("sgDeltaTPresetList")->RowCount(), 1);
  EXPECT_TRUE(MessageLine().contains("DELTATPRESETS.TAB")) << MessageLine().toStdString();
  Close();
  WriteFile("DELTATPRESETS.TAB",
            "Remark/name\tDelta T\tRoot\tTrak\tdT\tdTZ\r\n"
            "bad dT\tx\tMVHD/EXIF-creat\t3\t0.5\t0\r\n"
            "bad trak\tx\tMVHD/EXIF-creat\t3\t0.5\t0\r\n"
            "no root\tx\tnope\t99\t0.5\t0\r\n"
            "by caption\tx\tFile modif\t-1\t0.5\t1\r\n"
            "not a time column\tx\tFile Name\t1\t0.5\t1\r\n");
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4"});
  TStringGrid* p = Child<TStringGrid>("sgDeltaTPresetList");
  ASSERT_EQ(p->RowCount(), 6);
  // Rows broken after loading (hand-edited cells).
  p->SetCells(4, 1, "abc");
  p->SetCells(3, 2, "seven");
  auto use = [&](int row) {
    Requests.clear();
    p->setCurrentCell(row - 1, 0);
    Child<QToolButton>("btnUseSelectedPreset")->click();
    return Messages(Dialogs::TKind::Info);
  };
  EXPECT_EQ(use(1), std::vector<QString>{"Error in preset file (not visible in this view): Col 4 not a float"});
  EXPECT_EQ(use(2), std::vector<QString>{"Error in preset file (not visible in this view): Col 3 not an int"});
  EXPECT_EQ(use(3), std::vector<QString>{"Cannot find rootsource of preset.."});
  EXPECT_EQ(use(5), std::vector<QString>{"Cannot find rootsource of preset.."});
  EXPECT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +00:00:00");
  EXPECT_FALSE(Form->FileList()->Get(0)->TimeChanged);
  // Found by its caption: asked to switch; No applies it to the current root.
  Answer.Yes = false;
  use(4);
  const auto asked = Messages(Dialogs::TKind::YesNo);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "This deltaT was applied to the rootsource File modif in the past. Should I switch to that "
                      "rootsource?");
  EXPECT_EQ(Form->DatesPage()->RootTimeSource(), 3);
  EXPECT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +12:00:00");
  EXPECT_EQ(Child<QLabel>("lblDeltaTOffset")->text(), "+01:00");
  EXPECT_EQ(Cell(Child<TStringGrid>("sgDates"), 2, "a_ref.mp4"), "2020-06-01     23:00:00+01:00");
  EXPECT_EQ(p->RowCount(), 6);  // rows stay
}

TEST_F(FileDatesTest, ClosingDuringALoadStopsTheLoadThenCloses) {
  OpenShown();
  QStringList names;
  for (int i = 0; i < 5; ++i) {
    const QString n = QStringLiteral("copy%1.mp4").arg(i);
    QFile::copy(FixtureFolder() + "a_ref.mp4", PathOf(n));
    names << PathOf(n);
  }
  QTimer::singleShot(0, Form.get(), [&] { Form->close(); });
  Form->LoadFiles(names);
  EXPECT_LT(Form->FileList()->Count(), 5u);
  EXPECT_GE(Form->FileList()->Count(), 1u);
  EXPECT_TRUE(QtTestWaitFor([&] { return !Form->isVisible(); }, 10000));
}

TEST_F(FileDatesTest, EmptyColumnsHideAndDatesColumnZeroSnapsBack) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4"});
  TStringGrid* m = Child<TStringGrid>("sgMain");
  Child<QCheckBox>("optcbAutoHideEmptyColumns")->setChecked(true);
  EXPECT_TRUE(m->isColumnHidden(8));   // no name holds a time
  EXPECT_FALSE(m->isColumnHidden(3));
  EXPECT_FALSE(m->isColumnHidden(6));
  Child<QCheckBox>("optcbAutoHideEmptyColumns")->setChecked(false);
  EXPECT_FALSE(m->isColumnHidden(8));
  Child<TStringGrid>("sgDates")->setColumnWidth(0, 80);
  EXPECT_EQ(Child<TStringGrid>("sgDates")->columnWidth(0), 31);
  Child<TStringGrid>("sgDates")->setColumnWidth(1, 100);
  EXPECT_EQ(Child<TStringGrid>("sgDates")->columnWidth(1), 250);
}

TEST_F(FileDatesTest, LeavingAFileGridKeepsOnlyTheRowOfItsCursorSelected) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4"});
  TStringGrid* d = Child<TStringGrid>("sgDates");
  d->setFocus();
  d->selectRow(1);
  d->selectionModel()->select(d->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ASSERT_EQ(d->SelectedRowIDs().size(), 2u);
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);  // the offscreen window is never active
  QApplication::sendEvent(d, &out);
  EXPECT_EQ(d->SelectedRowIDs(), std::vector<int32_t>{d->RowID(2)});
  EXPECT_EQ(d->palette().color(QPalette::Highlight), QColor(0x55, 0x66, 0x77));
}

// The reference removed under a shift: with "Autozero" ticked the shift is
// zero and the picker shows the new reference's own time; unticked, the
// shift stays and the picker shows the new reference shifted.
TEST_F(FileDatesTest, RemovingTheReferenceUnderAShiftShowsTheNewReferenceAsTheShiftSays) {
  for (const bool autoZero : {true, false}) {
    SCOPED_TRACE(autoZero ? "autozero" : "shift kept");
    OpenShown();
    Load({"a_ref.mp4", "b_later.mp4"});
    auto* box = Child<QCheckBox>("cbAutZeroRootTime");
    if (!autoZero) QTest::mouseClick(box, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(box->isChecked(), autoZero);
    SetPicker(1.0);
    ASSERT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +01:00:00");
    TStringGrid* d = Child<TStringGrid>("sgDates");
    d->setFocus();
    d->setCurrentCell(RowOf(d, "a_ref.mp4") - 1, 0);
    d->selectRow(RowOf(d, "a_ref.mp4") - 1);
    QTest::keyClick(d, Qt::Key_Delete);
    ASSERT_EQ(Form->FileList()->Count(), 1u);
    const QString picker = Child<QDateTimeEdit>("dtPicker")->dateTime().toString("yyyy-MM-dd HH:mm:ss");
    if (autoZero) {
      EXPECT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +00:00:00");
      EXPECT_EQ(picker, "2021-01-01 10:00:00");
      EXPECT_EQ(Cell(d, 2, "b_later.mp4"), "Untouched");
    } else {
      EXPECT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +01:00:00");
      EXPECT_EQ(picker, "2021-01-01 11:00:00");
      EXPECT_EQ(Cell(d, 2, "b_later.mp4"), "2021-01-01     11:00:00+00:00");
    }
    Close();
  }
}
