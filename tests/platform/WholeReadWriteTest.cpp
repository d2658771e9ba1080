// Whole-count reads and writes: a read stops only where the file ends, and
// failures come back with their errno.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/WholeReadWrite.h"

// The cases write known bytes to unlinked temporary files or use descriptors that must fail, then
// compare results, contents and errno. Since the name is unlinked right after mkstemp, the file
// lives only as long as its descriptor. Fault hooks set in the last test stand in for disk errors
// and have to be cleared before the next size is tried.
TEST(WholeReadWrite, ReadsStopOnlyAtTheEndOfTheFile) {
  char name[] = "/tmp/veltrano-wholeio-XXXXXX";
  const int file = ::mkstemp(name);
  ASSERT_GE(file, 0);
  ::unlink(name);
  std::vector<unsigned char> bytes(5000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7);
  ASSERT_TRUE(WriteFull(file, bytes.data(), bytes.size()));
  struct Case { int64_t Offset; size_t Count; int64_t Got; };
  // With 5000 bytes in the file, asking for 10 at 4995 gives 5, while a start at or past the end
  // gives 0 and not an error.
  for (const Case& c : {Case{0, 5000, 5000}, Case{0, 6000, 5000}, Case{4995, 10, 5}, Case{1234, 100, 100},
                        Case{5000, 10, 0}, Case{7000, 10, 0}, Case{10, 0, 0}}) {
    SCOPED_TRACE(c.Offset);
    // The spare byte keeps got[c.Got] inside the vector even when the full count arrives.
    std::vector<unsigned char> got(c.Count + 1, 0xEE);
    ASSERT_EQ(ReadFullAt(file, got.data(), c.Count, c.Offset), c.Got);
    for (int64_t k = 0; k < c.Got; ++k) ASSERT_EQ(got[size_t(k)], bytes[size_t(c.Offset + k)]);
    EXPECT_EQ(got[size_t(c.Got)], 0xEE);  // nothing past what arrived
  }
  ::close(file);
}

TEST(WholeReadWrite, FailuresComeBackWithTheirErrno) {
  unsigned char buffer[16] = {};
  errno = 0;
  EXPECT_EQ(ReadFullAt(-1, buffer, sizeof buffer, 0), -1);
  EXPECT_EQ(errno, EBADF);
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  errno = 0;
  EXPECT_FALSE(WriteFull(full, buffer, sizeof buffer));
  EXPECT_EQ(errno, ENOSPC);
  ::close(full);
  EXPECT_TRUE(WriteFull(-1, buffer, 0));  // nothing to write is no failure
}

namespace {
int FailEveryRead(int, int64_t, size_t) { return EIO; }
int FailEveryWrite(int, size_t) { return ENOSPC; }
}  // namespace

// The whole file from its start whatever its size, and a read error as an
// error, never as a shorter file.
TEST(WholeReadWrite, WholeFileReadsEveryByteOrFails) {
  for (const size_t size : {size_t(0), size_t(1), size_t(4096), size_t(70001)}) {
    SCOPED_TRACE(size);
    char name[] = "/tmp/veltrano-wholeio-XXXXXX";
    const int file = ::mkstemp(name);
    ASSERT_GE(file, 0);
    ::unlink(name);
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 1);
    ASSERT_TRUE(WriteFull(file, bytes.data(), bytes.size()));
    // Stale contents show that the read replaces the vector and does not append, even for an empty
    // file.
    std::vector<uint8_t> got = {9, 9};
    ASSERT_TRUE(ReadWholeFd(file, got));
    EXPECT_EQ(got, bytes);
    std::string text = "left over";
    ASSERT_TRUE(ReadWholeFd(file, text));
    EXPECT_EQ(text, std::string(bytes.begin(), bytes.end()));
    // The checks under a hook are EXPECT, not ASSERT, so a failed one still reaches the line that
    // clears the hook.
    SetReadFaultHook(&FailEveryRead);
    errno = 0;
    EXPECT_FALSE(ReadWholeFd(file, got));
    EXPECT_EQ(errno, EIO);
    SetReadFaultHook(nullptr);
    SetWriteFaultHook(&FailEveryWrite);
    errno = 0;
    // Size 0 must succeed despite the hook, as there is nothing to write; the other sizes must
    // fail.
    EXPECT_EQ(WriteFull(file, bytes.data(), bytes.size()), bytes.empty());
    if (!bytes.empty()) {
      EXPECT_EQ(errno, ENOSPC);
    }
    SetWriteFaultHook(nullptr);
    ::close(file);
  }
  EXPECT_EQ(ErrnoText("Cannot read", "/a/b.jpg", EIO), "Cannot read /a/b.jpg: Input/output error");
}
