// Destination names, conflicts and the target-folder verdict of the
// processing tab.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>

#include "model/MediaFile.h"
#include "platform/PathNames.h"
#include "platform/RuntimeText.h"
#include "ui/processing/ProcessingLogic.h"

namespace {

namespace fs = std::filesystem;

// Sets no zone offset, so the clock digits given here are the ones that appear in the file name.
TVideoTime LocalTime(int y, int mo, int d, int h, int mi, int s) {
  TVideoTime t;
  t.Value = EncodeDateTime({y, mo, d, h, mi, s, 0});
  t.Valid = true;
  return t;
}

// An old date is 15 characters with "_" as the ninth, as in 20200101_120000. Replacing cuts those
// off before the new date goes in front. A "_" is put between date and rest unless the rest
// already starts with "_" or ".", which is why "_x.mp4" gets no second one and ".mov" gets none.
TEST(ProcessingNames, DatePrefixAndReplace) {
  const TVideoTime t = LocalTime(2021, 3, 4, 10, 10, 10);
  struct TCase {
    const char* Name;
    bool Replace;
    const char* Expected;
    bool Replaced;
  } cases[] = {
      {"VID_1234.mp4", false, "20210304_101010_VID_1234.mp4", false},
      {"VID_1234.mp4", true, "20210304_101010_VID_1234.mp4", false},
      {"20200101_120000_a.mp4", true, "20210304_101010_a.mp4", true},
      {"20210304_101010_a.mp4", true, "20210304_101010_a.mp4", false},  // the same date: not counted
      // A kept old date stands behind a "_": the two dates never run together.
      {"20200101_120000.mp4", false, "20210304_101010_20200101_120000.mp4", false},
      {"20200101_120000_a.mp4", false, "20210304_101010_20200101_120000_a.mp4", false},
      {"20200101_120000.mp4", true, "20210304_101010.mp4", true},
      {"_x.mp4", false, "20210304_101010_x.mp4", false},
      {".mov", false, "20210304_101010.mov", false},
      {"2020010_1200000.mp4", false, "20210304_101010_2020010_1200000.mp4", false},  // "_" not ninth
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + (c.Replace ? " replace" : ""));
    // Starts as the opposite of the expected value, so the test fails if DateFileName leaves the
    // flag unwritten on either path.
    bool replaced = !c.Replaced;
    EXPECT_EQ(DateFileName(c.Name, t, c.Replace, &replaced), c.Expected);
    EXPECT_EQ(replaced, c.Replaced);
  }
}

TEST(ProcessingNames, DatePrefixIsTheLocalTime) {
  // The stored value is UTC once an offset is set: 08:10:10 plus 2.0 hours gives the 101010 in the
  // name. The null pointer shows that a caller may do without the replaced flag.
  TVideoTime t = LocalTime(2021, 3, 4, 8, 10, 10);  // UTC
  t.HasOffset = true;
  t.ZoneOffset = 2.0;
  EXPECT_EQ(DateFileName("a.mp4", t, false, nullptr), "20210304_101010_a.mp4");
}

