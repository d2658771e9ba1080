// File times through statx/utimensat and the folder write test.
#include "platform/FileTimes.h"
#include "platform/FolderTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "support/ZoneGuard.h"
#include "platform/RuntimeText.h"

namespace {

// Adding the time of day works because each date used here lies after 1899-12-30. Before that day
// the count is negative and its fraction must go away from zero, which takes ComposeDateTime.
double At(int y, int mo, int d, int h, int mi, int s, int ms) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

}  // namespace

// Reads each written time back in two ways: stat gives the raw Unix seconds and
// GetFileModificationTime the local day count, so a wrong zone conversion shows apart from a wrong
// stored time.
TEST(FileTimes, SetAccessAndModificationAsUtcReadBackAsLocal) {
  // POSIX zone texts count offsets westward, so CET-1 is one hour ahead of UTC. Summer time runs
  // from the last Sunday of March to the last Sunday of October.
  ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
  TTempFolder dir;
  std::string f = dir.File("a.mp4");
  TTempFolder::Write(f, "x");

  struct Case {
    double Utc;
    double Local;  // CET in winter, CEST in summer
    int64_t UnixSeconds;
  };
  // The expected seconds drop the milliseconds. In the last case the added hour carries from 23:30
  // over midnight into the next day, month and year.
  const Case cases[] = {
      {At(2021, 3, 4, 12, 34, 56, 789), At(2021, 3, 4, 13, 34, 56, 789), 1614861296},
      {At(2021, 7, 4, 12, 0, 0, 0), At(2021, 7, 4, 14, 0, 0, 0), 1625400000},
      {At(1999, 12, 31, 23, 30, 0, 0), At(2000, 1, 1, 0, 30, 0, 0), 946683000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.Utc));
    platform::TSetFileTimesResult r = platform::SetFileTimesUTC(f, c.Utc);
    EXPECT_TRUE(r.AccessAndModificationSet);
    // utimensat takes no creation time, so the result must not claim that one was set.
    EXPECT_FALSE(r.CreationSet);
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, c.UnixSeconds);
    EXPECT_EQ(st.st_atim.tv_sec, c.UnixSeconds);
    EXPECT_EQ(st.st_mtim.tv_nsec, st.st_atim.tv_nsec);
    double local = platform::GetFileModificationTime(f);
    // A double near 44259 days moves in steps of about 0.6 microseconds, so equality would be too
    // strict; half a millisecond is allowed, written as a part of a day.
    EXPECT_NEAR(local, c.Local, 0.5 / kMSecsPerDay);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", local),
              FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.Local));
  }
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  // The last case is older than the one before it, so the file's time must also go backwards, and
  // reading it must leave it alone.
  EXPECT_EQ(st.st_mtim.tv_sec, 946683000);
}

