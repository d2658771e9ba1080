// Loading JPEG photos into the file model: the EXIF capture time, the GPS
// time with its derived zone offset, the GPS position, the picture size and
// the orientation. Fixtures were made with exiftool from a sample photo.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "WriterTestUtil.h"
#include "model/PhotoLoading.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

std::string Fixture(const char* name) { return std::string(VELTRANO_TEST_DATA) + "/" + name; }

class PhotoLoadTest : public ::testing::Test {
 protected:
  std::unique_ptr<TMP4File> Load(const std::string& name) {
    auto f = std::make_unique<TMP4File>();
    EXPECT_TRUE(f->LoadFile(name)) << name;
    return f;
  }
  // A copy of the portrait fixture changed by exiftool arguments.
  std::string Variant(const std::string& name, const std::string& args) {
    const std::string out = dir_ / name;
    const std::string log = Shell("exiftool -q -o " + Quote(out) + " " + args + " " +
                                  Quote(Fixture("photo_gps_portrait.jpg")));
    EXPECT_TRUE(fs::exists(out)) << log;
    return out;
  }
  bool LoggedException() const {
    for (const auto& line : host_.Log)
      if (line.find("Exception in") != std::string::npos) return true;
    return false;
  }

  TTempDir dir_;
  TFakeHost host_;
  TScopedHost scope_{host_};
};

TEST_F(PhotoLoadTest, PortraitPhotoGivesItsTimesOffsetLocationAndSize) {
  auto f = Load(Fixture("photo_gps_portrait.jpg"));
  EXPECT_FALSE(f->IsMP4);
  EXPECT_EQ(f->FileSize, int64_t(fs::file_size(Fixture("photo_gps_portrait.jpg"))));
  EXPECT_EQ(f->TimeTub.GetTime(kTimeHeader).Value, Utc(2021, 3, 4, 14, 30, 0));
  EXPECT_FALSE(f->TimeTub.GetTime(kTimeHeader).HasOffset);
  EXPECT_EQ(f->TimeTub.ExifOriginalCopy.Value, Utc(2021, 3, 4, 14, 30, 0));
  EXPECT_EQ(f->TimeTub.GetTime(kTimeExifGps).Value, Utc(2021, 3, 4, 12, 30, 0));
  const TVideoTime gps = f->TimeTub.GetTime(kTimeQtCreation);
  EXPECT_EQ(gps.Value, Utc(2021, 3, 4, 12, 30, 0));
  EXPECT_TRUE(gps.HasOffset);
  EXPECT_EQ(gps.ZoneOffset, 2.0);
  EXPECT_EQ(VideoTimeToText(gps, true, false), "2021-03-04 14:30:00+02:00");

  const TGeotag g = f->GeotagTub.GetGeotag(kPlaceExifGps);
  ASSERT_TRUE(g.Valid) << g.Message;
  EXPECT_NEAR(g.Lat, 48.85837, 1e-7);
  EXPECT_NEAR(g.Lon, -2.29448, 1e-7);  // GPSLongitudeRef W
  EXPECT_TRUE(g.HasAlt);
  EXPECT_NEAR(g.Alt, 35.0, 1e-9);
  EXPECT_EQ(g.Origin, 4);
  EXPECT_EQ(g.LatDecimals, 5);
  EXPECT_EQ(g.LonDecimals, 5);

  // EXIF 4000 x 3000 with orientation 6 (rotated): shown upright.
  EXPECT_EQ(f->Orientation, 6);
  EXPECT_EQ(f->Width, 3000u);
  EXPECT_EQ(f->Height, 4000u);
  EXPECT_FALSE(LoggedException());

  // Cross-check with exiftool's own reading of the file.
  EXPECT_EQ(Shell("exiftool -s3 -d '%Y-%m-%d %H:%M:%S' -GPSDateTime -DateTimeOriginal " +
                  Quote(Fixture("photo_gps_portrait.jpg"))),
            VideoTimeToUTCText(f->TimeTub.GetTime(kTimeExifGps), true) + "\n" +
                VideoTimeToUTCText(f->TimeTub.GetTime(kTimeHeader), true) + "\n");
}

