// The durable file's commits: a rename to a new name never replaces a file
// (it is held for the replacing rename), and no rename puts the file where
// its destination name does not lead (a folder moved away and replaced).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "platform/DurableFile.h"
#include "platform/WholeReadWrite.h"

namespace fs = std::filesystem;

namespace {

bool WriteText(TDurableFile& f, const std::string& text) { return WriteFull(f.Fd(), text.data(), text.size()); }

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(DurableFile, ARenameToANewNameIsHeldByAFileOfThatName) {
  TTempFolder dir;
  TTempFolder::Write(dir.File("taken"), "the file before");
  std::string why;
  {
    TDurableFile f(dir.File("taken"));
    ASSERT_TRUE(f.Ok()) << f.Error();
    ASSERT_TRUE(WriteText(f, "the copy"));
    EXPECT_EQ(f.RenameToNewName(&why), TDurableFile::TNewName::Held) << why;
    EXPECT_EQ(TTempFolder::Read(dir.File("taken")), "the file before");
    // The replacing rename in its turn.
    ASSERT_TRUE(f.Commit(&why)) << why;
  }
  EXPECT_EQ(TTempFolder::Read(dir.File("taken")), "the copy");
  {
    TDurableFile f(dir.File("free"));
    ASSERT_TRUE(WriteText(f, "new"));
    EXPECT_EQ(f.RenameToNewName(&why), TDurableFile::TNewName::Renamed) << why;
    EXPECT_TRUE(f.SyncFolder(&why)) << why;
  }
  EXPECT_EQ(TTempFolder::Read(dir.File("free")), "new");
  EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"free", "taken"}));  // no temporary left
}

TEST(DurableFile, NoRenameIntoAFolderMovedAwayAndReplaced) {
  TTempFolder dir;
  const std::string folder = dir.File("out"), moved = dir.File("moved");
  fs::create_directory(folder);
  for (bool toNewName : {false, true}) {
    SCOPED_TRACE(toNewName);
    std::string why;
    {
      TDurableFile f(folder + "/a.mp4");
      ASSERT_TRUE(f.Ok()) << f.Error();
      ASSERT_TRUE(WriteText(f, "copy"));
      fs::rename(folder, moved);
      fs::create_directory(folder);  // another folder of the same name
      if (toNewName)
        EXPECT_EQ(f.RenameToNewName(&why), TDurableFile::TNewName::Failed);
      else
        EXPECT_FALSE(f.Commit(&why));
      EXPECT_NE(why.find("was moved or replaced during the write"), std::string::npos) << why;
    }
    EXPECT_EQ(Names(moved), std::vector<std::string>{});  // the temporary went too
    EXPECT_EQ(Names(folder), std::vector<std::string>{});
    fs::remove_all(moved);
  }
}

}  // namespace
