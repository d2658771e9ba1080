// Block compare: runs, merges across block borders, block counts and progress.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "model/CopyCompare.h"
#include "support/FakeHost.h"

namespace fs = std::filesystem;

namespace {

class CompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("veltrano-cmp-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& bytes) {
    auto p = (dir_ / name).string();
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return p;
  }
  static std::string Pattern(size_t n) {
    std::string s(n, '\0');
    std::mt19937 rng(7);
    for (auto& c : s) c = char(rng());
    return s;
  }
  // Bytes this process has had from read calls (all its threads).
  static uint64_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
      if (key == "rchar:") return value;
    return 0;
  }
  fs::path dir_;
};

// The compare found exactly these runs, each with the bytes of both files.
void ExpectRuns(const TFilecompare& cmp, const std::vector<std::pair<int64_t, int64_t>>& runs,
                const std::string& one, const std::string& two) {
  ASSERT_EQ(cmp.Diffs.size(), runs.size());
  EXPECT_EQ(cmp.DiffCount, runs.size());
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(cmp.Diffs[i].First, runs[i].first);
    EXPECT_EQ(cmp.Diffs[i].Last, runs[i].second);
    size_t len = size_t(runs[i].second - runs[i].first + 1);
    EXPECT_EQ(cmp.Diffs[i].Bytes1, one.substr(size_t(runs[i].first), len));
    EXPECT_EQ(cmp.Diffs[i].Bytes2, two.substr(size_t(runs[i].first), len));
  }
}

TEST_F(CompareTest, EqualFilesGiveNoRunsAndTrue) {
  auto data = Pattern(10000);
  auto a = Write("a", data), b = Write("b", data);
  TFilecompare cmp;
  EXPECT_TRUE(cmp.Compare(a, b, 4096));
  EXPECT_TRUE(cmp.Finished);
  EXPECT_TRUE(cmp.Diffs.empty());
  EXPECT_EQ(cmp.DiffCount, 0u);
}

TEST_F(CompareTest, RunsAreFoundMergedAndSplit) {
  struct Case { const char* name; std::vector<size_t> changed; std::vector<std::pair<int64_t, int64_t>> runs; };
  const std::vector<Case> cases = {
      {"one byte", {100}, {{100, 100}}},
      {"two with an equal byte between", {100, 102}, {{100, 100}, {102, 102}}},
      {"2+2 across a block border", {4094, 4095, 4096, 4097}, {{4094, 4097}}},
      {"type changes moov/mvhd", {4, 5, 6, 7, 12, 13, 14, 15}, {{4, 7}, {12, 15}}},
      {"last byte of the shorter file", {9999}, {{9999, 9999}}},
  };
  auto base = Pattern(10000);
  auto a = Write("a", base);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto mod = base;
    for (size_t i : c.changed) mod[i] = char(~mod[i]);
    auto b = Write("b", mod + "tail bytes beyond the shorter file");
    TFilecompare cmp;
    ASSERT_TRUE(cmp.Compare(a, b, 4096));
    ExpectRuns(cmp, c.runs, base, mod);
  }
}

// A file with holes against the same bytes written out, and against the same
// holes: holes compare as zeros, and a byte that differs inside a hole or
// inside the data is found at its exact offset, with compare blocks that
// line up with the file system's blocks and ones that do not.
TEST_F(CompareTest, HolesCompareAsZeros) {
  const size_t size = 8u << 20;
  const size_t data2 = 5u << 20;  // a second stretch of data
  std::string whole(size, '\0');
  const std::string head = Pattern(4096);
  whole.replace(0, head.size(), head);
  whole.replace(data2, head.size(), head);
  auto writeSparse = [&](const std::string& name) {
    const auto path = (dir_ / name).string();
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
    EXPECT_EQ(::pwrite(fd, head.data(), head.size(), off_t(data2)), ssize_t(head.size()));
    EXPECT_EQ(::ftruncate(fd, off_t(size)), 0);
    ::close(fd);
    return path;
  };
  const auto sparse = writeSparse("sparse");
  struct stat st {};
  ASSERT_EQ(::stat(sparse.c_str(), &st), 0);
  if (uint64_t(st.st_blocks) * 512 > size / 2) GTEST_SKIP() << "the file system keeps no holes";
  const auto sparse2 = writeSparse("sparse2");

  struct Case { const char* name; std::vector<size_t> changed; std::vector<std::pair<int64_t, int64_t>> runs; };
  const std::vector<Case> cases = {
      {"equal", {}, {}},
      {"two bytes in a hole", {3000001, 3000002}, {{3000001, 3000002}}},
      {"a byte in the data after a hole", {data2 + 10}, {{int64_t(data2 + 10), int64_t(data2 + 10)}}},
      {"where data ends and a hole starts", {4095, 4096}, {{4095, 4096}}},
      {"the last byte, in the trailing hole", {size - 1}, {{int64_t(size - 1), int64_t(size - 1)}}},
  };
  for (int32_t bs : {4096, 1000}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(bs));
      auto mod = whole;
      for (size_t i : c.changed) mod[i] = char(~mod[i]);
      auto dense = Write("dense", mod);
      TFilecompare cmp;
      ASSERT_TRUE(cmp.CompareRange(sparse, dense, bs, size));
      ExpectRuns(cmp, c.runs, whole, mod);
      // The other way round: the dense file is stream 1.
      ASSERT_TRUE(cmp.CompareRange(dense, sparse, bs, size));
      EXPECT_EQ(cmp.DiffCount, c.runs.size());
    }
    // Two files with the same holes: only their data is read.
    const uint64_t readBefore = BytesReadSoFar();
    TFilecompare cmp;
    ASSERT_TRUE(cmp.CompareRange(sparse, sparse2, bs, size));
    EXPECT_TRUE(cmp.Finished);
    EXPECT_EQ(cmp.DiffCount, 0u);
    EXPECT_LT(BytesReadSoFar() - readBefore, uint64_t(1) << 20);
  }
}

