// The folder of the copies is synced once per write run: while a
// TFolderSyncBatch lives, each folder a copy is committed to is held open
// once (to be synced when the batch goes), whatever the number of copies.
#include <gtest/gtest.h>

#include <filesystem>

#include "WriterTestUtil.h"
#include "model/MP4Writing_Main.h"

using namespace writertest;

namespace {

size_t OpenDescriptors() {
  size_t n = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) n += e.is_symlink() ? 1 : 0;
  return n;
}

void CommitOne(const std::string& dest) {
  TTempCopy temp(dest);
  std::string why;
  ASSERT_TRUE(temp.Commit(&why)) << why;
}

}  // namespace

TEST(PhotoFolderSync, EachFolderHeldOnceDuringARunAndNoneOutsideOne) {
  TTempDir dir;
  fs::create_directories(dir.Path() / "a");
  fs::create_directories(dir.Path() / "b");
  const size_t before = OpenDescriptors();
  CommitOne(dir / "a/single.jpg");
  EXPECT_EQ(OpenDescriptors(), before);  // a copy outside a run syncs at once
  {
    TFolderSyncBatch run;
    for (const char* name : {"a/1.jpg", "a/2.jpg", "b/3.jpg", "a/4.jpg"}) CommitOne(dir / name);
    {
      TFolderSyncBatch inner;  // a nested one leaves the folders to the first
      CommitOne(dir / "b/5.jpg");
    }
    EXPECT_EQ(OpenDescriptors(), before + 2);
  }
  EXPECT_EQ(OpenDescriptors(), before);
  for (const char* name : {"a/single.jpg", "a/1.jpg", "a/2.jpg", "b/3.jpg", "a/4.jpg", "b/5.jpg"})
    EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "b"}));
}
