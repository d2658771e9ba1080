// The write-all run on the host interface, and the faults a run must survive:
// a stop in the middle of a copy, a full target, a destination that is the
// source, a source gone since loading.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cmath>

#include "WriterTestUtil.h"
#include "model/MP4Writing_Main.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

const char* kErrorDialog = "There was at least one error. Review the Process logs, Errors..";
const char* kGoReason = "Button disabled while processing. Esc stops process";

class WriterRunTest : public TRunFolderTest {
 protected:
  // A source of about `mdat` bytes (3 copy blocks for 300000), loaded and
  // given its destination in the out folder.
  TMP4File& AddSource(const std::string& name, size_t mdat = 300000) {
    WriteFile(Src(name), SyntheticVideo(mdat, StandardMoov()));
    auto f = LoadVideo(Src(name));
    EXPECT_TRUE(f);
    return AddLoaded(std::move(f), name);
  }
  void ExpectRunEnded() {
    EXPECT_EQ(host_.BusyStates, (std::vector<bool>{true, false}));
    ASSERT_EQ(host_.GoStates.size(), 2u);
    EXPECT_FALSE(host_.GoStates[0].Enabled);
    EXPECT_EQ(host_.GoStates[0].Reason, kGoReason);
    EXPECT_TRUE(host_.GoStates[1].Enabled);
    EXPECT_EQ(host_.GoStates[1].Reason, "");
    ASSERT_FALSE(host_.SuccessLog.empty());
    EXPECT_EQ(host_.SuccessLog.back(), "FINISHED");
    ASSERT_FALSE(host_.MainGridStates.empty());
    EXPECT_TRUE(host_.MainGridStates.back());
    EXPECT_EQ(host_.InfoDialogs.size(), host_.ErrorLog.empty() ? 0u : 1u);
    if (!host_.InfoDialogs.empty()) {
      EXPECT_EQ(host_.InfoDialogs[0].Text, kErrorDialog);
      EXPECT_FALSE(host_.InfoDialogs[0].WithCheck);
    }
  }

};

TEST_F(WriterRunTest, WritesEveryFileAndMarksTheProcessList) {
  AddSource("a.mp4");
  AddSource("b.mp4", 1000);
  host_.CurrentID = 1;
  ProcessAllFiles();
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{});
  EXPECT_EQ(host_.SuccessLog,
            (std::vector<std::string>{"a.mp4\n\r     OK: Copied/Validated, standard moov->free replacement",
                                      "b.mp4\n\r     OK: Copied/Validated, standard moov->free replacement",
                                      "FINISHED"}));
  EXPECT_EQ(host_.MarkedSuccess, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(OutNames(), (std::vector<std::string>{"a.mp4", "b.mp4"}));
  EXPECT_EQ(host_.ClearLogCalls, 1);
  EXPECT_EQ(host_.PhotoViewClears, 2);
  EXPECT_EQ(host_.CurrentFileSets, std::vector<int32_t>{1});
  EXPECT_EQ(host_.FinishedDialogCalls, 1);
  ExpectRunEnded();
}

// Each file's CopyValidated follows its own copy when the list loses a file
// during the run and the others move up: the first one's removal leaves the
// second at the first place and the third past the end of the list.
TEST_F(WriterRunTest, CopyValidatedFollowsEachFileWhenTheListChangesDuringTheRun) {
  AddSource("a.mp4", 1000);
  TMP4File& b = AddSource("b.mp4", 1000);
  TMP4File& c = AddSource("c.mp4", 1000);
  TMP4File& d = AddSource("d.mp4", 1000);
  fs::create_directory(Out("c.mp4"));  // c's copy cannot take its name
  host_.OnMarkedSuccess = [&](int32_t id) {
    if (id == 0) list_.Delete(0);
  };
  ProcessAllFiles();
  EXPECT_EQ(host_.MarkedSuccess, (std::vector<int32_t>{0, 1, 3}));
  ASSERT_EQ(list_.Count(), 3u);
  EXPECT_TRUE(b.CopyValidated);
  EXPECT_FALSE(c.CopyValidated);
  EXPECT_TRUE(d.CopyValidated);
}