// A copy open for writing, compared with its source over several read chunks
// (the copy's next chunks are read while one is compared): each difference
// is found at its offset, also across block and chunk borders, in the last
// short block of the range, and nothing past the range counts. First with
// the copy's bytes still in the page cache only (not yet on the disk), then
// with them on the disk and dropped from the cache.
TEST_F(CompareTest, ACopyOpenForWritingComparesOverManyChunks) {
  const size_t length = (9u << 20) + 1234, mib4 = 4u << 20;
  struct Case { const char* name; std::vector<size_t> changed; std::vector<std::pair<int64_t, int64_t>> runs; };
  const std::vector<Case> cases = {
      {"equal", {}, {}},
      {"first byte", {0}, {{0, 0}}},
      {"across a chunk border", {mib4 - 2, mib4 - 1, mib4, mib4 + 1}, {{int64_t(mib4 - 2), int64_t(mib4 + 1)}}},
      {"in the third chunk and the last byte", {2 * mib4 + 17, length - 1},
       {{int64_t(2 * mib4 + 17), int64_t(2 * mib4 + 17)}, {int64_t(length - 1), int64_t(length - 1)}}},
      {"only past the range", {length, length + 100}, {}},
  };
  const std::string base = Pattern(length + 5000);
  const auto source = Write("source", base);
  const auto copyName = (dir_ / "copy").string();
  for (bool onDisk : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (onDisk ? ", on the disk" : ", in the cache"));
      std::string mod = base;
      for (size_t i : c.changed) mod[i] = char(~mod[i]);
      const int fd = ::open(copyName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(::pwrite(fd, mod.data(), mod.size(), 0), ssize_t(mod.size()));
      if (onDisk) {
        ASSERT_EQ(::fdatasync(fd), 0);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      }
      TFilecompare cmp;
      const bool ran = cmp.CompareRange(source, fd, copyName, 4096, length);
      ::close(fd);
      ASSERT_TRUE(ran);
      EXPECT_TRUE(cmp.Finished);
      ExpectRuns(cmp, c.runs, base, mod);
    }
  }
}

// The share of a file's pages in the page cache.
double CachedShare(int fd, size_t size) {
  void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) return 1.0;
  const size_t pages = (size + 4095) / 4096;
  std::vector<unsigned char> in(pages);
  size_t cached = 0;
  if (::mincore(map, size, in.data()) == 0)
    for (unsigned char c : in) cached += c & 1;
  ::munmap(map, size);
  return double(cached) / double(pages);
}

// A written copy is read back from the disk past the page cache: its pages,
// dropped before the compare, are not brought back into the cache by it.
TEST_F(CompareTest, AWrittenCopyIsReadPastThePageCache) {
  const size_t length = 6u << 20;
  const std::string base = Pattern(length);
  const auto source = Write("source", base);
  const auto copyName = (dir_ / "copy").string();
  const int fd = ::open(copyName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, base.data(), base.size(), 0), ssize_t(base.size()));
  ASSERT_EQ(::fdatasync(fd), 0);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  const double before = CachedShare(fd, length);
  const int direct = ::open(copyName.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT);
  if (direct >= 0) ::close(direct);
  if (direct < 0 || before > 0.1) {
    ::close(fd);
    GTEST_SKIP() << "no direct reads here, or the copy's pages could not be dropped";
  }
  TFilecompare cmp;
  const bool ran = cmp.CompareRange(source, fd, copyName, 4096, length);
  const double after = CachedShare(fd, length);
  ::close(fd);
  ASSERT_TRUE(ran);
  EXPECT_EQ(cmp.DiffCount, 0u);
  EXPECT_LT(after, before + 0.1);
}

