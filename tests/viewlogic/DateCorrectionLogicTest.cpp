// The widget-free arithmetic of the date correction and the shift presets.
#include <gtest/gtest.h>

#include "platform/RuntimeText.h"
#include "ui/dates/DateCorrectionLogic.h"
#include "ui/FileListLogic.h"

using namespace DateCorrection;

namespace {
// A time is a count of days with the time of day as its fraction, so 10:00 adds 10/24 and two
// results subtract to a shift.
double Day(int y, int m, int d, int hh = 0, int nn = 0, int ss = 0) {
  return EncodeDate(y, m, d) + EncodeTime(hh, nn, ss, 0);
}
// Value is in UTC and ZoneOffset in hours; the defaults give a time without an offset of its own.
TVideoTime Time(double value, double zone = 0.0, bool hasOffset = false) {
  TVideoTime t;
  t.Value = value;
  t.ZoneOffset = zone;
  t.HasOffset = hasOffset;
  return t;
}
constexpr double kHour = 1.0 / 24.0;
}  // namespace

TEST(DateCorrectionLogic, OnlyTimeSourceColumnsBecomeTheRoot) {
  // Columns 3, 5, 8 and 11 take over as root; the other numbers tried leave the previous root, so
  // 4 after 5 gives 5.
  struct Case { int checked, previous, root; } cases[] = {
      {3, 5, 3}, {5, 3, 5}, {11, 3, 11}, {8, 6, 8},
      {4, 5, 5}, {2, 8, 8}, {12, 3, 3}, {20, 6, 6}, {-1, 7, 7}, {0, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.checked);
    EXPECT_EQ(PickRootSource(c.checked, c.previous), c.root);
  }
}

TEST(DateCorrectionLogic, ReferenceIsTheFirstFileWithATime) {
  // -1 stands for an empty list. Files without a single time still give 0, so a result of 0 does
  // not prove that file has a time.
  EXPECT_EQ(ChooseReferenceIndex({}), -1);
  EXPECT_EQ(ChooseReferenceIndex({0.0, 44000.5, 44001.0}), 1);
  EXPECT_EQ(ChooseReferenceIndex({44000.5, 0.0}), 0);
  EXPECT_EQ(ChooseReferenceIndex({0.0, 0.0}), 0);
}

