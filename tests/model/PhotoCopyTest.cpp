// Photo copies: the corrected time and location in the EXIF tags (read back
// by exiftool), the image data kept, the check of the copy, and photos in
// the write-all run beside videos.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "PhotoCopyTestSupport.h"
#include "WriterTestUtil.h"
#include "exif/imgExifData.h"
#include "exif/imgMetadata.h"
#include "model/MP4Writing_Main.h"
#include "model/PhotoWriting.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

// Each test copies a fixture into the source folder, loads it into list_ and sets the wanted time
// or place on the loaded entry. It then makes one copy with CopyPhoto, runs the whole list with
// ProcessAllFiles, or lets CheckPhotoCopy judge a file made by hand. The targets have to be set
// between loading and copying, because the copy takes its order from the entry. Results are read
// from the logs and marks that host_ collects, from the names in the output folder, and from
// exiftool and ffmpeg, which read the copies independently of the tested code.
std::string Fixture(const char* name) { return std::string(VELTRANO_TEST_DATA) + "/" + name; }
// Stands between the file name and the tag count in a photo's success line. Log lines are compared
// whole, so its spaces count.
const char* kOK = "     OK: Copied/Validated, no error reading its metadata  Tagcount: ";

class PhotoCopyTest : public TPhotoCopyFolderTest {
 protected:
  // copy_file throws when the target exists, so a name can be used once per test. The copy also
  // lets a test delete or overwrite its source without touching the fixture.
  TMP4File& AddPhoto(const char* fixture, const std::string& name) {
    fs::copy_file(Fixture(fixture), Src(name));
    return LoadAndAdd(name);
  }
  static std::string Exif(const std::string& name, const std::string& tags) {
    // With -n exiftool prints plain numbers, and with -f it prints "-" for a tag that is absent,
    // so a removed tag still gives a line to compare.
    return Shell("exiftool -s -n -f " + tags + " " + Quote(name));
  }
  // The decoded pixels as exiftool's independent peer ffmpeg gives them.
  static std::string PixelHash(const std::string& name) {
    // Hashing decoded pixels instead of file bytes leaves the metadata out, so a copy with
    // rewritten tags can still equal its source.
    return Shell("ffmpeg -v error -i " + Quote(name) + " -f rawvideo -pix_fmt rgb24 - | sha256sum");
  }
  // Reads the file afresh, so the count in the log is held against what is on disk. Without EXIF
  // the result is -1, which no real count equals.
  static int CopyTagCount(const std::string& name) {
    TImgInfo info;
    info.LoadFromFile(name);
    return info.HasExif() ? info.ExifData->GetTagCount() : -1;
  }

};

TEST_F(PhotoCopyTest, NewTimeAndLocationAreWrittenAndTheImageKept) {
  TMP4File& f = AddPhoto("photo_gps_portrait.jpg", "p.jpg");
  // The date tags hold local time and the GPS stamps UTC: 12:34:56 UTC at +2 hours must give
  // 14:34:56 in the first and 12:34:56 in the second.
  SetNewTime(f, Utc(2021, 3, 4, 12, 34, 56), 2.0);
  // EXIF stores coordinates without a sign, so -3.25 has to come back through the reference W.
  SetLocation(f, 40.5, -3.25, 100.0);
  ASSERT_TRUE(CopyPhoto(f)) << (host_.ErrorLog.empty() ? "" : host_.ErrorLog[0]);
  EXPECT_TRUE(f.CopyValidated);
  EXPECT_EQ(OutNames(), std::vector<std::string>{"p.jpg"});  // no temporary file left
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{});
  EXPECT_EQ(host_.SuccessLog,
            std::vector<std::string>{"p.jpg" + std::string(kOK) + IntToStr(CopyTagCount(Out("p.jpg")))});

  EXPECT_EQ(Exif(Out("p.jpg"), "-DateTimeOriginal -CreateDate -ModifyDate -GPSDateStamp "
                               "-GPSTimeStamp -GPSLatitude -GPSLatitudeRef -GPSLongitude "
                               "-GPSLongitudeRef -GPSAltitude -GPSAltitudeRef -Orientation"),
            "DateTimeOriginal                : 2021:03:04 14:34:56\n"
            "CreateDate                      : 2021:03:04 14:34:56\n"
            "ModifyDate                      : 2021:03:04 14:34:56\n"
            "GPSDateStamp                    : 2021:03:04\n"
            "GPSTimeStamp                    : 12:34:56\n"
            "GPSLatitude                     : 40.5\n"
            "GPSLatitudeRef                  : N\n"
            "GPSLongitude                    : -3.25\n"
            "GPSLongitudeRef                 : W\n"
            "GPSAltitude                     : 100\n"
            "GPSAltitudeRef                  : 0\n"
            "Orientation                     : 6\n");
  EXPECT_EQ(PixelHash(Out("p.jpg")), PixelHash(Src("p.jpg")));
  // The source is untouched.
  EXPECT_EQ(Sha256(Src("p.jpg")), Sha256(Fixture("photo_gps_portrait.jpg")));

  // The copy loads back with the new values.
  TMP4File back;
  ASSERT_TRUE(back.LoadFile(Out("p.jpg")));
  EXPECT_EQ(back.TimeTub.GetTime(kTimeExifGps).Value, Utc(2021, 3, 4, 12, 34, 56));
  // The loader derives this offset from the two times in the copy, 14:34:56 local less 12:34:56
  // GPS, so it holds only if both were written to match.
  EXPECT_EQ(back.TimeTub.GetTime(kTimeQtCreation).ZoneOffset, 2.0);
}

