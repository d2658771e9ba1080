// A host that changes the files while the run pumps its queue (from
// StopRequested and ShowCopyProgress, as the window's pump may): their new
// time, their place and an item. Every copy holds exactly what its file
// asked for at Go, read back by our reader, exiftool and ffprobe; photos and
// videos mixed, so the photo threads work while the files change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "WriterTestUtil.h"
#include "model/MP4Writing_Main.h"
#include "model/VideoTime.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

// The host overwrites the item with this key and the test reads it back. AddVideo, EditAll and the
// check must share the key, or the edit would miss the item and prove nothing.
constexpr const char* kTitleKey = "com.apple.quicktime.description";

// Changes every file of the list a little on each call.
class TEditingHost : public TFakeHost {
 public:
  // Counts the calls of EditAll, so the test can tell that files really changed during the run.
  int Edits = 0;
  bool StopRequested() override {
    EditAll();
    return TFakeHost::StopRequested();
  }
  void ShowCopyProgress(const std::string& status, const std::string& fileName, int32_t percent, int32_t mbps,
                        bool clear) override {
    EditAll();
    TFakeHost::ShowCopyProgress(status, fileName, percent, mbps, clear);
  }

 private:
  // Works straight on the files in the list the run was given, so Files must be set before the run
  // starts. Edits add up: after three calls a time is three hours late and a latitude 1.5 degrees
  // off.
  void EditAll() {
    ++Edits;
    for (const auto& f : *Files) {
      // Times count in days, so this is one hour, far more than the rounding to whole seconds in
      // the checks can hide.
      f->NewTime.Value += 1.0 / 24.0;
      f->NewTime.ZoneOffset = -7.0;
      f->Geotag.Lat += 0.5;
      f->Geotag.Lon -= 0.25;
      f->GeotagChanged = true;
      for (const auto& m : f->MetaItemsEdited)
        if (m->Key == kTitleKey) m->Value.Assign(std::vector<uint8_t>{'e', 'd', 'i', 't', 'e', 'd'});
      // Added after the loop over the same list, which must not grow while it is walked. Each call
      // leaves one more item in the list.
      auto& added = f->MetaItemsEdited.Add();
      added.Key = "com.apple.quicktime.comment";
      added.Namespace = "mdta";
      added.DataType = 1;
    }
  }
};

// What one copy must hold. The checks compare with this record, not with the list, whose values
// have drifted by the end of the run.
struct TAsked {
  std::string Name;
  double Time = 0.0;  // UTC
  double Lat = 0.0, Lon = 0.0;
};

class WriteRunEditTest : public TRunFolderTest {
 protected:
  // Zone offsets are in hours. Four decimals hold every coordinate of the test exactly, such as
  // -73.875, so writing them as text loses nothing.
  TMP4File& Ask(TMP4File& f, const TAsked& a) {
    f.NewTime.Value = a.Time;
    f.NewTime.ZoneOffset = 2.0;
    f.NewTime.HasOffset = true;
    f.TimeChanged = true;
    f.Geotag = TGeotag();
    f.Geotag.Valid = true;
    f.Geotag.Lat = a.Lat;
    f.Geotag.Lon = a.Lon;
    f.Geotag.LatDecimals = f.Geotag.LonDecimals = 4;
    f.GeotagChanged = true;
    return f;
  }
  // Returns void because ASSERT_TRUE needs it. A failed assertion leaves only this helper, and the
  // test goes on without the file.
  void AddVideo(const TAsked& a) {
    WriteFile(Src(a.Name), SyntheticVideo(3 << 20, StandardMoov()));
    auto f = LoadVideo(Src(a.Name));
    ASSERT_TRUE(f);
    TMP4File& v = Ask(AddLoaded(std::move(f), a.Name), a);
    auto& title = v.MetaItemsEdited.Add();
    title.Key = kTitleKey;
    title.Namespace = "mdta";
    title.DataType = 1;
    title.Value.Assign(std::vector<uint8_t>{'a', 't', ' ', 'G', 'o'});
  }
  void AddPhoto(const TAsked& a) {
    fs::copy_file(std::string(VELTRANO_TEST_DATA) + "/photo_gps_portrait.jpg", Src(a.Name));
    auto f = std::make_unique<TMP4File>();
    ASSERT_TRUE(f->LoadFile(Src(a.Name)));
    Ask(AddLoaded(std::move(f), a.Name), a);
  }
  static std::string Iso6709(const TAsked& a) {
    TGeotag g;
    g.Valid = true;
    g.Lat = a.Lat;
    g.Lon = a.Lon;
    g.LatDecimals = g.LonDecimals = 4;
    return GeotagToISO6709(g, false);
  }
  static TVideoTime Time(const TAsked& a) {
    TVideoTime t;
    t.Value = a.Time;
    t.ZoneOffset = 2.0;
    t.HasOffset = true;
    return t;
  }
  // Returns the text between "key=" and the end of its line, or "(none)" without the key. In
  // "TAG:a=xy" and a newline, the key has 5 characters and the newline is at 8, so 8 - 0 - 5 - 1 =
  // 2 characters are taken.
  static std::string Line(const std::string& all, const std::string& key) {
    const size_t at = all.find(key + "=");
    if (at == std::string::npos) return "(none)";
    const size_t end = all.find('\n', at);
    return all.substr(at + key.size() + 1, end == std::string::npos ? std::string::npos : end - at - key.size() - 1);
  }
};

