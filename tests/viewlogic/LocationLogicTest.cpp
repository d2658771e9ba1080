// Typed locations and the numbers of the web-map address.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui/locations/LocationLogic.h"

namespace {

TEST(LocationTyped, DecimalDegreesAndISO6709) {
  struct TCase {
    const char* Typed;
    bool Parsed;
    bool Valid;
    double Lat, Lon;
    bool HasAlt;
  } cases[] = {
      {"52.37,4.89", true, true, 52.37, 4.89, false},
      {"52.37,", true, true, 52.37, 0.0, false},  // a trailing comma reads as ",0"
      {" 52.37 , 4.89 ", true, true, 52.37, 4.89, false},
      {"-33.8568,151.2153,58", true, true, -33.8568, 151.2153, true},
      {"+52.37000+004.89000+12.5/", true, true, 52.37, 4.89, true},  // comma-free: ISO 6709
      {"+48.8584+002.2945/", true, true, 48.8584, 2.2945, false},
      {"91,0", true, false, 0, 0, false},  // parsed, out of range
      {"abc,4", false, false, 0, 0, false},
      {"52.37,4.89x", false, false, 0, 0, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    TGeotag g;
    g.Source = "before";
    std::string message;
    ASSERT_EQ(TypedTextToGeotag(c.Typed, g, message), c.Parsed);
    if (!c.Parsed) {
      EXPECT_EQ(message, "Cannot convert to float values, sorry..");
      EXPECT_EQ(g.Source, "before");  // untouched
      continue;
    }
    EXPECT_EQ(g.Valid, c.Valid);
    if (!c.Valid) continue;
    EXPECT_NEAR(g.Lat, c.Lat, 1e-9);
    EXPECT_NEAR(g.Lon, c.Lon, 1e-9);
    EXPECT_EQ(g.HasAlt, c.HasAlt);
  }
}

// What is accepted is what the copies get: every accepted text yields the
// numbers it states, read as decimal degrees when it holds a comma; a text
// whose numbers would be read otherwise is refused.
TEST(LocationTyped, AcceptedNumbersAreTheNumbersTyped) {
  struct TCase {
    const char* Typed;
    bool Valid;
    double Lat, Lon;
    int LatDecimals, LonDecimals;
    bool HasAlt;
    double Alt;
  } cases[] = {
      // Leading zeros and a bare point: still decimal degrees, not minutes.
      {"0052.37,4.89", true, 52.37, 4.89, 3, 3, false, 0},
      {".5,-.25", true, 0.5, -0.25, 3, 3, false, 0},
      {"+52.,-004.5,+7", true, 52.0, -4.5, 3, 3, true, 7},
      // Four or more digits before the point are no minutes either: out of range.
      {"1234.5,4", false, 0, 0, 0, 0, false, 0},
      {"45,1000", false, 0, 0, 0, 0, false, 0},
      {"45,-18000", false, 0, 0, 0, 0, false, 0},
      // The south and the west stay so next to 0.
      {"-0.5,-0.5", true, -0.5, -0.5, 3, 3, false, 0},
      {"-00.5,-000.0001", true, -0.5, -0.0001, 3, 4, false, 0},
      // The decimals typed, kept within 3..5.
      {"52.1234567,4.1", true, 52.1234567, 4.1, 5, 3, false, 0},
      // An altitude a photo's GPS tags cannot hold is out of range.
      {"52.37,4.89,99999999999", false, 0, 0, 0, 0, false, 0},
      {"52.37,4.89,-2147483647", true, 52.37, 4.89, 3, 3, true, -2147483647.0},
      // ISO 6709 in minutes (and seconds): the position to five decimals,
      // not to as many as the minutes had.
      {"+4851.50+00217.67/", true, 48.858333333, 2.294500, 5, 5, false, 0},
      {"+485130.5-0021740.25+35/", true, 48.858472222, -2.294513889, 5, 5, true, 35},
      {"+52.37+004.89+12.5/", true, 52.37, 4.89, 3, 3, true, 12.5},
      {"+52.37+4.89CRSWGS84/", true, 52.37, 4.89, 3, 3, false, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed);
    TGeotag g;
    std::string message;
    ASSERT_TRUE(TypedTextToGeotag(c.Typed, g, message)) << message;
    EXPECT_EQ(g.Valid, c.Valid);
    if (!c.Valid) {
      EXPECT_NE(GeotagToISO6709(g, false).find("out range"), std::string::npos) << GeotagToISO6709(g, false);
      continue;
    }
    EXPECT_NEAR(g.Lat, c.Lat, 1e-9);
    EXPECT_NEAR(g.Lon, c.Lon, 1e-9);
    EXPECT_EQ(g.LatDecimals, c.LatDecimals);
    EXPECT_EQ(g.LonDecimals, c.LonDecimals);
    EXPECT_EQ(g.HasAlt, c.HasAlt);
    EXPECT_NEAR(g.Alt, c.Alt, 1e-9);
    // The text written into a video reads back as the same place.
    const TGeotag back = TextToGeotag(GeotagToISO6709(g, false));
    ASSERT_TRUE(back.Valid);
    EXPECT_NEAR(back.Lat, c.Lat, 0.5e-5);
    EXPECT_NEAR(back.Lon, c.Lon, 0.5e-5);
    EXPECT_EQ(std::signbit(back.Lat), std::signbit(c.Lat));
    EXPECT_EQ(std::signbit(back.Lon), std::signbit(c.Lon));
  }
}

// Texts whose numbers would be read as other numbers than those typed are
// not taken: more than three numbers (decimal commas), numbers split by
// blanks, exponents, hemisphere letters and degree signs, and comma-free
// text that is not ISO 6709 (whose bad parts would read as 0).
TEST(LocationTyped, TextsNotReadAsTypedAreRefused) {
  const char* refused[] = {
      "52,37,4,89",       // decimal commas: four numbers
      "52,37, 4,89, 10",  //
      "52,3 4,8",         // blanks inside numbers would join them into 52,34,8
      "52.3 7,4.89",      //
      "5e1,4",            // exponents
      "52.37,1e-5",       //
      "52.37N,4.89E",     // hemisphere letters
      "48\xC2\xB0" "51'30\"N,2\xC2\xB0" "17'40\"E",  // degrees, minutes, seconds
      "-,4",              //
      "+48.85abc+2.29/",  // not ISO 6709
      "+52.37+004.89xyz/",
      "+52.37+4.89/garbage",
      "+.5+4/",
      "+52.37+/",
      "+52.37",
      "52.37",
      "48.85N",
      "+4875.00+00217.67/",  // 75 minutes
      "+123456789.0+4/",
      "+52.37\xE2\x88\x92" "004.89/",  // a Unicode minus
      "52\xEF\xBC\x8C" "4",            // a full-width comma
  };
  for (const char* typed : refused) {
    SCOPED_TRACE(typed);
    TGeotag g;
    g.Source = "before";
    std::string message;
    EXPECT_FALSE(TypedTextToGeotag(typed, g, message)) << GeotagToISO6709(g, false);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(g.Source, "before");
  }
  // Very long input: refused or read, never a number it does not state.
  TGeotag g;
  std::string message;
  EXPECT_FALSE(TypedTextToGeotag(std::string(5000, '1') + ",4", g, message));
  ASSERT_TRUE(TypedTextToGeotag("52." + std::string(5000, '3') + ",4", g, message));
  EXPECT_TRUE(g.Valid);
  EXPECT_NEAR(g.Lat, 52.333333333, 1e-8);
  EXPECT_EQ(g.LatDecimals, 5);
  // Nothing typed: no location, and no message about a range.
  ASSERT_TRUE(TypedTextToGeotag("", g, message));
  EXPECT_FALSE(g.Valid);
  EXPECT_EQ(GeotagToISO6709(g, false), "NF");
}

TEST(LocationMap, AddressNumbersAndNoneForAnInvalidLocation) {
  TGeotag g;
  g.Valid = true;
  g.Lat = 52.37;
  g.Lon = -4.5;
  EXPECT_EQ(MapPlaceCoordinates(g), "52.37,-4.5");
  // Small numbers in plain decimals: a map service does not read "1e-05".
  g.Lat = 0.00001;
  g.Lon = -0.0001;
  EXPECT_EQ(MapPlaceCoordinates(g), "0.00001,-0.0001");
  g.Lat = -0.5;
  g.Lon = 179.99999;
  EXPECT_EQ(MapPlaceCoordinates(g), "-0.5,179.99999");
  g.Valid = false;
  EXPECT_EQ(MapPlaceCoordinates(g), "");
}

}  // namespace
