// The general-information rows: texts by table, then an ffmpeg clip with
// a non-square pixel aspect and a camera photo against ffprobe and exiftool,
// and the grid of the window.
#include <gtest/gtest.h>

#include <QFile>
#include <QHeaderView>

#include <cmath>
#include <filesystem>

#include "PreviewFixtures.h"
#include "support/ScratchDir.h"
#include "WindowFixture.h"
#include "model/DisplayTexts.h"
#include "ui/viewer/GeneralInfoGrid.h"
#include "ui/viewer/GeneralInfoLogic.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

// The duration counts units of which the timescale gives the number per second, so 83456 at 1000
// is 83.456 s, shown as 1 min 23.456 s. Hours have at least two digits and grow past 99, while
// minutes, seconds and milliseconds keep a fixed width. A timescale of 0 must give a zero time, as
// there is nothing to divide by. For the damaged header, 2^63 - 1024 is the largest double below
// 2^63.
TEST(GeneralInfoTexts, Duration) {
  struct TCase { uint64_t Duration; uint32_t Timescale; const char* Text; };
  const TCase cases[] = {
      {83456, 1000, "00h 01:23.456"},
      {12345, 0, "00h 00:00.000"},            // timescale 0
      {25ull * 3600 * 600, 600, "25h 00:00.000"},  // full hours, not the hours of a day
      {100ull * 3600 * 90000 + 90000 * 61 + 45, 90000, "100h 01:01.001"},  // 0.5 ms rounds to even
      {1, 3, "00h 00:00.333"},
      // A damaged header: 2^64 - 1 seconds, shown as the most the milliseconds count (2^63 - 1024).
      {~0ull, 1, "2562047788015h 12:54.784"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(GeneralInfoDurationText(c.Duration, c.Timescale), c.Text);
  }
}

// The two halves go opposite ways, 1279.5 up to 1280 and 1276.5 down to 1276, so neither rounding
// up nor cutting off would pass both. A stored width of 0 stays 0.
TEST(GeneralInfoTexts, DisplayWidthRoundsHalvesToEven) {
  EXPECT_EQ(DisplayWidth(1440, 4.0 / 3.0), 1920u);
  EXPECT_EQ(DisplayWidth(853, 1.5), 1280u);  // 1279.5
  EXPECT_EQ(DisplayWidth(851, 1.5), 1276u);  // 1276.5
  EXPECT_EQ(DisplayWidth(0, 1.0), 0u);
}

// Without a "vide" track a movie has only the size and the duration to show, and a file that is
// not MP4 shows its picture size in place of the duration.
TEST(GeneralInfoTexts, SoundOnlyPhotoAndLargeSize) {
  TMP4File sound;
  sound.IsMP4 = true;
  // 3 x 1024^3 bytes, so the size text counts in powers of 1024.
  sound.FileSize = 3221225472;
  sound.Timescale = 1000;
  sound.Duration = 2500;
  sound.TrakInfos.Add().HandlerRef.ComponentSubtype = "soun";
  const auto rows = GeneralInfoRows(sound);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], TGeneralInfoRow("Filesize", "3 GB"));
  EXPECT_EQ(rows[1], TGeneralInfoRow("Duration", "00h 00:02.500"));

  TMP4File photo;
  photo.IsMP4 = false;
  photo.FileSize = 1024;
  photo.Width = 4000;
  photo.Height = 3000;
  const auto p = GeneralInfoRows(photo);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1], TGeneralInfoRow("W x H", "4000 x 3000"));
}

// With two "vide" tracks the rows describe the one added last. The checks go by position in the
// twelve rows, so a row added or moved in GeneralInfoRows shifts the indexes used here.
TEST(GeneralInfoTexts, LastVideoTrackCounts) {
  TMP4File f;
  f.IsMP4 = true;
  f.Width = 100;
  f.Height = 50;
  TTrakInfo& a = f.TrakInfos.Add();
  a.HandlerRef.ComponentSubtype = "vide";
  a.SampleEntryType = "avc1";
  // The first track is completely filled in before this second Add, so the test does not depend on
  // the earlier reference outliving a growth of the list.
  TTrakInfo& b = f.TrakInfos.Add();
  b.HandlerRef.ComponentSubtype = "vide";
  b.SampleEntryType = "hvc1";
  b.FrameRateRange = "24-30";
  b.HandlerRef.Name = "VideoHandler";
  const auto rows = GeneralInfoRows(f);
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[2], TGeneralInfoRow("Format", "hvc1"));
  EXPECT_EQ(rows[5], TGeneralInfoRow("FPS min-max", "24-30"));
  // No profile is set on this track, and the row is expected to hold the handler's name.
  EXPECT_EQ(rows[11], TGeneralInfoRow("ProfLev", "VideoHandler"));
}

