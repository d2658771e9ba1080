// Text forms of times, shifts and locations.
#include "model/VideoTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/RuntimeText.h"

namespace {

// Builds a day count from a calendar time, with no zone applied. The tests use it for UTC values
// and for file name times alike.
double At(int y, int mo, int d, int h, int mi, int s) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, 0);
}

// The value stays in UTC and the offset, in hours, is kept beside it. The text functions add the
// offset when they show local time, so a test must not add it here.
TVideoTime Utc(double value, double offset, bool hasOffset) {
  TVideoTime t;
  t.Value = value;
  t.ZoneOffset = offset;
  t.HasOffset = hasOffset;
  t.Valid = true;
  return t;
}

// One second as a fraction of a day. The comparisons allow a thousandth of it, because sums of day
// fractions are not exact in a double.
constexpr double kSecond = 1.0 / 86400.0;

}  // namespace

// ---------------------------------------------------------------------------
// Times

TEST(VideoTimeText, NotFoundInEveryFormWhateverTheOffset) {
  // Zero is the mark for a time that was not found, even with Valid set. It has to be tested
  // before the offset is added: 0 plus 2 hours would otherwise show as a time on 1899-12-30.
  for (bool hasOffset : {false, true}) {
    TVideoTime t = Utc(0.0, 2.0, hasOffset);
    SCOPED_TRACE(hasOffset);
    for (bool sep : {false, true})
      for (bool wide : {false, true}) EXPECT_EQ(VideoTimeToText(t, sep, wide), "N/F");
    EXPECT_EQ(VideoTimeToFileNameText(t), "N/F");
    EXPECT_EQ(VideoTimeToUTCText(t, true), "N/F");
    EXPECT_EQ(VideoTimeToUTCText(t, false), "N/F");
    EXPECT_EQ(VideoTimeToISO8601(t), "N/F");
  }
}

// The grid, file name and ISO texts show local time, while the UTC texts ignore the offset. A time
// without an offset gets no zone suffix, which keeps it apart from one whose offset is known to be
// zero.
TEST(VideoTimeText, GridFileNameUtcAndIsoTexts) {
  const double v = At(2021, 3, 4, 12, 34, 56);
  struct Case {
    double Offset;
    bool HasOffset;
    // The expected texts in the order of the checks below. Plain serves two calls, as the wide
    // flag makes no difference without separators.
    const char *Narrow, *Wide, *Plain, *FileName, *UtcSep, *UtcPlain, *Iso;
  };
  // The same moment throughout, with different offsets. For -5.5 the local time is 12:34:56 less 5
  // h 30 min, or 07:04:56, and the zone reads -05:30: the half hour becomes 30 minutes.
  const Case cases[] = {
      {0.0, false, "2021-03-04 12:34:56", "2021-03-04     12:34:56", "20210304     123456",
       "20210304_123456", "2021-03-04 12:34:56", "20210304 123456", "2021-03-04T12:34:56"},
      {1.0, true, "2021-03-04 13:34:56+01:00", "2021-03-04     13:34:56+01:00",
       "20210304     133456+0100", "20210304_133456", "2021-03-04 12:34:56", "20210304 123456",
       "2021-03-04T13:34:56+0100"},
      {-5.5, true, "2021-03-04 07:04:56-05:30", "2021-03-04     07:04:56-05:30",
       "20210304     070456-0530", "20210304_070456", "2021-03-04 12:34:56", "20210304 123456",
       "2021-03-04T07:04:56-0530"},
      {0.0, true, "2021-03-04 12:34:56+00:00", "2021-03-04     12:34:56+00:00",
       "20210304     123456+0000", "20210304_123456", "2021-03-04 12:34:56", "20210304 123456",
       "2021-03-04T12:34:56+0000"},
      // A zone offset that moves the local time to the next day.
      {12.0, true, "2021-03-05 00:34:56+12:00", "2021-03-05     00:34:56+12:00",
       "20210305     003456+1200", "20210305_003456", "2021-03-04 12:34:56", "20210304 123456",
       "2021-03-05T00:34:56+1200"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Narrow);
    TVideoTime t = Utc(v, c.Offset, c.HasOffset);
    EXPECT_EQ(VideoTimeToText(t, true, false), c.Narrow);
    EXPECT_EQ(VideoTimeToText(t, true, true), c.Wide);
    EXPECT_EQ(VideoTimeToText(t, false, false), c.Plain);
    EXPECT_EQ(VideoTimeToText(t, false, true), c.Plain);
    EXPECT_EQ(VideoTimeToFileNameText(t), c.FileName);
    EXPECT_EQ(VideoTimeToUTCText(t, true), c.UtcSep);
    EXPECT_EQ(VideoTimeToUTCText(t, false), c.UtcPlain);
    EXPECT_EQ(VideoTimeToISO8601(t), c.Iso);
  }
}

