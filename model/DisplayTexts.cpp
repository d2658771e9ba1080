/*
 * Turns plain numbers and strings into short display texts; the functions are independent of each
 * other and keep no state.
 */
#include "model/DisplayTexts.h"

#include <array>
#include <cmath>

#include "platform/RuntimeText.h"

namespace {

struct TAspectRow {
  double Ratio;
  const char* Name;
};
// The first row also serves as the answer for width 0, so its place matters. On equal deviation
// the earlier row wins.
constexpr std::array<TAspectRow, 8> kAspectRatios = {{
    {1.33333, "4:3"},
    {1.777777778, "16:9"},
    {1.666666667, "5:3"},
    {1.85, "1.85:1"},
    {2.0, "2:1"},
    {2.15, "2.15:1"},
    {2.33, "21:9"},
    {2.2, "11:5"},
}};

}  // namespace

// The comparisons are strict, so an exact unit stays in the smaller one: 1048576 reads "1024 KB".
std::string FileSizeToText(int64_t count) {
  constexpr int64_t kKB = 1024, kMB = 1048576, kGB = 1073741824;
  if (count > kGB) return FormatFloat("#.##", double(count) / double(kGB)) + " GB";
  if (count > kMB) return FormatFloat("#.##", double(count) / double(kMB)) + " MB";
  if (count > kKB) return FormatFloat("#.##", double(count) / double(kKB)) + " KB";
  // "#.##" shows nothing for 0; a size of nothing still reads "0 bytes".
  return IntToStr(count) + " bytes";
}

std::string CharsToTabbedText(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // One character: a UTF-8 lead byte and its continuation bytes.
    size_t len = 1;
    // Only a lead byte gathers continuation bytes, three at most; a stray continuation byte
    // becomes a character of its own.
    while (i + len < text.size() && (uint8_t(text[i + len]) & 0xC0) == 0x80 &&
           (uint8_t(text[i]) & 0xC0) == 0xC0 && len < 4)
      ++len;
    if (!out.empty()) out.push_back('\t');
    out.append(text, i, len);
    i += len;
  }
  return out;
}

std::string HexPairsToTabbedText(const std::string& hex) {
  std::string out = hex.substr(0, 2);
  for (size_t i = 2; i + 1 < hex.size(); i += 2) {
    out.push_back('\t');
    out.append(hex, i, 2);
  }
  return out;
}

std::string AspectRatioName(uint32_t width, uint32_t height) {
  if (height == 0) return "";
  if (width == 0) return std::string(kAspectRatios[0].Name) + " (100.0%)";
  double r = double(width) / double(height);
  size_t best = 0;
  double bestDev = 0.0;
  for (size_t i = 0; i < kAspectRatios.size(); ++i) {
    // The deviation is relative to the actual ratio. 1080 x 1920 gives 0.5625, whose nearest row
    // is 4:3, and (1.33333 - 0.5625) / 0.5625 shows as 137.0%. Width 0 was handled above because
    // it would divide by zero here.
    double dev = std::fabs(r - kAspectRatios[i].Ratio) / r;
    if (i == 0 || dev < bestDev) {
      best = i;
      bestDev = dev;
    }
  }
  return Format("%s (%.1f%%)", {std::string(kAspectRatios[best].Name), 100.0 * bestDev});
}
