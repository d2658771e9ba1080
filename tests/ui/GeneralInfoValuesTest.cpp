// Values of the general information that must describe the picture itself:
// a photo's size from its frame, and the display ratio of portrait and
// other common pictures.
#include <gtest/gtest.h>

#include "PreviewFixtures.h"
#include "ui/viewer/GeneralInfoLogic.h"

namespace {

// Checks two rows of the general information, the display ratio and the frame size. Literal sizes
// go straight to DisplayRatioText; real files pass through LoadModelFile and GeneralInfoRows, and
// Value picks one row by its name. Outside tools first confirm by ASSERT what each media file
// holds, so a wrong fixture stops the test before the program's own answer is judged.
TEST(DisplayRatioText, NamesPortraitAndCommonRatios) {
  struct TCase { uint32_t W, H; const char* Text; };
  // 1998 / 1080 is exactly 1.85, and the swapped sides put the 1 in front. 1000 / 777 = 1.28700
  // matches no named ratio and is written with three decimals. A zero width or height must give an
  // empty text.
  const TCase cases[] = {
      {640, 480, "4:3"},        {1920, 1080, "16:9"},   {216, 384, "9:16"},  {1080, 1920, "9:16"},
      {352, 288, "11:9"},       {480, 360, "4:3"},      {500, 500, "1:1"},   {720, 480, "3:2"},
      {1998, 1080, "1.85:1 (0.0%)"},  {1080, 1998, "1:1.85 (0.0%)"},  {1000, 777, "1.287:1"},
      {0, 480, ""},             {640, 0, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
    EXPECT_EQ(DisplayRatioText(c.W, c.H), c.Text);
  }
}

std::string Value(const std::vector<TGeneralInfoRow>& rows, const std::string& name) {
  for (const auto& r : rows)
    if (r.first == name) return r.second;
  // A missing row returns a text with its name, so the failed comparison tells which row was
  // absent.
  return "(no row " + name + ")";
}

TEST(GeneralInfoValues, APhotoShowsItsFrameSizeNotItsExifSize) {
  // The frame is 59 x 100; the EXIF size tags say 4000 x 3000.
  const std::string photo = std::string(VELTRANO_TEST_DATA) + "/photo_gps_time_59_6.jpg";
  // The EXIF size must differ from the frame's, or the test could not tell which of them the row
  // shows.
  ASSERT_EQ(CommandOutput("exiftool -s3 -n -ExifIFD:ExifImageWidth -ExifIFD:ExifImageHeight " + Quoted(photo)),
            "4000\n3000");
  const std::string frame = CommandOutput("exiftool -s3 -n -File:ImageWidth " + Quoted(photo)) + " x " +
                            CommandOutput("exiftool -s3 -n -File:ImageHeight " + Quoted(photo));
  ASSERT_EQ(frame, "59 x 100");
  auto f = LoadModelFile(photo);
  ASSERT_TRUE(f);
  EXPECT_EQ(Value(GeneralInfoRows(*f), "W x H"), frame);
}

TEST(GeneralInfoValues, APortraitClipIsNamedAsPortrait) {
  const std::string clip = ::testing::TempDir() + "/veltrano_portrait_216x384.mp4";
  ASSERT_TRUE(MakeClip(clip, 216, 384, 1));
  // 216 and 384 divided by 24 give 9 and 16.
  ASSERT_EQ(FfprobeVideo(clip, "display_aspect_ratio"), "9:16");
  auto f = LoadModelFile(clip);
  ASSERT_TRUE(f);
  EXPECT_EQ(Value(GeneralInfoRows(*f), "DisplRatio"), "9:16");
  std::remove(clip.c_str());
}

}  // namespace