TEST_F(PhotoLoadTest, GpsSecondsRoundAsAWholeIntoTheNextDay) {
  // GPSTimeStamp 23/1 59/1 298/5 (59.6 s), DateTimeOriginal 23:59:59.
  auto f = Load(Fixture("photo_gps_time_59_6.jpg"));
  EXPECT_EQ(f->TimeTub.GetTime(kTimeHeader).Value, Utc(2021, 3, 4, 23, 59, 59));
  EXPECT_EQ(f->TimeTub.GetTime(kTimeExifGps).Value, Utc(2021, 3, 5, 0, 0, 0));
  EXPECT_EQ(f->TimeTub.GetTime(kTimeQtCreation).Value, Utc(2021, 3, 5, 0, 0, 0));
  EXPECT_EQ(f->TimeTub.GetTime(kTimeQtCreation).ZoneOffset, 0.0);
  EXPECT_TRUE(f->GeotagTub.GetGeotag(kPlaceExifGps).Valid);
  EXPECT_EQ(f->Width, 4000u);
  EXPECT_EQ(f->Height, 3000u);
  EXPECT_EQ(f->Orientation, 1);
}

TEST_F(PhotoLoadTest, EachValueStandsAlone) {
  struct Case {
    const char* name;
    const char* args;
    bool gpsTime, location;
  };
  const Case cases[] = {
      // A time of day without a date names no instant; the rest stays.
      {"no_date_stamp.jpg", "-GPSDateStamp=", false, true},
      {"no_longitude.jpg", "-GPSLongitude= -GPSLongitudeRef=", true, false},
      // A date stamp without a time stamp names no instant either: no
      // midnight is made up, and no zone offset follows.
      {"no_gps_time.jpg", "-GPSTimeStamp=", false, true},
      // Nor does a time stamp of which a part has no value (seconds 1/0,
      // which exiftool reads as Inf).
      {"gps_seconds_1_0.jpg", "'-GPSTimeStamp#=14 30 inf'", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto f = Load(Variant(c.name, c.args));
    EXPECT_EQ(f->TimeTub.GetTime(kTimeHeader).Value, Utc(2021, 3, 4, 14, 30, 0));
    EXPECT_EQ(f->TimeTub.GetTime(kTimeExifGps).Value != 0.0, c.gpsTime);
    EXPECT_EQ(f->TimeTub.GetTime(kTimeQtCreation).Value != 0.0, c.gpsTime);
    EXPECT_EQ(f->GeotagTub.GetGeotag(kPlaceExifGps).Valid, c.location);
    EXPECT_EQ(f->Width, 3000u);
    EXPECT_EQ(f->Orientation, 6);
  }
  EXPECT_EQ(Shell("exiftool -s3 -GPSDateStamp -GPSTimeStamp " + Quote(dir_ / "gps_seconds_1_0.jpg")),
            "2021:03:04\nInf:NaN:000000000NaN\n");
  auto f = Load(dir_ / "no_gps_time.jpg");
  EXPECT_EQ(f->TimeTub.GetTime(kTimeExifGps).Value, 0.0);
  EXPECT_FALSE(f->TimeTub.GetTime(kTimeQtCreation).HasOffset);
  // A GPS time three days off the camera clock gives its time but no zone
  // offset (offsets run from -12 to +14 hours).
  auto far = Load(Variant("far_gps_date.jpg", "-GPSDateStamp=2021:03:01"));
  EXPECT_NE(far->TimeTub.GetTime(kTimeExifGps).Value, 0.0);
  EXPECT_EQ(far->TimeTub.GetTime(kTimeQtCreation).Value, 0.0);
  EXPECT_FALSE(far->TimeTub.GetTime(kTimeQtCreation).HasOffset);
}

TEST_F(PhotoLoadTest, WithoutDateTimeOriginalNoOffsetIsDerived) {
  auto f = Load(Variant("no_original.jpg", "-DateTimeOriginal="));
  EXPECT_EQ(f->TimeTub.GetTime(kTimeHeader).Value, 0.0);
  EXPECT_EQ(f->TimeTub.GetTime(kTimeExifGps).Value, Utc(2021, 3, 4, 12, 30, 0));
  EXPECT_EQ(f->TimeTub.GetTime(kTimeQtCreation).Value, 0.0);
}

TEST_F(PhotoLoadTest, PhotoWithoutExifHasOnlyFileTimes) {
  // Upper-case extension: the extension test ignores case.
  const std::string name = dir_ / "IMG_NO_EXIF.JPEG";
  fs::copy_file(Fixture("photo_no_exif.jpeg"), name);
  auto f = Load(name);
  EXPECT_FALSE(f->IsMP4);
  for (int n : {3, 5, 9, 10, 11}) EXPECT_EQ(f->TimeTub.GetTime(n).Value, 0.0) << n;
  EXPECT_NE(f->TimeTub.GetTime(kTimeFileModified).Value, 0.0);
  EXPECT_FALSE(f->GeotagTub.GetGeotag(kPlaceExifGps).Valid);
  EXPECT_FALSE(f->HasGeotag);
  EXPECT_EQ(f->Width, 0u);
  EXPECT_EQ(f->Orientation, 0);
}

TEST_F(PhotoLoadTest, EverySamplePhotoLoads) {
  const fs::path folder = fs::path(VELTRANO_TEST_DATA) / "samples" / "jpeg";
  int count = 0;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string ext = e.path().extension().string();
    if (ext != ".jpg" && ext != ".jpeg") continue;
    SCOPED_TRACE(e.path().filename().string());
    host_.Log.clear();
    auto f = Load(e.path().string());
    EXPECT_FALSE(f->IsMP4);
    EXPECT_EQ(f->FileSize, int64_t(fs::file_size(e.path())));
    const std::string stem = e.path().stem().string();
    if (stem.rfind("image0", 0) == 0) continue;  // the two broken files: loading is enough
    EXPECT_FALSE(LoggedException());
    ++count;
  }
  EXPECT_EQ(count, 13);
}