// Gives the first row of that name. A missing row yields a text of its own, so that a failed
// comparison tells it from a row with an empty value.
std::string Value(const std::vector<TGeneralInfoRow>& rows, const std::string& name) {
  for (const auto& r : rows)
    if (r.first == name) return r.second;
  return "<none>";
}

// 1440 stored pixels, each 4:3 wide, make 1920 on display, and 1920 x 1080 is 16:9. The ffprobe
// checks confirm that the clip really has these properties.
TEST(GeneralInfoPeers, AnamorphicClipAgainstFfprobe) {
  TScratchDir dir;
  const std::string clip = dir.File("anamorphic.mp4");
  ASSERT_TRUE(MakeClip(clip, 1440, 1080, 2, "setsar=4/3"));
  auto f = LoadModelFile(clip);
  ASSERT_TRUE(f);
  const auto rows = GeneralInfoRows(*f);

  EXPECT_EQ(FfprobeVideo(clip, "codec_name"), "h264");
  EXPECT_EQ(FfprobeVideo(clip, "codec_tag_string"), Value(rows, "Format"));
  EXPECT_EQ(Value(rows, "Stor. W x H"),
            FfprobeVideo(clip, "width") + " x " + FfprobeVideo(clip, "height"));
  ASSERT_EQ(FfprobeVideo(clip, "sample_aspect_ratio"), "4:3");
  EXPECT_EQ(Value(rows, "Displ. W x H"), "1920 x 1080");
  EXPECT_EQ(FfprobeVideo(clip, "display_aspect_ratio"), "16:9");
  // Finding the text at position 0 means "starts with"; whatever follows the ratio is left open.
  EXPECT_EQ(Value(rows, "DisplRatio").rfind("16:9", 0), 0u) << Value(rows, "DisplRatio");
  EXPECT_EQ(FfprobeVideo(clip, "r_frame_rate"), "25/1");
  EXPECT_EQ(Value(rows, "FPS").rfind("25", 0), 0u) << Value(rows, "FPS");
  EXPECT_NE(Value(rows, "ProfLev").find("H.264"), std::string::npos) << Value(rows, "ProfLev");
  // The movie's duration as ffprobe gives it (seconds with microseconds).
  const double seconds = std::stod(CommandOutput("ffprobe -v error -show_entries format=duration -of csv=p=0 " +
                                                Quoted(clip)));
  const std::string duration = Value(rows, "Duration");
  // The fixed positions below hold only for "00h 00:00.000", 13 characters: seconds at 7,
  // milliseconds at 10. Hours and minutes are not added, which suffices for a clip shorter than a
  // minute.
  ASSERT_EQ(duration.size(), 13u) << duration;
  const double shown = std::stod(duration.substr(7, 2)) + std::stod(duration.substr(10, 3)) / 1000.0;
  EXPECT_NEAR(shown, seconds, 0.05) << duration;
  EXPECT_EQ(Value(rows, "Filesize"), FileSizeToText(int64_t(std::filesystem::file_size(clip))));
}

// A 320 x 240 track at 25 frames per second, then a 160 x 120 track at 10;
// the track numbered `wide` (0 or 1) has pixels 3:2 wide, the other square.
std::string TwoTrackClip(const TScratchDir& dir, int wide) {
  const std::string clip = dir.File("two_tracks.mp4");
  // The filter index counts the output's video tracks from 0, in the order of the -map options.
  // The command's output is dropped here, so the callers check the tracks with ffprobe.
  CommandOutput("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i testsrc=size=160x120:rate=10 "
               "-t 0.4 -map 0 -map 1 -filter:v:" + std::to_string(wide) + " setsar=3/2 -c:v libx264 -preset ultrafast "
               "-pix_fmt yuv420p " + Quoted(clip) + " 2>&1");
  return clip;
}

