// The times a user sets, as the write-all run puts them into copies and as
// exiftool reads them back: the header times of mvhd, tkhd and mdhd (UTC,
// 32- and 64-bit fields), the creation-date key (local time with its zone),
// the photo date-time, zone-offset and GPS stamps, and the copy's
// modification time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>

#include "WriterTestUtil.h"
#include "model/MP4Writing_Main.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

class CopyTimesCheckTest : public TRunFolderTest {
 protected:
  TMP4File& AddFile(const std::string& name) {
    auto f = std::make_unique<TMP4File>();
    EXPECT_TRUE(f->LoadFile(Src(name))) << name;
    return AddLoaded(std::move(f), name);
  }
  TMP4File& AddFixture(const char* fixture, const std::string& name) {
    fs::copy_file(std::string(VELTRANO_TEST_DATA) + "/" + fixture, Src(name));
    return AddFile(name);
  }
  // Track 1 with its tkhd first, track 2 with its mdhd first.
  TMP4File& AddSynthetic(const std::string& name, int mvhdVersion, int trak1Version, uint64_t secs,
                         int trak2Version = 0) {
    WriteFile(Src(name), SyntheticVideo(2000, Box("moov", Cat({Mvhd(mvhdVersion, secs), Trak(1, secs, false, trak1Version),
                                                               Trak(2, secs, true, trak2Version)}))));
    return AddFile(name);
  }
  static void SetNewTime(TMP4File& f, double utc, double offset) {
    f.NewTime.Value = utc;
    f.NewTime.ZoneOffset = offset;
    f.NewTime.HasOffset = true;
    f.TimeChanged = true;
  }
  static std::string Exif(const std::string& name, const std::string& tags) {
    return Shell("TZ=UTC exiftool -s -a -G1 -f " + tags + " " + Quote(name));
  }
  static int64_t ModSeconds(const std::string& name) {
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) return -1;
    return int64_t(st.st_mtim.tv_sec);
  }
  static int64_t UnixOf(int y, int mo, int d, int h, int mi, int s) {
    return std::llround(DayCountToUnixSeconds(Utc(y, mo, d, h, mi, s)));
  }
};

const char* kBoxTimes = "-QuickTime:CreateDate -QuickTime:ModifyDate -TrackCreateDate -TrackModifyDate "
                        "-MediaCreateDate -MediaModifyDate -Keys:CreationDate";

