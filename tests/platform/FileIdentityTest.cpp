// Whether two names reach one file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/FileIdentity.h"
#include "TempFolder.h"

namespace fs = std::filesystem;

TEST(IsSameFile, LinksDotsAndPathsReachOneFileCaseDoesNot) {
  TTempFolder dir;
  const std::string clip = dir.File("clip.mp4");
  std::ofstream(clip) << "x";
  fs::create_directory(dir.File("sub"));
  fs::create_symlink(clip, dir.File("link.mp4"));
  fs::create_hard_link(clip, dir.File("hard.mp4"));
  std::ofstream(dir.File("CLIP.mp4")) << "y";

  struct TCase {
    std::string other;
    bool same;
  } cases[] = {
      {clip, true},
      {dir.File("link.mp4"), true},
      {dir.File("hard.mp4"), true},
      {dir.File("sub/../clip.mp4"), true},
      {dir.Path() + "//clip.mp4", true},
      {dir.File("CLIP.mp4"), false},        // letter case makes another file
      {dir.File("Clip.mp4"), false},        // does not exist
      {dir.File("sub/clip.mp4"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.other);
    EXPECT_EQ(IsSameFile(clip, c.other), c.same);
    EXPECT_EQ(IsSameFile(c.other, clip), c.same);
  }
  // Two names of a file that does not exist yet.
  EXPECT_TRUE(IsSameFile(dir.File("new.mp4"), dir.File("sub/../new.mp4")));
  EXPECT_FALSE(IsSameFile(dir.File("new.mp4"), dir.File("New.mp4")));
}
