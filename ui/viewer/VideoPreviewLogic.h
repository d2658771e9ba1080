#pragma once
// The preview's arithmetic, without widgets: holder heights, the volume
// knob's drag, the slider's seek and the size frames are decoded to.
#include <cstdint>

class TMP4File;

// Holder height for a width at 16:9: width * 9 / 16, rounded (halves to even).
int SixteenByNineHeight(int width);
// The height that shows a picture of fileWidth x fileHeight (with its pixel
// aspect) at the given width, rounded (halves to even) in single precision;
// -1 when the picture's ratio is 0 (no height or no width); at most
// kMostPictureHeight, the tallest a widget can be.
inline constexpr int kMostPictureHeight = (1 << 24) - 1;
int VideoHeightForWidth(int width, uint32_t fileWidth, uint32_t fileHeight, double pixelAspect);
// The knob's value while it is dragged: one step per pixel, upward is
// louder, kept within 1 to 100.
int VolumeAfterDrag(int startValue, int startY, int currentY);
// The slider position in whole milliseconds (halves to even).
int64_t SliderSeekMilliseconds(double position);
// A control bar this wide gets the large controls.
bool UseLargePlayerControls(int barWidth);
// The size frames are decoded to: the picture's display size (width times
// pixel aspect) scaled down to fit 960 x 540, in even numbers; 640 x 360
// when the picture's size is unknown.
void PreviewFrameSize(uint32_t fileWidth, uint32_t fileHeight, double pixelAspect, uint32_t& width,
                      uint32_t& height);
// The size a file's picture is shown at: a video's sample size; a photo's
// frame as it stands upright (its EXIF orientation 5 to 8 turns it), or,
// without a frame size, its EXIF size tags (0 x 0 when neither was read).
void ShownPictureSize(const TMP4File& file, uint32_t& width, uint32_t& height);
// Whether the control bar's position slider goes on a row of its own below
// the buttons: beside them (widthBesideSlider is what they take) it would
// get less than the width a user can aim a position with.
bool SliderOnOwnRow(int barWidth, int widthBesideSlider);
