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

#include "PhotoCopyTestSupport.h"
#include "exif/imgJpegSegments.h"
#include "model/MediaFile.h"
#include "model/PhotoWriting.h"
#include "platform/WholeReadWrite.h"
#include "support/FakeHost.h"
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

// Loading `name` with its reads failing past `from`: left out, never
// raised, with the name and the reason.
void ExpectLeftOut(const std::string& name, int64_t from) {
  TReadFault fault(name, from);
  TMP4File file;
  std::string failure;
  bool loaded = true;
  EXPECT_NO_THROW(loaded = file.LoadFile(name, &failure));
  EXPECT_FALSE(loaded);
  EXPECT_NE(failure.find(name), std::string::npos) << failure;
  EXPECT_NE(failure.find("Input/output error"), std::string::npos) << failure;
  EXPECT_EQ(file.Source, nullptr);
}

TEST(LoadReadError, AnIOErrorInsideTheBoxesLeavesTheFileOutWithItsNameAndReason) {
  TScratchDir dir;
  const std::string bad = dir.File("pulled_card.mp4"), good = dir.File("good.mp4");
  std::filesystem::copy_file(Fixture("h264_aac.mp4"), bad);
  std::filesystem::copy_file(Fixture("h264_aac.mp4"), good);
  const auto size = int64_t(std::filesystem::file_size(bad));
  // Early in the file (the box headers), in the middle and near its end.
  for (int64_t from : {int64_t(40), size / 2, size - 200}) {
    SCOPED_TRACE(from);
    ExpectLeftOut(bad, from);
    TMP4File other;
    ASSERT_TRUE(other.LoadFile(good));
    EXPECT_TRUE(other.HasMoovAndMdat);
  }
}

// The offsets of a photo's first EXIF segment and of its scan.
void PhotoLandmarks(const std::string& name, int64_t& exif, int64_t& scan) {
  const std::vector<uint8_t> bytes = [&] {
    std::vector<uint8_t> b(size_t(std::filesystem::file_size(name)));
    FILE* f = std::fopen(name.c_str(), "rb");
    EXPECT_EQ(std::fread(b.data(), 1, b.size(), f), b.size());
    std::fclose(f);
    return b;
  }();
  TJpegLayout layout;
  ASSERT_TRUE(WalkJpegSegments(bytes, layout));
  exif = scan = layout.ScanStart;
  for (const TJpegSegment& s : layout.Segments)
    if (IsExifSegment(bytes, s)) {
      exif = s.PayloadStart;
      break;
    }
}

// A photo is loaded as far as its scan: an I/O error there (its segments,
// its EXIF block) leaves it out as a video is, never as a photo that ends
// early or has no EXIF data.
TEST(LoadReadError, AnIOErrorInAPhotosSegmentsLeavesItOutWithItsNameAndReason) {
  TScratchDir dir;
  const std::string bad = dir.File("pulled_card.jpg");
  std::filesystem::copy_file(Fixture("photo_canon_40d_100x68.jpg"), bad);
  int64_t exif = 0, scan = 0;
  PhotoLandmarks(bad, exif, scan);
  ASSERT_LT(exif + 4096, scan);  // the block read at the EXIF segment ends before the scan
  for (int64_t from : {int64_t(2), exif + 100, scan - 20}) {
    SCOPED_TRACE(from);
    ExpectLeftOut(bad, from);
  }
  // Without the fault the photo loads with its EXIF time.
  TMP4File file;
  ASSERT_TRUE(file.LoadFile(bad));
  EXPECT_NE(file.TimeTub.Source(kTimeHeader)->Value, 0.0);
}

// A photo whose source cannot be read when its copy is made is refused with
// the reason, and nothing is left under its destination name.
TEST(LoadReadError, APhotoCopyWhoseSourceReadFailsIsRefusedWithTheReason) {
  TScratchDir dir;
  TFakeHost host;
  TScopedHost scope(host);
  const std::string source = dir.File("photo.jpg"), out = dir.File("out"), dest = out + "/copy.jpg";
  std::filesystem::create_directory(out);
  std::filesystem::copy_file(Fixture("photo_canon_40d_100x68.jpg"), source);
  TMP4File file;
  ASSERT_TRUE(file.LoadFile(source));
  file.DestName = dest;
  file.NewTime = file.TimeTub.GetTime(kTimeHeader);
  file.NewTime.Value += 1.0;
  file.TimeChanged = true;
  const auto size = int64_t(std::filesystem::file_size(source));
  for (int64_t from : {int64_t(0), size / 2, size - 2}) {
    SCOPED_TRACE(from);
    host.ErrorLog.clear();
    host.SuccessLog.clear();
    bool ok = true;
    {
      TReadFault fault(source, from);
      EXPECT_NO_THROW(ok = writertest::CopyPhoto(file));
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(file.CopyValidated);
    EXPECT_TRUE(host.SuccessLog.empty());
    ASSERT_EQ(host.ErrorLog.size(), 1u);
    EXPECT_NE(host.ErrorLog[0].find("Input/output error"), std::string::npos) << host.ErrorLog[0];
    EXPECT_NE(host.ErrorLog[0].find(source), std::string::npos) << host.ErrorLog[0];
    EXPECT_TRUE(std::filesystem::is_empty(out));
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
