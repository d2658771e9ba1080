// What a write run leaves in the target folder for the files it does not
// write: a file of the target folder that a copy was to replace stays as it
// was until that copy is proven and reported, also when the run stops
// before it (Esc) and the copy had been made ahead. A copy is reported good
// only where its destination name leads to it: not when the target folder
// was moved away and replaced during the copy. A video changed on disk since
// it was loaded, also while its copy is made, is refused, as a photo is. A
// target folder that cannot be written (read-only) or fills up during the
// run fails the copies that do not fit, leaves no part of them, and changes
// no source; nor does a revert into a full folder.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <utime.h>

#include <functional>
#include <string>
#include <utility>

#include "WriterTestUtil.h"
#include "model/MP4Writing_Main.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

// A tmpfs mounted on a folder for the test's time (needs the right to
// mount: Mounted() is false without it).
class TMountedFolder {
 public:
  TMountedFolder(const std::string& folder, const char* options, unsigned long flags = 0) : folder_(folder) {
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", flags, options) == 0;
  }
  ~TMountedFolder() {
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

class WriteRunSafetyTest : public TRunFolderTest {
 protected:
  TMP4File& AddPhoto(const std::string& name) {
    fs::copy_file(std::string(VELTRANO_TEST_DATA) + "/photo_gps_portrait.jpg", Src(name));
    TMP4File& added = LoadAndAdd(name);
    added.NewTime.Value = Utc(2021, 3, 4, 12, 34, 56);
    added.TimeChanged = true;
    return added;
  }
  TMP4File& AddVideo(const std::string& name) {
    WriteFile(Src(name), SyntheticVideo(3000, StandardMoov()));
    auto f = LoadVideo(Src(name));
    EXPECT_TRUE(f);
    return AddLoaded(std::move(f), name);
  }
  static Bytes OldBytes(const std::string& name) {
    const std::string text = "the file " + name + " of the target folder before the run";
    return Bytes(text.begin(), text.end());
  }
};

// Six photos, four of whose names stand in the target folder (the user
// agreed to overwrite them); the run stops after the first. The first is the
// new copy; the files of the photos the run did not reach are the files they
// were, though the run had made their copies ahead, and the names that held
// no file hold none again.
TEST_F(WriteRunSafetyTest, AStopLeavesTheTargetFilesOfThePhotosNotReached) {
  const std::vector<std::string> names = {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"};
  const std::vector<std::string> present = {"a.jpg", "b.jpg", "d.jpg", "f.jpg"};
  for (const std::string& n : names) AddPhoto(n);
  for (const std::string& n : present) WriteFile(Out(n), OldBytes(n));
  host_.StopAfterMarks = 1;
  ProcessAllFiles();
  EXPECT_EQ(host_.MarkedSuccess, std::vector<int32_t>{0});
  EXPECT_EQ(host_.StatusTexts, std::vector<std::string>{"Writing stopped by Esc..."});
  EXPECT_EQ(OutNames(), present);  // and no temporary left
  EXPECT_EQ(Shell("exiftool -s -s -s -DateTimeOriginal " + Quote(Out("a.jpg"))), "2021:03:04 12:34:56\n");
  for (size_t i = 1; i < present.size(); ++i) EXPECT_EQ(ReadFile(Out(present[i])), OldBytes(present[i])) << present[i];
}

std::string gMoveFolderOf;  // the destination at whose flush the target folder is moved away
std::string gMovedTo;

int MoveTargetFolderAway(TDurableStep step, const std::string& dest) {
  if (step != TDurableStep::Flush || dest != gMoveFolderOf) return 0;
  const fs::path folder = fs::path(dest).parent_path();
  fs::rename(folder, gMovedTo);
  WriteFile(folder.string(), Bytes{'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'l', 'd', 'e', 'r'});
  return 0;
}

// The target folder is moved away and a file put in its place while the
// first copy is committed: that copy is reported failed and left nowhere;
// the second finds no folder and fails too.
TEST_F(WriteRunSafetyTest, ATargetFolderReplacedByAFileDuringACopyFailsIt) {
  AddVideo("a.mp4");
  AddVideo("b.mp4");
  gMoveFolderOf = Out("a.mp4");
  gMovedTo = (dir_.Path() / "moved").string();
  SetDurableFaultHook(&MoveTargetFolderAway);
  ProcessAllFiles();
  SetDurableFaultHook(nullptr);
  EXPECT_EQ(host_.MarkedSuccess, std::vector<int32_t>{});
  ASSERT_EQ(host_.ErrorLog.size(), 2u) << ::testing::PrintToString(host_.ErrorLog);
  EXPECT_EQ(host_.ErrorLog[0].rfind("a.mp4     ERROR: ", 0), 0u) << host_.ErrorLog[0];
  EXPECT_EQ(host_.ErrorLog[1].rfind("b.mp4     ERROR: not written: ", 0), 0u) << host_.ErrorLog[1];
  for (const auto& line : host_.SuccessLog) EXPECT_EQ(line.find("OK:"), std::string::npos) << line;
  std::vector<std::string> moved;
  for (const auto& e : fs::directory_iterator(gMovedTo)) moved.push_back(e.path().filename().string());
  EXPECT_EQ(moved, std::vector<std::string>{});
  EXPECT_TRUE(fs::is_regular_file(dir_.Path() / "out"));
}

// A video whose file was written again since it was loaded (the same size,
// another modification time) is refused; the others are written.
TEST_F(WriteRunSafetyTest, AVideoChangedSinceLoadingIsRefused) {
  AddVideo("a.mp4");
  AddVideo("touched.mp4");
  struct stat st {};
  ASSERT_EQ(::stat(Src("touched.mp4").c_str(), &st), 0);
  struct utimbuf times {st.st_atime, st.st_mtime - 100};
  ASSERT_EQ(::utime(Src("touched.mp4").c_str(), &times), 0);
  ProcessAllFiles();
  EXPECT_EQ(host_.ErrorLog,
            std::vector<std::string>{"touched.mp4     ERROR: not written: the source changed since it was loaded"});
  EXPECT_EQ(OutNames(), std::vector<std::string>{"a.mp4"});
  EXPECT_EQ(host_.MarkedSuccess, std::vector<int32_t>{0});
}

// A video written again while its copy is made (here: before the copy's
// first step, after the source was opened), to the same size as another
// recording: the copy would hold the other recording's bytes with the box
// list of the one loaded. It is refused and leaves nothing.
TEST_F(WriteRunSafetyTest, AVideoChangedDuringItsCopyIsRefused) {
  class TRewritingHost : public TFakeHost {
   public:
    std::function<void()> BeforeFirstStep;
    bool EscPressed() override {
      if (BeforeFirstStep) std::exchange(BeforeFirstStep, nullptr)();
      return TFakeHost::EscPressed();
    }
  } host;
  host.Files = &list_;
  TScopedHost scope(host);
  AddVideo("a.mp4");
  const Bytes other = SyntheticVideo(3000, StandardMoov(7200));
  ASSERT_EQ(other.size(), ReadFile(Src("a.mp4")).size());
  host.BeforeFirstStep = [&] {
    struct stat st {};
    ASSERT_EQ(::stat(Src("a.mp4").c_str(), &st), 0);
    WriteFile(Src("a.mp4"), other);
    struct utimbuf times {st.st_atime, st.st_mtime + 100};  // a later write
    ASSERT_EQ(::utime(Src("a.mp4").c_str(), &times), 0);
  };
  ProcessAllFiles();
  EXPECT_EQ(host.BeforeFirstStep, nullptr);  // the rewrite ran
  EXPECT_EQ(host.ErrorLog,
            std::vector<std::string>{"a.mp4     ERROR: the source changed since it was loaded, 2 differences.."
                                     "moov-->freemvhd-->PRIM"});
  EXPECT_EQ(OutNames(), std::vector<std::string>{});
  EXPECT_EQ(host.MarkedSuccess, std::vector<int32_t>{});
}

// A loaded source whose file stands in the target folder, reached through a
// symbolic link from another folder: another file's copy of that name would
// replace the source itself (the link then leads to the copy). It is
// refused; the link's own copy is written.
TEST_F(WriteRunSafetyTest, ACopyIsNeverWrittenOverTheFileOfAnotherSource) {
  WriteFile(Out("a.mp4"), SyntheticVideo(3000, StandardMoov()));
  fs::create_symlink(Out("a.mp4"), Src("linked.mp4"));
  const Bytes before = ReadFile(Out("a.mp4"));
  AddLoaded(LoadVideo(Src("linked.mp4")), "linked.mp4");
  fs::create_directories(dir_.Path() / "other");
  const std::string other = (dir_.Path() / "other" / "a.mp4").string();
  WriteFile(other, SyntheticVideo(5000, StandardMoov()));
  AddLoaded(LoadVideo(other), "a.mp4");
  ProcessAllFiles();
  EXPECT_EQ(ReadFile(Out("a.mp4")), before);
  EXPECT_EQ(host_.MarkedSuccess, std::vector<int32_t>{0});
  ASSERT_EQ(host_.ErrorLog.size(), 1u) << ::testing::PrintToString(host_.ErrorLog);
  EXPECT_EQ(host_.ErrorLog[0], "a.mp4     ERROR: not written: the destination is the file of another loaded source");
  EXPECT_EQ(OutNames(), (std::vector<std::string>{"a.mp4", "linked.mp4"}));
}

// A read-only target folder: every copy fails with the reason, nothing is
// written, no source changes.
TEST_F(WriteRunSafetyTest, AReadOnlyTargetFolderFailsEveryCopy) {
  AddVideo("a.mp4");
  AddPhoto("b.jpg");
  const std::string a = Sha256(Src("a.mp4")), b = Sha256(Src("b.jpg"));
  TMountedFolder ro(Out(""), "size=1m", MS_RDONLY);
  if (!ro.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
  ProcessAllFiles();
  EXPECT_EQ(host_.MarkedSuccess, std::vector<int32_t>{});
  ASSERT_EQ(host_.ErrorLog.size(), 2u) << ::testing::PrintToString(host_.ErrorLog);
  EXPECT_EQ(host_.ErrorLog[0].rfind("a.mp4     ERROR: not written: cannot create a file in ", 0), 0u) << host_.ErrorLog[0];
  EXPECT_EQ(host_.ErrorLog[1].rfind("b.jpg     ERROR: not written: cannot create a file in ", 0), 0u) << host_.ErrorLog[1];
  for (const std::string& line : host_.ErrorLog)
    EXPECT_NE(line.find("Read-only file system"), std::string::npos) << line;
  EXPECT_EQ(OutNames(), std::vector<std::string>{});
  EXPECT_EQ(Sha256(Src("a.mp4")), a);
  EXPECT_EQ(Sha256(Src("b.jpg")), b);
}

// Photos into a target folder that fills up during the run (a tmpfs of four
// pages, made ahead on workers): each copy stands proven under its name or
// failed with "No space left on device" and left nothing; the sources are
// as they were.
TEST_F(WriteRunSafetyTest, PhotosIntoATargetThatFillsUpLeaveOnlyProvenCopies) {
  std::vector<std::string> names, sums;
  for (int i = 0; i < 8; ++i) {
    names.push_back("p" + std::to_string(i) + ".jpg");
    AddPhoto(names.back());
    sums.push_back(Sha256(Src(names.back())));
  }
  TMountedFolder full(Out(""), "size=16k");
  if (!full.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
  ProcessAllFiles();
  EXPECT_FALSE(host_.MarkedSuccess.empty());
  EXPECT_FALSE(host_.ErrorLog.empty());
  std::vector<std::string> marked;
  for (int32_t id : host_.MarkedSuccess) marked.push_back(names[size_t(id)]);
  EXPECT_EQ(OutNames(), marked);  // no temporary, no unproven copy
  for (const std::string& line : host_.ErrorLog)
    EXPECT_NE(line.find("No space left on device"), std::string::npos) << line;
  EXPECT_EQ(host_.MarkedSuccess.size() + host_.ErrorLog.size(), names.size());
  // What stands there is the whole copy, read back by a stranger.
  for (const std::string& n : marked)
    EXPECT_EQ(Shell("exiftool -s -s -s -DateTimeOriginal " + Quote(Out(n))), "2021:03:04 12:34:56\n") << n;
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(Sha256(Src(names[i])), sums[i]) << names[i];
}

// A revert into a folder too small for it fails with the reason and leaves
// nothing there; the copy it reads stays as it was.
TEST_F(WriteRunSafetyTest, ARevertIntoAFullFolderLeavesNothing) {
  WriteFile(Src("a.mp4"), SyntheticVideo(300000, StandardMoov()));
  AddLoaded(LoadVideo(Src("a.mp4")), "a.mp4").NewTime.Value = Utc(2021, 3, 4, 12, 34, 56);
  list_[0].TimeChanged = true;
  ProcessAllFiles();
  ASSERT_EQ(host_.MarkedSuccess, std::vector<int32_t>{0});
  auto copy = LoadVideo(Out("a.mp4"));
  ASSERT_TRUE(copy && copy->HasPRIM && copy->MoovIsLast);
  const std::string before = Sha256(Out("a.mp4"));
  const std::string back = (dir_.Path() / "back").string();
  fs::create_directories(back);
  TMountedFolder full(back, "size=64k");
  if (!full.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs";
  copy->DestName = back + "/a.mp4";
  std::string error;
  EXPECT_FALSE(WriteBackMP4Copy(*copy, &error));
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_empty(back));
  EXPECT_EQ(Sha256(Out("a.mp4")), before);
}

}  // namespace
