#include "ui/viewer/VideoPreviewLogic.h"

#include <algorithm>
#include <cmath>

#include "model/MediaFile.h"

int SixteenByNineHeight(int width) { return static_cast<int>(std::nearbyint(width * 9.0 / 16.0)); }

int VideoHeightForWidth(int width, uint32_t fileWidth, uint32_t fileHeight, double pixelAspect) {
  const float ratio =
      fileHeight == 0 ? 0.0f : float(fileWidth) * float(pixelAspect) / float(fileHeight);
  if (ratio == 0.0f || !std::isfinite(ratio)) return -1;
  // A damaged header can state a picture a pixel wide and billions high: its
  // height is kept within what a widget can have.
  return static_cast<int>(std::min(std::nearbyint(float(width) / ratio), float(kMostPictureHeight)));
}

int VolumeAfterDrag(int startValue, int startY, int currentY) {
  return std::clamp(startY + startValue - currentY, 1, 100);
}

int64_t SliderSeekMilliseconds(double position) { return static_cast<int64_t>(std::nearbyint(position)); }

bool UseLargePlayerControls(int barWidth) { return barWidth >= 220; }

void PreviewFrameSize(uint32_t fileWidth, uint32_t fileHeight, double pixelAspect, uint32_t& width,
                      uint32_t& height) {
  double w = double(fileWidth) * (pixelAspect > 0 && std::isfinite(pixelAspect) ? pixelAspect : 1.0);
  double h = fileHeight;
  if (w < 2 || h < 2) {
    width = 640;
    height = 360;
    return;
  }
  const double scale = std::min({1.0, 960.0 / w, 540.0 / h});
  width = std::max<uint32_t>(2, static_cast<uint32_t>(w * scale) & ~1u);
  height = std::max<uint32_t>(2, static_cast<uint32_t>(h * scale) & ~1u);
}

bool SliderOnOwnRow(int barWidth, int widthBesideSlider) { return barWidth - widthBesideSlider < 100; }

void ShownPictureSize(const TMP4File& file, uint32_t& width, uint32_t& height) {
  width = file.Width;
  height = file.Height;
  // The picture's own size is that of its frame; the EXIF size tags, which
  // editors often leave at the camera's size, stand in only without one.
  if (file.IsMP4 || file.FrameWidth == 0 || file.FrameHeight == 0) return;
  const bool turned = file.Orientation >= 5 && file.Orientation <= 8;
  width = turned ? file.FrameHeight : file.FrameWidth;
  height = turned ? file.FrameWidth : file.FrameHeight;
}
