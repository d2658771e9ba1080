#pragma once
// Colours of the window's views as the model hands them over: $00BBGGRR
// (blue in the high byte), system colours resolved, shades made lighter
// or darker.
#include <cstdint>

using TColor = uint32_t;
// Resolves a system colour (high byte not 0, e.g. $80000005) to plain RGB.
// The window installs one; without it the high byte is dropped.
using TColorResolver = TColor (*)(TColor);
void SetSystemColorResolver(TColorResolver resolver);
TColor ColorToRGB(TColor colour);
// Each channel c becomes c - MulDiv(c, percent, 100) (percent 0..255),
// kept within 0..255.
TColor DarkenColor(TColor colour, int32_t percent);
// Each channel c becomes c + MulDiv(255 - c, percent, 100), kept within 0..255.
TColor LightenColor(TColor colour, int32_t percent);
