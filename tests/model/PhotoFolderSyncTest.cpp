// The folder syncs of copies committed together: each folder among them is
// synced once, however many copies went into it; a copy committed alone
// syncs its folder itself. Nothing is held open afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>

#include "WriterTestUtil.h"
#include "model/MP4Writing_Main.h"

using namespace writertest;

namespace {

// A hook counts the folder syncs while copies are committed, first one alone through Commit, then
// five in two folders through Rename followed by one SyncFolders call. The number of open
// descriptors is taken before and after, so a folder left open by either way would show.
size_t OpenDescriptors() {
  size_t n = 0;
  // The descriptor the iterator itself opens is counted in both readings and cancels out.
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) n += e.is_symlink() ? 1 : 0;
  return n;
}

std::atomic<int> gFolderSyncs{0};

int CountFolderSyncs(TDurableStep step, const std::string&) {
  if (step == TDurableStep::FolderSync) ++gFolderSyncs;
  return 0;
}

}  // namespace

TEST(PhotoFolderSync, EachFolderSyncedOnceForTheCopiesCommittedTogether) {
  TTempDir dir;
  fs::create_directories(dir.Path() / "a");
  fs::create_directories(dir.Path() / "b");
  const size_t before = OpenDescriptors();
  SetDurableFaultHook(&CountFolderSyncs);
  gFolderSyncs = 0;
  {
    TTempCopy single(dir / "a/single.jpg");
    std::string why;
    ASSERT_TRUE(single.Commit(&why)) << why;
  }
  EXPECT_EQ(gFolderSyncs.load(), 1);

  gFolderSyncs = 0;
  {
    // The copies own the files and renamed only borrows them, so copies must outlive the
    // SyncFolders call. Because each is held by pointer, growth of the vector leaves the borrowed
    // addresses valid.
    std::vector<std::unique_ptr<TTempCopy>> copies;
    std::vector<TDurableFile*> renamed;
    for (const char* name : {"a/1.jpg", "a/2.jpg", "b/3.jpg", "a/4.jpg", "b/5.jpg"}) {
      copies.push_back(std::make_unique<TTempCopy>(dir / name));
      std::string why;
      ASSERT_TRUE(copies.back()->Rename(&why)) << why;
      renamed.push_back(copies.back().get());
    }
    std::vector<std::string> errors;
    TDurableFile::SyncFolders(renamed, errors);
    // There is one entry per copy, not per folder, and an empty one means no error.
    EXPECT_EQ(errors, std::vector<std::string>(5));
  }
  SetDurableFaultHook(nullptr);
  EXPECT_EQ(gFolderSyncs.load(), 2);
  EXPECT_EQ(OpenDescriptors(), before);
  for (const char* name : {"a/single.jpg", "a/1.jpg", "a/2.jpg", "b/3.jpg", "a/4.jpg", "b/5.jpg"})
    EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a", "b"}));
}
