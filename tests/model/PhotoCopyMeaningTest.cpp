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

// The photo with the tag number `from` of one directory (IFD0, or the one
// that IFD0's pointer `pointer` leads to) turned into `to`.
Bytes WithTagRenumbered(Bytes photo, uint16_t pointer, uint16_t from, uint16_t to) {
  const char kExif[] = "Exif\0\0";
  const auto at = std::search(photo.begin(), photo.end(), kExif, kExif + 6);
  EXPECT_NE(at, photo.end());
  const size_t tiff = size_t(at - photo.begin()) + 6;
  const bool le = photo[tiff] == 'I';
  auto u16 = [&](size_t p) { return le ? uint32_t(photo[p + 1]) << 8 | photo[p] : uint32_t(photo[p]) << 8 | photo[p + 1]; };
  auto u32 = [&](size_t p) { return le ? u16(p + 2) << 16 | u16(p) : u16(p) << 16 | u16(p + 2); };
  auto put16 = [&](size_t p, uint32_t v) {
    photo[p + (le ? 1 : 0)] = uint8_t(v >> 8);
    photo[p + (le ? 0 : 1)] = uint8_t(v);
  };
  size_t dir = tiff + u32(tiff + 4);
  if (pointer != 0)
    for (uint32_t i = 0, n = u16(dir); i < n; ++i)
      if (u16(dir + 2 + 12 * i) == pointer) {
        dir = tiff + u32(dir + 2 + 12 * i + 8);
        break;
      }
  bool done = false;
  for (uint32_t i = 0, n = u16(dir); i < n && !done; ++i)
    if (u16(dir + 2 + 12 * i) == from) {
      put16(dir + 2 + 12 * i, to);
      done = true;
    }
  EXPECT_TRUE(done) << "no tag " << from;
  return photo;
}

class PhotoCopyMeaningTest : public TPhotoCopyFolderTest {
 protected:
  TMP4File& AddPhoto(const Bytes& bytes, const std::string& name) {
    WriteFile(Src(name), bytes);
    return LoadAndAdd(name);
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

// A place the user cleared leaves no byte of its latitude, longitude or
// altitude in the copy.
TEST_F(PhotoCopyMeaningTest, AClearedPlaceLeavesNoneOfItsBytes) {
  const Bytes photo = ReadFile(Fixture("photo_gps_portrait.jpg"));
  TMP4File& f = AddPhoto(photo, "gps.jpg");
  std::vector<Bytes> values;
  {
    TImgInfo info;
    info.LoadFromFile(Src("gps.jpg"));
    for (uint32_t id : {0x88250002u, 0x88250004u, 0x88250006u}) {
      const TTag* tag = info.ExifData->FindTagByID(id);
      ASSERT_NE(tag, nullptr);
      values.push_back(tag->RawData);
    }
  }
  f.Geotag = TGeotag{};
  f.GeotagChanged = true;
  ASSERT_TRUE(CopyPhoto(f)) << Errors();
  EXPECT_EQ(Tags(Out("gps.jpg"), "-GPS:GPSLatitude -GPS:GPSLongitude -GPS:GPSAltitude"), "");
  const Bytes copy = ReadFile(Out("gps.jpg"));
  for (const Bytes& v : values) {
    ASSERT_GE(v.size(), 8u);
    EXPECT_EQ(std::search(copy.begin(), copy.end(), v.begin(), v.end()), copy.end())
        << "the cleared place's bytes stay in the copy";
  }
  // The rest reads as in the source.
  EXPECT_EQ(Tags(Out("gps.jpg"), "-GPS:GPSDateStamp -GPS:GPSTimeStamp -GPS:GPSVersionID"),
            Tags(Src("gps.jpg"), "-GPS:GPSDateStamp -GPS:GPSTimeStamp -GPS:GPSVersionID"));
}

// A directory that holds a tag twice: nothing asked keeps both as they
// stand; a new time or a cleared place reaches both.
TEST_F(PhotoCopyMeaningTest, ATagHeldTwiceIsKeptOrChangedWhole) {
  struct TCase {
    const char* Name;
    uint16_t Pointer, From, To;  // an entry of the directory retagged as another one there
    bool Time, Clear;
    const char* Tags;            // as exiftool reads them in the copy
    const char* Want;            // nullptr: as in the source
  };
  const TCase cases[] = {
      // ResolutionUnit twice (inches, then the centred chroma's 1), nothing asked of it.
      {"unit_twice_time", 0, 0x0213, 0x0128, true, false, "-IFD0:ResolutionUnit", nullptr},
      // GPSLatitude twice (the second the longitude's value), the place cleared.
      {"latitude_twice_clear", 0x8825, 0x0004, 0x0002, false, true, "-GPS:GPSLatitude", ""},
      // DateTimeOriginal twice (the first the EXIF version's bytes), a new time.
      {"original_twice_time", 0x8769, 0x9000, 0x9003, true, false, "-ExifIFD:DateTimeOriginal",
       "[ExifIFD]       DateTimeOriginal                : 2022:05:06 08:08:09\n"
       "[ExifIFD]       DateTimeOriginal                : 2022:05:06 08:08:09\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string name = std::string(c.Name) + ".jpg";
    TMP4File& f = AddPhoto(WithTagRenumbered(ReadFile(Fixture("photo_gps_portrait.jpg")), c.Pointer, c.From, c.To),
                           name);
    if (c.Time) SetNewTime(f, Utc(2022, 5, 6, 7, 8, 9), 1.0);
    if (c.Clear) {
      f.Geotag = TGeotag{};
      f.GeotagChanged = true;
    }
    if (!CopyPhoto(f)) {
      ADD_FAILURE() << Errors();
      continue;
    }
    EXPECT_EQ(Tags(Out(name), c.Tags), c.Want == nullptr ? Tags(Src(name), c.Tags) : std::string(c.Want));
  }
}

}  // namespace