// A run first removes the temporary files an earlier stopped run left in
// its target folder, and nothing else.
TEST_F(WriterRunTest, LeftoverTemporaryFilesOfAnEarlierRunAreRemoved) {
  AddSource("a.mp4", 1000);
  WriteFile(Out(".veltrano-AbC123.part"), Bytes{1, 2});
  WriteFile(Out(".veltrano-notes.txt"), Bytes{3});
  WriteFile(Src("keep.part"), Bytes{4});
  ASSERT_EQ(::symlink(Src("keep.part").c_str(), Out(".veltrano-link00.part").c_str()), 0);
  ProcessAllFiles();
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{});
  EXPECT_EQ(OutNames(), (std::vector<std::string>{".veltrano-link00.part", ".veltrano-notes.txt", "a.mp4"}));
  ASSERT_EQ(host_.SuccessLog.size(), 3u);
  EXPECT_EQ(host_.SuccessLog[0], "Removed the leftover temporary file .veltrano-AbC123.part from " +
                                     (dir_.Path() / "out").string());
  EXPECT_EQ(ReadFile(Src("keep.part")), Bytes{4});
}

TEST_F(WriterRunTest, EscDuringTheSecondOfThreeFiles) {
  AddSource("a.mp4");
  AddSource("b.mp4");
  AddSource("c.mp4");
  // Each source takes three block reads, each after one Esc query: the fifth
  // query falls in the second block of the second file.
  host_.EscAfterCalls = 4;
  const std::string before = Sha256(Src("b.mp4"));
  ProcessAllFiles();
  EXPECT_EQ(host_.SuccessLog,
            (std::vector<std::string>{"a.mp4\n\r     OK: Copied/Validated, standard moov->free replacement",
                                      "FINISHED"}));
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{"b.mp4     ERROR: copy stopped by Esc, not written"});
  EXPECT_EQ(host_.StatusTexts, std::vector<std::string>{"Writing stopped by Esc..."});
  EXPECT_FALSE(host_.Stop);  // honoured and cleared
  EXPECT_EQ(host_.MarkedSuccess, std::vector<int32_t>{0});
  EXPECT_EQ(OutNames(), std::vector<std::string>{"a.mp4"});  // no partial file, c not written
  EXPECT_EQ(Sha256(Src("b.mp4")), before);
  ExpectRunEnded();
}

TEST_F(WriterRunTest, EmptyListFinishesWithTheDialog) {
  ProcessAllFiles();
  EXPECT_EQ(host_.ClearLogCalls, 1);
  EXPECT_EQ(host_.SuccessLog, std::vector<std::string>{"FINISHED"});
  EXPECT_EQ(host_.FinishedDialogCalls, 1);
  EXPECT_TRUE(host_.OptionSets.empty());
  ExpectRunEnded();
}

TEST_F(WriterRunTest, FinishedDialogCanBeSuppressed) {
  host_.FinishedDialogAnswer = true;  // "Do not show again." ticked
  ProcessAllFiles();
  EXPECT_EQ(host_.OptionSets,
            (std::vector<std::pair<std::string, bool>>{{"optcbDontShowProcessFinishedDialog", true}}));
  TFakeHost again;
  again.Files = &list_;
  again.Options["optcbDontShowProcessFinishedDialog"] = true;
  TScopedHost scope(again);
  ProcessAllFiles();
  EXPECT_EQ(again.FinishedDialogCalls, 0);
}

