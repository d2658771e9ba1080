// Loading files into the file model: extensions, empty files, flags.
#include <gtest/gtest.h>

#include "model/MyTypes.h"
#include "support/FakeHost.h"

namespace {

std::string Fixture(const char* name) { return std::string(VELTRANO_TEST_DATA) + "/" + name; }

TEST(MP4FileLoad, H264AacMp4HasMoovAndMdat) {
  TFakeHost host;
  TScopedHost scoped(host);
  TMP4File f;
  ASSERT_TRUE(f.LoadFile(Fixture("h264_aac.mp4")));
  EXPECT_TRUE(f.IsMP4);
  EXPECT_TRUE(f.HasFtyp);
  EXPECT_EQ(f.MajorBrand, "isom");
  EXPECT_TRUE(f.HasMoovAndMdat);
  EXPECT_TRUE(f.MoovIsLast);
  EXPECT_TRUE(f.SizeMatches);
  EXPECT_EQ(f.Source, nullptr);
  EXPECT_GE(f.FindAtomByPath("\\\\moov\\trak[1]\\tkhd"), 0);
  EXPECT_TRUE(host.Messages.empty());
}

}  // namespace