// The machine's zone at the instant itself, in zones with half- and
// three-quarter-hour offsets, a half-hour summer time, the hour that summer
// time skips or repeats, and instants before 1970 and after 2038 (POSIX zone
// texts, which need no zone files; the C library applies their summer time
// from 1970 on).
TEST(FileTimes, LocalTimeFollowsTheZoneAtThatInstant) {
  const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
  // With no offset given after NDT, summer time is one hour ahead: 12:00 UTC is 08:30 in January
  // and 09:30 in July.
  const char* kStJohns = "NST3:30NDT,M3.2.0,M11.1.0";
  // The half-hour summer time has to be spelled out as -11, since the default would be a full
  // hour. It starts in October and ends in April, so it spans the turn of the year.
  const char* kLordHowe = "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0";
  const char* kKathmandu = "<+0545>-5:45";
  const char* kApia = "<+13>-13";
  struct Case {
    const char* Zone;
    double Utc, Local;
  };
  // Some cases sit on a limit: 18:15 plus 5:45 is exactly midnight of the new year, 2100 has no 29
  // February, and 2038-01-19 03:14:08 is one second more than a signed 32-bit count can hold.
  const Case cases[] = {
      // Berlin skips 02:00-02:59 on 2021-03-28 and has 02:00-02:59 twice on 2021-10-31.
      {kBerlin, At(2021, 3, 28, 0, 59, 59, 0), At(2021, 3, 28, 1, 59, 59, 0)},
      {kBerlin, At(2021, 3, 28, 1, 0, 0, 0), At(2021, 3, 28, 3, 0, 0, 0)},
      {kBerlin, At(2021, 10, 31, 0, 30, 0, 0), At(2021, 10, 31, 2, 30, 0, 0)},
      {kBerlin, At(2021, 10, 31, 1, 30, 0, 0), At(2021, 10, 31, 2, 30, 0, 0)},
      {kBerlin, At(1950, 1, 15, 12, 0, 0, 0), At(1950, 1, 15, 13, 0, 0, 0)},
      {kStJohns, At(2021, 1, 1, 12, 0, 0, 0), At(2021, 1, 1, 8, 30, 0, 0)},
      {kStJohns, At(2021, 7, 1, 12, 0, 0, 0), At(2021, 7, 1, 9, 30, 0, 0)},
      {kStJohns, At(1969, 12, 31, 23, 59, 59, 999), At(1969, 12, 31, 20, 29, 59, 999)},
      // Lord Howe: summer time is half an hour; it ends at 02:00 (+11) on 2021-04-04
      // and starts at 02:00 (+10:30) on 2021-10-03.
      {kLordHowe, At(2021, 4, 3, 14, 59, 59, 0), At(2021, 4, 4, 1, 59, 59, 0)},
      {kLordHowe, At(2021, 4, 3, 15, 0, 0, 0), At(2021, 4, 4, 1, 30, 0, 0)},
      {kLordHowe, At(2021, 10, 2, 15, 30, 0, 0), At(2021, 10, 3, 2, 30, 0, 0)},
      {kKathmandu, At(2021, 12, 31, 18, 15, 0, 0), At(2022, 1, 1, 0, 0, 0, 0)},
      {kKathmandu, At(2100, 2, 28, 20, 0, 0, 0), At(2100, 3, 1, 1, 45, 0, 0)},
      {kApia, At(2038, 1, 19, 3, 14, 8, 0), At(2038, 1, 19, 16, 14, 8, 0)},
      {kApia, At(2024, 2, 28, 12, 0, 0, 0), At(2024, 2, 29, 1, 0, 0, 0)},
  };
  TTempFolder dir;
  std::string f = dir.File("z.mov");
  TTempFolder::Write(f, "x");
  for (const auto& c : cases) {
    ZoneGuard zone(c.Zone);
    SCOPED_TRACE(std::string(c.Zone) + " " + FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.Utc));
    // Rounding to whole milliseconds first removes the error of the day count's fraction, which
    // could otherwise cost a millisecond when the seconds are split off.
    const int64_t ms = std::llround(DayCountToUnixSeconds(c.Utc) * 1000.0);
    // Integer division cuts toward zero, so negative values are rounded down by hand. For
    // 1969-12-31 23:59:59.999 ms is -1, whole is -((1 + 999) / 1000) = -1, and -1 + 1000 leaves
    // 999 ms, so the nanoseconds passed on are never negative.
    const int64_t whole = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz",
                             platform::UnixTimeToLocalDayCount(whole, (ms - whole * 1000) * 1000000)),
              FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.Local));
    // The same instant now goes through a real file, so the file system of the temporary folder
    // must be able to store 1950 and 2100.
    ASSERT_TRUE(platform::SetFileTimesUTC(f, c.Utc).AccessAndModificationSet);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", platform::GetFileModificationTime(f)),
              FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.Local));
  }
}

TEST(FileTimes, MillisecondsAreKept) {
  TTempFolder dir;
  std::string f = dir.File("ms.jpg");
  TTempFolder::Write(f, "x");
  ASSERT_TRUE(platform::SetFileTimesUTC(f, At(2021, 3, 4, 12, 34, 56, 789)).AccessAndModificationSet);
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  // The fraction must be exactly 789 ms: the day count's own error, up to some tenths of a
  // microsecond, has to be rounded away before the time is stored.
  EXPECT_EQ(st.st_mtim.tv_nsec, 789000000);
}

