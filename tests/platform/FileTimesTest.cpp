// File times through statx/utimensat and the folder write test.
#include "platform/FileTimes.h"
#include "platform/FolderTest.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "support/ZoneGuard.h"
#include "platform/RuntimeText.h"

namespace {

double At(int y, int mo, int d, int h, int mi, int s, int ms) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

}  // namespace

TEST(FileTimes, SetAccessAndModificationAsUtcReadBackAsLocal) {
  ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
  TTempFolder dir;
  std::string f = dir.File("a.mp4");
  TTempFolder::Write(f, "x");

  struct Case {
    double Utc;
    double Local;  // CET in winter, CEST in summer
    int64_t UnixSeconds;
  };
  const Case cases[] = {
      {At(2021, 3, 4, 12, 34, 56, 789), At(2021, 3, 4, 13, 34, 56, 789), 1614861296},
      {At(2021, 7, 4, 12, 0, 0, 0), At(2021, 7, 4, 14, 0, 0, 0), 1625400000},
      {At(1999, 12, 31, 23, 30, 0, 0), At(2000, 1, 1, 0, 30, 0, 0), 946683000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.Utc));
    platform::TSetFileTimesResult r = platform::SetFileTimesUTC(f, c.Utc);
    EXPECT_TRUE(r.AccessAndModificationSet);
    EXPECT_FALSE(r.CreationSet);
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, c.UnixSeconds);
    EXPECT_EQ(st.st_atim.tv_sec, c.UnixSeconds);
    EXPECT_EQ(st.st_mtim.tv_nsec, st.st_atim.tv_nsec);
    double local = platform::GetFileModificationTime(f);
    EXPECT_NEAR(local, c.Local, 0.5 / kMSecsPerDay);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", local),
              FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", c.Local));
  }
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 946683000);
}

TEST(FileTimes, MillisecondsAreKept) {
  TTempFolder dir;
  std::string f = dir.File("ms.jpg");
  TTempFolder::Write(f, "x");
  ASSERT_TRUE(platform::SetFileTimesUTC(f, At(2021, 3, 4, 12, 34, 56, 789)).AccessAndModificationSet);
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_nsec, 789000000);
}

TEST(FileTimes, NothingIsSetForZeroMissingOrFolder) {
  TTempFolder dir;
  std::string f = dir.File("b.mov");
  TTempFolder::Write(f, "x");
  struct stat before {};
  ASSERT_EQ(::stat(f.c_str(), &before), 0);
  EXPECT_FALSE(platform::SetFileTimesUTC(f, 0.0).AccessAndModificationSet);
  struct stat after {};
  ASSERT_EQ(::stat(f.c_str(), &after), 0);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_FALSE(platform::SetFileTimesUTC(dir.File("missing"), 44000.0).AccessAndModificationSet);
  EXPECT_FALSE(platform::SetFileTimesUTC(dir.Path(), 44000.0).AccessAndModificationSet);
}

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
  if (created == -1.0) GTEST_SKIP() << "this file system does not report birth times";
  EXPECT_NEAR(created, nowLocal, 5.0 / 86400.0);
  // Setting the times never touches the birth time.
  ASSERT_TRUE(platform::SetFileTimesUTC(f, At(2001, 1, 1, 0, 0, 0, 0)).AccessAndModificationSet);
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
  EXPECT_FALSE(platform::IsFolderWritable(f));
  EXPECT_FALSE(platform::IsFolderWritable(""));
}

TEST(FolderTest, ReadOnlyFolderIsNotWritable) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  TTempFolder dir;
  std::string ro = dir.File("ro");
  std::filesystem::create_directory(ro);
  ::chmod(ro.c_str(), 0555);
  EXPECT_FALSE(platform::IsFolderWritable(ro));
  ::chmod(ro.c_str(), 0755);
}
