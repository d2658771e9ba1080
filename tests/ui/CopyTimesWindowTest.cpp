// The time set on the dates page (desired local time and zone offset of the
// reference file) through Go into the copies, read back by exiftool and the
// file system: every file shifted by the same amount, in UTC and local time.
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <cmath>

#include "DateFixtures.h"
#include "model/WriterTestUtil.h"
#include "platform/FileTimes.h"
#include "platform/RuntimeText.h"
#include "support/ZoneGuard.h"
#include "ui/dates/DatesPage.h"
#include "ui/processing/ProcessingPage.h"

namespace {

using writertest::Quote;
using writertest::Shell;

class CopyTimesWindowTest : public FixtureWindowTest {
 protected:
  void KeyOffset(Qt::Key key, int times) {
    for (int i = 0; i < times; ++i) QTest::keyClick(Child<QLineEdit>("edtSpinTimeZone"), key);
  }
  void SetPicker(int y, int mo, int d, int h, int mi, int s) {
    auto* picker = Child<QDateTimeEdit>("dtPicker");
    QDateTime t = picker->dateTime();
    t.setDate(QDate(y, mo, d));
    t.setTime(QTime(h, mi, s));
    picker->setDateTime(t);
  }
  // A click on the picker's section under the character `at` of its text
  // ("yyyy-MM-dd HH:mm:ss"), then arrow presses there.
  void StepPicker(int at, Qt::Key key, int times) {
    auto* picker = Child<QDateTimeEdit>("dtPicker");
    auto* line = picker->findChild<QLineEdit*>();
    const int x = 4 + line->fontMetrics().horizontalAdvance(line->text().left(at));
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
    for (int i = 0; i < times; ++i) QTest::keyClick(picker, key);
  }
  void Go() {
    QDir().mkpath(PathOf("out"));
    Child<QCheckBox>("optcbCircumventGPbug")->setChecked(false);  // the copies keep their names
    Form->ProcessingPage()->SetTargetFolder(PathOf("out/"));
    Form->ShowTab(3);
    Child<QToolButton>("btnGoProcess")->click();
  }
  std::string Out(const char* name) const { return PathOf("out/").toStdString() + name; }
  static std::string Exif(const std::string& file, const std::string& tags) {
    return Shell("TZ=UTC exiftool -s -s -s -f " + tags + " " + Quote(file));
  }
  static int64_t ModSeconds(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return -1;
    return int64_t(st.st_mtim.tv_sec);
  }
  static int64_t UnixOf(int y, int mo, int d, int h, int mi, int s) {
    return std::llround(DayCountToUnixSeconds(EncodeDateTime({y, mo, d, h, mi, s, 0})));
  }
  QString Errors() const { return Child<QPlainTextEdit>("memProcessLogErrors")->toPlainText(); }
};

// Reference 2020-06-01 10:00:00 UTC set to 2020-07-01 03:15:00 at +05:30
// (2020-06-30 21:45:00 UTC): a shift of 29 days 11:45 across a month end and
// midnight for every file.
TEST_F(CopyTimesWindowTest, HalfHourOffsetAcrossMonthEndReachesEveryCopy) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4"});
  Action("optmi30minOffsetStep")->trigger();
  KeyOffset(Qt::Key_Up, 11);
  ASSERT_EQ(Child<QLineEdit>("edtSpinTimeZone")->text(), "+05:30");
  SetPicker(2020, 7, 1, 3, 15, 0);
  Go();
  EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
  EXPECT_EQ(Exif(Out("a_ref.mp4"), "-QuickTime:CreateDate -Track1:TrackModifyDate -Track1:MediaCreateDate "
                                   "-Keys:CreationDate"),
            "2020:06:30 21:45:00\n2020:06:30 21:45:00\n2020:06:30 21:45:00\n2020:07:01 03:15:00+05:30\n");
  EXPECT_EQ(ModSeconds(Out("a_ref.mp4")), UnixOf(2020, 6, 30, 21, 45, 0));
  EXPECT_EQ(Exif(Out("b_later.mp4"), "-QuickTime:CreateDate -Track1:TrackModifyDate -Track1:MediaCreateDate "
                                     "-Keys:CreationDate"),
            "2021:01:30 21:45:00\n2021:01:30 21:45:00\n2021:01:30 21:45:00\n2021:01:31 03:15:00+05:30\n");
  EXPECT_EQ(ModSeconds(Out("b_later.mp4")), UnixOf(2021, 1, 30, 21, 45, 0));
}