TEST_F(PhotoCopyTest, ZoneOffsetTagsFollowTheNewOffsetAndFractionsAreDropped) {
  TMP4File& f = AddPhoto("photo_gps_time_59_6.jpg", "o.jpg");
  // 0.4 s past the second: the tags hold whole seconds and the copy validates.
  SetNewTime(f, Utc(2021, 6, 1, 8, 0, 0) + 0.4 / 86400.0, -5.5);
  ASSERT_TRUE(CopyPhoto(f)) << (host_.ErrorLog.empty() ? "" : host_.ErrorLog[0]);
  // 08:00:00.4 UTC less five and a half hours is 02:30:00.4 local, written as 02:30:00. The half
  // hour in -5.5 becomes the 30 minutes of -05:30.
  EXPECT_EQ(Exif(Out("o.jpg"), "-DateTimeOriginal -OffsetTimeOriginal -GPSDateStamp -GPSTimeStamp"),
            "DateTimeOriginal                : 2021:06:01 02:30:00\n"
            "OffsetTimeOriginal              : -05:30\n"
            "GPSDateStamp                    : 2021:06:01\n"
            "GPSTimeStamp                    : 08:00:00\n");
}

// A GPS version that defines every tag written (2.2 or later) stays as the
// source states it; an older one becomes 2.2.0.0.
TEST_F(PhotoCopyTest, AGpsVersionOfTwoTwoOrLaterIsKept) {
  TMP4File& f = AddPhoto("photo_gps_time_59_6.jpg", "v.jpg");  // GPSVersionID 2.3.0.0
  // Confirms the starting point: had the fixture another version, the last check could not tell a
  // kept version from a rewritten one.
  ASSERT_EQ(Exif(Src("v.jpg"), "-GPSVersionID"), "GPSVersionID                    : 2 3 0 0\n");
  SetNewTime(f, Utc(2021, 6, 1, 8, 0, 0), 1.0);
  // Time and place are both changed, so the date stamp and the position are written while the
  // version has to stay.
  SetLocation(f, 40.5, -3.25, 100.0);
  ASSERT_TRUE(CopyPhoto(f)) << (host_.ErrorLog.empty() ? "" : host_.ErrorLog[0]);
  EXPECT_EQ(Exif(Out("v.jpg"), "-GPSVersionID -GPSDateStamp -GPSLatitude"),
            "GPSVersionID                    : 2 3 0 0\n"
            "GPSDateStamp                    : 2021:06:01\n"
            "GPSLatitude                     : 40.5\n");
}

