// The block copy between two open files: its steps, the stop key between
// them, the read-and-write way where the kernel does not copy between the two
// file systems, and a sparse end.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WriterTestUtil.h"
#include "model/MP4Writing_Main.h"

namespace {

using namespace writertest;

Bytes Pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + (i >> 11));
  return b;
}

struct TOpenPair {
  int Source = -1, Dest = -1;
  TOpenPair(const std::string& src, const std::string& dst)
      : Source(::open(src.c_str(), O_RDONLY | O_CLOEXEC)),
        Dest(::open(dst.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644)) {}
  ~TOpenPair() {
    ::close(Source);
    ::close(Dest);
  }
};

class WriterFileCopyTest : public ::testing::Test {
 protected:
  TTempDir dir_;
  TFakeHost host_;
  TScopedHost scope_{host_};
};

// 100 copy blocks: 50 steps of two blocks, each reported; Esc before the
// fourth step leaves three steps copied.
TEST_F(WriterFileCopyTest, StepsAreReportedAndEscStopsBetweenThem) {
  const Bytes bytes = Pattern(100 * 131072);
  WriteFile(dir_ / "src.bin", bytes);
  {
    TOpenPair p(dir_ / "src.bin", dir_ / "all.bin");
    EXPECT_EQ(CopyFileWithProgress(p.Dest, p.Source, int64_t(bytes.size()), "src", "all"), int64_t(bytes.size()));
  }
  EXPECT_EQ(ReadFile(dir_ / "all.bin"), bytes);
  EXPECT_EQ(host_.EscCalls, 50);
  ASSERT_EQ(host_.ProgressCalls.size(), 51u);
  EXPECT_EQ(host_.ProgressCalls[0].Status, "Copying");
  EXPECT_EQ(host_.ProgressCalls[49].Percent, 100);
  EXPECT_TRUE(host_.ProgressCalls.back().Clear);

  host_.EscCalls = 0;
  host_.EscAfterCalls = 3;
  TOpenPair p(dir_ / "src.bin", dir_ / "cut.bin");
  EXPECT_EQ(CopyFileWithProgress(p.Dest, p.Source, int64_t(bytes.size()), "src", "cut"), 3 * 2 * 131072);
  EXPECT_EQ(ReadFile(dir_ / "cut.bin"), Bytes(bytes.begin(), bytes.begin() + 3 * 2 * 131072));
}

// A source in memory (tmpfs) copied to the disk: where the kernel will not
// copy between them the bytes are read and written; either way they arrive.
TEST_F(WriterFileCopyTest, AcrossFileSystemsTheBytesArrive) {
  const std::string shm = "/dev/shm/veltrano-copy-" + std::to_string(::getpid());
  const Bytes bytes = Pattern(3 * 131072 + 17);
  WriteFile(shm, bytes);
  if (ReadFile(shm) != bytes) GTEST_SKIP() << "no /dev/shm";
  {
    TOpenPair p(shm, dir_ / "copy.bin");
    EXPECT_EQ(CopyFileWithProgress(p.Dest, p.Source, int64_t(bytes.size()), shm, "copy"), int64_t(bytes.size()));
  }
  ::unlink(shm.c_str());
  EXPECT_EQ(ReadFile(dir_ / "copy.bin"), bytes);
}

// A source that ends in a hole gives a copy of the full length.
TEST_F(WriterFileCopyTest, ATrailingHoleKeepsTheLength) {
  const std::string src = dir_ / "hole.bin";
  {
    int fd = ::open(src.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_EQ(::pwrite(fd, "abc", 3, 0), 3);
    ASSERT_EQ(::ftruncate(fd, 8 << 20), 0);
    ::close(fd);
  }
  TOpenPair p(src, dir_ / "copy.bin");
  EXPECT_EQ(CopyFileWithProgress(p.Dest, p.Source, 8 << 20, src, "copy"), 8 << 20);
  struct stat st {};
  ASSERT_EQ(::fstat(p.Dest, &st), 0);
  EXPECT_EQ(st.st_size, 8 << 20);
  Bytes c = ReadFile(dir_ / "copy.bin");
  EXPECT_EQ(std::string(c.begin(), c.begin() + 3), "abc");
  EXPECT_EQ(std::count(c.begin(), c.end(), 0), (8 << 20) - 3);
}

// A sparse source of 4 TiB: each step of about 88 GB is a hole, done in a
// few microseconds. The speed shown stays a speed, however fast the step.
TEST_F(WriterFileCopyTest, AStepFasterThanTheSpeedCanTellShowsTheHighestSpeed) {
  const std::string src = dir_ / "huge.bin";
  const int64_t size = int64_t(4) << 40;
  {
    int fd = ::open(src.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A file system that cannot tell its holes would have the copy read
    // 4 TiB of zeros.
    const bool sparse = ::ftruncate(fd, off_t(size)) == 0 && ::lseek(fd, 0, SEEK_HOLE) == 0;
    ::close(fd);
    if (!sparse) GTEST_SKIP() << "no sparse file of 4 TiB with holes told here";
  }
  TOpenPair p(src, dir_ / "copy.bin");
  EXPECT_EQ(CopyFileWithProgress(p.Dest, p.Source, size, src, "copy"), size);
  int copying = 0;
  for (const auto& r : host_.ProgressCalls)
    if (r.Status == "Copying") {
      ++copying;
      EXPECT_GE(r.MBps, 0) << "at " << r.Percent << "%";
    }
  EXPECT_EQ(copying, 50);
}

// A source shorter than the part to copy (changed since it was loaded) is
// a failure, not a short copy.
TEST_F(WriterFileCopyTest, ASourceShorterThanAskedIsAnError) {
  WriteFile(dir_ / "src.bin", Pattern(1000));
  TOpenPair p(dir_ / "src.bin", dir_ / "copy.bin");
  EXPECT_THROW(CopyFileWithProgress(p.Dest, p.Source, 2000, "src", "copy"), EStreamError);
}

}  // namespace
