// What a photo copy states beyond the tags it was asked to change, read by
// exiftool: the resolution of a photo that gets its first EXIF data, the
// XMP properties that mirror the EXIF times, a cleared place (none of its
// bytes stay in the copy), and directories that hold a tag twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "PhotoCopyTestSupport.h"
#include "WriterStrangerUtil.h"
#include "WriterTestUtil.h"
#include "exif/imgExifData.h"
#include "exif/imgMetadata.h"

using namespace writertest;

namespace {

std::string Fixture(const char* name) { return std::string(VELTRANO_TEST_DATA) + "/" + name; }

// exiftool's rewrite of a photo with the given arguments.
Bytes ByExiftool(const Bytes& photo, const std::string& args) {
  return RewrittenBy(photo, ".jpg", [&](const std::string& in, const std::string& out) {
    return "exiftool -q -q " + args + " -o " + out + " " + in;
  });
}

class PhotoCopyMeaningTest : public TPhotoCopyFolderTest {
 protected:
  TMP4File& AddPhoto(const Bytes& bytes, const std::string& name) {
    WriteFile(Src(name), bytes);
    auto f = std::make_unique<TMP4File>();
    EXPECT_TRUE(f->LoadFile(Src(name)));
    return AddLoaded(std::move(f), name);
  }
  static std::string Tags(const std::string& file, const std::string& tags) {
    return Shell("exiftool -a -G1 -s -n " + tags + " " + Quote(file));
  }
  std::string Errors() const { return ::testing::PrintToString(host_.ErrorLog); }
};

// A photo without EXIF data states its resolution in its JFIF header; the
// copy's new IFD0 states the same (as exiftool writes it), not 72 dpi.
TEST_F(PhotoCopyMeaningTest, APhotoWithoutExifKeepsTheResolutionOfItsJfifHeader) {
  struct TCase {
    const char* Unit;  // JFIF's unit
    int X, Y;
    int ExifUnit;      // EXIF's unit: 1 none, 2 inches, 3 cm
  };
  const TCase cases[] = {{"inches", 300, 300, 2}, {"cm", 118, 118, 3}, {"None", 3, 2, 1}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Unit);
    const std::string name = std::string("jfif_") + c.Unit + ".jpg";
    const Bytes photo = ByExiftool(ReadFile(Fixture("photo_no_exif.jpeg")),
                                   std::string("-JFIF:ResolutionUnit=") + c.Unit + " -JFIF:XResolution=" +
                                       std::to_string(c.X) + " -JFIF:YResolution=" + std::to_string(c.Y));
    TMP4File& f = AddPhoto(photo, name);
    ASSERT_EQ(Tags(Src(name), "-JFIF:XResolution"),
              "[JFIF]          XResolution                     : " + std::to_string(c.X) + "\n");
    SetNewTime(f, Utc(2021, 3, 4, 12, 34, 56), 2.0);
    ASSERT_TRUE(CopyPhoto(f)) << Errors();
    const std::string want = "[IFD0]          XResolution                     : " + std::to_string(c.X) +
                             "\n[IFD0]          YResolution                     : " + std::to_string(c.Y) +
                             "\n[IFD0]          ResolutionUnit                  : " + std::to_string(c.ExifUnit) +
                             "\n";
    EXPECT_EQ(Tags(Out(name), "-IFD0:XResolution -IFD0:YResolution -IFD0:ResolutionUnit"), want);
    // exiftool, given the same time, states the same resolution.
    const std::string peer = Src("peer_" + name);
    WriteFile(peer, ByExiftool(photo, "'-DateTimeOriginal=2021:03:04 14:34:56'"));
    EXPECT_EQ(Tags(peer, "-IFD0:XResolution -IFD0:YResolution -IFD0:ResolutionUnit"), want);
  }
}

// The XMP properties that mirror the EXIF times the copy rewrites: the GPS
// time (UTC), the digitized time and the TIFF modification time.
TEST_F(PhotoCopyMeaningTest, ANewTimeReachesTheXmpGpsTimeAndDigitizedAndTiffTimes) {
  const Bytes photo = ByExiftool(ReadFile(Fixture("photo_gps_portrait.jpg")),
                                 "'-XMP-exif:GPSDateTime=2021:03:04 12:30:00Z' "
                                 "'-XMP-exif:DateTimeDigitized=2021:03:04 14:30:00+02:00' "
                                 "'-XMP-tiff:DateTime=2021:03:04 14:30:00+02:00' "
                                 "'-XMP-exif:DateTimeOriginal=2021:03:04 14:30:00+02:00'");
  TMP4File& f = AddPhoto(photo, "xmp.jpg");
  SetNewTime(f, Utc(2022, 5, 6, 7, 8, 9), -3.5);
  ASSERT_TRUE(CopyPhoto(f)) << Errors();
  EXPECT_EQ(Tags(Out("xmp.jpg"), "-XMP-exif:all -XMP-tiff:all"),
            "[XMP-exif]      DateTimeDigitized               : 2022:05:06 03:38:09-03:30\n"
            "[XMP-exif]      DateTimeOriginal                : 2022:05:06 03:38:09-03:30\n"
            "[XMP-exif]      GPSDateTime                     : 2022:05:06 07:08:09Z\n"
            "[XMP-tiff]      DateTime                        : 2022:05:06 03:38:09-03:30\n");
  EXPECT_EQ(Tags(Out("xmp.jpg"), "-GPS:GPSDateStamp -GPS:GPSTimeStamp"),
            "[GPS]           GPSDateStamp                    : 2022:05:06\n"
            "[GPS]           GPSTimeStamp                    : 07:08:09\n");
}

// The sample photo of a Nikon D300 whose XMP packet repeats its EXIF times
// (its modification time as exif:DateTime) gets the new time in each.
TEST_F(PhotoCopyMeaningTest, ACameraPhotosXmpCopiesOfItsTimesGetTheNewTime) {
  TMP4File& f = AddPhoto(ReadFile(Fixture("samples/jpeg/32-lens_data.jpeg")), "d300.jpg");
  SetNewTime(f, Utc(2022, 5, 6, 7, 8, 9), 1.0);
  ASSERT_TRUE(CopyPhoto(f)) << Errors();
  EXPECT_EQ(Tags(Out("d300.jpg"), "-XMP-exif:DateTime -XMP-exif:DateTimeOriginal -XMP-exif:DateTimeDigitized"),
            "[XMP-exif]      DateTime                        : 2022:05:06 08:08:09+01:00\n"
            "[XMP-exif]      DateTimeOriginal                : 2022:05:06 08:08:09+01:00\n"
            "[XMP-exif]      DateTimeDigitized               : 2022:05:06 08:08:09+01:00\n");
}

}  // namespace