TEST_F(PhotoCopyTest, ClearedLocationRemovesThePositionTags) {
  TMP4File& f = AddPhoto("photo_gps_portrait.jpg", "c.jpg");
  // An empty geotag with GeotagChanged set is an order to clear the place. Without the flag the
  // GPS tags would be kept as they are.
  f.Geotag = TGeotag{};
  f.GeotagChanged = true;
  ASSERT_TRUE(CopyPhoto(f));
  // The date stamp belongs to the time, which was not changed, so it survives while the six
  // position tags go.
  EXPECT_EQ(Exif(Out("c.jpg"), "-GPSLatitude -GPSLatitudeRef -GPSLongitude -GPSLongitudeRef "
                               "-GPSAltitude -GPSAltitudeRef -GPSDateStamp"),
            "GPSLatitude                     : -\n"
            "GPSLatitudeRef                  : -\n"
            "GPSLongitude                    : -\n"
            "GPSLongitudeRef                 : -\n"
            "GPSAltitude                     : -\n"
            "GPSAltitudeRef                  : -\n"
            "GPSDateStamp                    : 2021:03:04\n");
}

TEST_F(PhotoCopyTest, PhotoWithoutExifGetsTheWrittenTags) {
  TMP4File& f = AddPhoto("photo_no_exif.jpeg", "n.jpeg");
  SetNewTime(f, Utc(2020, 1, 2, 3, 4, 5), 1.0);
  ASSERT_TRUE(CopyPhoto(f)) << (host_.ErrorLog.empty() ? "" : host_.ErrorLog[0]);
  EXPECT_EQ(Exif(Out("n.jpeg"), "-DateTimeOriginal -GPSDateStamp -GPSTimeStamp"),
            "DateTimeOriginal                : 2020:01:02 04:04:05\n"
            "GPSDateStamp                    : 2020:01:02\n"
            "GPSTimeStamp                    : 03:04:05\n");
  const int tags = CopyTagCount(Out("n.jpeg"));
  // Rules out the -1 that CopyTagCount gives for a copy without EXIF, before the number is used in
  // the expected log line.
  EXPECT_GT(tags, 5);
  EXPECT_EQ(host_.SuccessLog, std::vector<std::string>{"n.jpeg" + std::string(kOK) + IntToStr(tags)});
  EXPECT_EQ(PixelHash(Out("n.jpeg")), PixelHash(Src("n.jpeg")));
}

TEST_F(PhotoCopyTest, CopyThatDoesNotDecodeIsRefused) {
  TMP4File& f = AddPhoto("photo_gps_portrait.jpg", "b.jpg");
  const Bytes src = ReadFile(Src("b.jpg"));
  // Metadata intact, image data cut after the SOS header.
  size_t begin = 0, end = 0;
  // The range is half open: end is one past its last byte, and here it equals the file size, so
  // the image data run to the end of the file.
  ASSERT_TRUE(JpegImageDataRange(src, begin, end));
  EXPECT_EQ(end, src.size());
  const std::string broken = Out("broken.jpg");
  WriteFile(broken, Bytes(src.begin(), src.begin() + long(begin) + 4));
  // No new time or place was set on f, so the damaged image data are all that can make this check
  // fail.
  EXPECT_FALSE(CheckPhotoCopy(f, broken));
  EXPECT_EQ(host_.SuccessLog, std::vector<std::string>{});
  ASSERT_FALSE(host_.ErrorLog.empty());
  // rfind with position 0 tests for a prefix. The summary is the last line logged, and its text
  // goes on after this part.
  EXPECT_EQ(host_.ErrorLog.back().rfind("b.jpg     ERROR: Something wrong..  ", 0), 0u);

  // A copy whose image data differ from the source's is refused as well.
  host_.ErrorLog.clear();
  Bytes changed = src;
  // The file ends with the two-byte EOI marker, so end - 3 is the last byte of scan data. Flipping
  // one bit there keeps the length and the markers, and only a comparison of the data can show it.
  changed[end - 3] ^= 0x01;
  WriteFile(broken, changed);
  EXPECT_FALSE(CheckPhotoCopy(f, broken));
  // Searched for anywhere in the log, since the check may report other lines around it.
  EXPECT_NE(std::find(host_.ErrorLog.begin(), host_.ErrorLog.end(),
                      "b.jpg     ERROR: image data differ from the source"),
            host_.ErrorLog.end());
}

TEST_F(PhotoCopyTest, WrongGpsTimeInTheCopyIsAnError) {
  TMP4File& f = AddPhoto("photo_gps_portrait.jpg", "t.jpg");
  SetNewTime(f, Utc(2021, 3, 4, 12, 30, 2), 2.0);  // the source says 12:30:00
  // The source itself is passed as the copy. Its times are two seconds behind the ones ordered,
  // which is already too far off to pass.
  EXPECT_FALSE(CheckPhotoCopy(f, Src("t.jpg")));
  EXPECT_EQ(host_.ErrorLog.front(), "t.jpg     ERROR: time not written correctly in destination");
  EXPECT_EQ(host_.SuccessLog, std::vector<std::string>{});
}