// A negative half-hour offset and a local time on a leap day: the reference
// set to 2024-02-29 22:00:00 at -03:30 is 2024-03-01 01:30:00 UTC.
TEST_F(CopyTimesWindowTest, NegativeHalfHourOffsetOnALeapDay) {
  OpenShown();
  Load({"a_ref.mp4", "b_later.mp4"});
  Action("optmi30minOffsetStep")->trigger();
  KeyOffset(Qt::Key_Down, 7);
  ASSERT_EQ(Child<QLineEdit>("edtSpinTimeZone")->text(), "-03:30");
  SetPicker(2024, 2, 29, 22, 0, 0);
  Go();
  EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
  EXPECT_EQ(Exif(Out("a_ref.mp4"), "-QuickTime:CreateDate -QuickTime:ModifyDate -Keys:CreationDate"),
            "2024:03:01 01:30:00\n2024:03:01 01:30:00\n2024:02:29 22:00:00-03:30\n");
  EXPECT_EQ(ModSeconds(Out("a_ref.mp4")), UnixOf(2024, 3, 1, 1, 30, 0));
  // b_later is 214 days after the reference: 2024-10-01 01:30:00 UTC.
  EXPECT_EQ(Exif(Out("b_later.mp4"), "-QuickTime:CreateDate -Keys:CreationDate"),
            "2024:10:01 01:30:00\n2024:09:30 22:00:00-03:30\n");
  EXPECT_EQ(ModSeconds(Out("b_later.mp4")), UnixOf(2024, 10, 1, 1, 30, 0));
}

// The file system's times are read to the millisecond. With one as the
// root, a copy holds the whole second that the grid shows in every field:
// 10:00:00.700 two hours on is 12:00:00 in the header boxes as in the
// creation-date key, not 12:00:01 there.
TEST_F(CopyTimesWindowTest, AFileTimeWithMillisecondsGivesTheCopyTheSecondTheGridShows) {
  ZoneGuard zone("UTC0");  // the file times' local time is UTC
  OpenShown();
  const struct {
    const char* Name;
    double Modified;
  } files[] = {{"a_ref.mp4", EncodeDateTime({2020, 6, 1, 10, 0, 0, 700})},
               {"b_later.mp4", EncodeDateTime({2021, 1, 1, 10, 0, 0, 300})}};
  QStringList paths;
  for (const auto& f : files) {
    ASSERT_TRUE(QFile::copy(FixtureFolder() + f.Name, PathOf(f.Name)));
    ASSERT_TRUE(platform::SetFileTimesUTC(PathOf(f.Name).toStdString(), f.Modified).AccessAndModificationSet);
    paths << PathOf(f.Name);
  }
  Form->LoadFiles(paths);
  TickTimeSource(kTimeFileModified);
  ASSERT_EQ(Form->DatesPage()->RootTimeSource(), kTimeFileModified);
  StepPicker(12, Qt::Key_Up, 2);  // the hours
  TStringGrid* d = Child<TStringGrid>("sgDates");
  EXPECT_EQ(Cell(d, 2, "a_ref.mp4"), "2020-06-01     12:00:00+00:00");
  EXPECT_EQ(Cell(d, 2, "b_later.mp4"), "2021-01-01     12:00:00+00:00");
  Go();
  EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
  const std::string tags = "-QuickTime:CreateDate -Track1:TrackCreateDate -Track1:MediaCreateDate -Keys:CreationDate";
  EXPECT_EQ(Exif(Out("a_ref.mp4"), tags),
            "2020:06:01 12:00:00\n2020:06:01 12:00:00\n2020:06:01 12:00:00\n2020:06:01 12:00:00+00:00\n");
  EXPECT_EQ(ModSeconds(Out("a_ref.mp4")), UnixOf(2020, 6, 1, 12, 0, 0));
  EXPECT_EQ(Exif(Out("b_later.mp4"), tags),
            "2021:01:01 12:00:00\n2021:01:01 12:00:00\n2021:01:01 12:00:00\n2021:01:01 12:00:00+00:00\n");
  EXPECT_EQ(ModSeconds(Out("b_later.mp4")), UnixOf(2021, 1, 1, 12, 0, 0));
}

