// Colour shades of the window's palette.
#include "model/Colors.h"

#include <gtest/gtest.h>

#include "platform/RuntimeText.h"

TEST(Colors, Shades) {
  struct Case {
    TColor In;
    int32_t Percent;
    TColor Dark, Light;
  };
  const Case cases[] = {
      {0x00C0C0C0, 20, 0x009A9A9A, 0x00CDCDCD},
      {0x00008000, 50, 0x00004000, 0x0080C080},  // green
      {0x000000FF, 50, 0x0000007F, 0x008080FF},  // red: 127.5 rounds up to 128
      {0x00123456, 0, 0x00123456, 0x00123456},
      {0x00FFFFFF, 100, 0x00000000, 0x00FFFFFF},
      {0x00808080, 255, 0x00000000, 0x00FFFFFF},  // beyond 100 % stays within a byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(IntToHex(c.In, 8) + " " + IntToStr(c.Percent));
    EXPECT_EQ(DarkenColor(c.In, c.Percent), c.Dark);
    EXPECT_EQ(LightenColor(c.In, c.Percent), c.Light);
  }
  // System colours go through the installed resolver.
  SetSystemColorResolver([](TColor c) -> TColor { return c == 0x80000005u ? 0x00F0F0F0u : 0; });
  EXPECT_EQ(DarkenColor(0x80000005u, 20), 0x00C0C0C0u);
  SetSystemColorResolver(nullptr);
  EXPECT_EQ(ColorToRGB(0x80000005u), 0x00000005u);
}
