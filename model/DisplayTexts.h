#pragma once
// Texts the window shows of plain values: file sizes, tab-separated
// clipboard texts and aspect-ratio names.
#include <cstdint>
#include <string>

// "3 GB", "1024 MB", "1.5 KB", "1024 bytes": at most two decimals.
std::string FileSizeToText(int64_t byteCount);

// The characters (UTF-8 code points) separated by tabs.
std::string CharsToTabbedText(const std::string& text);
// Two-character pairs separated by tabs; a single character left at the end
// is dropped (the first pair is always taken).
std::string HexPairsToTabbedText(const std::string& hex);

// "16:9 (0.0%)": the nearest named ratio and the relative deviation; empty
// for height 0; width 0 gives the first name with 100.0%.
std::string AspectRatioName(uint32_t width, uint32_t height);