// A photo whose GPS stamp is 2:18 before its DateTimeOriginal has the zone
// offset +02:18 (2.3 hours). As the reference it keeps that offset: a
// minute more in the picker shifts every file by a minute and no zone, and
// one press of Up makes it +03:18, in the grid and in the copies.
TEST_F(CopyTimesWindowTest, AnOffsetInTenthsOfAnHourStaysTheOffsetShown) {
  OpenShown();
  ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRANO_TEST_DATA "/photo_canon_40d_100x68.jpg"), PathOf("p.jpg")));
  Shell("exiftool -q -overwrite_original -DateTimeOriginal='2021:03:28 12:18:00' -OffsetTimeOriginal=+02:18 "
        "-GPSDateStamp=2021:03:28 -GPSTimeStamp=10:00:00 " + Quote(PathOf("p.jpg").toStdString()));
  // Its creation-date key: 2021-03-04 13:34:56+01:00.
  ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRANO_TEST_DATA "/mov_keys_creationdate_iso6709_xyz.mov"), PathOf("k.mov")));
  Form->LoadFiles({PathOf("p.jpg"), PathOf("k.mov")});
  TickTimeSource(kTimeQtCreation);
  ASSERT_EQ(Form->DatesPage()->ReferenceFileID(), 0);
  ASSERT_EQ(Child<QLineEdit>("edtSpinTimeZone")->text(), "+02:18");
  StepPicker(15, Qt::Key_Up, 1);  // the minutes
  EXPECT_EQ(Child<QLabel>("lblDeltaT")->text(), "+0d  +00:01:00");
  EXPECT_EQ(Child<QLabel>("lblDeltaTOffset")->text(), "+00:00");
  TStringGrid* d = Child<TStringGrid>("sgDates");
  EXPECT_EQ(Cell(d, 2, "p.jpg"), "2021-03-28     12:19:00+02:18");
  EXPECT_EQ(Cell(d, 3, "p.jpg"), "2021-03-28 10:01:00");
  EXPECT_EQ(Cell(d, 2, "k.mov"), "2021-03-04     13:35:56+01:00");
  KeyOffset(Qt::Key_Up, 1);
  EXPECT_EQ(Child<QLineEdit>("edtSpinTimeZone")->text(), "+03:18");
  EXPECT_EQ(Cell(d, 2, "p.jpg"), "2021-03-28     12:19:00+03:18");
  EXPECT_EQ(Cell(d, 3, "p.jpg"), "2021-03-28 09:01:00");
  EXPECT_EQ(Cell(d, 2, "k.mov"), "2021-03-04     13:35:56+02:00");
  Go();
  EXPECT_TRUE(Errors().isEmpty()) << Errors().toStdString();
  EXPECT_EQ(Exif(Out("p.jpg"), "-DateTimeOriginal -OffsetTimeOriginal -GPSDateStamp -GPSTimeStamp"),
            "2021:03:28 12:19:00\n+03:18\n2021:03:28\n09:01:00\n");
  EXPECT_EQ(Exif(Out("k.mov"), "-QuickTime:CreateDate -Keys:CreationDate"),
            "2021:03:04 11:35:56\n2021:03:04 13:35:56+02:00\n");
}

}  // namespace
