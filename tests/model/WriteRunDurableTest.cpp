// A copy is reported good only once it stands durable under its name: the
// flush, the file times (futimens), the rename and the folder sync each
// fail the copy with their message, with no OK line, no mark and nothing
// under the destination name, for videos and photos alike. Two runs into
// one folder leave each other's live temporaries alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cerrno>
#include <mutex>
#include <string>

#include "WriterTestUtil.h"
#include "model/MP4Writing_Main.h"
#include "platform/RuntimeText.h"
#include "platform/WholeReadWrite.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

std::mutex gMutex;
std::string gFailDest;  // the destination whose step fails
TDurableStep gFailStep = TDurableStep::Rename;
TFakeHost* gHost = nullptr;
std::vector<std::string> gSynced;       // the destinations whose folder sync ran
std::vector<std::string> gShownEarly;   // ... of them, those whose OK line was shown before it

int FailOneStep(TDurableStep step, const std::string& dest) {
  std::lock_guard<std::mutex> lock(gMutex);
  if (step == TDurableStep::FolderSync && gHost) {
    gSynced.push_back(dest);
    const std::string base = fs::path(dest).filename().string();
    for (const std::string& line : gHost->SuccessLog)
      if (line.rfind(base, 0) == 0) gShownEarly.push_back(dest);
  }
  // Each copy syncs its folder after its own rename, on whichever thread
  // committed it: the failing sync is the one made for the failing copy.
  return step == gFailStep && dest == gFailDest ? EIO : 0;
}

class WriteRunDurableTest : public TRunFolderTest {
 protected:
  void TearDown() override {
    SetDurableFaultHook(nullptr);
    gHost = nullptr;
  }
  TMP4File& AddVideo(const std::string& name) {
    WriteFile(Src(name), SyntheticVideo(3000, StandardMoov()));
    auto f = LoadVideo(Src(name));
    EXPECT_TRUE(f);
    return WithTime(AddLoaded(std::move(f), name));
  }
  TMP4File& AddPhoto(const std::string& name) {
    fs::copy_file(std::string(VELTRANO_TEST_DATA) + "/photo_gps_portrait.jpg", Src(name));
    return WithTime(LoadAndAdd(name));
  }
  static TMP4File& WithTime(TMP4File& f) {
    f.NewTime.Value = Utc(2021, 3, 4, 12, 34, 56);
    f.TimeChanged = true;
    return f;
  }
  static bool HasLine(const std::vector<std::string>& log, const std::string& start, const std::string& part) {
    for (const std::string& line : log)
      if (line.rfind(start, 0) == 0 && line.find(part) != std::string::npos) return true;
    return false;
  }
};

TEST_F(WriteRunDurableTest, AFailedStepFailsTheCopyWithItsMessage) {
  struct Case {
    TDurableStep Step;
    const char* Message;
  };
  const Case cases[] = {{TDurableStep::Flush, "cannot flush the copy of "},
                        {TDurableStep::FileTimes, "cannot set the file times of "},
                        {TDurableStep::Rename, "cannot rename the copy to its destination name "},
                        {TDurableStep::FolderSync, "cannot sync the folder of "}};
  for (const char* failing : {"b.mp4", "e.jpg"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(failing) + " " + c.Message);
      list_.Clear();
      fs::remove_all(dir_.Path() / "src");
      fs::remove_all(dir_.Path() / "out");
      fs::create_directories(dir_.Path() / "src");
      fs::create_directories(dir_.Path() / "out");
      host_ = TFakeHost();
      host_.Files = &list_;
      AddVideo("a.mp4");
      AddVideo("b.mp4");
      AddPhoto("c.jpg");
      AddPhoto("d.jpg");
      AddPhoto("e.jpg");
      AddPhoto("f.jpg");
      gFailDest = Out(failing);
      gFailStep = c.Step;
      SetDurableFaultHook(&FailOneStep);
      ProcessAllFiles();
      SetDurableFaultHook(nullptr);

      EXPECT_TRUE(HasLine(host_.ErrorLog, std::string(failing) + "     ERROR: ",
                          c.Message + Out(failing) + ": Input/output error"))
          << ::testing::PrintToString(host_.ErrorLog);
      EXPECT_FALSE(HasLine(host_.SuccessLog, failing, "OK:")) << ::testing::PrintToString(host_.SuccessLog);
      EXPECT_FALSE(fs::exists(Out(failing)));
      std::vector<std::string> expected;
      for (const char* n : {"a.mp4", "b.mp4", "c.jpg", "d.jpg", "e.jpg", "f.jpg"})
        if (std::string(n) != failing) expected.push_back(n);
      EXPECT_EQ(OutNames(), expected);  // and no temporary left
      EXPECT_EQ(host_.MarkedSuccess.size(), expected.size());
      for (const std::string& n : expected) {
        EXPECT_TRUE(HasLine(host_.SuccessLog, n, "OK: Copied/Validated")) << n;
        // The new time as the copy's file times, set before its rename.
        struct stat st {};
        ASSERT_EQ(::stat(Out(n).c_str(), &st), 0);
        EXPECT_EQ(double(st.st_mtim.tv_sec), std::round(DayCountToUnixSeconds(Utc(2021, 3, 4, 12, 34, 56))))
            << n;
      }
    }
  }
}

TEST_F(WriteRunDurableTest, NoOKLineBeforeTheFolderIsSynced) {
  AddVideo("a.mp4");
  AddPhoto("b.jpg");
  AddPhoto("c.jpg");
  AddPhoto("d.jpg");
  AddVideo("e.mp4");
  gFailDest.clear();
  gSynced.clear();
  gShownEarly.clear();
  gHost = &host_;
  // The hook reads the success lines from the threads that commit photos.
  host_.SuccessLogLock = &gMutex;
  SetDurableFaultHook(&FailOneStep);
  ProcessAllFiles();
  SetDurableFaultHook(nullptr);
  host_.SuccessLogLock = nullptr;
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{});
  ASSERT_EQ(host_.SuccessLog.size(), 6u);
  // Each copy's folder was synced (the photos made ahead may share one sync)...
  EXPECT_GE(gSynced.size(), 3u);
  EXPECT_LE(gSynced.size(), 5u);
  // ... and none was reported good before.
  EXPECT_EQ(gShownEarly, std::vector<std::string>{});
}

// Another run writing into the same folder holds its temporary locked: this
// run leaves it, removes a real leftover, and both copies stand proven.
TEST_F(WriteRunDurableTest, TwoRunsIntoOneFolder) {
  AddVideo("a.mp4");
  AddPhoto("b.jpg");
  WriteFile(Out(".veltrano-Left01.part"), Bytes{1, 2, 3});
  TTempCopy other(Out("other.mp4"));
  const Bytes otherBytes{9, 8, 7, 6};
  ASSERT_TRUE(WriteFull(other.Fd(), otherBytes.data(), otherBytes.size()));
  const std::string otherTemp = fs::path(other.Name()).filename().string();
  ProcessAllFiles();
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{});
  EXPECT_TRUE(HasLine(host_.SuccessLog, "Removed the leftover temporary file .veltrano-Left01.part", ""));
  EXPECT_FALSE(HasLine(host_.SuccessLog, "Removed the leftover temporary file " + otherTemp, ""));
  EXPECT_EQ(OutNames(), (std::vector<std::string>{otherTemp, "a.mp4", "b.jpg"}));
  std::string why;
  ASSERT_TRUE(other.Commit(&why)) << why;
  EXPECT_EQ(ReadFile(Out("other.mp4")), otherBytes);
}

}  // namespace
