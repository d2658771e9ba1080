// A write run onto a folder that fills up: photos made ahead on worker
// threads and videos between them hold space at once, yet every repetition
// of the run copies and fails the same files as a run that wrote one file at
// a time would, names the destinations in its lines and leaves nothing but
// the good copies. The disk is a seam of the whole-count writes: a write
// that would take the folder past its room fails with ENOSPC.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "WriterTestUtil.h"
#include "model/MP4Writing_Main.h"
#include "platform/DurableFile.h"
#include "platform/WholeReadWrite.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

// The room of the folder `gFolder`: the bytes its files hold and the bytes
// of the writes allowed but maybe not yet landed may not pass gRoom.
std::mutex gDiskLock;
std::string gFolder;
int64_t gRoom = 0;
// The size a file (by name: each temporary has a name of its own) will have
// once an allowed write lands.
std::map<std::string, int64_t> gLanding;

// The regular files of the folder with their sizes. A listing that runs while
// another thread renames a file there may miss that file (readdir leaves it
// open whether a renamed entry is seen), so the folder is listed until two
// listings in a row agree.
std::map<std::string, int64_t> FolderFiles() {
  const auto list = [] {
    std::map<std::string, int64_t> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(gFolder, ec)) {
      struct stat st {};
      if (::lstat(e.path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) files[e.path().string()] = st.st_size;
    }
    return files;
  };
  std::map<std::string, int64_t> files = list();
  for (int i = 0; i < 1000; ++i) {
    std::map<std::string, int64_t> again = list();
    if (again == files) break;
    files = std::move(again);
  }
  return files;
}

int FullDisk(int fd, size_t count) {
  char link[64];
  char path[4096] = {};
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, path, sizeof path - 1);
  const std::string name(path, n > 0 ? size_t(n) : 0);
  if (name.rfind(gFolder + "/", 0) != 0) return 0;
  std::lock_guard<std::mutex> lock(gDiskLock);
  int64_t used = 0;
  std::map<std::string, int64_t> landing;
  for (const auto& [file, onDisk] : FolderFiles()) {
    int64_t size = onDisk;
    if (const auto it = gLanding.find(file); it != gLanding.end() && it->second > size) {
      landing.insert(*it);  // still on its way
      size = it->second;
    }
    used += size;
  }
  gLanding = std::move(landing);  // files gone or written out are forgotten
  if (used + int64_t(count) > gRoom) return ENOSPC;
  struct stat st {};
  if (::fstat(fd, &st) == 0)
    gLanding[name] = (gLanding.count(name) ? gLanding[name] : int64_t(st.st_size)) + int64_t(count);
  return 0;
}

class FullFolderRunTest : public TRunFolderTest {
 protected:
  void TearDown() override { SetWriteFaultHook(nullptr); }
  void AddFile(const std::string& name) {
    if (name.ends_with(".mp4")) {
      WriteFile(Src(name), SyntheticVideo(1000, StandardMoov()));
    } else {
      const char* from = name[0] == 's' ? "photo_gps_portrait.jpg" : "photo_canon_40d_100x68.jpg";
      fs::copy_file(std::string(VELTRANO_TEST_DATA) + "/" + from, Src(name));
    }
    auto f = std::make_unique<TMP4File>();
    ASSERT_TRUE(f->LoadFile(Src(name)));
    f->NewTime.Value = Utc(2021, 3, 4, 12, 34, 56);
    f->TimeChanged = true;
    AddLoaded(std::move(f), name);
  }
  // The run from an empty destination folder.
  void Run() {
    fs::remove_all(dir_.Path() / "out");
    fs::create_directories(dir_.Path() / "out");
    host_ = TFakeHost();
    host_.Files = &list_;
    ProcessAllFiles();
  }
};

// Large photos (p), small photos (s) and videos (v): the room holds the
// first three large photos, the first video and one small photo.
TEST_F(FullFolderRunTest, EveryRepetitionCopiesAndFailsTheSameFiles) {
  const std::vector<std::string> names = {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "v5.mp4",
                                          "p6.jpg", "s7.jpg", "p8.jpg", "v9.mp4", "s10.jpg"};
  for (const std::string& n : names) AddFile(n);
  // The size of each copy, from a run with room enough.
  Run();
  ASSERT_EQ(host_.ErrorLog, std::vector<std::string>{});
  std::map<std::string, int64_t> size;
  for (const std::string& n : names) size[n] = int64_t(fs::file_size(Out(n)));
  ASSERT_LT(size["v5.mp4"] + size["s7.jpg"] + 200, size["p4.jpg"]);
  gFolder = (dir_.Path() / "out").string();
  gRoom = size["p1.jpg"] + size["p2.jpg"] + size["p3.jpg"] + size["v5.mp4"] + size["s7.jpg"] + 200;
  // One file at a time: a copy stands when it fits beside those before it.
  std::vector<std::string> good;
  int64_t used = 0;
  for (const std::string& n : names)
    if (used + size[n] <= gRoom) {
      good.push_back(n);
      used += size[n];
    }
  ASSERT_EQ(good, (std::vector<std::string>{"p1.jpg", "p2.jpg", "p3.jpg", "v5.mp4", "s7.jpg"}));
  std::vector<std::string> sortedGood = good;
  std::sort(sortedGood.begin(), sortedGood.end());

  SetWriteFaultHook(&FullDisk);
  std::vector<std::string> firstErrors;
  for (int repetition = 0; repetition < 5; ++repetition) {
    SCOPED_TRACE(repetition);
    Run();
    std::vector<int32_t> marked;
    for (size_t i = 0; i < names.size(); ++i)
      if (std::find(good.begin(), good.end(), names[i]) != good.end()) marked.push_back(int32_t(i));
    EXPECT_EQ(host_.MarkedSuccess, marked);
    EXPECT_EQ(OutNames(), sortedGood);  // no temporary, no copy that failed
    for (const std::string& n : names) {
      const bool ok = std::find(good.begin(), good.end(), n) != good.end();
      int okLines = 0, errorLines = 0;
      for (const std::string& line : host_.SuccessLog)
        okLines += line.rfind(n, 0) == 0 && line.find("     OK: Copied/Validated") != std::string::npos;
      for (const std::string& line : host_.ErrorLog)
        if (line.rfind(n + "     ERROR: ", 0) == 0) {
          ++errorLines;
          EXPECT_NE(line.find(Out(n) + ": No space left on device"), std::string::npos) << line;
          EXPECT_EQ(line.find(TDurableFile::kPrefix), std::string::npos) << line;
        }
      EXPECT_EQ(okLines, ok ? 1 : 0) << n;
      EXPECT_EQ(errorLines, ok ? 0 : 1) << n;
    }
    if (repetition == 0)
      firstErrors = host_.ErrorLog;
    else
      EXPECT_EQ(host_.ErrorLog, firstErrors);
  }
}

}  // namespace
