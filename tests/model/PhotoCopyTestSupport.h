#pragma once
// The run folder of the photo copy tests and the targets a user sets on a
// loaded photo: a new time and a new location.
#include "WriterTestUtil.h"
#include "model/MyTypes.h"

namespace writertest {

class TPhotoCopyFolderTest : public TRunFolderTest {
 protected:
  static void SetNewTime(TMP4File& f, double utc, double offset) {
    f.NewTime.Value = utc;
    f.NewTime.ZoneOffset = offset;
    f.NewTime.HasOffset = true;
    f.TimeChanged = true;
  }
  static void SetLocation(TMP4File& f, double lat, double lon, double alt) {
    f.Geotag = TGeotag{};
    f.Geotag.Valid = true;
    f.Geotag.Lat = lat;
    f.Geotag.Lon = lon;
    f.Geotag.Alt = alt;
    f.Geotag.HasAlt = true;
    f.GeotagChanged = true;
  }
};

}  // namespace writertest
