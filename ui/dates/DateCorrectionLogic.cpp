#include "ui/dates/DateCorrectionLogic.h"

#include <cmath>

#include "platform/RuntimeText.h"

namespace DateCorrection {

namespace {
// The whole second that every text of a day count shows (its milliseconds
// rounded, then dropped). The file system's times are read to the
// millisecond; the header boxes round their seconds, the creation-date key
// and the grid drop them, so a new time with milliseconds would be one
// second apart in the copy's fields.
double ShownSecond(double value) {
  const double whole = std::trunc(value);
  const double ms = std::round(std::fabs(value - whole) * 86400000.0);
  return whole + std::copysign(std::floor(ms / 1000.0) / 86400.0, value);
}
}  // namespace

int PickRootSource(int checkedColumn, int previousRoot) {
  return IsTimeSourceColumn(checkedColumn) ? checkedColumn : previousRoot;
}

int ChooseReferenceIndex(const std::vector<double>& rootValues) {
  if (rootValues.empty()) return -1;
  for (size_t i = 0; i < rootValues.size(); ++i)
    if (rootValues[i] != 0.0) return static_cast<int>(i);
  return 0;
}

void NewTimeOf(const TVideoTime& root, const TVideoTime& reference, const TDeltaTRecord& delta, bool& changed,
               TVideoTime& newTime) {
  // Without a reference time the shift is an absolute time: every file gets it.
  const TVideoTime& base = reference.Value == 0.0 ? reference : root;
  changed = false;
  if (base.Value == 0.0 && reference.Value != 0.0) return;  // nothing to shift
  const double value = ShownSecond(base.Value + delta.Delta);
  if (value == 0.0) return;
  changed = true;
  newTime.HasOffset = true;
  newTime.ZoneOffset = base.ZoneOffset + delta.ZoneOffset;
  newTime.Value = value;
}

std::string ShiftText(const TDeltaTRecord& delta) {
  // The picker's time minus the reference's in day counts is a hair off the
  // shift the user set; below zero it read "-0d  -00:00:00" for no shift.
  const std::string text = DeltaTToText(delta.Delta, true);
  return text == "-0d  -00:00:00" ? "+0d  +00:00:00" : text;
}

TDeltaTRecord ShiftFromPicker(double pickerLocal, double offsetHours, const TVideoTime& reference) {
  TDeltaTRecord d;
  d.Delta = pickerLocal - offsetHours / 24.0 - reference.Value;
  d.ZoneOffset = offsetHours - reference.ZoneOffset;
  return d;
}

int32_t OffsetToTag(double hours) {
  // A product a hair off a whole number is that number: 2.3 hours (+02:18)
  // is 229.99999999999997 hundredths in binary, not 2.29 hours.
  const double hundredths = 100.0 * hours;
  const double nearest = std::round(hundredths);
  return static_cast<int32_t>(std::fabs(hundredths - nearest) < 1e-6 ? nearest : std::trunc(hundredths));
}

double TagToOffset(int32_t tag) { return tag / 100.0; }

std::string OffsetEditText(double hours) { return ZoneOffsetToText(hours); }

double StepOffset(double hours, int stepMinutes, bool up) {
  const double step = stepMinutes / 60.0;
  double next = up ? hours + step : hours - step;
  if (next > kMaxOffsetHours) next = kMaxOffsetHours;
  if (next < kMinOffsetHours) next = kMinOffsetHours;
  return next;
}

std::string OffsetChangeText(double hours) {
  const double magnitude = std::fabs(hours);
  const double belowADay = std::fmod(magnitude, 24.0);
  // "hh:nn" of the part below a day, then the whole days' hours added, in a
  // double: a change read from the preset table may hold more than an int.
  const std::string rest = ZoneOffsetToText(belowADay).substr(1);
  const size_t colon = rest.find(':');
  std::string h = FloatToFixed(std::stod(rest.substr(0, colon)) + (magnitude - belowADay), 0);
  if (h.size() < 2) h.insert(0, "0");
  // The sign goes with what is shown, as for an offset: no change is "+".
  const std::string shown = h + rest.substr(colon);
  return (hours >= 0.0 || shown == "00:00" ? "+" : "-") + shown;
}

double FirstBoxDate() { return EncodeDate(1904, 1, 1); }
double LastBoxDate() { return EncodeDate(2040, 2, 6); }
bool OutsideBoxRange(double value) { return value < FirstBoxDate() || value > LastBoxDate(); }

int32_t ShadePercent(double value, double smallest, double largest) {
  double percent = 0.0;
  if (value >= 0.0) {
    if (largest != 0.0) percent = (largest - value) * 100.0 / largest;
  } else if (smallest != 0.0) {
    percent = (smallest - value) * 100.0 / smallest;
  }
  if (!std::isfinite(percent)) return 0;
  return static_cast<int32_t>(RoundBankers(percent) & 0xFF);
}

std::vector<std::string> MakePresetRow(const TDeltaTRecord& delta, const std::string& rootCaption, int rootIndex) {
  return {"", ShiftText(delta) + OffsetChangeText(delta.ZoneOffset), rootCaption, IntToStr(rootIndex),
          FloatToStr(delta.Delta), FloatToStr(delta.ZoneOffset)};
}

std::string ReadPresetRow(const std::vector<std::string>& cells, TPresetValues& values) {
  auto cell = [&cells](size_t i) { return i < cells.size() ? cells[i] : std::string(); };
  std::string error;
  if (!TryStrToInt(cell(3), values.Root)) error += "Col 3 not an int";
  if (!TryStrToFloat(cell(4), values.Delta)) error += "Col 4 not a float";
  if (!TryStrToFloat(cell(5), values.ZoneOffset)) error += "Col 5 not a float";
  return error;
}

int ResolvePresetRoot(int trak, const std::string& rootCaption, const std::vector<std::string>& captions) {
  if (IsTimeSourceColumn(trak) && trak < static_cast<int>(captions.size())) return trak;
  if (rootCaption.empty()) return -1;
  for (int c = 0; c < static_cast<int>(captions.size()); ++c)
    if (IsTimeSourceColumn(c) && captions[static_cast<size_t>(c)] == rootCaption) return c;
  return -1;
}

std::string MutualOffsetText(double fileTime, double referenceTime) {
  if (fileTime == 0.0 || referenceTime == 0.0) return "N/F";
  return TimeDifferenceToText(fileTime, referenceTime);
}

}  // namespace DateCorrection