TEST(DateCorrectionLogic, ShiftFromPickerAndNewTimes) {
  // Reference 2020-06-01 10:00:00 UTC at +02:00, picker 14:00 at +02:00: two hours later.
  const TVideoTime ref = Time(Day(2020, 6, 1, 10), 2.0, true);
  // 14:00 at +02:00 is 12:00 UTC, and 12:00 less 10:00 is 2/24 of a day. The zone part is the
  // difference of the offsets, 2 - 2 = 0.
  TDeltaTRecord d = ShiftFromPicker(Day(2020, 6, 1, 14), 2.0, ref);
  EXPECT_NEAR(d.Delta, 2 * kHour, 1e-9);
  EXPECT_EQ(d.ZoneOffset, 0.0);
  EXPECT_EQ(DeltaTRecordToText(d, false, true), "+0d  +02:00:00");
  // Only the offset moves to +03:00: the local time stays, UTC moves back an hour.
  d = ShiftFromPicker(Day(2020, 6, 1, 14), 3.0, ref);
  EXPECT_NEAR(d.Delta, kHour, 1e-9);
  EXPECT_EQ(d.ZoneOffset, 1.0);

  // With a timed reference, delta is added to the root time and zone to its offset: -5 + 1 = -4.
  // With a reference of 0, delta is itself the new time. Milliseconds are cut after the sum, not
  // before: 8:00:00.300 plus 2:00:00.999 is 10:00:01.299, which gives 10:00:01.
  struct Case {
    const char* name;
    TVideoTime root, reference;
    double delta, zone;
    bool changed;
    double value, newZone;
  } cases[] = {
      {"shifted", Time(Day(2021, 1, 1, 8)), Time(Day(2020, 6, 1, 10)), 2 * kHour, 2.0, true,
       Day(2021, 1, 1, 10), 2.0},
      {"own offset kept and changed", Time(Day(2021, 1, 1, 8), -5.0, true), Time(Day(2020, 6, 1, 10)), 0.0, 1.0,
       true, Day(2021, 1, 1, 8), -4.0},
      {"zero shift still marks the file", Time(Day(2021, 1, 1, 8)), Time(Day(2020, 6, 1, 10)), 0.0, 0.0, true,
       Day(2021, 1, 1, 8), 0.0},
      {"no root time stays untouched", Time(0.0), Time(Day(2020, 6, 1, 10)), kHour, 2.0, false, 0.0, 0.0},
      {"reference without time: picker is absolute", Time(Day(2021, 1, 1, 8)), Time(0.0), Day(2022, 3, 4, 5), 1.0,
       true, Day(2022, 3, 4, 5), 1.0},
      {"reference without time, file without time", Time(0.0), Time(0.0), Day(2022, 3, 4, 5), 1.0, true,
       Day(2022, 3, 4, 5), 1.0},
      {"a value of 0 is no change", Time(0.0), Time(0.0), 0.0, 0.0, false, 0.0, 0.0},
      // A file time to the millisecond: its copy holds the second the grid shows.
      {"milliseconds dropped", Time(Day(2021, 1, 1, 8) + 700.0 / 86400000.0), Time(Day(2020, 6, 1, 10)), 2 * kHour,
       0.0, true, Day(2021, 1, 1, 10), 0.0},
      {"milliseconds of the shift dropped", Time(Day(2021, 1, 1, 8) + 300.0 / 86400000.0), Time(Day(2020, 6, 1, 10)),
       2 * kHour + 999.0 / 86400000.0, 0.0, true, Day(2021, 1, 1, 10, 0, 1), 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDeltaTRecord delta;
    delta.Delta = c.delta;
    delta.ZoneOffset = c.zone;
    // Starting from the opposite of the expected answer proves that NewTimeOf sets the flag in
    // both cases.
    bool changed = !c.changed;
    TVideoTime t;
    t.Label = "kept";
    NewTimeOf(c.root, c.reference, delta, changed, t);
    EXPECT_EQ(changed, c.changed);
    EXPECT_EQ(t.Label, "kept");
    // The value and zone columns of an unchanged row are placeholders and are not compared.
    if (c.changed) {
      EXPECT_NEAR(t.Value, c.value, 1e-9);
      EXPECT_EQ(t.ZoneOffset, c.newZone);
      EXPECT_TRUE(t.HasOffset);
    }
  }
}

TEST(DateCorrectionLogic, OffsetEditStepsStayInRange) {
  // Offsets are in hours, steps in minutes, and the result is held within -12 to +14. A step that
  // would overshoot ends on the limit: 13.75 + 1 gives 14, and a start of 20 comes back to 14.
  struct Case { double from; int step; bool up; double to; } cases[] = {
      {0.0, 60, true, 1.0},    {13.0, 60, true, 14.0},   {14.0, 60, true, 14.0},  {-12.0, 60, false, -12.0},
      {-11.0, 60, false, -12.0}, {5.5, 30, true, 6.0},   {13.75, 60, true, 14.0}, {-11.75, 60, false, -12.0},
      {13.75, 30, false, 13.25}, {20.0, 60, true, 14.0}, {-20.0, 60, false, -12.0}, {2.0, 60, false, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << (c.up ? " up " : " down ") << c.step);
    EXPECT_EQ(StepOffset(c.from, c.step, c.up), c.to);
  }
  EXPECT_EQ(OffsetToTag(5.5), 550);
  EXPECT_EQ(OffsetToTag(-3.75), -375);
  // Offsets in tenths of an hour (a photo's, from its GPS stamp) are held as they are.
  for (int tenths = -120; tenths <= 140; ++tenths) EXPECT_EQ(OffsetToTag(tenths / 10.0), tenths * 10) << tenths;
  // The tag counts hundredths of an hour. In doubles 2.3 * 100 falls just below 230, so a plain
  // cut to an integer would give 229 and lose the offset.
  EXPECT_EQ(TagToOffset(OffsetToTag(2.3)), 2.3);
  EXPECT_EQ(OffsetToTag(1.0 / 3.0), 33);  // below a hundredth: towards zero
  EXPECT_EQ(OffsetToTag(-1.0 / 3.0), -33);
  EXPECT_EQ(TagToOffset(-1200), -12.0);
  EXPECT_EQ(OffsetEditText(5.5), "+05:30");
  EXPECT_EQ(OffsetEditText(-12.0), "-12:00");
  EXPECT_EQ(OffsetEditText(0.0), "+00:00");
}

TEST(DateCorrectionLogic, OffsetChangeTextBeyondADay) {
  // Hours run on past 24 instead of turning into days. The sign follows the rounded text: -1/7200
  // hour is half a second and shows as +00:00, while -1/60 is a full minute and keeps its minus.
  struct Case { double hours; const char* text; } cases[] = {
      {0.0, "+00:00"}, {2.0, "+02:00"}, {-5.5, "-05:30"}, {23.5, "+23:30"},
      {24.0, "+24:00"}, {26.0, "+26:00"}, {-25.25, "-25:15"}, {49.0, "+49:00"},
      // From a damaged preset table: more hours than an int holds.
      {1e12, "+1000000000000:00"}, {-1e12 - 0.5, "-1000000000000:30"},
      // A change a hair below zero (a sum of offsets) shows as no change.
      {-1e-9, "+00:00"}, {-1.0 / 7200.0, "+00:00"}, {-1.0 / 60.0, "-00:01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hours);
    EXPECT_EQ(OffsetChangeText(c.hours), c.text);
  }
}

TEST(DateCorrectionLogic, BoxDateRange) {
  // A time of 0, meaning none, counts as outside. The limits fit an unsigned 32-bit count of
  // seconds from 1904-01-01, which runs out during 2040-02-06.
  EXPECT_TRUE(OutsideBoxRange(0.0));
  EXPECT_FALSE(OutsideBoxRange(Day(1904, 1, 1)));
  EXPECT_TRUE(OutsideBoxRange(Day(1903, 12, 31, 23, 59, 59)));
  EXPECT_FALSE(OutsideBoxRange(Day(2040, 2, 6)));
  EXPECT_TRUE(OutsideBoxRange(Day(2040, 2, 7)));
}

TEST(DateCorrectionLogic, DifferenceShade) {
  // The shade is 100 at zero and falls to 0 at the extreme on the value's own side: -2 of -4 gives
  // 50, 2.5 of 10 gives 75. 1.25 of 10 is 87.5 and rounds to 88. A zero whose largest is also 0
  // gives 0, not 100.
  struct Case { double v, smallest, largest; int percent; } cases[] = {
      {10.0, -4.0, 10.0, 0},   {0.0, -4.0, 10.0, 100}, {5.0, -4.0, 10.0, 50}, {-4.0, -4.0, 10.0, 0},
      {-2.0, -4.0, 10.0, 50},  {2.5, 0.0, 10.0, 75},   {0.0, -4.0, 0.0, 0},   {1.25, 0.0, 10.0, 88},
      {0.5, 0.0, 4.0, 88}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(ShadePercent(c.v, c.smallest, c.largest), c.percent);
  }
}

// The shift's text as the label and a new preset row show it: a shift a
// hair off zero (the picker's time minus the reference's, in day counts)
// reads as no shift, with the sign of what is shown.
TEST(DateCorrectionLogic, ShiftTextOfAHairBelowZeroIsNoShift) {
  // The shift is rounded to whole seconds before the sign is chosen: -0.4 s becomes plus zero, -1
  // s stays negative. Cutting instead would turn two hours less 1e-11 day into 01:59:59.
  struct Case { double days; const char* text; } cases[] = {
      {0.0, "+0d  +00:00:00"},          {-1e-11, "+0d  +00:00:00"},
      {-0.4 / 86400.0, "+0d  +00:00:00"}, {2 * kHour - 1e-11, "+0d  +02:00:00"},
      {-2 * kHour + 1e-11, "-0d  -02:00:00"},      {-1.0 / 86400.0, "-0d  -00:00:01"},
      {-0.5, "-0d  -12:00:00"},        {3.25, "+3d  +06:00:00"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    TDeltaTRecord d;
    d.Delta = c.days;
    EXPECT_EQ(ShiftText(d), c.text);
    EXPECT_EQ(MakePresetRow(d, "MVHD/EXIF-creat", 3)[1], std::string(c.text) + "+00:00");
  }
}

TEST(DateCorrectionLogic, PresetRowsRoundTripAndReportFaults) {
  TDeltaTRecord d;
  d.Delta = 2 * kHour;
  d.ZoneOffset = 2.0;
  // Cells 1 and 2 are for reading; ReadPresetRow takes the root, shift and zone from cells 3, 4
  // and 5.
  const auto row = MakePresetRow(d, "MVHD/EXIF-creat", 3);
  ASSERT_EQ(row.size(), 6u);
  EXPECT_EQ(row[0], "");
  EXPECT_EQ(row[1], "+0d  +02:00:00+02:00");
  EXPECT_EQ(row[2], "MVHD/EXIF-creat");
  EXPECT_EQ(row[3], "3");
  EXPECT_EQ(row[5], "2");
  TPresetValues v;
  EXPECT_EQ(ReadPresetRow(row, v), "");
  EXPECT_EQ(v.Root, 3);
  // This tolerance is far below a second, so the shift has to come from the number in cell 4 and
  // not from the displayed text.
  EXPECT_NEAR(v.Delta, d.Delta, 1e-14);
  EXPECT_EQ(v.ZoneOffset, 2.0);

  // Faults are joined in column order without a separator, columns counting from 0. A missing cell
  // is reported like an empty one, and a decimal comma is no float.
  struct Case { std::vector<std::string> cells; const char* error; } cases[] = {
      {{"n", "", "Root", "x", "0.5", "1"}, "Col 3 not an int"},
      {{"n", "", "Root", "3", "abc", "1"}, "Col 4 not a float"},
      {{"n", "", "Root", "3", "0.5", "1,5"}, "Col 5 not a float"},
      {{"n", "", "Root", "", "", ""}, "Col 3 not an intCol 4 not a floatCol 5 not a float"},
      {{"n"}, "Col 3 not an intCol 4 not a floatCol 5 not a float"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(ReadPresetRow(c.cells, v), c.error);
  }
}

TEST(DateCorrectionLogic, PresetRootFromTrakOrCaption) {
  std::vector<std::string> captions(31);
  captions[1] = "File Name";
  captions[3] = "MVHD/EXIF-creat";
  captions[5] = "QTCreat/EXIF-comp";
  captions[6] = "File modif";
  captions[8] = "Time in Filename";
  // A trak number that is a time source wins whatever the caption says; otherwise the caption is
  // looked up and its index must be a source too. "File Name" is found at 1 but gives -1, and an
  // empty caption does not match the blank entries.
  struct Case { int trak; const char* caption; int root; } cases[] = {
      {3, "whatever", 3}, {5, "", 5}, {-1, "File modif", 6}, {4, "Time in Filename", 8},
      {1, "File Name", -1}, {99, "nope", -1}, {-1, "", -1}, {12, "MVHD/EXIF-creat", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trak);
    EXPECT_EQ(ResolvePresetRoot(c.trak, c.caption, captions), c.root);
  }
}

TEST(FileListNames, MediaNamesAndDialogFilter) {
  for (const char* yes : {"a.mp4", "B.MP4", "c.Mov", "d.3gp", "e.mv4", "f.JPG"}) EXPECT_TRUE(FileListNames::IsMediaName(yes)) << yes;
  // Only the last extension counts, and a bare "mp4" without a point has none.
  for (const char* no : {"a.txt", "mp4", "a.mp4.bak", "a.png"}) EXPECT_FALSE(FileListNames::IsMediaName(no)) << no;
  EXPECT_EQ(FileListNames::OpenDialogFilter(),
            "MP4 and MOV (*.mp4 *.MP4 *.mv4 *.MV4 *.mov *.MOV *.3gp *.3GP *.jpg *.JPG *.jpeg *.JPEG)");
}

TEST(MutualOffsetText, TheDifferenceOfTwoFoundTimesElseNotFound) {
  struct TCase {
    double File, Reference;
    const char* Text;
  };
  // The result is file minus reference, and the day part is left out when it is zero, unlike in
  // ShiftText. Two missing times give N/F although their difference would be 0.
  const TCase cases[] = {
      {Day(2021, 1, 1, 10), Day(2020, 6, 1, 10), "+214d  +00:00:00"},
      {Day(2020, 6, 1, 9, 30), Day(2020, 6, 1, 10), "-00:30:00"},
      {Day(2020, 6, 1, 10), Day(2020, 6, 1, 10), "+00:00:00"},
      {0.0, Day(2020, 6, 1, 10), "N/F"},  // the file has no time
      {Day(2020, 6, 1, 10), 0.0, "N/F"},  // the reference has none
      {0.0, 0.0, "N/F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(MutualOffsetText(c.File, c.Reference), c.Text);
  }
}