TEST_F(PhotoLoadTest, SampleWithGpsMatchesExiftool) {
  const std::string name = std::string(VELTRANO_TEST_DATA) + "/samples/jpeg/DSCN0010.jpg";
  auto f = Load(name);
  const TGeotag g = f->GeotagTub.GetGeotag(kPlaceExifGps);
  ASSERT_TRUE(g.Valid);
  const std::string peer = Shell("exiftool -s3 -n -GPSLatitude -GPSLongitude " + Quote(name));
  double lat = 0, lon = 0;
  ASSERT_TRUE(TryStrToFloat(peer.substr(0, peer.find('\n')), lat)) << peer;
  ASSERT_TRUE(TryStrToFloat(peer.substr(peer.find('\n') + 1, peer.size() - peer.find('\n') - 2), lon))
      << peer;
  EXPECT_NEAR(g.Lat, lat, 1e-9);
  EXPECT_NEAR(g.Lon, lon, 1e-9);
  EXPECT_EQ(VideoTimeToUTCText(f->TimeTub.GetTime(kTimeHeader), true),
            Shell("exiftool -s3 -d '%Y-%m-%d %H:%M:%S' -DateTimeOriginal " + Quote(name))
                .substr(0, 19));
}

// The portrait fixture in other shapes a JPEG may take: each still gives
// its capture time, GPS time, place, size and orientation, or what of them
// the bytes still hold, and the frame size that exiftool reads.
TEST_F(PhotoLoadTest, OddlyShapedPhotosGiveWhatTheyHold) {
  const Bytes photo = ReadFile(Fixture("photo_gps_portrait.jpg"));
  const size_t exifEnd = 2 + 2 + (size_t(photo[4]) << 8 | photo[5]);  // the EXIF APP1 at offset 2
  const Bytes exif(photo.begin() + 2, photo.begin() + long(exifEnd));
  const Bytes head(photo.begin(), photo.begin() + 2);
  const Bytes tail(photo.begin() + long(exifEnd), photo.end());
  Bytes xmp = {0xFF, 0xE1, 0, 0};
  Chars(xmp, std::string("http://ns.adobe.com/xap/1.0/") + '\0' + "<x:xmpmeta/>");
  xmp[3] = uint8_t(xmp.size() - 2);
  const size_t dqtEnd = exifEnd + 2 + 67;  // after the first quantisation table
  // Another coding of the same picture, the metadata segments copied.
  auto recoded = [&](const std::string& option) {
    const std::string out = dir_ / ("recoded" + option + ".jpg");
    Shell("jpegtran " + option + " -copy all " + Quote(Fixture("photo_gps_portrait.jpg")) + " > " + Quote(out));
    return ReadFile(out);
  };
  struct Case {
    const char* name;
    Bytes bytes;
    bool exif;
  };
  const Case cases[] = {
      {"fill_bytes.jpg", Cat({head, {0xFF, 0xFF, 0xFF}, exif, tail}), true},
      {"xmp_first.jpg", Cat({head, xmp, exif, tail}), true},
      {"exif_after_dqt.jpg", Cat({head, Bytes(photo.begin() + long(exifEnd), photo.begin() + long(dqtEnd)), exif,
                                  Bytes(photo.begin() + long(dqtEnd), photo.end())}),
       true},
      {"no_eoi.jpg", Bytes(photo.begin(), photo.end() - 2), true},
      {"cut_in_scan.jpg", Bytes(photo.begin(), photo.end() - 300), true},
      {"progressive.jpg", recoded("-progressive"), true},
      {"arithmetic.jpg", recoded("-arithmetic"), true},
      {"cut_in_exif.jpg", Bytes(photo.begin(), photo.begin() + long(exifEnd) - 20), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = dir_ / c.name;
    WriteFile(name, c.bytes);
    host_.Log.clear();
    auto f = Load(name);
    if (!c.exif) continue;
    EXPECT_EQ(f->TimeTub.GetTime(kTimeHeader).Value, Utc(2021, 3, 4, 14, 30, 0));
    EXPECT_EQ(f->TimeTub.GetTime(kTimeQtCreation).Value, Utc(2021, 3, 4, 12, 30, 0));
    EXPECT_TRUE(f->GeotagTub.GetGeotag(kPlaceExifGps).Valid);
    EXPECT_EQ(f->Width, 3000u);
    EXPECT_EQ(f->Orientation, 6);
    EXPECT_EQ(f->FrameWidth, 59u);
    EXPECT_EQ(f->FrameHeight, 100u);
    EXPECT_FALSE(LoggedException());
  }
}

TEST(PhotoTimeTest, ZoneOffsetFromWholeSecondsRoundsHalfAway) {
  struct Case {
    int h, m, s;
    double offset;
  };
  const Case cases[] = {{2, 0, 0, 2.0},   {1, 57, 0, 2.0},   {5, 27, 0, 5.5},   {5, 26, 59, 5.4},
                        {-5, -27, 0, -5.5}, {-1, -57, 0, -2.0}, {0, 0, 1, 0.0}, {0, 0, 0, 0.0},
                        {0, 3, 0, 0.1},   {0, 2, 59, 0.0}};
  const double utc = Utc(2021, 3, 4, 12, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.m) + ":" + std::to_string(c.s));
    const double local = utc + (c.h * 3600.0 + c.m * 60.0 + c.s) / 86400.0;
    EXPECT_EQ(DerivedZoneOffset(local, utc), c.offset);
  }
}

TEST(PhotoTimeTest, ExifDateTexts) {
  EXPECT_EQ(ExifDateTextToDateTime("2021:03:04 12:34:56"), Utc(2021, 3, 4, 12, 34, 56));
  EXPECT_EQ(ExifDateTextToDateTime("2021:03:04"), Utc(2021, 3, 4, 0, 0, 0));
  EXPECT_EQ(ExifDateTextToDateTime("2021:02:30 00:00:00"), 0.0);
  EXPECT_EQ(ExifDateTextToDateTime("2021:03:04 12:34"), 0.0);
  EXPECT_EQ(ExifDateTextToDateTime(""), 0.0);
  uint32_t w = 4000, h = 3000;
  SwapDimensions(w, h);
  EXPECT_EQ(w, 3000u);
  EXPECT_EQ(h, 4000u);
}

}  // namespace