TEST_F(PhotoCopyTest, WriteAllRunWritesChecksAndReportsVideosAndPhotos) {
  WriteFile(Src("a.mp4"), SyntheticVideo(1000, StandardMoov()));
  auto v = LoadVideo(Src("a.mp4"));
  ASSERT_TRUE(v);
  v->DestName = Out("a.mp4");
  // The video is added by hand, so it gets its number here. The run is expected to mark 0, 1 and 2
  // in list order.
  v->FileID = 0;
  list_.Add(std::move(v));
  TMP4File& p1 = AddPhoto("photo_gps_portrait.jpg", "p1.jpg");
  SetNewTime(p1, Utc(2022, 7, 8, 9, 10, 11), 2.0);
  TMP4File& p2 = AddPhoto("photo_no_exif.jpeg", "p2.jpeg");
  SetLocation(p2, 10.0, 20.0, 0.0);
  host_.Options["optcbDontShowProcessFinishedDialog"] = true;

  ProcessAllFiles();
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{});
  EXPECT_EQ(host_.MarkedSuccess, (std::vector<int32_t>{0, 1, 2}));
  // Three files and the closing line. This is an ASSERT because the lines below index into the
  // log.
  ASSERT_EQ(host_.SuccessLog.size(), 4u);
  EXPECT_EQ(host_.SuccessLog[0], "a.mp4\n\r     OK: Copied/Validated, standard moov->free replacement");
  EXPECT_EQ(host_.SuccessLog[1], "p1.jpg" + std::string(kOK) + IntToStr(CopyTagCount(Out("p1.jpg"))));
  EXPECT_EQ(host_.SuccessLog[2], "p2.jpeg" + std::string(kOK) + IntToStr(CopyTagCount(Out("p2.jpeg"))));
  EXPECT_EQ(host_.SuccessLog[3], "FINISHED");
  EXPECT_EQ(OutNames(), (std::vector<std::string>{"a.mp4", "p1.jpg", "p2.jpeg"}));
  EXPECT_EQ(Exif(Out("p1.jpg"), "-DateTimeOriginal"), "DateTimeOriginal                : 2022:07:08 11:10:11\n");
  EXPECT_EQ(Exif(Out("p2.jpeg"), "-GPSLatitude -GPSLongitude"),
            "GPSLatitude                     : 10\nGPSLongitude                    : 20\n");
  for (const auto& f : list_) EXPECT_TRUE(f->CopyValidated) << f->FileName;
}