// Only a name ending in ".mp4", in any case, is changed: ".mov" is appended, or takes the place of
// ".mp4" when RemoveMP4 is set. ".mp4" in the middle of a name, or "mp4" without its dot, does not
// count.
TEST(ProcessingNames, GPExtensionWorkaround) {
  struct TCase {
    const char* Name;
    bool RemoveMP4;
    const char* Expected;
    bool Renamed;
  } cases[] = {
      {"/t/a.mp4", false, "/t/a.mp4.mov", true},   {"/t/a.MP4", false, "/t/a.MP4.mov", true},
      {"/t/a.mp4", true, "/t/a.mov", true},        {"/t/a.Mp4", true, "/t/a.mov", true},
      {"/t/a.mov", false, "/t/a.mov", false},      {"/t/a.jpg", true, "/t/a.jpg", false},
      {"/t/a.mp4.bak", false, "/t/a.mp4.bak", false}, {"mp4", false, "mp4", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    bool renamed = !c.Renamed;
    EXPECT_EQ(GPExtensionName(c.Name, c.RemoveMP4, &renamed), c.Expected);
    EXPECT_EQ(renamed, c.Renamed);
  }
}

TEST(ProcessingNames, ConflictsCountEveryPairWithoutCase) {
  // a.mp4 and A.MP4 from two folders against an a.mp4 in the target: two conflicts.
  EXPECT_EQ(CountConflictingNames({"a.mp4", "other.mov"}, {"a.mp4", "A.MP4", "b.mp4"}), 2);
  EXPECT_EQ(CountConflictingNames({}, {"a.mp4"}), 0);
  EXPECT_EQ(CountConflictingNames({"c.mp4"}, {"a.mp4"}), 0);
  // Pairs are counted, not names: the two spellings of b.mov in the first list each meet two in
  // the second, giving 4, and a.mp4 adds 1.
  EXPECT_EQ(CountConflictingNames({"B.mov", "b.MOV", "a.mp4"}, {"b.mov", "a.mp4", "b.mov"}), 5);
}

// The result has one flag per name, in the order given. The first of several equal names is
// flagged as well as the later ones, and the comparison ignores case but takes in the whole name
// with its extension.
TEST(ProcessingNames, DuplicateDestinationNamesOfOneRun) {
  EXPECT_EQ(DuplicateNames({"a.mp4", "A.MP4", "b.mp4"}), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(DuplicateNames({"a.mp4", "b.mp4", "a.mp4", "a.mp4"}), (std::vector<bool>{true, false, true, true}));
  EXPECT_EQ(DuplicateNames({"a.mp4", "a.mp4.mov"}), (std::vector<bool>{false, false}));
}

TEST(ProcessingNames, WarningCount) {
  EXPECT_EQ(ProcessWarningCountText(3), "3\xC3\x97");
  // A negative count gives an empty text instead of a number with the multiplication sign.
  EXPECT_EQ(ProcessWarningCountText(-1), "");
}

TEST(ProcessingTargetFolder, SourceFoldersByTextAndByIdentity) {
  // The process id keeps test runs going on at the same time out of each other's folders; the
  // removal below clears what an aborted run with the same id may have left.
  const fs::path dir = fs::temp_directory_path() / ("veltrano-target-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "src");
  fs::create_directories(dir / "out");
  // The link's text differs from the source folder's, so only a comparison of the folders
  // themselves can tell that they are the same.
  fs::create_directory_symlink(dir / "src", dir / "link");
  const std::string src = (dir / "src").string() + "/";
  const std::vector<std::string> sources{src};
  // A target must exist and must not be a source folder, however it is spelled: through a link,
  // through ".." or with doubled slashes. The root, a lone backslash and an empty text are refused
  // too.
  struct TCase {
    std::string Folder;
    bool Valid;
  } cases[] = {
      {(dir / "out").string() + "/", true},
      {src, false},
      {(dir / "link").string() + "/", false},
      {(dir / "out" / ".." / "src").string() + "/", false},
      {(dir / "out").string() + "//..//src//", false},
      {(dir / "missing").string() + "/", false},
      {kInvalidFolder, false},
      {"/", false},
      {"//", false},
      {"\\", false},
      {"", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Folder);
    EXPECT_EQ(TargetFolderValid(c.Folder, sources), c.Valid);
  }
  // The text compare ignores ASCII case, as the folder texts of the list do.
  std::string upper = src;
  // The cast matters because toupper is undefined for negative values, which a plain char can hold
  // when the temporary path has non-ASCII bytes.
  for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  // On a case-sensitive file system the upper-case path names no existing folder, so here the
  // match has to come from the text.
  EXPECT_FALSE(TargetFolderValid(src, {upper}));
  fs::remove_all(dir);
}

// The folders the target is checked against: each folder once, with its
// closing '/', whatever the order and spelling of the names; the same as
// taking every name apart on its own.
TEST(ProcessingTargetFolder, SourceFoldersAreEachFilesFolderOnce) {
  // An empty Expected on a case that has names means just the comparison with the name-by-name
  // result applies. The expected folders are in byte order, so "//" comes before "/a/".
  struct TCase {
    std::vector<std::string> Names;
    std::vector<std::string> Expected;
  } cases[] = {
      {{}, {}},
      {{"/a/b/x.mp4", "/a/b/y.mp4", "/a/c/z.mp4", "/a/b/w.jpg"}, {"/a/b/", "/a/c/"}},
      {{"/a/b/x.mp4", "/a/b/sub/y.mp4", "/a/b/z.mp4"}, {"/a/b/", "/a/b/sub/"}},
      {{"/a/b/sub/y.mp4", "/a/b/x.mp4", "/a/bx.mp4"}, {"/a/", "/a/b/", "/a/b/sub/"}},
      {{"/x.mp4", "/y.mp4", "/a/x.mp4"}, {"//", "/a/"}},
      {{"x.mp4", "y.mp4"}, {"./"}},
      {{"/a//b/x.mp4", "/a//b/y.mp4", "/a/b/z.mp4"}, {}},  // as each name alone gives
      {{"/a/b/", "/a/b/x.mp4", "/a/b"}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Names.empty() ? std::string("none") : c.Names.front());
    TMP4List files;
    // The set removes repeats and sorts, so SourceFoldersOf has to return its folders sorted as
    // well, not in the order of the files.
    std::set<std::string> alone;
    for (const std::string& name : c.Names) {
      auto f = std::make_unique<TMP4File>();
      // Only the name is filled in; nothing is loaded, so the paths need not exist.
      f->FileName = name;
      files.Add(std::move(f));
      alone.insert(FolderOf(name) + "/");
    }
    const std::vector<std::string> folders = SourceFoldersOf(files);
    EXPECT_EQ(folders, std::vector<std::string>(alone.begin(), alone.end()));
    if (!c.Expected.empty()) {
      EXPECT_EQ(folders, c.Expected);
    }
  }
}

// The second flag adds the line about removed source files only together with the first; alone it
// leaves the plain text, as the second case shows.
TEST(ProcessingTexts, FinishMessagesCarryTheCounts) {
  EXPECT_EQ(ProcessFinishedText(false, false, 2, 1),
            "Finished processing!\n2 copies written and validated, 1 failed or not written.");
  EXPECT_EQ(ProcessFinishedText(false, true, 0, 0),
            "Finished processing!\n0 copies written and validated, 0 failed or not written.");
  EXPECT_EQ(ProcessFinishedText(true, false, 1, 0),
            "Finished and: \n  \xE2\x80\xA2process files loaded.\n1 copies written and validated, 0 failed or not "
            "written.");
  // rfind with start position 0 can match just at the beginning, so this checks the opening of the
  // message and leaves the counts after it untested.
  EXPECT_EQ(ProcessFinishedText(true, true, 1, 0).rfind(
                "Finished and: \n  \xE2\x80\xA2source files removed\n  \xE2\x80\xA2process files loaded.", 0),
            0u);
  EXPECT_EQ(RevertFinishedText(1, 2), "Finished reverting files: 1 reverted, 2 failed.");
}

}  // namespace