TEST_F(CompareTest, ShorterFileIsStreamOne) {
  auto a = Write("long", "moov-and-more");
  auto b = Write("short", "free-and");
  TFilecompare cmp;
  ASSERT_TRUE(cmp.Compare(a, b, 4096));
  EXPECT_EQ(cmp.ShorterName, b);
  ASSERT_EQ(cmp.Diffs.size(), 1u);
  EXPECT_EQ(cmp.Diffs[0].Bytes1, "free");
  EXPECT_EQ(cmp.Diffs[0].Bytes2, "moov");
}

TEST_F(CompareTest, MissingFileFailsWithMessage) {
  auto a = Write("a", "x");
  TFilecompare cmp;
  EXPECT_FALSE(cmp.Compare(a, (dir_ / "none").string(), 4096));
  EXPECT_EQ(cmp.Message, "At least one file not found");
  EXPECT_FALSE(cmp.Finished);
}

TEST_F(CompareTest, RangeComparesOnlyThePrefix) {
  auto base = Pattern(9000);
  auto a = Write("a", base + "AAAA");
  auto b = Write("b", base + "BBBBBBBB");
  TFilecompare cmp;
  ASSERT_TRUE(cmp.CompareRange(a, b, 4096, 9000));
  EXPECT_EQ(cmp.DiffCount, 0u);
  EXPECT_FALSE(cmp.CompareRange(a, b, 4096, 9005));
}

TEST_F(CompareTest, EveryByteDifferentStaysOneBoundedRun) {
  std::string x(3 << 20, 'x'), y(3 << 20, 'y');
  auto a = Write("a", x), b = Write("b", y);
  TFilecompare cmp;
  ASSERT_TRUE(cmp.Compare(a, b, 4096));
  ASSERT_EQ(cmp.Diffs.size(), 1u);
  EXPECT_EQ(cmp.Diffs[0].First, 0);
  EXPECT_EQ(cmp.Diffs[0].Last, int64_t(x.size()) - 1);
  EXPECT_EQ(cmp.Diffs[0].Bytes1.size(), TFilecompare::RunBytesKept);
}

TEST_F(CompareTest, ManyRunsAreCountedButNotAllKept) {
  auto base = Pattern(200000);
  auto mod = base;
  for (size_t i = 0; i < 5000; ++i) mod[i * 2] = char(~mod[i * 2]);
  auto a = Write("a", base), b = Write("b", mod);
  TFilecompare cmp;
  ASSERT_TRUE(cmp.Compare(a, b, 4096));
  EXPECT_EQ(cmp.DiffCount, 5000u);
  EXPECT_EQ(cmp.Diffs.size(), TFilecompare::MaxRunsKept);
}

// Progress: blocks counted with halves to even, about 50 reports, the last one
// with the finished flag, captioned "Validating" with the shorter file's name.
TEST_F(CompareTest, ProgressReportsThroughTheHost) {
  struct Case { size_t size; int reports; };
  // 3 blocks: round(3.5) = 4 blocks, interval 1 -> blocks 0,1,2 + final = 4
  // 2 blocks: round(2.5) = 2, interval 1 -> 0,1 + final = 3
  // 200 blocks: round(200.5) = 200, interval 4 -> 0,4,...,196 = 50 + final = 51
  const std::vector<Case> cases = {{4096 * 3, 4}, {4096 * 2, 3}, {4096 * 200, 51}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto data = Pattern(c.size);
    auto a = Write("a", data), b = Write("b", data);
    TFakeHost host;
    TScopedHost scope(host);
    TMP4ValidateCopy cmp;
    ASSERT_TRUE(cmp.Compare(a, b, 4096));
    ASSERT_EQ(int(host.ProgressCalls.size()), c.reports);
    EXPECT_EQ(host.ProgressCalls.front().Status, "Validating");
    EXPECT_EQ(host.ProgressCalls.front().FileName, a);
    EXPECT_TRUE(host.ProgressCalls.back().Clear);
    for (size_t i = 0; i + 1 < host.ProgressCalls.size(); ++i) EXPECT_FALSE(host.ProgressCalls[i].Clear);
  }
  // 3 blocks of 4096 count as 4 for the percentage: block 2 shows 50 %.
  auto data = Pattern(4096 * 3);
  auto a = Write("a", data), b = Write("b", data);
  TFakeHost host;
  TScopedHost scope(host);
  TMP4ValidateCopy cmp;
  ASSERT_TRUE(cmp.Compare(a, b, 4096));
  EXPECT_EQ(host.ProgressCalls[2].Percent, 50);
}

}  // namespace