// A long run of photos is made ahead on worker threads; what the window
// sees must still read as one file at a time: each file's photo view, log
// lines and mark in the list's order, a video in between, a refused
// destination and a source gone since loading reported at their places.
TEST_F(PhotoCopyTest, PhotosMadeAheadAreReportedInTheListsOrder) {
  const char* fixtures[] = {"photo_gps_portrait.jpg", "photo_canon_40d_100x68.jpg",
                            "photo_no_exif.jpeg", "photo_gps_time_59_6.jpg"};
  // The special files sit apart inside the list, with ordinary photos before and after each, so a
  // report out of its place would show.
  const size_t kFiles = 24, kVideo = 7, kSelf = 3, kGone = 12;
  std::vector<std::string> names;
  for (size_t i = 0; i < kFiles; ++i) {
    // Numbers from 10 to 33 all have two digits, so the names sort in list order.
    const std::string name = "p" + std::to_string(10 + i) + (i == kVideo ? ".mp4" : ".jpg");
    names.push_back(name);
    if (i == kVideo) {
      WriteFile(Src(name), SyntheticVideo(300000, StandardMoov()));
      auto v = LoadVideo(Src(name));
      ASSERT_TRUE(v);
      AddLoaded(std::move(v), name);
      continue;
    }
    TMP4File& p = AddPhoto(fixtures[i % 4], name);
    // The index goes into the seconds and, below, the latitude, so a copy that received another
    // file's order would be noticed.
    SetNewTime(p, Utc(2022, 7, 8, 9, 10, int(i)), 2.0);
    SetLocation(p, 10.0 + double(i), 20.0, 5.0);
  }
  list_[kSelf].DestName = list_[kSelf].FileName;
  // Removed after loading, so the run first meets the missing source when it comes to copy it.
  fs::remove(Src(names[kGone]));
  std::vector<std::string> shaBefore;
  for (const auto& f : list_) shaBefore.push_back(fs::exists(f->FileName) ? Sha256(f->FileName) : "");
  host_.Options["optcbDontShowProcessFinishedDialog"] = true;

  ProcessAllFiles();

  std::vector<int32_t> marked;
  std::vector<std::string> written, views;
  for (size_t i = 0; i < kFiles; ++i) {
    // The refused file adds no view event at all, not even the "clear" that the video and the
    // missing photo give.
    if (i == kSelf) continue;
    views.push_back("clear");
    if (i == kGone) continue;
    marked.push_back(int32_t(i));
    written.push_back(names[i]);
    if (i == kVideo) continue;
    TJPGView view;
    // The expected size comes from decoding the finished copy, so the view must have shown the
    // picture that was written.
    ASSERT_TRUE(DecodeJPGView(ReadFile(Out(names[i])), view));
    views.push_back("show " + std::to_string(view.Width) + "x" + std::to_string(view.Height));
  }
  EXPECT_EQ(host_.MarkedSuccess, marked);
  EXPECT_EQ(host_.PhotoViewEvents, views);
  std::sort(written.begin(), written.end());
  EXPECT_EQ(OutNames(), written);  // no temporary file left
  ASSERT_EQ(host_.ErrorLog.size(), 2u);
  EXPECT_EQ(host_.ErrorLog[0], names[kSelf] + "     ERROR: not written: destination is the source file");
  EXPECT_EQ(host_.ErrorLog[1].rfind(names[kGone] + "     ERROR: not written: cannot open ", 0), 0u)
      << host_.ErrorLog[1];
  // One line for each marked file, and one more that closes the run.
  ASSERT_EQ(host_.SuccessLog.size(), marked.size() + 1);
  for (size_t k = 0; k < marked.size(); ++k)
    EXPECT_EQ(host_.SuccessLog[k].rfind(names[size_t(marked[k])], 0), 0u) << host_.SuccessLog[k];
  for (size_t i = 0; i < kFiles; ++i) {
    EXPECT_EQ(list_[i].CopyValidated, i != kSelf && i != kGone) << names[i];
    // The source removed before the run has no hash to compare and is skipped. All others, the
    // refused one included, must be unchanged.
    if (!shaBefore[i].empty()) {
      EXPECT_EQ(Sha256(list_[i].FileName), shaBefore[i]) << names[i];
    }
  }
  // Each photo copy as exiftool reads it: its own time and place.
  for (size_t i : {size_t(0), size_t(5), size_t(kGone + 1), kFiles - 1})
    EXPECT_EQ(Exif(Out(names[i]), "-DateTimeOriginal -GPSLatitude"),
              std::string("DateTimeOriginal                : 2022:07:08 11:10:") + (i < 10 ? "0" : "") +
                  std::to_string(i) +
                  "\nGPSLatitude                     : " + std::to_string(10 + i) + "\n");
}

// A stop while copies are made ahead: the files after the stop are not
// written, and the copies made ahead of them leave no file behind.
TEST_F(PhotoCopyTest, AStopDropsTheCopiesMadeAhead) {
  for (int i = 0; i < 12; ++i) {
    TMP4File& p = AddPhoto("photo_gps_portrait.jpg", "s" + std::to_string(10 + i) + ".jpg");
    SetNewTime(p, Utc(2022, 7, 8, 9, 10, 11), 2.0);
  }
  // The fake host asks for the stop once two files are marked, while ten are still to come.
  host_.StopAfterMarks = 2;
  ProcessAllFiles();
  EXPECT_EQ(host_.MarkedSuccess, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(host_.StatusTexts, std::vector<std::string>{"Writing stopped by Esc..."});
  // The whole folder is listed, so a leftover temporary file would fail this as surely as a third
  // photo.
  EXPECT_EQ(OutNames(), (std::vector<std::string>{"s10.jpg", "s11.jpg"}));
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{});
  for (size_t i = 2; i < list_.Count(); ++i) EXPECT_FALSE(list_[i].CopyValidated);
}

}  // namespace
