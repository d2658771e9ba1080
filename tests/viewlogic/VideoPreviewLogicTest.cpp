// The preview's arithmetic: holder heights, the knob's drag, the seek and
// the size of the decoded frames.
#include <gtest/gtest.h>

#include "ui/viewer/VideoPreviewLogic.h"

TEST(VideoPreviewRules, VolumeDrag) {
  struct TCase { int Start, StartY, Y, Value; };
  const TCase cases[] = {{50, 200, 170, 80},   // 30 pixels up
                         {50, 200, 120, 100},  // 80 pixels up: kept at 100
                         {50, 200, 230, 20},   // down is quieter
                         {10, 0, 500, 1}};     // kept at 1
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Y);
    EXPECT_EQ(VolumeAfterDrag(c.Start, c.StartY, c.Y), c.Value);
  }
}

TEST(VideoPreviewRules, SeekAndControlSize) {
  EXPECT_EQ(SliderSeekMilliseconds(1234.5), 1234);  // halves to even
  EXPECT_EQ(SliderSeekMilliseconds(1235.5), 1236);
  EXPECT_EQ(SliderSeekMilliseconds(0.4), 0);
  EXPECT_FALSE(UseLargePlayerControls(219));
  EXPECT_TRUE(UseLargePlayerControls(220));
}

// The slider goes below the buttons when beside them it would get less than 100 px.
TEST(VideoPreviewRules, SliderOnOwnRowBelowAHundredPixels) {
  struct TCase { int Bar, Beside; bool OwnRow; };
  const TCase cases[] = {{306, 276, true},   // the default left column: 30 px beside the buttons
                         {376, 276, false},  // exactly 100 px
                         {375, 276, true},   {900, 276, false}, {0, 0, true}};
  for (const TCase& c : cases)
    EXPECT_EQ(SliderOnOwnRow(c.Bar, c.Beside), c.OwnRow) << c.Bar << " beside " << c.Beside;
}

TEST(VideoPreviewRules, HolderHeights) {
  EXPECT_EQ(SixteenByNineHeight(320), 180);
  EXPECT_EQ(SixteenByNineHeight(200), 112);  // 112.5
  EXPECT_EQ(SixteenByNineHeight(120), 68);   // 67.5
  EXPECT_EQ(VideoHeightForWidth(400, 1440, 1080, 4.0 / 3.0), 225);  // 16:9 display
  EXPECT_EQ(VideoHeightForWidth(300, 1080, 1920, 1.0), 533);        // portrait
  EXPECT_EQ(VideoHeightForWidth(300, 1920, 0, 1.0), -1);            // no height
  EXPECT_EQ(VideoHeightForWidth(300, 0, 1080, 1.0), -1);            // ratio 0
  // A damaged header: a picture a pixel wide and 4,000,000,000 high.
  EXPECT_EQ(VideoHeightForWidth(300, 1, 4000000000u, 1.0), kMostPictureHeight);
  EXPECT_EQ(VideoHeightForWidth(300, 1, 1080, 1e-9), kMostPictureHeight);
}

TEST(VideoPreviewRules, FrameSize) {
  struct TCase { uint32_t W, H; double Aspect; uint32_t OutW, OutH; };
  const TCase cases[] = {{320, 240, 1.0, 320, 240},       {1920, 1080, 1.0, 960, 540},
                         {1440, 1080, 4.0 / 3.0, 960, 540}, {1080, 1920, 1.0, 302, 540},
                         {0, 0, 1.0, 640, 360},           {101, 75, 1.0, 100, 74}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
    uint32_t w = 0, h = 0;
    PreviewFrameSize(c.W, c.H, c.Aspect, w, h);
    EXPECT_EQ(w, c.OutW);
    EXPECT_EQ(h, c.OutH);
  }
}