// Half-hour and negative offsets, with local times across midnight, a month
// end and a leap day, in 32-bit and 64-bit header fields.
TEST_F(CopyTimesCheckTest, VideoHeaderTimesAndCreationKeyCarryTheNewTime) {
  TMP4File& keys = AddFixture("mov_keys_creationdate_iso6709_xyz.mov", "k.mov");
  SetNewTime(keys, Utc(2024, 2, 29, 23, 45, 7), 5.5);  // local 2024-03-01 05:15:07+05:30
  TMP4File& v1 = AddSynthetic("v1.mp4", 1, 1, 3600);
  SetNewTime(v1, Utc(2022, 1, 1, 1, 0, 0), -3.5);  // local 2021-12-31 21:30:00-03:30
  TMP4File& late = AddSynthetic("late.mp4", 1, 0, 3600);
  SetNewTime(late, Utc(2040, 2, 6, 6, 28, 15), -9.0);
  ProcessAllFiles();
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{});

  EXPECT_EQ(Exif(Out("k.mov"), kBoxTimes),
            "[QuickTime]     CreateDate                      : 2024:02:29 23:45:07\n"
            "[QuickTime]     ModifyDate                      : 2024:02:29 23:45:07\n"
            "[Track1]        TrackCreateDate                 : 2024:02:29 23:45:07\n"
            "[Track1]        TrackModifyDate                 : 2024:02:29 23:45:07\n"
            "[Track1]        MediaCreateDate                 : 2024:02:29 23:45:07\n"
            "[Track1]        MediaModifyDate                 : 2024:02:29 23:45:07\n"
            "[Keys]          CreationDate                    : 2024:03:01 05:15:07+05:30\n");
  EXPECT_EQ(ModSeconds(Out("k.mov")), UnixOf(2024, 2, 29, 23, 45, 7));

  const std::string v1Times = Exif(Out("v1.mp4"), "-QuickTime:CreateDate -QuickTime:ModifyDate -TrackCreateDate "
                                                  "-MediaCreateDate");
  EXPECT_EQ(v1Times,
            "[QuickTime]     CreateDate                      : 2022:01:01 01:00:00\n"
            "[QuickTime]     ModifyDate                      : 2022:01:01 01:00:00\n"
            "[Track1]        TrackCreateDate                 : 2022:01:01 01:00:00\n"
            "[Track2]        TrackCreateDate                 : 2022:01:01 01:00:00\n"
            "[Track1]        MediaCreateDate                 : 2022:01:01 01:00:00\n"
            "[Track2]        MediaCreateDate                 : 2022:01:01 01:00:00\n");
  EXPECT_EQ(ModSeconds(Out("v1.mp4")), UnixOf(2022, 1, 1, 1, 0, 0));
  EXPECT_NE(Shell("ffprobe -v error -show_entries format_tags=com.apple.quicktime.creationdate -of compact " +
                  Quote(Out("v1.mp4"))).find("2021-12-31T21:30:00-0330"),
            std::string::npos);

  // The last second a 32-bit field holds, in the 64-bit mvhd and the
  // 32-bit tkhd and mdhd alike.
  EXPECT_EQ(Exif(Out("late.mp4"), "-QuickTime:CreateDate -TrackCreateDate -MediaCreateDate"),
            "[QuickTime]     CreateDate                      : 2040:02:06 06:28:15\n"
            "[Track1]        TrackCreateDate                 : 2040:02:06 06:28:15\n"
            "[Track2]        TrackCreateDate                 : 2040:02:06 06:28:15\n"
            "[Track1]        MediaCreateDate                 : 2040:02:06 06:28:15\n"
            "[Track2]        MediaCreateDate                 : 2040:02:06 06:28:15\n");
  EXPECT_EQ(ModSeconds(Out("late.mp4")), UnixOf(2040, 2, 6, 6, 28, 15));
}

// A copy loaded again gives back the instant and the offset it was written
// with, for the offsets of the zones at the edges and between the hours, and
// exiftool reads the same local time and zone from its creation-date key.
TEST_F(CopyTimesCheckTest, ACopyReadsBackTheInstantAndOffsetItWasWrittenWith) {
  struct Case {
    const char* Name;
    double Offset;
    const char* Peer;  // Keys:CreationDate
  };
  const double utc = Utc(2024, 12, 31, 20, 15, 30);
  const Case cases[] = {{"np.mov", 5.75, "2025:01:01 02:00:30+05:45"},
                        {"mq.mov", -9.5, "2024:12:31 10:45:30-09:30"},
                        {"ws.mov", 13.0, "2025:01:01 09:15:30+13:00"},
                        {"ki.mov", 14.0, "2025:01:01 10:15:30+14:00"},
                        {"bi.mov", -12.0, "2024:12:31 08:15:30-12:00"},
                        {"ch.mov", 12.75, "2025:01:01 09:00:30+12:45"},
                        {"nf.mov", -3.5, "2024:12:31 16:45:30-03:30"}};
  for (const Case& c : cases) SetNewTime(AddFixture("mov_keys_creationdate_iso6709_xyz.mov", c.Name), utc, c.Offset);
  ProcessAllFiles();
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Shell("exiftool -s3 -Keys:CreationDate " + Quote(Out(c.Name))), std::string(c.Peer) + "\n");
    TMP4File back;
    ASSERT_TRUE(back.LoadFile(Out(c.Name)));
    const TVideoTime key = back.TimeTub.GetTime(kTimeQtCreation);
    EXPECT_TRUE(key.HasOffset);
    EXPECT_EQ(key.ZoneOffset, c.Offset);
    EXPECT_EQ(VideoTimeToUTCText(key, true), "2024-12-31 20:15:30");
    EXPECT_EQ(VideoTimeToUTCText(back.TimeTub.GetTime(kTimeHeader), true), "2024-12-31 20:15:30");
  }
}

