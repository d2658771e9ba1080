// A photo replaced on disk after it was loaded (another size, or the same
// size written again) is refused by the write run, and the others go on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include "WriterTestUtil.h"
#include "model/MP4Writing_Main.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

class PhotoRunSourceTest : public TRunFolderTest {
 protected:
  TMP4File& AddPhoto(const std::string& name) {
    fs::copy_file(std::string(VELTRANO_TEST_DATA) + "/photo_gps_portrait.jpg", Src(name));
    return LoadAndAdd(name);
  }
};

TEST_F(PhotoRunSourceTest, APhotoChangedSinceLoadingIsRefused) {
  AddPhoto("a.jpg");
  AddPhoto("grown.jpg");
  AddPhoto("touched.jpg");
  AddPhoto("d.jpg");
  // Another photo's bytes under the name: another size.
  fs::remove(Src("grown.jpg"));
  fs::copy_file(std::string(VELTRANO_TEST_DATA) + "/photo_gps_time_59_6.jpg", Src("grown.jpg"));
  // The same bytes written again: the same size, another modification time.
  struct stat st {};
  ASSERT_EQ(::stat(Src("touched.jpg").c_str(), &st), 0);
  struct utimbuf times {st.st_atime, st.st_mtime - 100};
  ASSERT_EQ(::utime(Src("touched.jpg").c_str(), &times), 0);
  ProcessAllFiles();
  EXPECT_EQ(host_.ErrorLog,
            (std::vector<std::string>{"grown.jpg     ERROR: not written: the source changed since it was loaded",
                                      "touched.jpg     ERROR: not written: the source changed since it was loaded"}));
  EXPECT_EQ(OutNames(), (std::vector<std::string>{"a.jpg", "d.jpg"}));
  EXPECT_EQ(host_.MarkedSuccess, (std::vector<int32_t>{0, 3}));
}

}  // namespace
