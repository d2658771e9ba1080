// Files past 2 and 4 GiB: sparse files with a huge mdat load fast, with
// memory that does not grow with the file, and pass the size check when
// their boxes add up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include "model/MediaFile.h"
#include "support/BoxBuilder.h"
#include "support/FakeHost.h"
#include "support/ScratchDir.h"

namespace {

constexpr uint64_t GiB = 1ull << 30;

long PeakKilobytes() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

struct TLayout {
  const char* what;
  bool largeSize;     // mdat with a 64-bit size
  uint64_t mdatSize;  // whole mdat box
};

class BoxLargeFile : public ::testing::TestWithParam<TLayout> {};

// ftyp, a huge mdat (its bytes a hole of the sparse file), then moov.
TEST_P(BoxLargeFile, LoadsFastAndPassesTheSizeCheck) {
  const TLayout& l = GetParam();
  TFakeHost host;
  TScopedHost scoped(host);
  TScratchDir dir;
  const std::string path = dir.File("large.mp4");

  TBoxBuilder head;
  head.Box("ftyp", [](auto& b) { b.Chars("isom").BE32(512).Chars("isom"); });
  const uint64_t mdatPos = head.Size();
  if (l.largeSize) head.BE32(1).Chars("mdat").BE64(l.mdatSize);
  else head.BE32(static_cast<uint32_t>(l.mdatSize)).Chars("mdat");
  const TBoxBuilder moov = TBoxBuilder().Box("moov", [](auto& m) {
    m.FullBox("mvhd", 0, 0, [](auto& v) { v.Zeros(96); });
    m.Trak(1, "vide");
  });
  const uint64_t moovPos = mdatPos + l.mdatSize;

  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, head.Bytes().data(), head.Size(), 0), static_cast<ssize_t>(head.Size()));
  ASSERT_EQ(::pwrite(fd, moov.Bytes().data(), moov.Size(), static_cast<off_t>(moovPos)),
            static_cast<ssize_t>(moov.Size()));
  ::close(fd);

  const long before = PeakKilobytes();
  const auto start = std::chrono::steady_clock::now();
  TMP4File f;
  ASSERT_TRUE(f.LoadFile(path));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 0.5);
  EXPECT_LT(PeakKilobytes() - before, 32 * 1024);  // no copy of the mdat

  EXPECT_EQ(f.FileSize, static_cast<int64_t>(moovPos + moov.Size()));
  const TAtom& mdat = f.Atoms[static_cast<size_t>(f.FindAtomByPath("\\\\mdat"))];
  EXPECT_EQ(mdat.BoxSize(), l.mdatSize);
  EXPECT_EQ(mdat.DataStart, static_cast<int64_t>(mdatPos + (l.largeSize ? 16 : 8)));
  EXPECT_EQ(mdat.DataEnd, static_cast<int64_t>(moovPos));
  EXPECT_EQ(mdat.EndOffset, static_cast<int64_t>(moovPos) - 1);
  // A 64-bit size of 4 GiB or more cannot stand in the 32-bit size field.
  EXPECT_EQ(mdat.Size, l.largeSize && l.mdatSize >= 0xFFFFFFFFu ? 1u : static_cast<uint32_t>(l.mdatSize));
  EXPECT_EQ(mdat.NextDistance, static_cast<int64_t>(l.mdatSize));
  const TAtom& m = f.Atoms[static_cast<size_t>(f.FindAtomByPath("\\\\moov"))];
  EXPECT_EQ(m.Position, static_cast<int64_t>(moovPos));
  EXPECT_GE(f.FindAtomByPath("\\\\moov\\trak[1]\\mdia\\hdlr"), 0);
  EXPECT_TRUE(f.MoovIsLast);
  EXPECT_TRUE(f.SizeMatches);
  EXPECT_TRUE(f.HasMoovAndMdat);
  EXPECT_TRUE(host.Messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BoxLargeFile,
    ::testing::Values(TLayout{"mdat32_3_5GiB", false, 3 * GiB + GiB / 2},
                      TLayout{"mdat64_3GiB", true, 3 * GiB},
                      TLayout{"mdat64_exactly4GiB", true, 4 * GiB},
                      TLayout{"mdat64_6GiB", true, 6 * GiB}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
