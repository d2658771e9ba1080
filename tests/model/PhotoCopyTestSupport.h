#pragma once
// The run folder of the photo copy tests and the targets a user sets on a
// loaded photo: a new time and a new location. A photo is copied and a copy
// checked the way the write run does it.
#include <string>

#include "WriterTestUtil.h"
#include "model/MediaFile.h"
#include "model/PhotoWriting.h"

namespace writertest {

// One photo copy as the write run makes it: prepared and checked, committed
// (with the file times, 0.0: none) and reported to the host's logs.
// file.CopyValidated follows the result.
inline bool CopyPhoto(TMP4File& file, double fileTimeUTC = 0.0) {
  TJPGCopyJob job = CommitJPGCopy(PrepareJPGCopy(TakeCopyOrder(file)), fileTimeUTC);
  file.CopyValidated = ReportJPGCopy(file.FileName, job);
  return file.CopyValidated;
}

// The run's check of the copy at `copyName` against the file's source and
// its order, reported to the host's logs; true when the copy counts as valid.
inline bool CheckPhotoCopy(const TMP4File& file, const std::string& copyName) {
  std::vector<uint8_t> source = ReadFile(file.FileName), copy = ReadFile(copyName);
  const TJPGCheck check = CheckJPGBytes(TakeCopyOrder(file), source, copy);
  ReportJPGCheck(check);
  return check.Valid;
}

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
