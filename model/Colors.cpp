/*
 * Reduces colours to plain RGB and shades each channel towards black or white. Shading resolves
 * system colours first, through the one resolver that all callers share.
 */
#include "model/Colors.h"

#include <algorithm>

#include "platform/RuntimeText.h"

namespace {

TColorResolver gColorResolver = nullptr;

int32_t Clamp255(int32_t v) { return std::clamp(v, 0, 255); }

TColor ShadeChannels(TColor colour, int32_t percent, bool lighten) {
  TColor rgb = ColorToRGB(colour);
  TColor out = 0;
  for (int shift : {0, 8, 16}) {
    int32_t c = int32_t((rgb >> shift) & 0xFF);
    // With c = 155 and 20 percent, lighter gives 155 + 20 = 175 and darker 155 - 31 = 124; at 200
    // percent darker gives -155, which the clamp turns into 0.
    int32_t n = lighten ? c + MulDiv(255 - c, percent, 100) : c - MulDiv(c, percent, 100);
    out |= TColor(Clamp255(n)) << shift;
  }
  return out;
}

}  // namespace

void SetSystemColorResolver(TColorResolver resolver) { gColorResolver = resolver; }

TColor ColorToRGB(TColor colour) {
  if ((colour & 0xFF000000u) != 0 && gColorResolver) return gColorResolver(colour) & 0xFFFFFFu;
  return colour & 0xFFFFFFu;
}

TColor DarkenColor(TColor colour, int32_t percent) { return ShadeChannels(colour, percent, false); }

TColor LightenColor(TColor colour, int32_t percent) { return ShadeChannels(colour, percent, true); }
