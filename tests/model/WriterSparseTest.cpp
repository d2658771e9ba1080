// The block copy keeps the holes of a sparse source and the copy still
// proves equal: holes read as zeros on both sides.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WriterTestUtil.h"
#include "model/MP4Writing_Main.h"

namespace {

using namespace writertest;

TEST(WriterSparse, ASparseSourceGivesASparseCopyThatProvesEqual) {
  TTempDir dir;
  TFakeHost host;
  TScopedHost scope(host);
  const std::string src = dir / "sparse.mp4";
  // ftyp, an mdat of 64 MiB that is a hole but for 4 KiB of data in its
  // middle, then the moov.
  const uint64_t payload = 64u << 20;
  Bytes head = Cat({Ftyp()});
  BE(head, 8 + payload, 4);
  Chars(head, "mdat");
  const Bytes moov = StandardMoov();
  {
    int fd = ::open(src.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
    const Bytes data(4096, 0x5A);
    ASSERT_EQ(::pwrite(fd, data.data(), data.size(), off_t(head.size() + payload / 2)), 4096);
    ASSERT_EQ(::pwrite(fd, moov.data(), moov.size(), off_t(head.size() + payload)), ssize_t(moov.size()));
    ::close(fd);
  }
  struct stat s {};
  ASSERT_EQ(::stat(src.c_str(), &s), 0);
  if (uint64_t(s.st_blocks) * 512 > payload / 2) GTEST_SKIP() << "the file system keeps no holes";

  auto f = LoadVideo(src);
  ASSERT_TRUE(f);
  f->DestName = dir / "copy.mp4";
  ASSERT_TRUE(CopyVideo(*f)) << (host.ErrorLog.empty() ? "" : host.ErrorLog[0]);
  struct stat c {};
  ASSERT_EQ(::stat(f->DestName.c_str(), &c), 0);
  EXPECT_GT(c.st_size, s.st_size);  // the source, then the new moov
  // About as many blocks as the source (du), not the 64 MiB of the hole.
  EXPECT_LT(uint64_t(c.st_blocks) * 512, uint64_t(s.st_blocks) * 512 + (1u << 20));
  // Every byte of the source stands in the copy (cmp reads holes as zeros)
  // but for the two renamed types.
  const std::string out = Shell("cmp -l -n " + std::to_string(s.st_size) + " " + Quote(src) + " " +
                                Quote(f->DestName) + " | wc -l");
  EXPECT_EQ(std::stoi(out), 8);
  auto copy = LoadVideo(f->DestName);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->SizeMatches);
}

}  // namespace