// The stream number counts video streams only, from 0, and the output options leave the bare value
// without its key or section lines.
std::string FfprobeStream(const std::string& clip, int stream, const std::string& entry) {
  return CommandOutput("ffprobe -v error -select_streams v:" + std::to_string(stream) + " -show_entries stream=" +
                      entry + " -of default=noprint_wrappers=1:nokey=1 " + Quoted(clip));
}

// The second track is the wide one: 160 x 3/2 = 240, and 240:120 is 2:1. Mixing in the first
// track's size or square pixels would give other numbers.
TEST(GeneralInfoPeers, TwoVideoTracksShowTheLastTracksPictureAlone) {
  TScratchDir dir;
  const std::string clip = TwoTrackClip(dir, 1);
  auto f = LoadModelFile(clip);
  ASSERT_TRUE(f);
  const auto rows = GeneralInfoRows(*f);
  ASSERT_EQ(FfprobeStream(clip, 1, "width") + " x " + FfprobeStream(clip, 1, "height"), "160 x 120");
  ASSERT_EQ(FfprobeStream(clip, 1, "sample_aspect_ratio"), "3:2");
  ASSERT_EQ(FfprobeStream(clip, 1, "display_aspect_ratio"), "2:1");
  EXPECT_EQ(Value(rows, "W x H"), "160 x 120");
  EXPECT_EQ(Value(rows, "Displ. W x H"), "240 x 120");  // 160 pixels of 3:2
  EXPECT_EQ(Value(rows, "DisplRatio"), "2:1");
  EXPECT_EQ(Value(rows, "FPS").rfind("10", 0), 0u) << Value(rows, "FPS");
}

// This is the opposite choice to GeneralInfoRows, which describes the last video track. Running
// with either track wide shows that the second one's pixel aspect does not replace the first
// one's: 1.5 when the first is wide, 1.0 when it is not.
TEST(GeneralInfoPeers, TheFilesPictureIsItsFirstVideoTrackSizeAndPixelAspect) {
  // The size and pixel aspect the preview and the file grid use are those of
  // the first video track, the one a player shows, whichever track has which.
  for (int wide : {0, 1}) {
    SCOPED_TRACE(wide);
    TScratchDir dir;
    const std::string clip = TwoTrackClip(dir, wide);
    auto f = LoadModelFile(clip);
    ASSERT_TRUE(f);
    ASSERT_EQ(FfprobeStream(clip, 0, "width") + " x " + FfprobeStream(clip, 0, "height"), "320 x 240");
    const std::string sar = FfprobeStream(clip, 0, "sample_aspect_ratio");
    ASSERT_EQ(sar, wide == 0 ? "3:2" : "1:1");
    EXPECT_EQ(f->Width, 320u);
    EXPECT_EQ(f->Height, 240u);
    EXPECT_DOUBLE_EQ(f->PixelAspect, wide == 0 ? 1.5 : 1.0);
  }
}

