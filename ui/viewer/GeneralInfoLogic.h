#pragma once
// The rows of the general-information grid (name, value) for one loaded
// file: size, duration and the picture facts of its last video track for a
// box file, size and picture size for a photo. No Qt here.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TMP4File;

using TGeneralInfoRow = std::pair<std::string, std::string>;

// "hhh nn:ss.zzz" of a duration in timescale units: whole hours (not cut at
// 24), minutes, seconds and milliseconds; "00h 00:00.000" for timescale 0.
std::string GeneralInfoDurationText(uint64_t duration, uint32_t timescale);
// Width times pixel aspect, rounded to the nearest integer (halves to even).
uint32_t DisplayWidth(uint32_t width, double pixelAspect);

// The display ratio: the exact reduced ratio when both its terms are small
// ("4:3", "9:16", "11:9"), else the nearest named ratio with its deviation
// when that is within 2 % ("1.85:1 (0.0%)", turned round for a portrait
// picture), else width per height ("1.234:1"). Empty for a zero side.
std::string DisplayRatioText(uint32_t width, uint32_t height);

std::vector<TGeneralInfoRow> GeneralInfoVideoRows(const TMP4File& file);
std::vector<TGeneralInfoRow> GeneralInfoPhotoRows(const TMP4File& file);
// The video rows for a box file, the photo rows otherwise.
std::vector<TGeneralInfoRow> GeneralInfoRows(const TMP4File& file);