TEST_F(WriterRunTest, NothingHappensWithoutListOrTargetFolder) {
  host_.PrecheckResult = false;
  AddSource("a.mp4", 100);
  ProcessAllFiles();
  EXPECT_EQ(host_.ClearLogCalls, 0);
  EXPECT_TRUE(host_.GoStates.empty());
  EXPECT_TRUE(OutNames().empty());
  host_.Files = nullptr;
  host_.PrecheckResult = true;
  ProcessAllFiles();
  EXPECT_EQ(host_.PrecheckCalls, 1);
  EXPECT_TRUE(host_.GoStates.empty());
}

TEST_F(WriterRunTest, AStopLeftFromBeforeDoesNotStopTheRun) {
  AddSource("a.mp4", 100);
  host_.Stop = true;
  ProcessAllFiles();
  EXPECT_EQ(OutNames(), std::vector<std::string>{"a.mp4"});
  EXPECT_TRUE(host_.StatusTexts.empty());
}

// A destination that is the source under another name: refused, logged,
// the source unchanged, nothing written, and the run goes on.
TEST_F(WriterRunTest, DestinationThatIsTheSourceIsRefused) {
  struct Case { const char* name; void (*make)(const std::string& src, const std::string& link); bool dotdot; };
  const std::vector<Case> cases = {
      {"symlink", [](const std::string& s, const std::string& l) { fs::create_symlink(s, l); }, false},
      {"hard link", [](const std::string& s, const std::string& l) { fs::create_hard_link(s, l); }, false},
      {"dot-dot path", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& e : fs::directory_iterator(dir_.Path() / "out")) fs::remove(e.path());
    list_.Clear();
    host_ = TFakeHost();
    host_.Files = &list_;
    TMP4File& f = AddSource("a.mp4");
    AddSource("b.mp4", 100);
    if (c.make) c.make(Src("a.mp4"), Out("a.mp4"));
    if (c.dotdot) f.DestName = (dir_.Path() / "out" / ".." / "src" / "a.mp4").string();
    const std::string before = Sha256(Src("a.mp4"));
    auto outBefore = OutNames();
    ProcessAllFiles();
    EXPECT_EQ(Sha256(Src("a.mp4")), before);
    ASSERT_EQ(host_.ErrorLog.size(), 1u);
    EXPECT_EQ(host_.ErrorLog[0], "a.mp4     ERROR: not written: destination is the source file");
    EXPECT_TRUE(host_.LogContains("Destination file is same as source already exists.."));
    auto want = outBefore;
    want.push_back("b.mp4");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(OutNames(), want);
    EXPECT_EQ(host_.MarkedSuccess, std::vector<int32_t>{1});
    ExpectRunEnded();
  }
}

// A target that takes fewer bytes than the copy needs (a file-size limit as
// a full disk stands in): the copy fails, no partial file stays, the next
// file is written.
TEST_F(WriterRunTest, FullTargetLeavesNoPartialFile) {
  AddSource("a.mp4", 300000);
  AddSource("b.mp4", 1000);
  const std::string before = Sha256(Src("a.mp4"));
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 200000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  ProcessAllFiles();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  ASSERT_EQ(host_.ErrorLog.size(), 1u);
  EXPECT_EQ(host_.ErrorLog[0].rfind("a.mp4     ERROR: not written: ", 0), 0u) << host_.ErrorLog[0];
  EXPECT_EQ(OutNames(), std::vector<std::string>{"b.mp4"});
  EXPECT_EQ(Sha256(Src("a.mp4")), before);
  ExpectRunEnded();
}