TEST_F(WriteRunEditTest, EveryCopyHoldsTheOrderTakenAtGo) {
  TEditingHost host;
  // The edits and the checks use this host, not the fixture's host_, so it needs the list itself.
  host.Files = &list_;
  TScopedHost scope(host);
  const std::vector<TAsked> asked = {
      {"v1.mp4", Utc(2020, 5, 6, 7, 8, 9), 48.5, 2.25},      {"p1.jpg", Utc(2021, 1, 2, 3, 4, 5), 10.5, 20.25},
      {"p2.jpg", Utc(2021, 2, 3, 4, 5, 6), -33.5, 151.25},   {"p3.jpg", Utc(2021, 3, 4, 5, 6, 7), 35.5, 139.75},
      {"v2.mp4", Utc(2022, 6, 7, 8, 9, 10), 40.75, -73.875}, {"p4.jpg", Utc(2022, 7, 8, 9, 10, 11), 60.125, 24.875},
      {"p5.jpg", Utc(2022, 8, 9, 10, 11, 12), -22.5, -43.25}};
  for (const TAsked& a : asked) {
    if (a.Name.ends_with(".mp4"))
      AddVideo(a);
    else
      AddPhoto(a);
  }
  ProcessAllFiles();
  // Without edits during the run, the checks below would pass and show nothing.
  EXPECT_GT(host.Edits, 5);
  EXPECT_EQ(host.ErrorLog, std::vector<std::string>{});
  // The ids are places in the list above: videos 0 and 4, photos the rest, marked in list order.
  EXPECT_EQ(host.MarkedSuccess, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6}));

  for (const TAsked& a : asked) {
    SCOPED_TRACE(a.Name);
    const std::string copy = Out(a.Name);
    auto f = std::make_unique<TMP4File>();
    ASSERT_TRUE(f->LoadFile(copy));
    const TGeotag* place = f->GeotagTub.Source(a.Name.ends_with(".mp4") ? 22 : 23);
    ASSERT_TRUE(place && place->Valid);
    // One edit moves the latitude by 0.5 and the longitude by 0.25, so even a single one fails
    // this tolerance.
    EXPECT_NEAR(place->Lat, a.Lat, 1e-6);
    EXPECT_NEAR(place->Lon, a.Lon, 1e-6);
    if (a.Name.ends_with(".mp4")) {
      // The movie header, the creation-date key (with its zone), the place
      // key and the ©xyz item, the item as it was at Go, no item added.
      EXPECT_EQ(std::llround(f->TimeTub.GetTime(kTimeHeader).Value * 86400), std::llround(a.Time * 86400));
      EXPECT_EQ(std::llround(f->TimeTub.GetTime(kTimeQtCreation).Value * 86400), std::llround(a.Time * 86400));
      EXPECT_EQ(f->TimeTub.GetTime(kTimeQtCreation).ZoneOffset, 2.0);
      EXPECT_TRUE(f->GeotagTub.Source(kPlaceUdtaXyz)->Valid);
      EXPECT_NEAR(f->GeotagTub.Source(kPlaceUdtaXyz)->Lat, a.Lat, 1e-6);
      const std::string tags = Shell("ffprobe -v error -show_entries format_tags -of default=nw=1 " + Quote(copy));
      EXPECT_EQ(Line(tags, "TAG:com.apple.quicktime.creationdate"), VideoTimeToISO8601(Time(a))) << tags;
      EXPECT_EQ(Line(tags, "TAG:com.apple.quicktime.location.ISO6709"), Iso6709(a)) << tags;
      EXPECT_EQ(Line(tags, std::string("TAG:") + kTitleKey), "at Go") << tags;
      EXPECT_EQ(Line(tags, "TAG:com.apple.quicktime.comment"), "(none)") << tags;
      // ffprobe gives this time in UTC, without the two hours of the order:
      // 2020-05-06T07:08:09.000000Z for v1.mp4.
      EXPECT_EQ(Line(tags, "TAG:creation_time"), FormatDateTime("yyyy-mm-dd", a.Time) + "T" +
                                                     FormatDateTime("hh:nn:ss", a.Time) + ".000000Z")
          << tags;
    } else {
      // DateTimeOriginal in the zone of the order, the GPS time in UTC, the place.
      const double local = a.Time + 2.0 / 24.0;
      // For a photo this source holds local time: p1.jpg, asked for 03:04:05 UTC, must read
      // 05:04:05 here.
      EXPECT_EQ(std::llround(f->TimeTub.GetTime(kTimeHeader).Value * 86400), std::llround(local * 86400));
      EXPECT_EQ(std::llround(f->TimeTub.GetTime(kTimeExifGps).Value * 86400), std::llround(a.Time * 86400));
      // The values come one per line in the order asked. With -f a missing tag still prints a
      // line, so the later ones keep their place, and -n gives coordinates as plain numbers that
      // sscanf can read.
      const std::string tags = Shell("exiftool -n -s -s -s -f -DateTimeOriginal -GPSDateStamp -GPSTimeStamp "
                                     "-GPSLatitude -GPSLongitude " + Quote(copy));
      const std::string want = FormatDateTime("yyyy:mm:dd hh:nn:ss", local) + "\n" +
                               FormatDateTime("yyyy:mm:dd", a.Time) + "\n" + FormatDateTime("hh:nn:ss", a.Time) + "\n";
      EXPECT_EQ(tags.substr(0, want.size()), want) << tags;
      double lat = 0, lon = 0;
      // The min keeps the start inside the text when exiftool printed less than expected; sscanf
      // then finds no two numbers and the assertion shows the output.
      ASSERT_EQ(std::sscanf(tags.c_str() + std::min(want.size(), tags.size()), "%lf\n%lf", &lat, &lon), 2) << tags;
      EXPECT_NEAR(lat, a.Lat, 1e-6);
      EXPECT_NEAR(lon, a.Lon, 1e-6);
    }
  }
}

}  // namespace
