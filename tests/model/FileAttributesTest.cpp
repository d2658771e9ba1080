// File times and the writable-folder check.
#include "model/FileAttributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "platform/RuntimeText.h"
#include "platform/TempFolder.h"

// Takes a file in a temporary folder through the time functions, refusals first, then sets a time
// and reads it back with stat, so the setter is not judged by the project's own getter.
TEST(FileAttributes, FileSystemOperations) {
  TTempFolder dir;
  std::string f = dir.File("clip.mp4");
  TTempFolder::Write(f, "data");
  EXPECT_EQ(GetFileCreationTime(dir.Path()), -1.0);
  EXPECT_EQ(GetFileModificationTime(dir.Path()), -1.0);
  EXPECT_EQ(GetFileModificationTime(dir.File("none.mp4")), -1.0);
  EXPECT_GT(GetFileModificationTime(f), 40000.0);
  EXPECT_FALSE(SetFileDateTime(f, 0.0));
  EXPECT_FALSE(SetFileDateTime(dir.File("none.mp4"), 44259.5));
  double utc = EncodeDate(2021, 3, 4) + EncodeTime(12, 34, 56, 0);
  ASSERT_TRUE(SetFileDateTime(f, utc));
  struct stat st {};
  ASSERT_EQ(::stat(f.c_str(), &st), 0);
  // The time passed in is UTC, so the stored seconds do not depend on the machine's zone.
  EXPECT_EQ(st.st_mtim.tv_sec, 1614861296);  // date -u -d '2021-03-04 12:34:56' +%s
  EXPECT_TRUE(IsFolderWritable(dir.Path()));
  EXPECT_FALSE(IsFolderWritable(dir.File("none")));
}
