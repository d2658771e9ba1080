#pragma once
// The arithmetic of the date correction and of the shift presets, free of
// widgets: which column may be the root source, which file is the reference,
// each file's new time, the zone-offset edit's steps and text, the shading of
// time differences and the rows of the shift-preset table.
#include <cstdint>
#include <string>
#include <vector>

#include "model/VideoTime.h"

namespace DateCorrection {

// The main grid's time-source columns: 3 and 5 to 11.
constexpr bool IsTimeSourceColumn(int column) { return column == 3 || (column >= 5 && column <= 11); }

// The root source after the time-source header changed: the checked column
// when it is a time-source column, else (another column or no check) the
// previous root.
int PickRootSource(int checkedColumn, int previousRoot);

// The reference among the files' root-source times (in list order): the
// first that is found (Value not 0), else the first; -1 without files.
int ChooseReferenceIndex(const std::vector<double>& rootValues);

// One file's new time. root: the file's root-source time; reference: the
// reference file's root-source time; delta: the shift.
// - The reference has a time: a file whose root source is found gets its
//   root time shifted; a file without one stays untouched.
// - The reference has no time: the shift is then the picker's absolute time,
//   and every file gets it.
// The new time holds the whole second its texts show (a root time to the
// millisecond drops the milliseconds). A new time whose Value comes out 0
// is not a change.
// On return `changed` says whether the file takes `newTime`; newTime keeps
// its other fields (label, track, text) and gets Value, ZoneOffset, HasOffset.
void NewTimeOf(const TVideoTime& root, const TVideoTime& reference, const TDeltaTRecord& delta, bool& changed,
               TVideoTime& newTime);

// The shift's days and time as the label shows them, days always shown
// ("+0d  +02:00:00"). The sign goes with what is shown: a shift a hair below
// zero (a difference of day counts) is "+0d  +00:00:00".
std::string ShiftText(const TDeltaTRecord& delta);

// The shift that makes the reference show the picker's local time with the
// offset edit's hours.
TDeltaTRecord ShiftFromPicker(double pickerLocal, double offsetHours, const TVideoTime& reference);

// ---- the zone-offset edit ----
constexpr double kMinOffsetHours = -12.0;
constexpr double kMaxOffsetHours = 14.0;
// The edit keeps its value as hundredths of hours (truncated towards zero).
int32_t OffsetToTag(double hours);
double TagToOffset(int32_t tag);
// "+05:30", "-12:00".
std::string OffsetEditText(double hours);
// One step (stepMinutes) up or down from `hours`; the result stays within
// -12:00 .. +14:00 from any starting value.
double StepOffset(double hours, int stepMinutes, bool up);
// The zone-offset change as text: sign and hh:nn of the absolute hours, also
// for changes of 24 hours and more ("+26:00").
std::string OffsetChangeText(double hours);

// ---- date range of 32-bit box times ----
// 1904-01-01 00:00 .. 2040-02-06 00:00 as day counts.
double FirstBoxDate();
double LastBoxDate();
bool OutsideBoxRange(double value);

// ---- the "Mut. Offset" column ----
// A file's root-source time minus the reference's as a time-difference text;
// "N/F" when either time is not found (Value 0), as every text of a missing
// time reads.
std::string MutualOffsetText(double fileTime, double referenceTime);

// ---- shading of the time differences ----
// The percentage by which the base colour is lightened for a difference of
// `value` days, given the smallest (<= 0) and the largest (>= 0) difference
// of the column: 0 for the largest positive and the most negative value,
// rising towards 100 for a difference of 0. Half to even; only the low 8 bits
// are kept. A scale of 0 gives 0.
int32_t ShadePercent(double value, double smallest, double largest);

// ---- shift-preset rows ----
// The six cells of a new preset row: "", shift text, root caption, root
// index, days, zone-offset hours.
std::vector<std::string> MakePresetRow(const TDeltaTRecord& delta, const std::string& rootCaption, int rootIndex);

struct TPresetValues {
  int32_t Root = -1;
  double Delta = 0.0;
  double ZoneOffset = 0.0;
};
// Reads cells 3, 4 and 5 of a preset row. Returns the error text ("Col 3 not
// an int", "Col 4 not a float", "Col 5 not a float", joined), empty when all read.
std::string ReadPresetRow(const std::vector<std::string>& cells, TPresetValues& values);
// The root source a preset names: its "Trak" index when that is a
// time-source column; else the time-source column whose caption equals its
// "Root" caption (captions[c] is column c's title); else -1.
int ResolvePresetRoot(int trak, const std::string& rootCaption, const std::vector<std::string>& captions);

}  // namespace DateCorrection