// 10 frames in the first second and 30 in the next are 40 in 2 seconds, hence the average of 20,
// while the range comes from the single frame durations.
TEST(GeneralInfoPeers, AJoinOfTwoFrameRatesIsVariable) {
  // One second at 10 frames per second, then one at 30, joined unchanged.
  TScratchDir dir;
  const std::string clip = dir.File("joined.mp4");
  for (const char* rate : {"10", "30"})
    CommandOutput("ffmpeg -v error -y -f lavfi -i testsrc=size=64x48:rate=" + std::string(rate) +
                 " -t 1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -f mpegts " + Quoted(dir.File(rate) + ".ts"));
  // The concat protocol joins files byte after byte, which MPEG-TS allows and MP4 does not, hence
  // the .ts pieces. Copying the stream keeps each frame's own duration.
  CommandOutput("ffmpeg -v error -y -i " + Quoted("concat:" + dir.File("10.ts") + "|" + dir.File("30.ts")) +
               " -c copy " + Quoted(clip) + " 2>&1");
  auto f = LoadModelFile(clip);
  ASSERT_TRUE(f);
  // ffprobe: the frames last 1/10 s and 1/30 s, 20 frames per second on average.
  const std::string durations = CommandOutput("ffprobe -v error -select_streams v:0 -show_entries packet=duration_time "
                                             "-of csv=p=0 " + Quoted(clip) + " | sort -u | tr '\\n' ' '");
  // One entry for each distinct duration, in sorted order; the trailing space is the last line
  // break turned by tr.
  ASSERT_EQ(durations, "0.033333 0.100000 ");
  ASSERT_EQ(FfprobeVideo(clip, "avg_frame_rate"), "20/1");
  const auto rows = GeneralInfoRows(*f);
  EXPECT_EQ(Value(rows, "FPS"), "20.00 VFR");
  EXPECT_EQ(Value(rows, "FPS min-max"), "10.00-30.00");
}

TEST(GeneralInfoPeers, PhotoAgainstExiftool) {
  // A camera photo whose EXIF size and picture size agree.
  const std::string photo = std::string(VELTRANO_TEST_DATA) + "/photo_canon_40d_100x68.jpg";
  auto f = LoadModelFile(photo);
  ASSERT_TRUE(f);
  const std::string expected = CommandOutput("exiftool -s3 -n -ExifIFD:ExifImageWidth " + Quoted(photo)) + " x " +
                               CommandOutput("exiftool -s3 -n -ExifIFD:ExifImageHeight " + Quoted(photo));
  ASSERT_EQ(expected, "100 x 68");
  // Both sizes agree in this photo, so the row's value fits either source and the test does not
  // tell which one is used.
  EXPECT_EQ(CommandOutput("exiftool -s3 -n -ImageSize " + Quoted(photo)), "100 68");
  const auto rows = GeneralInfoRows(*f);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], TGeneralInfoRow("Filesize", FileSizeToText(int64_t(std::filesystem::file_size(photo)))));
  EXPECT_EQ(rows[1], TGeneralInfoRow("W x H", expected));
}

// RowCount and CellText count the hidden title row, so the file's rows start at 1 and an empty
// grid has a count of 1. The model's own rows start at 0, hence the different indexes in the loop.
TEST_F(WindowTest, GeneralInfoGridShowsTheCurrentFile) {
  TScratchDir dir;
  const std::string clip = dir.File("clip.mp4");
  ASSERT_TRUE(MakeClip(clip, 320, 240, 1));
  TForm1& f = Open();
  f.LoadFiles({QString::fromStdString(clip)});
  ASSERT_EQ(f.FileList()->Count(), 1u);
  f.SetCurrentFile(f.FileList()->Get(0)->FileID);
  ASSERT_EQ(f.CurrentFile(), f.FileList()->Get(0));
  f.GeneralInfo()->ShowFile(f.CurrentFile());
  const auto rows = GeneralInfoRows(*f.CurrentFile());
  TStringGrid* info = Child<TStringGrid>("sgGeneralInfo");
  ASSERT_EQ(info->RowCount() - 1, int(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(info->CellText(0, int(i) + 1), rows[i].first);
    EXPECT_EQ(info->CellText(1, int(i) + 1), rows[i].second);
    EXPECT_EQ(info->model()->index(int(i), 1).data(Qt::ToolTipRole).toString().toStdString(), rows[i].second);  // the hint
  }
  EXPECT_TRUE(info->horizontalHeader()->isHidden());  // no title row
  EXPECT_EQ(info->columnWidth(0), 125);
  EXPECT_EQ(info->columnWidth(1), 225);
  // Clearing the current file must empty the grid by itself, before ShowFile is called again, and
  // ShowFile must then accept a null file.
  f.SetCurrentFile(-1);  // no file current
  ASSERT_EQ(f.CurrentFile(), nullptr);
  EXPECT_EQ(info->RowCount(), 1);  // the grid let go of the file that is no longer current
  f.GeneralInfo()->ShowFile(f.CurrentFile());
  EXPECT_EQ(info->RowCount(), 1);  // no rows
}

}  // namespace
