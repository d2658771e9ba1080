// Photo copies of JPEG shapes as phones, editors and converters make them:
// a malformed EXIF APP1 before the photo's own, a second image after the
// first one's EOI (Multi-Picture), data after the image, an ICC profile
// over three APP2 chunks, progressive coding with restart markers, an
// extended XMP packet, and an EXIF segment near its 64 KiB limit. Each
// photo is copied with nothing, a new time, a new zone offset, a new place
// and a cleared place. exiftool reads in each copy what it reads in the
// source but for the tags asked (finding no new defect), the asked values,
// the same pixels, profile, second image and trailing bytes; a copy that
// cannot keep them is refused with its reason and leaves no file.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "PhotoCopyTestSupport.h"
#include "exif/imgMetadata.h"

using namespace writertest;

namespace {

const std::string kData = std::string(VELTRANO_TEST_DATA) + "/";

Bytes Segment(uint8_t marker, const Bytes& payload) {
  const size_t length = payload.size() + 2;
  return Cat({{0xFF, marker, uint8_t(length >> 8), uint8_t(length)}, payload});
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes Be(uint32_t v, int n) {
  Bytes b;
  for (int i = n - 1; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
  return b;
}

// A photo's segments before its first SOS, each whole, and the bytes from there on.
struct TParts {
  std::vector<Bytes> Segments;
  Bytes Rest;
  Bytes Join() const {
    Bytes out = {0xFF, 0xD8};
    for (const Bytes& s : Segments) out.insert(out.end(), s.begin(), s.end());
    out.insert(out.end(), Rest.begin(), Rest.end());
    return out;
  }
};
TParts Split(const Bytes& photo) {
  TParts parts;
  size_t p = 2;
  while (photo[p + 1] != 0xDA) {
    const size_t length = size_t(photo[p + 2]) << 8 | photo[p + 3];
    parts.Segments.emplace_back(photo.begin() + long(p), photo.begin() + long(p + 2 + length));
    p += 2 + length;
  }
  parts.Rest.assign(photo.begin() + long(p), photo.end());
  return parts;
}
bool Starts(const Bytes& segment, const char* text) {
  return Bytes(segment.begin() + 4, segment.begin() + 4 + long(std::strlen(text))) == Text(text);
}

// `photo` with a Multi-Picture APP2 after its EXIF segment and `second`
// after its EOI: the big-endian MP index of two images, whose offsets count
// from the MP header (the byte order mark after "MPF\0").
Bytes WithSecondImage(const Bytes& photo, const Bytes& second) {
  auto app2 = [&](uint32_t firstSize, uint32_t secondAt) {
    const Bytes entries = Cat({Be(0x20030000, 4), Be(firstSize, 4), Be(0, 4), Be(0, 4),  // the primary image
                               Be(0, 4), Be(uint32_t(second.size()), 4), Be(secondAt, 4), Be(0, 4)});
    return Segment(0xE2, Cat({Text(std::string("MPF") + '\0'), {'M', 'M', 0, 42}, Be(8, 4), Be(3, 2),
                              Be(0xB000, 2), Be(7, 2), Be(4, 4), Text("0100"),       // MPFVersion
                              Be(0xB001, 2), Be(4, 2), Be(1, 4), Be(2, 4),           // NumberOfImages
                              Be(0xB002, 2), Be(7, 2), Be(32, 4), Be(8 + 2 + 36 + 4, 4),  // MPEntry
                              Be(0, 4), entries}));
  };
  TParts parts = Split(photo);
  parts.Segments.insert(parts.Segments.begin() + 1, app2(0, 0));
  const size_t size = parts.Join().size(), header = parts.Segments[0].size() + 2 + 8;
  parts.Segments[1] = app2(uint32_t(size), uint32_t(size - header));
  return Cat({parts.Join(), second});
}

// The canon photo's ICC profile over three APP2 chunks.
Bytes WithIccInThreeChunks(const Bytes& photo) {
  TParts parts = Split(photo);
  for (size_t i = 0; i < parts.Segments.size(); ++i)
    if (Starts(parts.Segments[i], "ICC_PROFILE")) {
      const Bytes profile(parts.Segments[i].begin() + 18, parts.Segments[i].end());
      std::vector<Bytes> chunks;
      for (uint8_t k = 0; k < 3; ++k) {
        const size_t from = k * 1000, to = k == 2 ? profile.size() : from + 1000;
        chunks.push_back(Segment(0xE2, Cat({Text(std::string("ICC_PROFILE") + '\0'), {uint8_t(k + 1), 3},
                                            Bytes(profile.begin() + long(from), profile.begin() + long(to))})));
      }
      parts.Segments.erase(parts.Segments.begin() + long(i));
      parts.Segments.insert(parts.Segments.begin() + long(i), chunks.begin(), chunks.end());
      break;
    }
  return parts.Join();
}

Bytes WithMalformedExifFirst(const Bytes& photo, const Bytes& payload) {
  TParts parts = Split(photo);
  parts.Segments.insert(parts.Segments.begin(), Segment(0xE1, Cat({Text(std::string("Exif") + '\0' + '\0'), payload})));
  return parts.Join();
}

// exiftool's lines ("[Group] Name : value") of each file, read in one run.
std::map<std::string, std::multiset<std::string>> ToolView(const std::vector<std::string>& files) {
  std::string names;
  for (const std::string& f : files) names += " " + Quote(f);
  std::istringstream in(Shell("exiftool -a -G1 -s -n -e -all -validate -warning -x System:all -x File:all"
                              " -x ExifTool:ExifToolVersion" + names + " 2>&1"));
  std::map<std::string, std::multiset<std::string>> out;
  std::string line, current;
  while (std::getline(in, line))
    if (line.rfind("======== ", 0) == 0)
      current = line.substr(9);
    else if (line.find("files read") == std::string::npos)
      out[current].insert(line);
  return out;
}
std::string NameOf(const std::string& line) {
  std::istringstream in(line.substr(line.find(']') + 1));
  std::string name;
  in >> name;
  return name;
}
std::string ValueOf(const std::string& line) {
  const size_t colon = line.find(": ");
  return colon == std::string::npos ? "" : line.substr(colon + 2);
}

// The tags a new time and a new place change or add, and the lines that
// move with the EXIF segment or tell its defects.
const std::set<std::string> kAskedNames = {
    "DateTimeOriginal", "CreateDate",   "ModifyDate",      "OffsetTime",   "OffsetTimeOriginal",
    "OffsetTimeDigitized", "GPSDateStamp", "GPSTimeStamp", "GPSDateTime", "GPSLatitude",
    "GPSLatitudeRef",   "GPSLongitude", "GPSLongitudeRef", "GPSAltitude",  "GPSAltitudeRef",
    "GPSVersionID",     "GPSPosition",  "DateCreated",     "DateTimeCreated"};
bool Kept(const std::string& line) {
  const std::string name = NameOf(line);
  auto ends = [&](const std::string& s) {
    return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
  };
  return !kAskedNames.count(name) && !ends("Offset") && !ends("Start") && !ends("Offsets") &&
         name != "Validate" && name != "Warning";
}

enum TChange { kNothing, kTime, kOffset, kPlace, kCleared };
const TChange kChanges[] = {kNothing, kTime, kOffset, kPlace, kCleared};
const char* const kChangeNames[] = {"nothing", "time", "offset", "place", "cleared"};

class PhotoCopyShapesTest : public TPhotoCopyFolderTest {
 protected:
  TMP4File& AddPhoto(const Bytes& photo, const std::string& name) {
    WriteFile(Src(name), photo);
    return LoadAndAdd(name);
  }
  static void Ask(TMP4File& f, TChange change) {
    // The same instant with another zone offset, or another instant.
    if (change == kTime) SetNewTime(f, Utc(2021, 3, 4, 12, 34, 56), 2.0);
    if (change == kOffset) SetNewTime(f, Utc(2021, 3, 4, 12, 34, 56), 5.5);
    if (change == kPlace) SetLocation(f, 40.5, -3.25, 100.0);
    if (change == kCleared) {
      f.Geotag = TGeotag{};
      f.GeotagChanged = true;
    }
  }
};

TEST_F(PhotoCopyShapesTest, EachShapeKeepsAllButTheAskedTagsOrIsRefused) {
  const Bytes gps = ReadFile(kData + "photo_gps_portrait.jpg"), canon = ReadFile(kData + "photo_canon_40d_100x68.jpg"),
              plain = ReadFile(kData + "photo_no_exif.jpeg");
  const std::string made = (dir_.Path() / "made.jpg").string();
  WriteFile(made, canon);
  const std::string progressive =
      Shell("jpegtran -progressive -restart 1 -copy all " + Quote(made) + " > " + Quote(made + ".p") + " && echo ok");
  const std::string xmp = Shell("exiftool -q -o " + Quote(made + ".x") + " -XMP-dc:Description=" +
                                std::string(70000, 'x') + " '-XMP-exif:DateTimeOriginal=2019:01:02 03:04:05+01:00'"
                                " -XMP-exif:GPSLatitude=10.5 " + Quote(kData + "photo_gps_portrait.jpg") + " && echo ok");
  const std::string big = Shell("exiftool -q -o " + Quote(made + ".b") + " -EXIF:UserComment=" +
                                std::string(65013, 'y') + " -GPS:all= " + Quote(kData + "photo_gps_portrait.jpg") +
                                " && echo ok");
  ASSERT_EQ(progressive + xmp + big, "ok\nok\nok\n");
  const Bytes junk = Text("trailing bytes of another program");

  enum : int { kTimes = 1 << kTime | 1 << kOffset };
  struct TShape {
    const char* Name;
    Bytes Photo;
    int Refused = 0;  // the changes (bits) whose copy is refused ...
    const char* Reason = "";  // ... with this reason
    const char* Blob = "";    // exiftool's binary tag that must stay the source's
    size_t Trailer = 0;       // the bytes after the image that must stay
  };
  const TShape shapes[] = {
      // The loader reads the EXIF segment after a malformed one: the copy
      // changes that one and keeps the malformed one as it is.
      {"malformed_exif_first.jpg", WithMalformedExifFirst(gps, Text("not a TIFF header"))},
      {"empty_exif_first.jpg", WithMalformedExifFirst(canon, {})},
      // A place written where the old one stood keeps the second image where
      // its offset finds it; the new time tags would move it.
      {"second_image.jpg", WithSecondImage(gps, plain), kTimes, "data after its image", "MPImage2", plain.size()},
      {"trailer.jpg", Cat({gps, junk}), kTimes, "data after its image", "", junk.size()},
      {"icc_in_three_chunks.jpg", WithIccInThreeChunks(canon), 0, "", "ICC_Profile"},
      {"progressive_restarts.jpg", ReadFile(made + ".p"), 0, "", "ThumbnailImage"},
      {"extended_xmp.jpg", ReadFile(made + ".x")},
      // Its place fits into the segment, the new time tags (about 100
      // bytes more) would not.
      {"exif_near_64k.jpg", ReadFile(made + ".b"), kTimes, "a JPEG segment holds at most 65535"},
  };
  for (const TShape& shape : shapes) {
    SCOPED_TRACE(shape.Name);
    std::vector<std::string> files = {Src(std::string("source_") + shape.Name)};
    WriteFile(files[0], shape.Photo);
    for (const TChange change : kChanges) {
      const std::string name = std::string(kChangeNames[change]) + "_" + shape.Name;
      SCOPED_TRACE(name);
      TMP4File& f = AddPhoto(shape.Photo, name);
      Ask(f, change);
      host_.ErrorLog.clear();
      const bool copied = CopyPhoto(f);
      if (shape.Refused & 1 << change) {
        EXPECT_FALSE(copied);
        EXPECT_FALSE(fs::exists(Out(name)));
        EXPECT_NE(::testing::PrintToString(host_.ErrorLog).find(shape.Reason), std::string::npos)
            << ::testing::PrintToString(host_.ErrorLog);
        continue;
      }
      ASSERT_TRUE(copied) << ::testing::PrintToString(host_.ErrorLog);
      const Bytes copy = ReadFile(Out(name));
      if (change == kNothing) {
        EXPECT_EQ(copy, shape.Photo);
      }
      if (shape.Trailer > 0) {
        ASSERT_GE(copy.size(), shape.Trailer);
        EXPECT_EQ(Bytes(copy.end() - long(shape.Trailer), copy.end()),
                  Bytes(shape.Photo.end() - long(shape.Trailer), shape.Photo.end()));
      }
      TImgInfo info;  // our own reader
      EXPECT_NO_THROW(info.LoadFromFile(Out(name)));
      EXPECT_TRUE(info.HasExif());
      files.push_back(Out(name));
    }
    const auto view = ToolView(files);
    ASSERT_TRUE(view.count(files[0]));
    const std::multiset<std::string>& source = view.at(files[0]);
    std::multiset<std::string> kept;
    for (const std::string& line : source)
      if (Kept(line)) kept.insert(line);
    const std::string pixels = Shell("djpeg -pnm " + Quote(files[0]) + " | sha256sum");
    const std::string blob =
        *shape.Blob ? Shell(std::string("exiftool -b -") + shape.Blob + " " + Quote(files[0]) + " | sha256sum") : "";
    for (size_t i = 1; i < files.size(); ++i) {
      const std::string& copy = files[i];
      SCOPED_TRACE(copy);
      ASSERT_TRUE(view.count(copy));
      std::multiset<std::string> inCopy;
      std::map<std::string, std::vector<std::string>> asked;  // name: values
      for (const std::string& line : view.at(copy)) {
        if (Kept(line)) inCopy.insert(line);
        if (NameOf(line) == "Warning") {
          EXPECT_TRUE(source.count(line)) << "new in the copy: " << line;
        }
        if (line.rfind("[Composite]", 0) != 0) asked[NameOf(line)].push_back(ValueOf(line));
      }
      EXPECT_EQ(inCopy, kept);
      // Each value of the name (EXIF, and XMP where the source had it)
      // starts with `want`.
      auto reads = [&](const std::string& name, const std::string& want) {
        EXPECT_TRUE(asked.count(name)) << name;
        for (const std::string& value : asked[name]) EXPECT_EQ(value.substr(0, want.size()), want) << name;
      };
      const std::string change = fs::path(copy).filename().string();
      if (change.rfind("time_", 0) == 0 || change.rfind("offset_", 0) == 0) {
        reads("DateTimeOriginal", change[0] == 't' ? "2021:03:04 14:34:56" : "2021:03:04 18:04:56");
        reads("GPSTimeStamp", "12:34:56");
        reads("GPSDateStamp", "2021:03:04");
      }
      if (change.rfind("place_", 0) == 0) {
        reads("GPSLatitude", "40.5");
        reads("GPSLongitude", "3.25");
        reads("GPSLongitudeRef", "W");
        reads("GPSAltitude", "100");
      }
      if (change.rfind("cleared_", 0) == 0) {
        EXPECT_FALSE(asked.count("GPSLatitude"));
        EXPECT_FALSE(asked.count("GPSLongitude"));
      }
      EXPECT_EQ(Shell("djpeg -pnm " + Quote(copy) + " | sha256sum"), pixels);
      if (*shape.Blob) {
        EXPECT_EQ(Shell(std::string("exiftool -b -") + shape.Blob + " " + Quote(copy) + " | sha256sum"), blob)
            << shape.Blob;
      }
    }
  }
}

}  // namespace
