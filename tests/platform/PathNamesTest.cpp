// The name and the folder of a path.
#include <gtest/gtest.h>

#include "platform/PathNames.h"

namespace {

TEST(PathNames, NameAndFolder) {
  struct Case {
    const char* Path;
    const char* Name;
    const char* Folder;
  };
  // The split is at the last slash and goes by the text alone, so ".." is a plain name. A slash at
  // the end gives an empty name, a name without a slash lies in ".", and "/" stays the folder of
  // "/c.mp4".
  const Case cases[] = {{"/a/b/c.mp4", "c.mp4", "/a/b"},
                        {"c.mp4", "c.mp4", "."},
                        {"/c.mp4", "c.mp4", "/"},
                        {"out/.veltrano-x.part", ".veltrano-x.part", "out"},
                        {"/a/b/", "", "/a/b"},
                        {"..", "..", "."},
                        {"", "", "."},
                        {"/a b/\xC3\xA9t\xC3\xA9.jpg", "\xC3\xA9t\xC3\xA9.jpg", "/a b"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(BaseName(c.Path), c.Name);
    EXPECT_EQ(FolderOf(c.Path), c.Folder);
  }
}

}  // namespace
