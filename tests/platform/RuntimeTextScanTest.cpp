// Reading date-times by a FormatDateTime pattern.
#include <gtest/gtest.h>

#include "platform/RuntimeText.h"

namespace {

TEST(ScanDateTime, Patterns) {
  struct Case { std::string pattern, text; bool ok; TDateParts parts; };
  // Parts missing from the pattern come from day zero, 1899-12-30 at midnight. After hh, mm means
  // minutes; two-digit years give 2021 for 21 and 1999 for 99. Separators must match, and the text
  // may neither end early nor go on after the pattern.
  const Case cases[] = {
      {"yyyy-mm-dd hh:nn:ss", "2021-07-04 15:30:05", true, {2021, 7, 4, 15, 30, 5, 0}},
      {"yyyy-mm-dd hh:nn:ss", " 2021-7-4 5:3:5 ", true, {2021, 7, 4, 5, 3, 5, 0}},
      {"yyyy:mm:dd hh:nn:ss", "2021:07:04 15:30:05", true, {2021, 7, 4, 15, 30, 5, 0}},
      {"dd.mm.yyyy hh:mm", "02.01.2022 03:04", true, {2022, 1, 2, 3, 4, 0, 0}},
      {"yy/mm/dd", "21/07/04", true, {2021, 7, 4, 0, 0, 0, 0}},
      {"yy/mm/dd", "99/07/04", true, {1999, 7, 4, 0, 0, 0, 0}},
      {"hh:nn:ss.zzz", "01:02:03.456", true, {1899, 12, 30, 1, 2, 3, 456}},
      {"'T'hh", "T07", true, {1899, 12, 30, 7, 0, 0, 0}},
      {"yyyy-mm-dd hh:nn:ss", "2021-02-30 10:00:00", false, {}},
      {"yyyy-mm-dd hh:nn:ss", "2021-07-04 24:00:00", false, {}},
      {"yyyy-mm-dd hh:nn:ss", "2021:07:04 15:30:05", false, {}},
      {"yyyy-mm-dd hh:nn:ss", "2021-07-04", false, {}},
      {"yyyy-mm-dd", "2021-07-04 x", false, {}},
      {"yyyy-mm-dd", "", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern + " | " + c.text);
    double value = -1;
    ASSERT_EQ(TryScanDateTime(c.pattern, c.text, value), c.ok);
    if (!c.ok) {
      // The throwing form must refuse exactly the texts that the trying form refuses.
      EXPECT_THROW(ScanDateTime(c.pattern, c.text), EConvertError);
      continue;
    }
    EXPECT_DOUBLE_EQ(value, EncodeDateTime(c.parts));
  }
}

TEST(ScanDateTime, ReadsWhatFormatDateTimeWrites) {
  // The milliseconds are 0 because none of the patterns writes them, so they could not come back.
  const double value = EncodeDateTime({2024, 2, 29, 23, 59, 58, 0});
  // The last pattern has no separators, so each part must stop reading at its own width: four
  // digits for the year, two for the others.
  for (const char* pattern : {"yyyy-mm-dd hh:nn:ss", "dd/mm/yyyy hh:nn:ss", "yyyymmddhhnnss"}) {
    SCOPED_TRACE(pattern);
    EXPECT_DOUBLE_EQ(ScanDateTime(pattern, FormatDateTime(pattern, value)), value);
  }
}

}  // namespace