TEST(FileTimes, NothingIsSetForZeroMissingOrFolder) {
  TTempFolder dir;
  std::string f = dir.File("b.mov");
  TTempFolder::Write(f, "x");
  struct stat before {};
  ASSERT_EQ(::stat(f.c_str(), &before), 0);
  // Zero would be 1899-12-30 as a date, but here it sets nothing. The times compared below, down
  // to the nanosecond, show that the file was left alone.
  EXPECT_FALSE(platform::SetFileTimesUTC(f, 0.0).AccessAndModificationSet);
  struct stat after {};
  ASSERT_EQ(::stat(f.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  // 44000 is an ordinary day, 2020-06-18, so here the target is the reason for the refusal and not
  // the date.
  EXPECT_FALSE(platform::SetFileTimesUTC(dir.File("missing"), 44000.0).AccessAndModificationSet);
  EXPECT_FALSE(platform::SetFileTimesUTC(dir.Path(), 44000.0).AccessAndModificationSet);
}

// The value for not found is exactly -1.0, which as a day count is also midnight of 1899-12-29; a
// caller cannot tell the two apart.
TEST(FileTimes, NotFoundForMissingFilesAndFolders) {
  TTempFolder dir;
  EXPECT_EQ(platform::GetFileModificationTime(dir.File("missing")), -1.0);
  EXPECT_EQ(platform::GetFileCreationTime(dir.File("missing")), -1.0);
  EXPECT_EQ(platform::GetFileModificationTime(dir.Path()), -1.0);
  EXPECT_EQ(platform::GetFileCreationTime(dir.Path()), -1.0);
  EXPECT_EQ(platform::GetFileModificationTime(""), -1.0);
}

TEST(FileTimes, CreationTimeIsNowOrNotReported) {
  TTempFolder dir;
  std::string f = dir.File("c.mp4");
  TTempFolder::Write(f, "x");
  double nowLocal = platform::UnixTimeToLocalDayCount(::time(nullptr), 0);
  double created = platform::GetFileCreationTime(f);
  // statx gives a birth time only where the file system keeps one, so -1.0 for an existing file is
  // no failure.
  if (created == -1.0) GTEST_SKIP() << "this file system does not report birth times";
  EXPECT_NEAR(created, nowLocal, 5.0 / 86400.0);
  // Setting the times never touches the birth time.
  ASSERT_TRUE(platform::SetFileTimesUTC(f, At(2001, 1, 1, 0, 0, 0, 0)).AccessAndModificationSet);
  // Equality is right here, as the same stored instant passes twice through the same conversion.
  EXPECT_EQ(platform::GetFileCreationTime(f), created);
}

TEST(FolderTest, WritableFolderLeavesNoFileBehind) {
  TTempFolder dir;
  EXPECT_TRUE(platform::IsFolderWritable(dir.Path()));
  EXPECT_TRUE(platform::IsFolderWritable(dir.Path() + "/"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(FolderTest, MissingFolderFileAndEmptyNameAreNotWritable) {
  TTempFolder dir;
  EXPECT_FALSE(platform::IsFolderWritable(dir.File("missing")));
  std::string f = dir.File("plain");
  TTempFolder::Write(f, "x");
  // The plain file exists and can be written to, but it is no folder.
  EXPECT_FALSE(platform::IsFolderWritable(f));
  EXPECT_FALSE(platform::IsFolderWritable(""));
}

TEST(FolderTest, ReadOnlyFolderIsNotWritable) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  TTempFolder dir;
  std::string ro = dir.File("ro");
  std::filesystem::create_directory(ro);
  ::chmod(ro.c_str(), 0555);
  // Mode 0555 still lets the owner list and enter the folder; what is missing is the right to
  // create an entry in it.
  EXPECT_FALSE(platform::IsFolderWritable(ro));
  ::chmod(ro.c_str(), 0755);
}