// 64-bit header fields hold times past 2040 exactly; a copy with a 32-bit
// field that cannot hold the time is not kept.
TEST_F(CopyTimesCheckTest, VersionOneHeadersHoldTimesPast2040) {
  TMP4File& f = AddSynthetic("far.mp4", 1, 1, 3600, 1);
  SetNewTime(f, Utc(2100, 3, 1, 0, 0, 1), 0.0);
  TMP4File& g = AddSynthetic("mixed.mp4", 1, 1, 3600, 0);
  SetNewTime(g, Utc(2100, 3, 1, 0, 0, 1), 0.0);
  ProcessAllFiles();
  ASSERT_EQ(host_.ErrorLog.size(), 1u);
  EXPECT_EQ(host_.ErrorLog[0].rfind("mixed.mp4     ERROR: ", 0), 0u) << host_.ErrorLog[0];
  EXPECT_EQ(OutNames(), std::vector<std::string>{"far.mp4"});
  EXPECT_EQ(Exif(Out("far.mp4"), "-QuickTime:CreateDate -TrackCreateDate -MediaModifyDate"),
            "[QuickTime]     CreateDate                      : 2100:03:01 00:00:01\n"
            "[Track1]        TrackCreateDate                 : 2100:03:01 00:00:01\n"
            "[Track2]        TrackCreateDate                 : 2100:03:01 00:00:01\n"
            "[Track1]        MediaModifyDate                 : 2100:03:01 00:00:01\n"
            "[Track2]        MediaModifyDate                 : 2100:03:01 00:00:01\n");
  EXPECT_EQ(ModSeconds(Out("far.mp4")), UnixOf(2100, 3, 1, 0, 0, 1));
}

// Photos: the local time in the date-time tags, the new offset in the
// offset tags the photo has, UTC in the GPS stamps; a photo without EXIF
// gets them too.
TEST_F(CopyTimesCheckTest, PhotoTagsCarryLocalTimeOffsetAndUtc) {
  fs::copy_file(std::string(VELTRANO_TEST_DATA) + "/photo_canon_40d_100x68.jpg", Src("o.jpg"));
  Shell("exiftool -q -overwrite_original -OffsetTime=+01:00 -OffsetTimeOriginal=+01:00 " + Quote(Src("o.jpg")));
  TMP4File& o = AddFile("o.jpg");
  SetNewTime(o, Utc(2024, 2, 29, 22, 0, 0), -3.5);  // local 2024-02-29 18:30:00-03:30
  TMP4File& n = AddFixture("photo_no_exif.jpeg", "n.jpeg");
  SetNewTime(n, Utc(2023, 12, 31, 20, 0, 0), 5.5);  // local 2024-01-01 01:30:00+05:30
  ProcessAllFiles();
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{});
  EXPECT_EQ(Exif(Out("o.jpg"), "-DateTimeOriginal -CreateDate -ModifyDate -OffsetTime -OffsetTimeOriginal "
                               "-GPSDateStamp -GPSTimeStamp"),
            "[ExifIFD]       DateTimeOriginal                : 2024:02:29 18:30:00\n"
            "[ExifIFD]       CreateDate                      : 2024:02:29 18:30:00\n"
            "[IFD0]          ModifyDate                      : 2024:02:29 18:30:00\n"
            "[ExifIFD]       OffsetTime                      : -03:30\n"
            "[ExifIFD]       OffsetTimeOriginal              : -03:30\n"
            "[GPS]           GPSDateStamp                    : 2024:02:29\n"
            "[GPS]           GPSTimeStamp                    : 22:00:00\n");
  EXPECT_EQ(ModSeconds(Out("o.jpg")), UnixOf(2024, 2, 29, 22, 0, 0));
  EXPECT_EQ(Exif(Out("n.jpeg"), "-DateTimeOriginal -CreateDate -ModifyDate -GPSDateStamp -GPSTimeStamp"),
            "[ExifIFD]       DateTimeOriginal                : 2024:01:01 01:30:00\n"
            "[ExifIFD]       CreateDate                      : 2024:01:01 01:30:00\n"
            "[IFD0]          ModifyDate                      : 2024:01:01 01:30:00\n"
            "[GPS]           GPSDateStamp                    : 2023:12:31\n"
            "[GPS]           GPSTimeStamp                    : 20:00:00\n");
  EXPECT_EQ(ModSeconds(Out("n.jpeg")), UnixOf(2023, 12, 31, 20, 0, 0));
}

}  // namespace
