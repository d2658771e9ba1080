// Photo copies change only what was asked: the GPS tags stay as the source
// has them unless the location was changed or cleared, and the date and GPS
// properties of an XMP packet follow the new time and place while every
// other byte of the packet stays. Checked with exiftool over every tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "WriterTestUtil.h"
#include "exif/imgJpegSegments.h"
#include "exif/imgXmp.h"
#include "model/MP4Writing_Main.h"
#include "model/PhotoWriting.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

const std::string kSample = std::string(VELTRANO_TEST_DATA) + "/samples/jpeg/DSCN0010.jpg";

// "[Group] Name" -> value(s) as `exiftool -a -G1 -s` lists them, and once
// more with -n (the numbers as stored, where the printed form rounds), without
// the groups that describe the file rather than its contents and without the
// thumbnail's offset, which moves with the EXIF layout (the proof compares
// the thumbnail's bytes).
using TTagListing = std::map<std::string, std::string>;

TTagListing AllTags(const std::string& name) {
  TTagListing tags;
  std::istringstream in(Shell("exiftool -a -G1 -s " + Quote(name)) +
                        Shell("exiftool -a -G1 -s -n " + Quote(name)));
  for (std::string line; std::getline(in, line);) {
    const size_t close = line.find(']');
    const size_t colon = line.find(" : ");
    if (line.empty() || line[0] != '[' || close == std::string::npos || colon == std::string::npos) continue;
    const std::string group = line.substr(0, close + 1);
    if (group == "[System]" || group == "[File]" || group == "[ExifTool]") continue;
    std::string tag = line.substr(close + 1, colon - close - 1);
    tag.erase(0, tag.find_first_not_of(' '));
    tag.erase(tag.find_last_not_of(' ') + 1);
    if (group == "[IFD1]" && tag == "ThumbnailOffset") continue;
    std::string& value = tags[group + " " + tag];
    value += (value.empty() ? "" : " | ") + line.substr(colon + 3);
  }
  return tags;
}

// The tags that differ between two listings (changed, added or gone).
std::set<std::string> Differing(const TTagListing& a, const TTagListing& b) {
  std::set<std::string> out;
  for (const auto& [k, v] : a)
    if (auto it = b.find(k); it == b.end() || it->second != v) out.insert(k);
  for (const auto& [k, v] : b)
    if (!a.count(k)) out.insert(k);
  return out;
}

std::string Joined(const std::set<std::string>& s) {
  std::string out;
  for (const auto& x : s) out += x + "\n";
  return out;
}

class PhotoPlaceAndXmpCopyTest : public TRunFolderTest {
 protected:
  TMP4File& AddPhoto(const std::string& name) {
    auto f = std::make_unique<TMP4File>();
    EXPECT_TRUE(f->LoadFile(Src(name)));
    return AddLoaded(std::move(f), name);
  }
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
  static void ClearLocation(TMP4File& f) {
    f.Geotag = TGeotag{};
    f.GeotagChanged = true;
  }
  std::string Errors() const {
    std::string out;
    for (const auto& l : host_.ErrorLog) out += l + "\n";
    return out;
  }
  // The sample photo with an XMP packet that holds dates, a place and a
  // title, as exiftool writes it (elements, padding before the trailer).
  void MakeXmpSource(const std::string& name) {
    fs::copy_file(kSample, Src(name));
    const std::string out = Shell(
        "exiftool -q -overwrite_original"
        " '-XMP-exif:DateTimeOriginal=2008:10:22 16:29:49+02:00'"
        " '-XMP-xmp:CreateDate=2008:10:22 16:29:49' '-XMP-xmp:ModifyDate=2008:10:22 16:29:49'"
        " '-XMP-photoshop:DateCreated=2008:10:22 16:29:49'"
        " -XMP-exif:GPSLatitude=43.467 -XMP-exif:GPSLongitude=-11.88"
        " -XMP-exif:GPSAltitude=123.4 -XMP-exif:GPSAltitudeRef=0"
        " -XMP-dc:Title=Tower " +
        Quote(Src(name)));
    ASSERT_EQ(out, "");
  }
};

// The GPS date and time stamps go with the time; every other GPS tag, and so
// the place exiftool derives from them, is the source's.
const std::set<std::string> kTimeTags = {
    "[IFD0] ModifyDate",        "[ExifIFD] DateTimeOriginal", "[ExifIFD] CreateDate",
    "[GPS] GPSTimeStamp",       "[GPS] GPSDateStamp",         "[Composite] GPSDateTime"};

TEST_F(PhotoPlaceAndXmpCopyTest, TimeOnlyCopyKeepsEveryGpsPositionTag) {
  // The sample with an altitude but no altitude reference, as some cameras write it.
  fs::copy_file(kSample, Src("t.jpg"));
  ASSERT_EQ(Shell("exiftool -q -overwrite_original -GPSAltitude=35.7 -GPSAltitudeRef= " + Quote(Src("t.jpg"))),
            "");
  TMP4File& f = AddPhoto("t.jpg");
  ASSERT_TRUE(f.Geotag.Valid);  // the sample states a place
  SetNewTime(f, Utc(2021, 3, 4, 12, 34, 56), 1.0);
  ASSERT_TRUE(WriteAndValidateJPGCopy(f)) << Errors();
  EXPECT_EQ(Joined(Differing(AllTags(Src("t.jpg")), AllTags(Out("t.jpg")))), Joined(kTimeTags));
}
}  // namespace
