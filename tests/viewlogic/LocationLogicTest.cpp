// Typed locations and the numbers of the web-map address.
#include <gtest/gtest.h>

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

TEST(LocationMap, AddressNumbersAndNoneForAnInvalidLocation) {
  TGeotag g;
  g.Valid = true;
  g.Lat = 52.37;
  g.Lon = -4.5;
  EXPECT_EQ(MapPlaceCoordinates(g), "52.37,-4.5");
  g.Valid = false;
  EXPECT_EQ(MapPlaceCoordinates(g), "");
}

}  // namespace
