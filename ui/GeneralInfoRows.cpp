/*
 * Turns a parsed media file into label and text pairs for a general information list.
 * GeneralInfoRows picks the video or the photo set by IsMP4, and both sets format through the
 * small helpers here. Nothing is kept between calls, and the file is only read.
 */
#include "ui/GeneralInfoRows.h"

#include <cmath>

#include "model/CustomUtils.h"
#include "model/MyTypes.h"

namespace {

std::string TwoDigits(int64_t v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); }

std::string SizeText(uint32_t w, uint32_t h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

std::string GeneralInfoDurationText(uint64_t duration, uint32_t timescale) {
  // As a day count first, then to whole milliseconds (halves to even), the
  // way a time value is split into its fields.
  const double days = timescale != 0 ? double(duration) / double(timescale) / 86400.0 : 0.0;
  const auto ms = static_cast<int64_t>(std::nearbyint(days * 86400000.0));
  // Hours are not wrapped at 24, so 25 hours shows as "25h". For example, duration 90500 at
  // timescale 1000 gives 90500 ms and "00h 01:30.500".
  const int64_t msec = ms % 1000, sec = ms / 1000 % 60, min = ms / 60000 % 60, hours = ms / 3600000;
  std::string millis = std::to_string(msec);
  millis.insert(0, 3 - millis.size(), '0');
  return TwoDigits(hours) + "h " + TwoDigits(min) + ":" + TwoDigits(sec) + "." + millis;
}

uint32_t DisplayWidth(uint32_t width, double pixelAspect) {
  const double dw = std::nearbyint(double(width) * pixelAspect);
  // The range is tested before the cast because converting an out-of-range double is undefined;
  // NaN fails the test too and gives 0. 1440 at 1.3333 is 1919.952, so 1920.
  return dw > 0 && dw < 4294967295.0 ? static_cast<uint32_t>(dw) : 0;
}

std::vector<TGeneralInfoRow> GeneralInfoVideoRows(const TMP4File& file) {
  const TTrakInfo* vt = nullptr;
  // No break: with several video tracks the last one wins.
  for (const auto& track : file.TrakInfos)
    if (track->HandlerRef.ComponentSubtype == "vide") vt = track.get();
  std::vector<TGeneralInfoRow> rows;
  rows.emplace_back("Filesize", FileSizeToText(file.FileSize));
  rows.emplace_back("Duration", GeneralInfoDurationText(file.Duration, file.Timescale));
  // Without a video track the list ends after these two rows.
  if (!vt) return rows;
  const uint32_t dw = DisplayWidth(file.Width, file.PixelAspect);
  rows.emplace_back("Format", vt->SampleEntryType);
  rows.emplace_back("EncoderName", vt->CompressorName);
  rows.emplace_back("FPS", vt->FrameRateText);
  // This row is optional, so the positions of the rows after it are not fixed.
  if (!vt->FrameRateRange.empty()) rows.emplace_back("FPS min-max", vt->FrameRateRange);
  rows.emplace_back("Stor. W x H", SizeText(vt->Width, vt->Height));
  rows.emplace_back("Displ. W x H", SizeText(dw, vt->Height));
  rows.emplace_back("W x H", SizeText(vt->Width, vt->Height));
  rows.emplace_back("DisplRatio", AspectRatioName(dw, vt->Height));
  rows.emplace_back("ProfLev", vt->CodecText);
  rows.emplace_back("ProfLev", vt->HandlerRef.Name);
  return rows;
}

std::vector<TGeneralInfoRow> GeneralInfoPhotoRows(const TMP4File& file) {
  return {{"Filesize", FileSizeToText(file.FileSize)}, {"W x H", SizeText(file.Width, file.Height)}};
}

std::vector<TGeneralInfoRow> GeneralInfoRows(const TMP4File& file) {
  return file.IsMP4 ? GeneralInfoVideoRows(file) : GeneralInfoPhotoRows(file);
}
