// Loading never raises: a file whose bytes cannot be read (an I/O error in
// the middle of its boxes, no permission) is left out with its name and the
// reason, and the next file loads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>

#include "model/MyTypes.h"
#include "platform/WholeReadWrite.h"
#include "support/ScratchDir.h"

namespace {

std::string Fixture(const char* name) { return std::string(VELTRANO_TEST_DATA) + "/" + name; }

// The file whose reads fail past gFailFrom, by inode.
std::atomic<ino_t> gFailInode{0};
std::atomic<int64_t> gFailFrom{0};

int FailPastOffset(int fd, int64_t offset, size_t count) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_ino != gFailInode.load()) return 0;
  return offset + int64_t(count) > gFailFrom.load() ? EIO : 0;
}

struct TReadFault {
  TReadFault(const std::string& name, int64_t from) {
    struct stat st {};
    EXPECT_EQ(::stat(name.c_str(), &st), 0);
    gFailInode = st.st_ino;
    gFailFrom = from;
    SetReadFaultHook(&FailPastOffset);
  }
  ~TReadFault() { SetReadFaultHook(nullptr); }
};

TEST(LoadReadError, AnIOErrorInsideTheBoxesLeavesTheFileOutWithItsNameAndReason) {
  TScratchDir dir;
  const std::string bad = dir.File("pulled_card.mp4"), good = dir.File("good.mp4");
  std::filesystem::copy_file(Fixture("h264_aac.mp4"), bad);
  std::filesystem::copy_file(Fixture("h264_aac.mp4"), good);
  const auto size = int64_t(std::filesystem::file_size(bad));
  // Early in the file (the box headers), in the middle and near its end.
  for (int64_t from : {int64_t(40), size / 2, size - 200}) {
    SCOPED_TRACE(from);
    TReadFault fault(bad, from);
    TMP4File file;
    std::string failure;
    bool loaded = true;
    EXPECT_NO_THROW(loaded = file.LoadFile(bad, &failure));
    EXPECT_FALSE(loaded);
    EXPECT_NE(failure.find(bad), std::string::npos) << failure;
    EXPECT_NE(failure.find("Input/output error"), std::string::npos) << failure;
    EXPECT_EQ(file.Source, nullptr);

    TMP4File other;
    ASSERT_TRUE(other.LoadFile(good));
    EXPECT_TRUE(other.HasMoovAndMdat);
  }
}

TEST(LoadReadError, AFileWithoutReadPermissionIsLeftOutWithTheReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TScratchDir dir;
  const std::string name = dir.File("locked.mp4");
  std::filesystem::copy_file(Fixture("h264_aac.mp4"), name);
  ASSERT_EQ(::chmod(name.c_str(), 0), 0);
  TMP4File file;
  std::string failure;
  EXPECT_FALSE(file.LoadFile(name, &failure));
  EXPECT_NE(failure.find(name), std::string::npos) << failure;
  EXPECT_NE(failure.find("Permission denied"), std::string::npos) << failure;
}

}  // namespace

namespace {

TEST(LoadReadError, AFolderNamedAsAVideoIsLeftOutWithTheReason) {
  TScratchDir dir;
  const std::string name = dir.File("folder.mp4");
  std::filesystem::create_directory(name);
  TMP4File file;
  std::string failure;
  EXPECT_FALSE(file.LoadFile(name, &failure));
  EXPECT_NE(failure.find(name), std::string::npos) << failure;
  EXPECT_NE(failure.find("Is a directory"), std::string::npos) << failure;
}

}  // namespace