// The same on a really full disk: a tmpfs of 1 MiB as the target folder
// (needs the right to mount; skipped without it).
TEST_F(WriterRunTest, FullTmpfsTargetLeavesNoPartialFile) {
  const std::string mnt = (dir_.Path() / "out").string();
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=1m") != 0) GTEST_SKIP() << "cannot mount a tmpfs";
  struct TUnmount {
    std::string path;
    ~TUnmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{mnt};
  AddSource("a.mp4", 1500000);
  AddSource("b.mp4", 1000);
  const std::string before = Sha256(Src("a.mp4"));
  ProcessAllFiles();
  ASSERT_EQ(host_.ErrorLog.size(), 1u);
  EXPECT_EQ(host_.ErrorLog[0].rfind("a.mp4     ERROR: not written: ", 0), 0u) << host_.ErrorLog[0];
  EXPECT_NE(host_.ErrorLog[0].find("No space left on device"), std::string::npos) << host_.ErrorLog[0];
  EXPECT_EQ(OutNames(), std::vector<std::string>{"b.mp4"});
  EXPECT_EQ(Sha256(Src("a.mp4")), before);
  ExpectRunEnded();
}

TEST_F(WriterRunTest, ASourceGoneSinceLoadingIsAnErrorAndTheRunGoesOn) {
  AddSource("a.mp4", 1000);
  AddSource("b.mp4", 1000);
  fs::remove(Src("a.mp4"));
  ProcessAllFiles();
  ASSERT_EQ(host_.ErrorLog.size(), 1u);
  EXPECT_EQ(host_.ErrorLog[0].rfind("a.mp4     ERROR: not written: ", 0), 0u) << host_.ErrorLog[0];
  EXPECT_EQ(OutNames(), std::vector<std::string>{"b.mp4"});
  ExpectRunEnded();
}

// File times go only to a copy written and proven in this run.
TEST_F(WriterRunTest, FileTimesOnlyOnProvenCopies) {
  const double newTime = Utc(2021, 3, 4, 12, 34, 56);
  TMP4File& a = AddSource("a.mp4", 1000);
  TMP4File& b = AddSource("b.mp4", 1000);
  for (TMP4File* f : {&a, &b}) {
    f->NewTime.Value = newTime;
    f->TimeChanged = true;
  }
  b.SizeMatches = false;                  // refused by the writer
  WriteFile(Out("b.mp4"), Bytes{1, 2, 3});  // a copy left from an earlier run
  struct stat before {};
  ASSERT_EQ(::stat(Out("b.mp4").c_str(), &before), 0);
  ProcessAllFiles();
  struct stat st {};
  ASSERT_EQ(::stat(Out("a.mp4").c_str(), &st), 0);
  EXPECT_EQ(int64_t(st.st_mtim.tv_sec), std::llround(DayCountToUnixSeconds(newTime)));
  ASSERT_EQ(::stat(Out("b.mp4").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(ReadFile(Out("b.mp4")), (Bytes{1, 2, 3}));
  ASSERT_EQ(host_.ErrorLog.size(), 1u);
  EXPECT_EQ(host_.ErrorLog[0].rfind("b.mp4     ERROR: not written: ", 0), 0u);

  // With the option ticked the proven copy keeps the time it was written at.
  host_ = TFakeHost();
  host_.Files = &list_;
  host_.Options["optcbDontChangeFileSystemTime"] = true;
  ProcessAllFiles();
  ASSERT_EQ(::stat(Out("a.mp4").c_str(), &st), 0);
  EXPECT_GT(st.st_mtim.tv_sec, std::llround(DayCountToUnixSeconds(newTime)) + 86400);
}

// A photo in the list whose source is gone is not written, and the log says
// so (photos are written like videos, so the failure is the missing file).
TEST_F(WriterRunTest, APhotoWhoseSourceIsGoneIsReportedAsNotWritten) {
  TMP4File& f = list_.Add(std::make_unique<TMP4File>());
  f.FileName = Src("p.jpg");
  f.DestName = Out("p.jpg");
  f.IsMP4 = false;
  ProcessAllFiles();
  ASSERT_EQ(host_.ErrorLog.size(), 1u);
  EXPECT_EQ(host_.ErrorLog[0].rfind("p.jpg     ERROR: not written: ", 0), 0u) << host_.ErrorLog[0];
  EXPECT_FALSE(fs::exists(Out("p.jpg")));
  EXPECT_TRUE(host_.MarkedSuccess.empty());
  ExpectRunEnded();
}

}  // namespace
