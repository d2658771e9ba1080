// The web map's place address of a location.
#include <gtest/gtest.h>

#include <QLocale>

#include "ui/locations/LocationEditing.h"

namespace {

TEST(LocationMap, AddressInTheCLocaleAndNoneForAnInvalidLocation) {
  TGeotag g;
  g.Valid = true;
  g.Lat = 52.37;
  g.Lon = -4.5;
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // a comma as decimal separator
  EXPECT_EQ(MapPlaceUrl(g).toString(), QStringLiteral("https://www.google.com/maps/place/52.37,-4.5/@52.37,-4.5,12z"));
  QLocale::setDefault(before);
  g.Valid = false;
  EXPECT_TRUE(MapPlaceUrl(g).isEmpty());
}

}  // namespace
