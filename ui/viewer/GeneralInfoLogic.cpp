#include "ui/viewer/GeneralInfoLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

#include "model/DisplayTexts.h"
#include "model/MediaFile.h"
#include "ui/viewer/VideoPreviewLogic.h"

namespace {

std::string TwoDigits(int64_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

std::string SizeText(uint32_t w, uint32_t h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

std::string DisplayRatioText(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return "";
  const uint32_t g = std::gcd(width, height);
  const uint32_t a = width / g, b = height / g;
  if (a <= 32 && b <= 32) return std::to_string(a) + ":" + std::to_string(b);
  // The nearest named ratio, taken the long side first; a portrait picture
  // gets the name turned round ("9:16").
  const bool portrait = width < height;
  const std::string named = portrait ? AspectRatioName(height, width) : AspectRatioName(width, height);
  const size_t open = named.find(" (");
  std::string name = named.substr(0, open);
  const double deviation = open == std::string::npos ? 100.0 : std::atof(named.c_str() + open + 2);
  if (deviation <= 2.0) {
    const size_t colon = name.find(':');
    if (portrait && colon != std::string::npos) name = name.substr(colon + 1) + ":" + name.substr(0, colon);
    return name + named.substr(open);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.3f:1", double(width) / double(height));
  return text;
}

std::string GeneralInfoDurationText(uint64_t duration, uint32_t timescale) {
  // As a day count first, then to whole milliseconds (halves to even), the
  // way a time value is split into its fields.
  const double days = timescale != 0 ? double(duration) / double(timescale) / 86400.0 : 0.0;
  // A damaged header's duration (up to 2^64 units of a timescale of 1) is
  // shown as the longest the milliseconds can count.
  constexpr double kMostMilliseconds = 9223372036854774784.0;  // the largest double below 2^63
  const auto ms = static_cast<int64_t>(std::min(std::nearbyint(days * 86400000.0), kMostMilliseconds));
  const int64_t msec = ms % 1000, sec = ms / 1000 % 60, min = ms / 60000 % 60, hours = ms / 3600000;
  std::string millis = std::to_string(msec);
  millis.insert(0, 3 - millis.size(), '0');
  return TwoDigits(hours) + "h " + TwoDigits(min) + ":" + TwoDigits(sec) + "." + millis;
}

uint32_t DisplayWidth(uint32_t width, double pixelAspect) {
  const double dw = std::nearbyint(double(width) * pixelAspect);
  return dw > 0 && dw < 4294967295.0 ? static_cast<uint32_t>(dw) : 0;
}

std::vector<TGeneralInfoRow> GeneralInfoVideoRows(const TMP4File& file) {
  const TTrakInfo* vt = nullptr;
  for (const auto& track : file.TrakInfos)
    if (track->HandlerRef.ComponentSubtype == "vide") vt = track.get();
  std::vector<TGeneralInfoRow> rows;
  rows.emplace_back("Filesize", FileSizeToText(file.FileSize));
  rows.emplace_back("Duration", GeneralInfoDurationText(file.Duration, file.Timescale));
  if (!vt) return rows;
  // The shown picture is the track's own: its width and its pixel aspect
  // (square without a pasp box), not the file's, which are another track's
  // when the file has more than one.
  const uint32_t dw = DisplayWidth(vt->Width, vt->PixelAspect > 0.0 ? vt->PixelAspect : 1.0);
  rows.emplace_back("Format", vt->SampleEntryType);
  rows.emplace_back("EncoderName", vt->CompressorName);
  rows.emplace_back("FPS", vt->FrameRateText);
  if (!vt->FrameRateRange.empty()) rows.emplace_back("FPS min-max", vt->FrameRateRange);
  rows.emplace_back("Stor. W x H", SizeText(vt->Width, vt->Height));
  rows.emplace_back("Displ. W x H", SizeText(dw, vt->Height));
  rows.emplace_back("W x H", SizeText(vt->Width, vt->Height));
  rows.emplace_back("DisplRatio", DisplayRatioText(dw, vt->Height));
  rows.emplace_back("ProfLev", vt->CodecText);
  rows.emplace_back("ProfLev", vt->HandlerRef.Name);
  return rows;
}

std::vector<TGeneralInfoRow> GeneralInfoPhotoRows(const TMP4File& file) {
  uint32_t width = 0, height = 0;
  ShownPictureSize(file, width, height);
  return {{"Filesize", FileSizeToText(file.FileSize)}, {"W x H", SizeText(width, height)}};
}

std::vector<TGeneralInfoRow> GeneralInfoRows(const TMP4File& file) {
  return file.IsMP4 ? GeneralInfoVideoRows(file) : GeneralInfoPhotoRows(file);
}