TEST(VideoTimeText, NegativeDayCountShowsTheTimeOfItsAbsoluteValue) {
  // In such a day count only the whole part is negative: -1 is the day before 1899-12-30, and the
  // fraction counts forward from midnight, so .25 is 06:00 and not 18:00.
  TVideoTime t = Utc(-1.25, 0, false);
  EXPECT_EQ(VideoTimeToText(t, true, false), "1899-12-29 06:00:00");
}

// The function only rewrites text: it sets the separators, adds missing seconds as 00 and brings a
// zone to the form +hh:mm. A text without a zone stays without one, because adding +00:00 would
// state an offset the source never gave.
TEST(VideoTimeText, NormalizeIso8601) {
  struct Case {
    const char *In, *Out;
  };
  const Case cases[] = {
      {"2021:03:04 12:34:56", "2021-03-04T12:34:56"},
      {"20210304_123456", "2021-03-04T12:34:56"},
      {"2021-03-04T12:34:56Z", "2021-03-04T12:34:56+00:00"},
      {"2021-03-04T12:34:56z", "2021-03-04T12:34:56+00:00"},
      {"2021-03-04T12:34:56", "2021-03-04T12:34:56"},
      {"2021-03-04T12:34:56+0100", "2021-03-04T12:34:56+01:00"},
      {"2021-03-04T12:34:56+01", "2021-03-04T12:34:56+01:00"},
      {"2021-03-04T12:34:56+1", "2021-03-04T12:34:56+01:00"},
      {"2021-03-04T12:34:56+1:00", "2021-03-04T12:34:56+01:00"},
      {"2021-03-04T12:34:56+01.00", "2021-03-04T12:34:56+01:00"},
      {"2021-03-04T12:34:56-05:30", "2021-03-04T12:34:56-05:30"},
      {"2021-03-04 12:34:56+01:00", "2021-03-04T12:34:56+01:00"},
      {"2021/03/04T12:34:56", "2021-03-04T12:34:56"},
      {"2021\\03\\04T12:34:56", "2021-03-04T12:34:56"},
      {"20210304T123456", "2021-03-04T12:34:56"},
      {"20210304123456", "2021-03-04T12:34:56"},
      {"2021-03-04T12:34", "2021-03-04T12:34:00"},
      {"2021-03-04 T12:34:56", "2021-03-04T12:34:56"},
      // Fractional seconds are dropped; a zone after them stays.
      {"2021-03-04T12:34:56.789+01:00", "2021-03-04T12:34:56+01:00"},
      {"2021-03-04T12:34:56.5Z", "2021-03-04T12:34:56+00:00"},
      {"2021-03-04T12:34:56,25-0530", "2021-03-04T12:34:56-05:30"},
      {"2021-03-04T12:34:56.789", "2021-03-04T12:34:56"},
      {"20210304T123456.1+02", "2021-03-04T12:34:56+02:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.In);
    EXPECT_EQ(NormalizeISO8601Text(c.In), c.Out);
  }
}

// A given zone is subtracted to get UTC: 13:34:56+01:00 is 12:34:56, and 07:04:56-05:30 is the
// same moment. Without a zone the time is taken as it stands and HasOffset stays false. Impossible
// dates and times are refused, not carried over into the next month or day.
TEST(VideoTimeText, ParseIso8601) {
  struct Case {
    const char* Text;
    bool Valid;
    double Value;  // UTC
    double Offset;
    bool HasOffset;
  };
  const double local = At(2021, 3, 4, 12, 34, 56);
  const Case cases[] = {
      {"2021-03-04T12:34:56", true, local, 0, false},
      {"2021-03-04T13:34:56+0100", true, local, 1, true},
      {"2021-03-04T13:34:56+01:00", true, local, 1, true},
      {"2021-03-04T12:34:56Z", true, local, 0, true},
      {"2021-03-04T07:04:56-05:30", true, local, -5.5, true},
      {"2021-03-04T18:04:56+05:30", true, local, 5.5, true},
      {"2021:03:04 12:34:56", true, local, 0, false},
      {"20210304_123456", true, local, 0, false},
      {"2021-03-04T13:34:56.789+01:00", true, local, 1, true},
      {"2021-03-04T12:34:56.789", true, local, 0, false},
      // sign(0) is 0: the minutes of a zero-hour zone are lost.
      {"2021-03-04T12:34:56+00:30", true, local, 0, true},
      {"2021-13-04T12:34:56", false, 0, 0, false},
      {"2021-02-29T12:34:56", false, 0, 0, false},
      {"2021-03-04T25:34:56", false, 0, 0, false},
      {"", false, 0, 0, false},
      {"garbage", false, 0, 0, false},
      {"2021-03-04", false, 0, 0, false},
      // Slashes are turned into "-" only after the blank was judged, so a
      // slashed date with a blank is not read.
      {"2021/03/04 12:34:56", false, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    // The record is filled beforehand to show what the parser touches. The track and the label
    // belong to the caller and must survive, while the old value must be replaced even if the text
    // cannot be read.
    TVideoTime t;
    t.TrackID = 7;
    t.Label = "meta-creationdate";
    t.Value = 123.0;
    ISO8601ToVideoTime(c.Text, t);
    EXPECT_EQ(t.Valid, c.Valid);
    // The source text is kept for unreadable input too, so it can still be shown.
    EXPECT_EQ(t.Text, c.Text);
    EXPECT_EQ(t.TrackID, 7);
    EXPECT_EQ(t.Label, "meta-creationdate");
    if (c.Valid) {
      EXPECT_NEAR(t.Value, c.Value, 1e-3 * kSecond);
      EXPECT_DOUBLE_EQ(t.ZoneOffset, c.Offset);
      EXPECT_EQ(t.HasOffset, c.HasOffset);
    } else {
      // Zero is the mark for not found, so a failed parse does not leave a stale time behind.
      EXPECT_EQ(t.Value, 0.0);
    }
  }
}

// The writer puts no colon into the zone and the parser takes both forms. For -5.5 the sign must
// apply to the minutes too; -5 + 0.5 would come back as -4.5.
TEST(VideoTimeText, IsoTextReadsBackToTheSameTime) {
  for (double offset : {1.0, -5.5, 0.0, 9.75, -12.0, 14.0}) {
    SCOPED_TRACE(offset);
    TVideoTime t = Utc(At(2021, 3, 4, 12, 34, 56), offset, true);
    TVideoTime back;
    ISO8601ToVideoTime(VideoTimeToISO8601(t), back);
    EXPECT_TRUE(back.Valid);
    EXPECT_TRUE(back.HasOffset);
    EXPECT_DOUBLE_EQ(back.ZoneOffset, offset);
    EXPECT_NEAR(back.Value, t.Value, 1e-3 * kSecond);
    // The texts are compared as well, so a tiny rounding error in the value must not change the
    // second that is shown.
    EXPECT_EQ(VideoTimeToISO8601(back), VideoTimeToISO8601(t));
  }
}

// The name must begin with eight digits, an underscore and six digits that form a real date and
// time. What follows is ignored, so an extension or a suffix does no harm, but a prefix such as
// VID_ does.
TEST(VideoTimeText, FileNameTimes) {
  struct Case {
    const char* Name;
    bool Ok;
    double Value;
  };
  const Case cases[] = {
      {"20210304_123456.mp4", true, At(2021, 3, 4, 12, 34, 56)},
      {"20210304_123456", true, At(2021, 3, 4, 12, 34, 56)},
      {"20200229_000000_extra.jpg", true, At(2020, 2, 29, 0, 0, 0)},
      {"VID_20210304_1234.mp4", false, 0},
      {"20211304_123456.jpg", false, 0},
      {"20210229_123456.jpg", false, 0},
      {"20210304_246000.jpg", false, 0},
      {"20210304_12345", false, 0},
      {"20210304-123456.mp4", false, 0},
      {"2021030a_123456.mp4", false, 0},
      {"$0210304_123456.mp4", false, 0},
      {" 0210304_123456.mp4", false, 0},
      {"", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A value that no case expects. It must still be there after a refusal, because the function
    // writes its result only on success.
    double v = -3.0;
    EXPECT_EQ(FileNameToDateTime(c.Name, v), c.Ok);
    EXPECT_EQ(v, c.Ok ? c.Value : -3.0);
  }
}

// ---------------------------------------------------------------------------
// Shifts and zone offsets

TEST(VideoTimeText, ZoneOffsets) {
  struct Case {
    double Hours;
    const char* Text;
  };
  const Case cases[] = {{1.0, "+01:00"}, {-5.5, "-05:30"}, {0.0, "+00:00"},
                        {-0.0, "+00:00"}, {5.75, "+05:45"}, {-12.0, "-12:00"},
                        {14.0, "+14:00"}, {1.0 / 60.0, "+00:01"},
                        // A zero that sums of offsets leave a hair below 0:
                        // +03:00 moved by the change from +08:48 to +05:48.
                        {3.0 + (5.8 - 8.8), "+00:00"}, {-1e-9, "+00:00"},
                        {-0.5 / 60.0, "+00:00"}, {-1.0 / 60.0, "-00:01"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ZoneOffsetToText(c.Hours), c.Text);
    // The shift record must give the same text for its offset, so both functions are run over the
    // same cases.
    TDeltaTRecord r;
    r.ZoneOffset = c.Hours;
    EXPECT_EQ(DeltaTOffsetToText(r), c.Text);
  }
}

// A new time whose offset is such a zero is written with "+": "-00:00" (and
// "-0000") states that the offset is unknown.
TEST(VideoTimeText, AnOffsetOfZeroLeftBelowZeroReadsPlus) {
  const TVideoTime t = Utc(At(2021, 3, 4, 12, 34, 56), 3.0 + (5.8 - 8.8), true);
  // Guards the premise: if the sum came out as exactly zero, the checks below would pass without
  // testing anything.
  ASSERT_LT(t.ZoneOffset, 0.0);
  EXPECT_EQ(VideoTimeToText(t, true, false), "2021-03-04 12:34:56+00:00");
  EXPECT_EQ(VideoTimeToText(t, false, false), "20210304     123456+0000");
  EXPECT_EQ(VideoTimeToISO8601(t), "2021-03-04T12:34:56+0000");
}

// A shift is written as days and a time of day, and both parts carry the sign: -1.25 is -1d and
// -06:00:00. The day part is left out when it is zero, unless Always asks for it.
TEST(VideoTimeText, ShiftTextsAndTheirParse) {
  struct Case {
    double Days;
    bool Always;
    const char* Text;
  };
  const Case cases[] = {
      {3.25, false, "+3d  +06:00:00"},
      {-0.5, false, "-12:00:00"},
      {0.5, true, "+0d  +12:00:00"},
      {0.5, false, "+12:00:00"},
      {0.0, false, "+00:00:00"},
      {0.0, true, "+0d  +00:00:00"},
      {-1.0, false, "-1d  -00:00:00"},
      {-1.25, false, "-1d  -06:00:00"},
      {365.0 + 1.0 / 24 + 2.0 / 1440 + 3.0 / 86400, false, "+365d  +01:02:03"},
      {-(1.0 / 86400), false, "-00:00:01"},
      // A fraction that rounds to a whole day counts as that day.
      {0.99999999999, false, "+1d  +00:00:00"},
      {-2.9999999999, false, "-3d  -00:00:00"},
  };
  // Rounding to seconds has to come before the split into days and time, or 0.99999999999 would
  // show as 24:00:00. The text is then parsed back; the tolerance covers what the rounding
  // removed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(DeltaTToText(c.Days, c.Always), c.Text);
    EXPECT_NEAR(TextToDeltaT(c.Text), c.Days, 1e-3 * kSecond);
  }
}

TEST(VideoTimeText, ShiftRecordTexts) {
  // The fields are the name, the shift in days and the zone offset in hours. The first flag adds
  // the zone, the second forces the day part. The zone follows the time directly, so its sign is
  // the only separator.
  TDeltaTRecord r{"Summer", 3.25, 1.0};
  EXPECT_EQ(DeltaTRecordToText(r, true, false), "+3d  +06:00:00+01:00");
  EXPECT_EQ(DeltaTRecordToText(r, false, false), "+3d  +06:00:00");
  TDeltaTRecord n{"West", 0.5, -5.5};
  EXPECT_EQ(DeltaTRecordToText(n, true, true), "+0d  +12:00:00-05:30");
  EXPECT_EQ(DeltaTRecordToText(n, true, false), "+12:00:00-05:30");

  // The second time is subtracted from the first: March 4 at 12:00 less March 1 at 06:00 is 3.25
  // days. Swapping the arguments changes the signs of both parts.
  double a = At(2021, 3, 4, 12, 0, 0), b = At(2021, 3, 1, 6, 0, 0);
  EXPECT_EQ(TimeDifferenceToText(a, b), "+3d  +06:00:00");
  EXPECT_EQ(TimeDifferenceToText(b, a), "-3d  -06:00:00");
  EXPECT_EQ(TimeDifferenceToText(a, a), "+00:00:00");
  EXPECT_EQ(TimeDifferenceToText(At(2021, 3, 4, 13, 0, 0), At(2021, 3, 4, 12, 0, 0)), "+01:00:00");
}

// Day and time each have their own sign and are added up: 5d -06:00:00 is 5 - 0.25 = 4.75. Extra
// blanks and missing seconds are accepted.
TEST(VideoTimeText, ShiftParseForms) {
  struct Case {
    const char* Text;
    double Days;
  };
  const Case cases[] = {
      {"+3d +06:00:00", 3.25}, {" -2d   -01:00:00 ", -2.0 - 1.0 / 24}, {"12:00:00", 0.5},
      {"-12:00", -0.5},        {"+1d 00:00:00", 1.0},                 {"5d -06:00:00", 4.75},
      {"--06:00:00", -0.25},   {"0d +23:59:59", 86399.0 / 86400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_NEAR(TextToDeltaT(c.Text), c.Days, 1e-3 * kSecond);
  }
  // Nothing is guessed from half a shift: a day part needs a time behind it, days must be whole,
  // and hours must fit into a day. The failure is an exception because zero is a valid shift and
  // could not serve as an error mark.
  for (const char* bad : {"", "+3d", "+3d  ", "xd 12:00:00", "1.5d 12:00:00", "+3d +25:00:00",
                          "+3d +ab", "abc", "d 01:00:00"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(TextToDeltaT(bad), EConvertError);
  }
}

// ---------------------------------------------------------------------------
// Locations

TEST(VideoTimeText, Iso6709Coordinates) {
  struct Case {
    const char* Word;
    double Value;
    bool DegreesForm;
    int32_t Decimals;
  };
  const Case cases[] = {
      {"+48.8583", 48.8583, true, 4},
      {"+002.2945", 2.2945, true, 4},
      {"-5.5", -5.5, true, 1},
      {"+48", 48.0, true, 0},
      {"+4851.50", 48.0 + 51.5 / 60, false, 2},
      {"+00217.67", 2.0 + 17.67 / 60, false, 2},
      {"+485130.5", 48.0 + 51.0 / 60 + 30.5 / 3600, false, 1},
      {"-0021730.25", -(2.0 + 17.0 / 60 + 30.25 / 3600), false, 2},
      {"+12345678.9", 0.0, false, 1},  // eight digits: no parts
      {"48.8583", -999.0, false, 4},   // no sign
      {"", -999.0, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Word);
    // Reset for each case, so that a result left from the previous word cannot pass.
    bool degrees = false;
    EXPECT_NEAR(ParseISO6709Coordinate(c.Word, degrees), c.Value, 1e-12);
    EXPECT_EQ(degrees, c.DegreesForm);
    // The decimals are counted in the text alone, so a word without a sign still gives its count.
    EXPECT_EQ(CountDecimals(c.Word), c.Decimals);
  }
}

// The text is split at the signs into latitude, longitude and an optional altitude, followed by an
// optional CRS name. The closing slash may be missing. The numbers of decimals are kept for
// writing the location again, limited to 3 to 5, while the coordinates themselves keep their full
// precision.
TEST(VideoTimeText, TextToGeotagForms) {
  struct Case {
    const char* Text;
    bool Valid;
    const char* Message;
    double Lat;
    int32_t LatDec;
    double Lon;
    int32_t LonDec;
    bool HasAlt;
    double Alt;
    const char* Crs;
    bool Degrees;
    bool Clamped;
  };
  // For +40.123456789-074.1/ the decimals 9 and 1 become 5 and 3, and Clamped reports that at
  // least one was changed. A latitude that cannot be read stays at -999 and so fails the range
  // check; there is no separate message for it.
  const Case cases[] = {
      {"+48.8583+002.2945/", true, "", 48.8583, 4, 2.2945, 4, false, 0, "", true, false},
      {"+4851.50+00217.67/", true, "", 48.858333333, 3, 2.2945, 3, false, 0, "", false, true},
      {"+48.85837+2.29448+35.00CRSWGS84/", true, "", 48.85837, 5, 2.29448, 5, true, 35.0, "WGS84",
       true, false},
      {"+48.85837+2.29448CRSWGS84/", true, "", 48.85837, 5, 2.29448, 5, false, 0, "WGS84", true,
       false},
      {"-33.8688+151.2093-12.5/", true, "", -33.8688, 4, 151.2093, 4, true, -12.5, "", true, false},
      {"+40.6894-074.0447+10/", true, "", 40.6894, 4, -74.0447, 4, true, 10.0, "", true, false},
      {"+40.123456789-074.1/", true, "", 40.123456789, 5, -74.1, 3, false, 0, "", true, true},
      {"+91.0+000.0/", false, "Lat out range", 91.0, 3, 0.0, 3, false, 0, "", true, true},
      {"+45.0+200.0/", false, "; Lon out range", 45.0, 3, 200.0, 3, false, 0, "", true, true},
      {"+90.000+180.000/", true, "", 90.0, 3, 180.0, 3, false, 0, "", true, false},
      {"-90.000-180.000/", true, "", -90.0, 3, -180.0, 3, false, 0, "", true, false},
      {"48.8583+2.2945/", false, "Lat out range", -999.0, 4, 2.2945, 4, false, 0, "", true, false},
      {"", false, "Lat out range", -999.0, 3, -999.0, 3, false, 0, "", false, true},
      {"+48.8583+002.2945", true, "", 48.8583, 4, 2.2945, 4, false, 0, "", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TGeotag g = TextToGeotag(c.Text);
    EXPECT_EQ(g.Source, c.Text);
    EXPECT_EQ(g.Valid, c.Valid);
    EXPECT_EQ(g.Message, c.Message);
    EXPECT_NEAR(g.Lat, c.Lat, 1e-9);
    EXPECT_EQ(g.LatDecimals, c.LatDec);
    EXPECT_NEAR(g.Lon, c.Lon, 1e-9);
    EXPECT_EQ(g.LonDecimals, c.LonDec);
    EXPECT_EQ(g.HasAlt, c.HasAlt);
    EXPECT_DOUBLE_EQ(g.Alt, c.Alt);
    EXPECT_EQ(g.CRS, c.Crs);
    EXPECT_EQ(g.DegreesForm, c.Degrees);
    EXPECT_EQ(g.DecimalsClamped, c.Clamped);
  }
}

// The flag decides whether the CRS name is written. If it is asked for but the location has none,
// WGS84 is used.
TEST(VideoTimeText, GeotagToIso6709) {
  TGeotag g = TextToGeotag("+48.85837+2.29448+35.00CRSWGS84/");
  EXPECT_EQ(GeotagToISO6709(g, true), "+48.85837+2.29448+35.00CRSWGS84/");
  EXPECT_EQ(GeotagToISO6709(g, false), "+48.85837+2.29448+35.00/");
  g.CRS.clear();
  EXPECT_EQ(GeotagToISO6709(g, true), "+48.85837+2.29448+35.00CRSWGS84/");
  g.CRS = "EPSG4326";
  EXPECT_EQ(GeotagToISO6709(g, true), "+48.85837+2.29448+35.00CRSEPSG4326/");

  // DDMM.MMM input shows in decimal degrees with the clamped decimals.
  EXPECT_EQ(GeotagToISO6709(TextToGeotag("+4851.50+00217.67/"), false), "+48.858+2.295/");
  // The altitude is written with two decimals however many the source had, so -12.5 becomes
  // -12.50.
  EXPECT_EQ(GeotagToISO6709(TextToGeotag("-33.8688+151.2093-12.5/"), false),
            "-33.8688+151.2093-12.50/");
  // An invalid location gives its message in place of coordinates, so a caller has to check Valid
  // before it stores the text. One that was never filled has no message and gives NF.
  EXPECT_EQ(GeotagToISO6709(TextToGeotag("+91.0+000.0/"), true), "Lat out range");
  EXPECT_EQ(GeotagToISO6709(TextToGeotag("+45.0+200.0/"), true), "; Lon out range");
  TGeotag empty;
  EXPECT_EQ(GeotagToISO6709(empty, true), "NF");

  // A small negative value keeps a sign character after rounding.
  TGeotag tiny;
  tiny.Valid = true;
  tiny.Lat = -0.000001;
  tiny.LatDecimals = 5;
  tiny.Lon = 2.5;
  tiny.LonDecimals = 3;
  tiny.HasAlt = true;
  tiny.Alt = -0.001;
  EXPECT_EQ(GeotagToISO6709(tiny, false), "+0.00000+2.500+0.00/");

  // What is written reads back to the same location.
  for (const char* text : {"+48.85837+2.29448+35.00CRSWGS84/", "-33.868-151.209/",
                           "+00.000+000.000+0.00CRSWGS84/"}) {
    SCOPED_TRACE(text);
    TGeotag a = TextToGeotag(text);
    ASSERT_TRUE(a.Valid);
    // The comparison is between two written texts, not with the source: the first write may add
    // the CRS name, and from then on nothing may change.
    EXPECT_EQ(GeotagToISO6709(TextToGeotag(GeotagToISO6709(a, true)), true),
              GeotagToISO6709(a, true));
  }
}

// The limits themselves are valid. Every comparison with NaN is false, so a test for being outside
// the range would let it through; it has to be refused like a value that is too large. With both
// values wrong only the latitude is reported.
TEST(VideoTimeText, ValidateGeotagBoundsAndNaN) {
  struct Case {
    double Lat, Lon;
    bool Valid;
    const char* Message;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {90.0, 180.0, true, ""},        {-90.0, -180.0, true, ""},
      {90.0000001, 0, false, "Lat out range"}, {0, -180.0000001, false, "; Lon out range"},
      {nan, 0, false, "Lat out range"}, {0, nan, false, "; Lon out range"},
      {200, 200, false, "Lat out range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Lat) + " " + std::to_string(c.Lon));
    TGeotag g;
    g.Lat = c.Lat;
    g.Lon = c.Lon;
    // The decimals are limited independently of the range: 4 stays, 6 becomes 5, and this is
    // reported for refused locations as well.
    g.LatDecimals = 4;
    g.LonDecimals = 6;
    ValidateGeotag(g);
    EXPECT_EQ(g.Valid, c.Valid);
    EXPECT_EQ(g.Message, c.Message);
    EXPECT_EQ(g.LatDecimals, 4);
    EXPECT_EQ(g.LonDecimals, 5);
    EXPECT_TRUE(g.DecimalsClamped);
  }
}

// Two or three numbers separated by commas become a signed text, with a plus added where no sign
// was typed. The digits are copied as typed, not formatted again. A comma is never a decimal sign,
// so 48,8 means latitude 48 and longitude 8. On failure the result carries the message for the
// user.
TEST(VideoTimeText, DecimalLatLonInput) {
  struct Case {
    const char* Text;
    bool Ok;
    const char* Result;
  };
  const Case cases[] = {
      {"12.5,-3.25,100", true, "+12.5-3.25+100"},
      {"48.85837,2.29448", true, "+48.85837+2.29448"},
      {"48.85837,2.29448,", true, "+48.85837+2.29448"},
      {"-33.8688,151.2093", true, "-33.8688+151.2093"},
      {"+1.5,2", true, "+1.5+2"},
      {"48.8,abc", false, "Cannot convert to float values, sorry.."},
      {"48,8", true, "+48+8"},
      {"48.8", false, "Cannot convert to float values, sorry.."},
      {"", false, "Cannot convert to float values, sorry.."},
      {"1,2,x", false, "Cannot convert to float values, sorry.."},
      {",2", false, "Cannot convert to float values, sorry.."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    std::string result;
    EXPECT_EQ(DecimalLatLonToText(c.Text, result), c.Ok);
    EXPECT_EQ(result, c.Result);
  }
  // The output is meant as input for TextToGeotag, so the two are run in a row: the third number
  // must arrive as the altitude.
  std::string r;
  ASSERT_TRUE(DecimalLatLonToText("12.5,-3.25,100", r));
  TGeotag g = TextToGeotag(r);
  EXPECT_TRUE(g.Valid);
  EXPECT_DOUBLE_EQ(g.Lat, 12.5);
  EXPECT_DOUBLE_EQ(g.Lon, -3.25);
  EXPECT_TRUE(g.HasAlt);
  EXPECT_DOUBLE_EQ(g.Alt, 100.0);
}

// Exactly three numbers separated by blanks are needed: 48 51 30 is 48 + 51 / 60 + 30 / 3600,
// about 48.8583. Anything else gives 999, which lies outside the range of both latitude and
// longitude.
TEST(VideoTimeText, DegreesMinutesSeconds) {
  struct Case {
    const char* Text;
    double Value;
  };
  const Case cases[] = {
      {"48 51 30", 48.0 + 51.0 / 60 + 30.0 / 3600},
      {"2 17 40.2", 2.0 + 17.0 / 60 + 40.2 / 3600},
      {"  48   30 0 ", 48.5},
      {"0 0 0", 0.0},
      {"48 51", 999.0},
      {"48 51 30 1", 999.0},
      {"48 x 30", 999.0},
      {"", 999.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_NEAR(DMSToDecimal(c.Text), c.Value, 1e-12);
  }
}

// Parsers take any text: random texts from the characters they look at never
// crash or throw (TextToDeltaT throws only its conversion error).
TEST(VideoTimeText, ParsersTakeAnyText) {
  const std::string alphabet = "0123456789+-:.,TZz _/\\dCRS";
  // A fixed seed makes each run try the same texts, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after a few steps, so the upper half is used. The
    // multiplication wraps, which is well defined for unsigned numbers.
    return seed >> 16;
  };
  for (int i = 0; i < 5000; ++i) {
    std::string text;
    // Lengths run from 0 to 31, so the empty text is among them.
    size_t len = next() % 32;
    for (size_t k = 0; k < len; ++k) text.push_back(alphabet[next() % alphabet.size()]);
    SCOPED_TRACE(text);
    TVideoTime t;
    ASSERT_NO_THROW(ISO8601ToVideoTime(text, t));
    double v = 0;
    ASSERT_NO_THROW(FileNameToDateTime(text, v));
    // Only the conversion error is caught. Another exception leaves the test body and fails it.
    try {
      TextToDeltaT(text);
    } catch (const EConvertError&) {
    }
    TGeotag g;
    ASSERT_NO_THROW(g = TextToGeotag(text));
    ASSERT_NO_THROW(GeotagToISO6709(g, true));
    std::string r;
    ASSERT_NO_THROW(DecimalLatLonToText(text, r));
    ASSERT_NO_THROW(DMSToDecimal(text));
    // A text that was accepted must also be writable.
    if (t.Valid) {
      EXPECT_NE(VideoTimeToISO8601(t), "");
    }
  }
}
