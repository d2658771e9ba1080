// Photo copies proven tag by tag: every sample photo copied with a new time
// and location keeps every other tag (exiftool reads the same), its maker
// note, thumbnail, preview and segments; a copy that lost a tag is refused
// and the error names it; a copy onto its own source is refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "PhotoCopyTestSupport.h"
#include "exif/imgExifData.h"
#include "exif/imgExifReadWrite.h"
#include "exif/imgJpegCopyCheck.h"
#include "exif/imgJpegSegments.h"
#include "exif/imgMetadata.h"
#include "exif/imgXmp.h"
#include "model/MP4Writing_Main.h"
#include "model/PhotoWriting.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

const fs::path kSamples = fs::path(VELTRANO_TEST_DATA) / "samples" / "jpeg";

// The sample photos (tests/data/README), each copied with a new time and
// location; two are damaged files.
struct TSamplePhoto {
  const char* File;
  bool Damaged;
};
const TSamplePhoto kSamplePhotos[] = {
    {"32-lens_data.jpeg", false},        {"67-0_length_string.jpg", false},
    {"Canon_40D.jpg", false},            {"Canon_PowerShot_S40.jpg", false},
    {"DSCN0010.jpg", false},             {"Fujifilm_FinePix_E500.jpg", false},
    {"Konica_Minolta_DiMAGE_Z3.jpg", false}, {"Nikon_COOLPIX_P1.jpg", false},
    {"Nikon_D70.jpg", false},            {"Olympus_C8080WZ.jpg", false},
    {"fujifilm-dx10.jpg", false},        {"image01137.jpg", true},
    {"image01551.jpg", true},            {"olympus-c960.jpg", false},
    {"sanyo-vpcg250.jpg", false}};

void PrintTo(const TSamplePhoto& p, std::ostream* os) { *os << p.File; }

// A test name of the photo's file name (letters, digits and '_').
std::string SampleName(const ::testing::TestParamInfo<TSamplePhoto>& info) {
  std::string name = info.param.File;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Tags a copy with a new time and location changes or adds.
const std::set<std::string> kChangedNames = {
    "DateTimeOriginal", "CreateDate",   "ModifyDate",      "OffsetTime",      "OffsetTimeOriginal",
    "OffsetTimeDigitized", "GPSDateStamp", "GPSTimeStamp", "GPSLatitude",     "GPSLatitudeRef",
    "GPSLongitude",     "GPSLongitudeRef", "GPSAltitude",  "GPSAltitudeRef",  "GPSVersionID",
    // (and the XMP properties that mirror the EXIF times)
    "DateTimeDigitized", "DateTime",     "GPSDateTime"};

// exiftool's view, one section per file: "[Group] Name : value" lines.
std::map<std::string, std::multiset<std::string>> ToolView(const std::vector<std::string>& files,
                                                           const std::string& options) {
  std::string names;
  for (const std::string& f : files) names += " " + Quote(f);
  const std::string out = Shell("exiftool " + options + names + " 2>&1");
  std::map<std::string, std::multiset<std::string>> sections;
  std::istringstream in(out);
  std::string line, current = files.size() == 1 ? files[0] : "";
  while (std::getline(in, line)) {
    if (line.rfind("======== ", 0) == 0)
      current = line.substr(9);
    else if (line.find("image files read") == std::string::npos &&
             line.find("files read") == std::string::npos)
      sections[current].insert(line);
  }
  return sections;
}

std::string NameOf(const std::string& line) {
  const size_t close = line.find(']');
  std::istringstream in(line.substr(close == std::string::npos ? 0 : close + 1));
  std::string name;
  in >> name;
  return name;
}

// Lines whose value is a position in the file (it moves with the EXIF segment).
bool IsPosition(const std::string& name) {
  auto ends = [&](const char* s) {
    const std::string t(s);
    return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
  };
  return ends("Offset") || ends("Start") || ends("Offsets");
}

class PhotoCopyProofTest : public TRunFolderTest {
 protected:
  TMP4File& AddPhoto(const fs::path& from, const std::string& name) {
    fs::copy_file(from, Src(name));
    return LoadAndAdd(name);
  }
  static void Change(TMP4File& f) {
    f.NewTime.Value = Utc(2021, 3, 4, 12, 34, 56);
    f.NewTime.ZoneOffset = 2.0;
    f.NewTime.HasOffset = true;
    f.TimeChanged = true;
    f.Geotag = TGeotag{};
    f.Geotag.Valid = true;
    f.Geotag.Lat = 40.5;
    f.Geotag.Lon = -3.25;
    f.Geotag.Alt = 100.0;
    f.Geotag.HasAlt = true;
    f.GeotagChanged = true;
  }
  // One change: the new time, else the place at latitude `lat` (cleared when 0).
  static void AskOne(TMP4File& f, bool time, double lat) {
    if (time) {
      f.NewTime.Value = Utc(2021, 3, 4, 12, 34, 56);
      f.NewTime.ZoneOffset = 2.0;
      f.NewTime.HasOffset = true;
      f.TimeChanged = true;
      return;
    }
    f.Geotag = TGeotag{};
    f.Geotag.Valid = lat != 0;
    f.Geotag.Lat = lat;
    f.Geotag.Lon = -3.25;
    f.GeotagChanged = true;
  }

};

class SamplePhotoProofTest : public PhotoCopyProofTest, public ::testing::WithParamInterface<TSamplePhoto> {};

TEST_P(SamplePhotoProofTest, KeepsEveryTagAndALostTagIsRefused) {
  const std::string name = GetParam().File;
  const fs::path photo = kSamples / name;
  ASSERT_TRUE(fs::exists(photo)) << photo;
  TMP4File& f = AddPhoto(photo, name);
  Change(f);
  const bool ok = CopyPhoto(f);
  // A damaged sample is copied whole or not at all: when refused, no copy is
  // left and the error says why.
  if (GetParam().Damaged && !ok) {
    EXPECT_FALSE(host_.ErrorLog.empty());
    EXPECT_FALSE(fs::exists(Out(name)));
    return;
  }
  ASSERT_TRUE(ok) << ::testing::PrintToString(host_.ErrorLog);
  const std::string source = Src(name), copy = Out(name);

  // The same copy with one kept tag taken out on purpose is refused, and
  // the error names the tag.
  {
    const TBytes sourceBytes = ReadFile(source);
    TBytes copyBytes = ReadFile(copy);
    TImgInfo info;
    TImgMemoryStream stream(copyBytes);
    info.LoadFromStream(stream);
    ASSERT_TRUE(info.HasExif());
    const std::set<uint32_t> changed = JPGChangedTags(TakeCopyOrder(f));
    TImgInfo sourceInfo;
    sourceInfo.LoadFromFile(source);
    std::string removed;
    for (int i = 0; i < info.ExifData->GetTagCount(); ++i) {
      const TTag* tag = info.ExifData->GetTagByIndex(i);
      const uint32_t word = tag->TagID >> 16;
      // (not one of the tags the writer gives an EXIF directory that lacks them)
      const std::set<uint32_t> required = {0x87699000, 0x87699101, 0x8769A000, 0x8769A001};
      if ((word == 0x0001 || word == 0x8769) && !changed.count(tag->TagID) &&
          !required.count(tag->TagID) && sourceInfo.HasExif() &&
          sourceInfo.ExifData->FindTagByID(tag->TagID) != nullptr &&
          dynamic_cast<const TSubIFDTag*>(tag) == nullptr && tag->HasData()) {
        removed = tag->Name;
        info.ExifData->TagList.Delete(i);
        break;
      }
    }
    // (the XMP properties asked to change proven first, as the check does)
    const TXmpProof xmp = CompareJpegXmp(sourceBytes, copyBytes, JPGXmpEdits(TakeCopyOrder(f)));
    EXPECT_EQ(xmp.Errors, std::vector<std::string>{});
    EXPECT_TRUE(CompareJpegCopy(xmp.SourceAsCopied, copyBytes, changed).empty());
    // Each camera photo keeps a tag to take out; a damaged one may hold
    // nothing but changed and required tags.
    EXPECT_TRUE(GetParam().Damaged || !removed.empty());
    if (!removed.empty()) {
      TImgMemoryStream segment;
      MetadataCodecs().CreateExifWriter(info)->WriteToStream(segment, ifJpeg);
      TJpegLayout layout;
      ASSERT_TRUE(WalkJpegSegments(copyBytes, layout));
      const TBytes damaged = JpegWithExifSegment(copyBytes, layout, segment.Bytes());
      const std::vector<std::string> errors = CompareJpegCopy(xmp.SourceAsCopied, damaged, changed);
      ASSERT_FALSE(errors.empty()) << removed;
      EXPECT_NE(errors[0].find("tag lost in the copy"), std::string::npos) << errors[0];
      EXPECT_NE(errors[0].find(removed), std::string::npos) << errors[0];
    }
  }

  // exiftool reads every tag that was not asked to change the same in the
  // copy, and finds no new problem.
  const auto view = ToolView({source, copy}, "-a -G1 -s -n -e -x System:all -x File:all -x ExifTool:all");
  const auto validation = ToolView({source, copy}, "-validate -warning -a -s");
  ASSERT_TRUE(view.count(source) && view.count(copy));
  std::multiset<std::string> kept;
  for (const std::string& line : view.at(source))
    if (!kChangedNames.count(NameOf(line)) && !IsPosition(NameOf(line))) kept.insert(line);
  std::multiset<std::string> inCopy;
  for (const std::string& line : view.at(copy))
    if (!kChangedNames.count(NameOf(line)) && !IsPosition(NameOf(line))) inCopy.insert(line);
  for (const std::string& line : kept)
    EXPECT_TRUE(inCopy.count(line)) << "lost or changed in the copy: " << line;
  // A photo without EXIF data gets the tags readers require of new ones.
  const bool hadExif = std::any_of(view.at(source).begin(), view.at(source).end(),
                                   [](const std::string& l) { return l.rfind("[IFD0]", 0) == 0; });
  static const std::set<std::string> kRequired = {
      "XResolution", "YResolution",     "ResolutionUnit", "YCbCrPositioning", "ExifVersion",
      "ComponentsConfiguration", "FlashpixVersion", "ColorSpace", "ExifImageWidth",
      "ExifImageHeight"};
  for (const std::string& line : inCopy)
    EXPECT_TRUE(kept.count(line) || (!hadExif && kRequired.count(NameOf(line))))
        << "new in the copy: " << line;
  for (const std::string& line : validation.count(copy) ? validation.at(copy) : std::multiset<std::string>{})
    if (line.rfind("Warning", 0) == 0) {
      EXPECT_TRUE(validation.count(source) && validation.at(source).count(line))
          << "new exiftool warning: " << line;
    }
  // The thumbnail and preview images the source holds are the copy's.
  EXPECT_EQ(Shell("exiftool -b -ThumbnailImage " + Quote(source) + " | sha256sum"),
            Shell("exiftool -b -ThumbnailImage " + Quote(copy) + " | sha256sum"));
  EXPECT_EQ(Shell("exiftool -b -PreviewImage " + Quote(source) + " | sha256sum"),
            Shell("exiftool -b -PreviewImage " + Quote(copy) + " | sha256sum"));
}

INSTANTIATE_TEST_SUITE_P(Samples, SamplePhotoProofTest, ::testing::ValuesIn(kSamplePhotos), SampleName);

// Every photo of the sample folder is one of the cases above.
TEST(SamplePhotoList, NamesEveryPhotoOfTheFolder) {
  std::set<std::string> listed, inFolder;
  for (const TSamplePhoto& p : kSamplePhotos) listed.insert(p.File);
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(kSamples, ec)) inFolder.insert(e.path().filename().string());
  ASSERT_FALSE(ec) << kSamples;
  EXPECT_EQ(listed, inFolder);
}

// Damaged and unusual photos, made from a camera-like photo with exiftool or
// by changing its bytes: each copies with a new time and location, and
// exiftool reads every other tag of the source the same in the copy.
TEST_F(PhotoCopyProofTest, UnusualPhotosKeepEverythingInTheirCopy) {
  const std::string base = std::string(VELTRANO_TEST_DATA) + "/photo_gps_portrait.jpg";
  auto segmentsWith = [](const TBytes& photo, const TBytes& extra, bool fill) {
    TJpegLayout layout;
    EXPECT_TRUE(WalkJpegSegments(photo, layout));
    TBytes out = {0xFF, 0xD8};
    out.insert(out.end(), extra.begin(), extra.end());
    for (const TJpegSegment& s : layout.Segments) {
      if (fill) out.insert(out.end(), {0xFF, 0xFF, 0xFF});
      out.insert(out.end(), photo.begin() + s.Start, photo.begin() + s.Start + s.WholeLength());
    }
    if (fill) out.insert(out.end(), {0xFF, 0xFF});
    out.insert(out.end(), photo.begin() + layout.ScanStart, photo.end());
    return out;
  };
  struct TCase {
    const char* Name;
    std::function<void(const std::string&)> Make;
    bool Exact = true;
  };
  const TCase cases[] = {
      // Comments, IPTC in APP13, an AVI1 APP0 and an Adobe APP14: kept in their order.
      {"segments.jpg",
       [&](const std::string& out) {
         Shell("exiftool -q -o " + Quote(out + ".tmp.jpg") +
               " -Comment=first -IPTC:Keywords=one -IPTC:City=Town " + Quote(base));
         const TBytes avi = {0xFF, 0xE0, 0, 8, 'A', 'V', 'I', '1', 0, 0,
                             0xFF, 0xFE, 0, 6, 'c', 'o', 'm', '2'};
         WriteFile(out, segmentsWith(ReadFile(out + ".tmp.jpg"), avi, false));
         fs::remove(out + ".tmp.jpg");
       }},
      // Fill bytes before every marker.
      {"fill.jpg", [&](const std::string& out) { WriteFile(out, segmentsWith(ReadFile(base), {}, true)); }},
      // One IFD0 entry of a bad type (Orientation's type set to 20).
      {"bad_entry.jpg",
       [&](const std::string& out) {
         TBytes b = ReadFile(base);
         for (size_t i = 12; i + 4 < b.size() && i < 4096; ++i)
           if ((b[i] == 0x12 && b[i + 1] == 0x01 && b[i + 2] == 3 && b[i + 3] == 0) ||
               (b[i] == 0x01 && b[i + 1] == 0x12 && b[i + 2] == 0 && b[i + 3] == 3)) {
             b[i + 2] = b[i + 2] == 3 ? 20 : 0;
             b[i + 3] = b[i + 3] == 3 ? 20 : 0;
             break;
           }
         WriteFile(out, b);
       },
       false},
      // The GPS pointer stored as SHORT (big-endian: the offset in the
      // field's first two bytes); the copy writes it as LONG.
      {"short_pointer.jpg",
       [&](const std::string& out) {
         TBytes b = ReadFile(base);
         for (size_t i = 12; i + 12 < b.size() && i < 4096; ++i)
           if (b[i] == 0x88 && b[i + 1] == 0x25 && b[i + 2] == 0 && b[i + 3] == 4) {
             const uint32_t offset = uint32_t(b[i + 10]) << 8 | b[i + 11];
             b[i + 3] = 3;
             b[i + 8] = uint8_t(offset >> 8);
             b[i + 9] = uint8_t(offset);
             b[i + 10] = b[i + 11] = 0;
             break;
           }
         WriteFile(out, b);
       }},
      // IFD1 of an uncompressed thumbnail (one strip of 2 x 1 RGB pixels).
      {"ifd1_strip.jpg",
       [&](const std::string& out) {
         const TBytes photo = ReadFile(std::string(VELTRANO_TEST_DATA) + "/photo_no_exif.jpeg");
         TBytes tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                        26, 0, 0, 0, 6, 0};
         auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
           const uint8_t e[12] = {uint8_t(tag), uint8_t(tag >> 8), uint8_t(type), 0, 1, 0, 0, 0,
                                  uint8_t(value), uint8_t(value >> 8), 0, 0};
           tiff.insert(tiff.end(), e, e + 12);
         };
         entry(0x0100, 3, 2);
         entry(0x0101, 3, 1);
         entry(0x0103, 3, 1);
         entry(0x0111, 4, 104);
         entry(0x0115, 3, 3);
         entry(0x0117, 4, 6);
         tiff.insert(tiff.end(), {0, 0, 0, 0, 10, 20, 30, 40, 50, 60});
         const TBytes head = {0xFF, 0xE1, 0, uint8_t(8 + tiff.size()), 'E', 'x', 'i', 'f', 0, 0};
         TBytes app1 = Cat({head, tiff});
         TJpegLayout layout;
         ASSERT_TRUE(WalkJpegSegments(photo, layout));
         WriteFile(out, JpegWithExifSegment(photo, layout, app1));
       },
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string made = (dir_.Path() / c.Name).string();
    c.Make(made);
    TMP4File& f = AddPhoto(made, c.Name);
    Change(f);
    host_.ErrorLog.clear();
    ASSERT_TRUE(CopyPhoto(f)) << ::testing::PrintToString(host_.ErrorLog);
    const auto view = ToolView({Src(c.Name), Out(c.Name)},  // both files in one run
                               "-a -G1 -s -n -e -x System:all -x File:all -x ExifTool:all");
    ASSERT_TRUE(view.count(Out(c.Name)));
    std::multiset<std::string> a, b;
    // exiftool gives up IFD0 at the bad entry; what it reads of the source
    // the copy holds, and more (the entries after the bad one).
    for (const std::string& line : view.count(Src(c.Name)) ? view.at(Src(c.Name)) : std::multiset<std::string>{})
      if (!kChangedNames.count(NameOf(line)) && !IsPosition(NameOf(line))) a.insert(line);
    for (const std::string& line : view.at(Out(c.Name)))
      if (!kChangedNames.count(NameOf(line)) && !IsPosition(NameOf(line))) b.insert(line);
    if (c.Exact) {
      EXPECT_EQ(a, b);
    } else {
      for (const std::string& line : a) EXPECT_TRUE(b.count(line)) << line;
      TImgInfo copyInfo;
      copyInfo.LoadFromFile(Out(c.Name));
      ASSERT_TRUE(copyInfo.HasExif());
      TImgInfo sourceInfo;
      sourceInfo.LoadFromFile(Src(c.Name));
      ASSERT_TRUE(sourceInfo.HasExif());
      for (int i = 0; i < sourceInfo.ExifData->GetTagCount(); ++i)
        EXPECT_NE(copyInfo.ExifData->FindTagByID(sourceInfo.ExifData->GetTagByIndex(i)->TagID),
                  nullptr);
      EXPECT_EQ(copyInfo.ExifData->ThumbnailStrip, sourceInfo.ExifData->ThumbnailStrip);
    }
    // The GPS time and position written are read by exiftool.
    EXPECT_EQ(Shell("exiftool -s3 -n -GPSTimeStamp -GPSLatitude " + Quote(Out(c.Name))),
              "12:34:56\n40.5\n");
    const TBytes copy = ReadFile(Out(c.Name));
    TJpegLayout layout;
    ASSERT_TRUE(WalkJpegSegments(copy, layout));
    int jfif = 0;
    for (const TJpegSegment& s : layout.Segments)
      jfif += s.Marker == 0xE0 && s.Present >= 5 &&
              std::equal(copy.begin() + s.PayloadStart, copy.begin() + s.PayloadStart + 5, "JFIF");
    TJpegLayout sourceLayout;
    const TBytes source = ReadFile(Src(c.Name));
    ASSERT_TRUE(WalkJpegSegments(source, sourceLayout));
    int sourceJfif = 0;
    for (const TJpegSegment& s : sourceLayout.Segments)
      sourceJfif += s.Marker == 0xE0 && s.Present >= 5 &&
                    std::equal(source.begin() + s.PayloadStart, source.begin() + s.PayloadStart + 5, "JFIF");
    EXPECT_EQ(jfif, sourceJfif);  // never gained, never lost
    // Every pointer of the copy (EXIF, GPS, interoperability) is a LONG.
    EXPECT_EQ(Shell("exiftool -v3 " + Quote(Out(c.Name)) +
                    " | grep -A1 -E '(ExifOffset|GPSInfo|InteropOffset) \\(SubDirectory' |"
                    " grep -E 'Tag 0x' | grep -vc 'int32u'"),
              "0\n");
  }
}

// Little-endian TIFF pieces for maker notes built from bytes.
Bytes Le(uint32_t v, int n) {
  Bytes b;
  for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  return b;
}
// A directory of (tag, type, count, value field) entries, next offset 0.
Bytes Dir(std::initializer_list<std::array<uint32_t, 4>> entries) {
  Bytes b = Le(uint32_t(entries.size()), 2);
  for (const auto& [tag, type, count, value] : entries)
    b = Cat({b, Le(tag, 2), Le(type, 2), Le(count, 4), Le(value, 4)});
  return Cat({b, Le(0, 4)});
}
uint32_t Text4(const char* s) { return uint32_t(s[0]) | uint32_t(s[1]) << 8 | uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24; }

// A photo whose EXIF block holds IFD0 (Make), the EXIF directory and, at
// TIFF offset 64, the maker note `note(64)`, followed by `after`.
Bytes PhotoWithMakerNote(const std::string& make, const Bytes& note, const Bytes& after) {
  Bytes makeText(make.begin(), make.end());
  makeText.resize(8, 0);
  const Bytes tiff = Cat({{'I', 'I', 42, 0}, Le(8, 4), Dir({{0x010F, 2, 8, 38}, {0x8769, 4, 1, 46}}),
                          makeText, Dir({{0x927C, 7, uint32_t(note.size()), 64}}), note, after});
  const Bytes app1 = Cat({{0xFF, 0xE1}, {uint8_t((tiff.size() + 8) >> 8), uint8_t(tiff.size() + 8)},
                          {'E', 'x', 'i', 'f', 0, 0}, tiff});
  const Bytes photo = ReadFile(std::string(VELTRANO_TEST_DATA) + "/photo_no_exif.jpeg");
  TJpegLayout layout;
  EXPECT_TRUE(WalkJpegSegments(photo, layout));
  return JpegWithExifSegment(photo, layout, app1);
}

// Maker notes whose offsets count from the TIFF header in sub-directories
// stored as blobs and in preview-image starts, or that point at a preview
// past their own end: when the note moves in the copy, exiftool reads its
// tags and its preview image the same.
TEST_F(PhotoCopyProofTest, MakerNoteOffsetsAndPreviewsStayWithTheNote) {
  const Bytes preview = {0xFF, 0xD8, 0xFF, 0xFE, 0, 4, 'h', 'i', 0xFF, 0xD9};
  const uint32_t n = 64;  // the note's TIFF offset
  // The older Olympus form: equipment and camera settings as UNDEFINED
  // blobs holding directories, every offset from the TIFF header; the
  // preview start in the camera settings.
  auto olympus = [&](bool previewInside) {
    const Bytes equipment =
        Cat({Dir({{0x0000, 7, 4, Text4("0100")}, {0x0101, 2, 6, n + 92}}), {'a', 'b', 'c', 'd', 'e', 0}});
    const Bytes settings = Dir({{0x0000, 7, 4, Text4("0100")}, {0x0101, 4, 1, n + 140},
                                {0x0102, 4, 1, uint32_t(preview.size())}});
    const Bytes note = Cat({{'O', 'L', 'Y', 'M', 'P', 0, 1, 0},
                            Dir({{0x0200, 4, 3, n + 50}, {0x2010, 7, 36, n + 62}, {0x2020, 7, 42, n + 98}}),
                            Le(1, 4), Le(2, 4), Le(3, 4), equipment, settings});
    return previewInside ? PhotoWithMakerNote("OLYMPUS", Cat({note, preview}), {})
                         : PhotoWithMakerNote("OLYMPUS", note, preview);
  };
  // A Nikon note with its own TIFF header: its preview directory's start
  // counts from that header and points past the note's end.
  const Bytes nikonNote = Cat({{'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0, 'I', 'I', 42, 0}, Le(8, 4),
                               Dir({{0x0001, 7, 4, Text4("0210")}, {0x0011, 4, 1, 38}}),
                               Dir({{0x0201, 4, 1, 68}, {0x0202, 4, 1, uint32_t(preview.size())}})});
  const std::pair<const char*, Bytes> cases[] = {
      {"olympus_blobs_preview_inside.jpg", olympus(true)},
      {"olympus_blobs_preview_past_the_note.jpg", olympus(false)},
      {"nikon_preview_past_the_note.jpg", PhotoWithMakerNote("NIKON", nikonNote, preview)},
  };
  const std::string previewHash = Shell("printf '\\377\\330\\377\\376\\000\\004hi\\377\\331' | sha256sum");
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const std::string made = (dir_.Path() / name).string();
    WriteFile(made, bytes);
    TMP4File& f = AddPhoto(made, name);
    Change(f);
    host_.ErrorLog.clear();
    ASSERT_TRUE(CopyPhoto(f)) << ::testing::PrintToString(host_.ErrorLog);
    const std::string source = Src(name), copy = Out(name);
    EXPECT_EQ(Shell("exiftool -a -G1 -s -b -PreviewImage " + Quote(source) + " | sha256sum"), previewHash);
    EXPECT_EQ(Shell("exiftool -a -G1 -s -b -PreviewImage " + Quote(copy) + " | sha256sum"), previewHash);
    // The note keeps its place, and its tags read the same, offsets included.
    auto noteAt = [](const std::string& file) {
      TImgInfo info;
      info.LoadFromFile(file);
      const auto* note = info.HasExif() ? dynamic_cast<const TReadMakerNoteTag*>(
                                              info.ExifData->FindTagByID(0x8769927C))
                                        : nullptr;
      return note != nullptr ? note->OriginalOffset : -1;
    };
    EXPECT_EQ(noteAt(source), n);
    EXPECT_EQ(noteAt(copy), n);
    const auto view = ToolView({source, copy}, "-a -G1 -s -n -e -MakerNotes:all");
    ASSERT_TRUE(view.count(source) && view.count(copy));
    const std::multiset<std::string> a = view.at(source), b = view.at(copy);
    EXPECT_EQ(a, b);
    EXPECT_GE(a.size(), 2u) << ::testing::PrintToString(a);
    // The proof of the copy holds on its own as well.
    EXPECT_TRUE(CompareJpegCopy(ReadFile(source), ReadFile(copy), JPGChangedTags(TakeCopyOrder(f))).empty());
  }
}

// A copy onto its own source, by any name of it, is refused and the source
// stays as it was.
TEST_F(PhotoCopyProofTest, CopyOntoItsOwnSourceIsRefused) {
  const std::string name = "p.jpg";
  TMP4File& f = AddPhoto(std::string(VELTRANO_TEST_DATA) + "/photo_gps_portrait.jpg", name);
  Change(f);
  const std::string hash = Sha256(Src(name));
  fs::create_symlink(Src(name), Out("link.jpg"));
  fs::create_hard_link(Src(name), Out("hard.jpg"));
  for (const std::string& dest :
       {Src(name), Out("link.jpg"), Out("hard.jpg"), Out("../src/" + name)}) {
    SCOPED_TRACE(dest);
    f.DestName = dest;
    host_.ErrorLog.clear();
    EXPECT_FALSE(CopyPhoto(f));
    EXPECT_FALSE(f.CopyValidated);
    ASSERT_EQ(host_.ErrorLog.size(), 1u);
    EXPECT_NE(host_.ErrorLog[0].find("the destination is the source file"), std::string::npos);
    EXPECT_EQ(Sha256(Src(name)), hash);
  }
}

// A source that cannot be read is a failed, logged copy; nothing is raised.
TEST_F(PhotoCopyProofTest, FailuresAreLoggedNeverRaised) {
  TMP4File& f = AddPhoto(std::string(VELTRANO_TEST_DATA) + "/photo_gps_portrait.jpg", "p.jpg");
  Change(f);
  fs::remove(Src("p.jpg"));
  bool ok = true;
  EXPECT_NO_THROW(ok = CopyPhoto(f));
  EXPECT_FALSE(ok);
  EXPECT_EQ(host_.ErrorLog.size(), 1u);
  EXPECT_TRUE(OutNames().empty());
}

}  // namespace

namespace {

// A directory like Dir() whose next-directory offset is `next`.
Bytes DirNext(std::initializer_list<std::array<uint32_t, 4>> entries, uint32_t next) {
  Bytes b = Dir(entries);
  const Bytes n = Le(next, 4);
  std::copy(n.begin(), n.end(), b.end() - 4);
  return b;
}

// The photo without EXIF data with `tiff` as its EXIF block.
Bytes PhotoWithTiff(const Bytes& tiff, uint8_t sixth = 0) {
  const Bytes app1 = Cat({{0xFF, 0xE1}, {uint8_t((tiff.size() + 8) >> 8), uint8_t(tiff.size() + 8)},
                          {'E', 'x', 'i', 'f', 0, sixth}, tiff});
  const Bytes photo = ReadFile(std::string(VELTRANO_TEST_DATA) + "/photo_no_exif.jpeg");
  TJpegLayout layout;
  EXPECT_TRUE(WalkJpegSegments(photo, layout));
  return JpegWithExifSegment(photo, layout, app1);
}

// The photo's first EXIF segment.
TJpegSegment FirstExifSegment(const Bytes& photo) {
  TJpegLayout layout;
  EXPECT_TRUE(WalkJpegSegments(photo, layout));
  for (const TJpegSegment& s : layout.Segments)
    if (IsExifSegment(photo, s)) return s;
  ADD_FAILURE() << "no EXIF segment";
  return {};
}

// The position of the TIFF header of the first EXIF segment.
size_t TiffPosition(const Bytes& photo) { return size_t(FirstExifSegment(photo).PayloadStart + 6); }

std::set<std::string> ToolLines(const std::string& out) {
  std::set<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

}  // namespace

// Photos of many makes and shapes, each copied with a new time, a new place
// and a cleared place: exiftool reads the copy as the source but for the
// tags asked, finds no new defect, reads the same maker-note tags, preview
// and thumbnail bytes; the pixels decode the same; or the copy is refused
// with its reason.
// One test per photo of the table below (each runs exiftool a few dozen
// times), named after the photo.
const std::string kCameraNoteCases[] = {"canon_footer.jpg", "casio_qvc.jpg", "olympus_trailer.jpg",
                                     "olympus_trailer_free_end.jpg", "subifd_in_free_end.jpg",
                                     "made_up_note.jpg", "directories.jpg", "tag0_before_exif.jpg",
                                     "damaged_sixth.jpg", "two_exif.jpg", "second_soi_in_damaged_segment.jpg"};

class CameraNoteProofTest : public PhotoCopyProofTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CameraNoteProofTest, CameraNotesAndDirectoriesSurviveEveryChange) {
  const uint32_t n = 64;  // the note's TIFF offset in PhotoWithMakerNote
  const Bytes preview = {0xFF, 0xD8, 0xFF, 0xFE, 0, 4, 'h', 'i', 0xFF, 0xD9};
  // Canon: a bare directory, camera settings inside the note, the image
  // type past its end, OriginalDecisionData found by a file offset, and
  // the footer naming the note's own TIFF offset.
  auto canon = [&]() {
    auto build = [&](uint32_t fileOffset) {
      const Bytes note = Cat({Dir({{0x0001, 3, 4, n + 42}, {0x0006, 2, 8, n + 58}, {0x0083, 4, 1, fileOffset}}),
                              Le(0x0102, 2), Le(0x0304, 2), Le(0x0506, 2), Le(0x0708, 2),
                              {'I', 'I', 42, 0}, Le(n, 4)});
      return PhotoWithMakerNote("Canon", note, Cat({{'I', 'M', 'G', ':', 'T', 'Y', 'P', 0},
                                                     {'d', 'e', 'c', 'i', 's', 'i', 'o', 'n'}}));
    };
    const Bytes first = build(0);
    return build(uint32_t(TiffPosition(first) + n + 58 + 8 + 8 - 8));
  };
  // Casio "QVC": the preview's start (0x0004) counts from the TIFF header.
  const Bytes casioNote = Cat({{'Q', 'V', 'C', 0, 0, 0},
                               Dir({{0x0003, 4, 1, uint32_t(preview.size())}, {0x0004, 4, 1, n + 36}}),
                               preview});
  // Olympus: the preview in the camera settings lies after the image, in
  // the file's trailer; the EXIF block may end with `freeEnd` zero bytes.
  auto olympusTrailer = [&](size_t freeEnd) {
    auto build = [&](uint32_t start) {
      const Bytes settings = Dir({{0x0000, 7, 4, Text4("0100")}, {0x0101, 4, 1, start},
                                  {0x0102, 4, 1, uint32_t(preview.size())}});
      const Bytes note = Cat({{'O', 'L', 'Y', 'M', 'P', 0, 1, 0}, Dir({{0x2020, 7, uint32_t(settings.size()), n + 26}}),
                              settings});
      return Cat({PhotoWithMakerNote("OLYMPUS", note, Bytes(freeEnd, 0)), preview});
    };
    const Bytes first = build(0);
    return build(uint32_t(first.size() - preview.size() - TiffPosition(first)));
  };
  // A make nobody knows: made-up tags whose values count from the TIFF header.
  const Bytes madeUpNote = Cat({Dir({{0x0001, 2, 12, n + 30}, {0x0002, 4, 2, n + 42}}),
                                {'m', 'a', 'd', 'e', ' ', 'u', 'p', ' ', 't', 'a', 'g', 0}, Le(7, 4), Le(9, 4)});
  // IFD0 (Make, maybe an entry of tag 0 and type 0, ExifOffset, SubIFDs),
  // the EXIF directory, a sub-IFD, IFD1 with a thumbnail that is no JPEG,
  // and IFD2.
  auto directories = [&](bool badEntry, uint8_t sixth) {
    const uint32_t ifd0 = 8, ifd0Size = 2 + 12 * (badEntry ? 4 : 3) + 4, make = ifd0 + ifd0Size,
                   exif = make + 6, date = exif + 18, sub = date + 20, ifd1 = sub + 18, thumb = ifd1 + 42,
                   ifd2 = thumb + 16;
    std::vector<std::array<uint32_t, 4>> e0 = {{0x010F, 2, 6, make}, {0x014A, 4, 1, sub}, {0x8769, 4, 1, exif}};
    if (badEntry) e0.insert(e0.begin() + 1, {0, 0, 1, 0});
    Bytes d0 = Le(uint32_t(e0.size()), 2);
    for (const auto& [tag, type, count, value] : e0) d0 = Cat({d0, Le(tag, 2), Le(type, 2), Le(count, 4), Le(value, 4)});
    d0 = Cat({d0, Le(ifd1, 4)});
    const Bytes tiff = Cat({{'I', 'I', 42, 0}, Le(ifd0, 4), d0, {'M', 'a', 'k', 'e', 'r', 0},
                            Dir({{0x9003, 2, 20, date}}), {'2', '0', '1', '9', ':', '0', '1', ':', '0', '2', ' ',
                                                           '0', '3', ':', '0', '4', ':', '0', '5', 0},
                            Dir({{0x0100, 3, 1, 8}}),
                            DirNext({{0x0103, 3, 1, 1}, {0x0201, 4, 1, thumb}, {0x0202, 4, 1, 16}}, ifd2),
                            {'n', 'o', 't', ' ', 'a', ' ', 'J', 'P', 'E', 'G', ' ', 'i', 'm', 'a', 'g', 'e'},
                            Dir({{0x0100, 3, 1, 4}})});
    return PhotoWithTiff(tiff, sixth);
  };
  const std::string samples = std::string(VELTRANO_TEST_DATA) + "/samples/jpeg/";
  // A second EXIF APP1 after the photo's.
  auto twoExif = [&]() {
    const Bytes photo = ReadFile(samples + "Canon_40D.jpg");
    const Bytes second = Cat({{0xFF, 0xE1, 0, 8 + 26, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0}, Le(8, 4),
                              Dir({{0x010F, 2, 4, Text4("Two")}})});
    const TJpegSegment s = FirstExifSegment(photo);
    const auto end = photo.begin() + s.Start + s.WholeLength();
    return Cat({Bytes(photo.begin(), end), second, Bytes(end, photo.end())});
  };
  // The EXIF segment's length cut so that the walk lands inside it, before
  // the thumbnail's own SOI.
  auto damagedLength = [&]() {
    Bytes photo = ReadFile(samples + "DSCN0010.jpg");
    const TJpegSegment s = FirstExifSegment(photo);
    size_t cut = 200;
    while (photo[size_t(s.PayloadStart) + cut] == 0 || photo[size_t(s.PayloadStart) + cut] == 0xFF) ++cut;
    photo[size_t(s.Start) + 2] = uint8_t((cut + 2) >> 8);
    photo[size_t(s.Start) + 3] = uint8_t(cut + 2);
    return photo;
  };
  auto damagedSixth = [&]() {
    Bytes photo = ReadFile(samples + "Nikon_D70.jpg");
    photo[size_t(FirstExifSegment(photo).PayloadStart) + 5] = 1;
    return photo;
  };

  enum : int { kTime = 1, kPlace = 2, kCleared = 4 };
  struct TCase {
    const char* Name;
    Bytes Photo;
    int Refused = 0;  // the changes whose copy is refused
    const char* Reason = "";
    bool SourceHidesTags = false;  // exiftool stops early in the source: the copy shows more
  };
  const TCase cases[] = {
      {"canon_footer.jpg", canon()},
      {"casio_qvc.jpg", PhotoWithMakerNote("CASIO", casioNote, {})},
      {"olympus_trailer.jpg", olympusTrailer(0), kTime | kPlace, "data after its image"},
      // What grows fits into the zero bytes that end the block: its length stays.
      {"olympus_trailer_free_end.jpg", olympusTrailer(512)},
      // A sub-IFD pointer that finds an empty directory in those zero bytes
      // would find the new data there.
      {"subifd_in_free_end.jpg",
       PhotoWithTiff(Cat({{'I', 'I', 42, 0}, Le(8, 4), Dir({{0x010F, 2, 6, 38}, {0x014A, 4, 1, 98}}),
                          {'M', 'a', 'k', 'e', 'r', 0}, Bytes(600, 0)})),
       kTime | kPlace, "a pointer of the source lands on new data in the copy: IFD0.SubIFD1"},
      {"made_up_note.jpg", PhotoWithMakerNote("ACME", madeUpNote, {})},
      {"directories.jpg", directories(false, 0)},
      {"tag0_before_exif.jpg", directories(true, 0), 0, "", true},
      {"damaged_sixth.jpg", damagedSixth(), 0, "", true},
      {"two_exif.jpg", twoExif()},
      {"second_soi_in_damaged_segment.jpg", damagedLength(), kTime | kPlace | kCleared, "JPEG segment is damaged"},
  };
  const std::set<std::string>& changedNames = kChangedNames;
  ASSERT_EQ(std::size(cases), std::size(kCameraNoteCases));
  const TCase* chosen = nullptr;
  for (const TCase& c : cases)
    if (c.Name == GetParam()) chosen = &c;
  ASSERT_NE(chosen, nullptr) << GetParam();
  {
    const TCase& c = *chosen;
    for (const int change : {kTime, kPlace, kCleared}) {
      const std::string name = std::to_string(change) + "_" + c.Name;
      SCOPED_TRACE(name);
      const std::string made = (dir_.Path() / name).string();
      WriteFile(made, c.Photo);
      TMP4File& f = AddPhoto(made, name);
      AskOne(f, change == kTime, change == kPlace ? 40.5 : 0);
      host_.ErrorLog.clear();
      const bool copied = CopyPhoto(f);
      const std::string source = Src(name), copy = Out(name);
      if (c.Refused & change) {
        EXPECT_FALSE(copied);
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_NE(::testing::PrintToString(host_.ErrorLog).find(c.Reason), std::string::npos)
            << ::testing::PrintToString(host_.ErrorLog);
        continue;
      }
      ASSERT_TRUE(copied) << ::testing::PrintToString(host_.ErrorLog);
      const auto view = ToolView({source, copy}, "-a -G1 -s -n -e -x System:all -x File:all -x ExifTool:all");
      ASSERT_TRUE(view.count(copy));
      std::multiset<std::string> a, b;
      for (const std::string& line : view.count(source) ? view.at(source) : std::multiset<std::string>{})
        if (!changedNames.count(NameOf(line))) a.insert(line);
      for (const std::string& line : view.at(copy))
        if (!changedNames.count(NameOf(line))) b.insert(line);
      if (c.SourceHidesTags) {
        for (const std::string& line : a) EXPECT_TRUE(b.count(line)) << line;
      } else {
        EXPECT_EQ(a, b);
      }
      // No defect exiftool finds in the copy that the source lacks.
      const std::set<std::string> warningsA = ToolLines(Shell("exiftool -validate -warning -a -s3 " + Quote(source))),
                                  warningsB = ToolLines(Shell("exiftool -validate -warning -a -s3 " + Quote(copy)));
      for (const std::string& w : warningsB) {
        const bool countLine = w == "OK" || (!w.empty() && std::isdigit(static_cast<unsigned char>(w[0])) &&
                                             w.find("Warning") != std::string::npos);
        if (!countLine) {
          EXPECT_TRUE(warningsA.count(w)) << w;
        }
      }
      for (const char* tag : {"-MakerNotes:all", "-PreviewImage", "-ThumbnailImage"})
        EXPECT_EQ(Shell(std::string("exiftool -a -b ") + tag + " " + Quote(source) + " 2>/dev/null | sha256sum"),
                  Shell(std::string("exiftool -a -b ") + tag + " " + Quote(copy) + " 2>/dev/null | sha256sum"))
            << tag;
      EXPECT_EQ(Shell("djpeg -pnm " + Quote(source) + " 2>/dev/null | sha256sum"),
                Shell("djpeg -pnm " + Quote(copy) + " 2>/dev/null | sha256sum"));
      // (the XMP properties asked to change proven first, as the check does)
      const TXmpProof xmp = CompareJpegXmp(ReadFile(source), ReadFile(copy), JPGXmpEdits(TakeCopyOrder(f)));
      EXPECT_EQ(xmp.Errors, std::vector<std::string>{});
      EXPECT_EQ(CompareJpegCopy(xmp.SourceAsCopied, ReadFile(copy), JPGChangedTags(TakeCopyOrder(f))), std::vector<std::string>{});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Photos, CameraNoteProofTest, ::testing::ValuesIn(kCameraNoteCases),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

// The values asked for are written as readers expect them: the date-time
// texts as ASCII of 20 bytes whatever type the source used, a new EXIF
// directory with the frame's size, GPS under version 2.2.0.0, and nothing
// added to an empty GPS directory when the place is cleared.
TEST_F(PhotoCopyProofTest, AskedValuesAreWrittenAsReadersExpect) {
  const Bytes make = {'M', 'a', 'k', 'e', 'r', 0};
  // IFD0 (Make, ExifOffset) and the EXIF directory holding DateTimeOriginal as a DOUBLE.
  const Bytes doubleDate = PhotoWithTiff(Cat({{'I', 'I', 42, 0}, Le(8, 4), Dir({{0x010F, 2, 6, 38}, {0x8769, 4, 1, 44}}),
                                              make, Dir({{0x9003, 12, 1, 62}}), Le(0, 4), Le(0x40E5F000, 4)}));
  // IFD0 alone.
  const Bytes noExifDir = PhotoWithTiff(Cat({{'I', 'I', 42, 0}, Le(8, 4), Dir({{0x010F, 2, 6, 26}}), make}));
  // A GPS directory of version 2.0.0.0 with a latitude, and an empty one.
  const Bytes oldGps = PhotoWithTiff(Cat({{'I', 'I', 42, 0}, Le(8, 4), Dir({{0x8825, 4, 1, 26}}),
                                          Dir({{0x0000, 1, 4, 2}, {0x0001, 2, 2, 'N'}, {0x0002, 5, 3, 56}}),
                                          Le(10, 4), Le(1, 4), Le(0, 4), Le(1, 4), Le(0, 4), Le(1, 4)}));
  const Bytes emptyGps = PhotoWithTiff(Cat({{'I', 'I', 42, 0}, Le(8, 4), Dir({{0x8825, 4, 1, 26}}), Le(0, 2), Le(0, 4)}));
  struct TCase {
    const char* Name;
    const Bytes& Photo;
    bool Time;  // else the place: set when Lat is not 0, else cleared
    double Lat;
    const char* Tags;
    const char* Want;
  };
  const TCase cases[] = {
      {"double_date.jpg", doubleDate, true, 0, "-DateTimeOriginal -CreateDate -ModifyDate",
       "2021:03:04 14:34:56\n2021:03:04 14:34:56\n2021:03:04 14:34:56\n"},
      {"no_exif_dir.jpg", noExifDir, true, 0, "-ExifImageWidth -ExifImageHeight -GPSVersionID", "59\n100\n2 2 0 0\n"},
      {"old_gps.jpg", oldGps, false, 40.5, "-GPSVersionID -GPSLatitude", "2 2 0 0\n40.5\n"},
      {"empty_gps.jpg", emptyGps, false, 0, "-GPS:all", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string made = (dir_.Path() / c.Name).string();
    WriteFile(made, c.Photo);
    TMP4File& f = AddPhoto(made, c.Name);
    AskOne(f, c.Time, c.Lat);
    host_.ErrorLog.clear();
    ASSERT_TRUE(CopyPhoto(f)) << ::testing::PrintToString(host_.ErrorLog);
    EXPECT_EQ(Shell("exiftool -s3 -n " + std::string(c.Tags) + " " + Quote(Out(c.Name))), c.Want);
    if (c.Time) {
      TImgInfo back;
      back.LoadFromFile(Out(c.Name));
      ASSERT_TRUE(back.HasExif());
      for (const uint32_t id : {0x87699003u, 0x87699004u, 0x00010132u}) {
        const TTag* tag = back.ExifData->FindTagByID(id);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->TagType, ttString);
        EXPECT_EQ(tag->RawData.size(), 20u);
      }
    }
    // No defect that the source lacks (a mended one may go).
    auto defects = [](const std::string& file) {
      return ToolLines(Shell("exiftool -validate -warning -a -s3 " + Quote(file) + " | grep -v Warnings"));
    };
    const std::set<std::string> before = defects(Src(c.Name));
    for (const std::string& w : defects(Out(c.Name))) EXPECT_TRUE(before.count(w)) << w;
  }
}

namespace {

// A TIFF block's numbers in its byte order.
struct TTiffView {
  const Bytes& B;
  size_t At;  // the TIFF header's position
  bool Big;
  uint32_t U16(size_t p) const {
    return Big ? uint32_t(B[At + p]) << 8 | B[At + p + 1] : uint32_t(B[At + p + 1]) << 8 | B[At + p];
  }
  uint32_t U32(size_t p) const { return Big ? U16(p) << 16 | U16(p + 2) : U16(p + 2) << 16 | U16(p); }
  // The position (from the TIFF header) of the entry of `tag` in the directory at `dir`.
  size_t Entry(size_t dir, uint16_t tag) const {
    for (uint32_t i = 0; i < U16(dir); ++i)
      if (U16(dir + 2 + 12 * i) == tag) return dir + 2 + 12 * i;
    ADD_FAILURE() << "no entry " << tag;
    return 0;
  }
};

}  // namespace

// A maker note of a known layout whose offsets count from the TIFF header:
// one of its values, stored apart, given an offset past the end of the EXIF
// block (or onto the date text the copy rewrites). A copy that puts new data
// there would hand the note's readers new bytes: it is refused with the
// reason. A copy that leaves those bytes as they were (a cleared place adds
// nothing) is made. A note of another layout (offsets from the note) stays
// as it is.
TEST_F(PhotoCopyProofTest, AMakerNoteOffsetOntoNewDataFailsTheCopy) {
  const std::string samples = std::string(VELTRANO_TEST_DATA) + "/samples/jpeg/";
  enum class TOnto { BlockEnd, DateText };
  struct TCase {
    const char* File;
    size_t DirInNote;  // the note's directory, from its first byte
    bool NoteBig;      // the note's byte order (else the EXIF block's)
    TOnto Onto;
    bool Known;        // a layout whose offsets count from the TIFF header
  };
  const TCase cases[] = {
      {"Canon_PowerShot_S40.jpg", 0, false, TOnto::BlockEnd, true},
      {"Canon_PowerShot_S40.jpg", 0, false, TOnto::DateText, true},
      {"olympus-c960.jpg", 8, false, TOnto::BlockEnd, true},
      {"sanyo-vpcg250.jpg", 8, false, TOnto::BlockEnd, true},
      {"Konica_Minolta_DiMAGE_Z3.jpg", 0, true, TOnto::BlockEnd, true},
      // Nikon's offsets count from the TIFF header inside the note.
      {"DSCN0010.jpg", 18, false, TOnto::BlockEnd, false},
  };
  int index = 0;
  for (const TCase& c : cases) {
    Bytes photo = ReadFile(samples + c.File);
    const TJpegSegment s = FirstExifSegment(photo);
    const size_t tiff = size_t(s.PayloadStart) + 6, blockSize = size_t(s.Present) - 6;
    const TTiffView t{photo, tiff, photo[tiff] == 'M'};
    const size_t exif = t.U32(t.Entry(t.U32(4), 0x8769) + 8);
    const size_t note = t.U32(t.Entry(exif, 0x927C) + 8);
    const size_t date = t.U32(t.Entry(exif, 0x9003) + 8);
    // The note's first value stored apart gets the bad offset.
    const size_t noteBase = c.Known ? 0 : note + 10;  // Nikon: its own TIFF header
    const TTiffView n{photo, tiff + noteBase, c.Known ? (c.NoteBig || t.Big) : photo[tiff + note + 10] == 'M'};
    const size_t dir = note + c.DirInNote - noteBase;
    size_t entry = 0;
    for (uint32_t i = 0; i < n.U16(dir) && entry == 0; ++i) {
      const size_t e = dir + 2 + 12 * i;
      const uint32_t type = n.U16(e + 2);
      const uint32_t size = type == 3 || type == 8 ? 2 : type == 4 || type == 9 ? 4 : type == 5 || type == 10 ? 8 : 1;
      if (type >= 1 && type <= 10 && uint64_t(n.U32(e + 4)) * size > 8) entry = e;
    }
    ASSERT_NE(entry, 0u) << c.File;
    const uint32_t bad = c.Onto == TOnto::DateText ? uint32_t(date) : uint32_t((blockSize + 1) & ~size_t(1)) - uint32_t(noteBase);
    for (int k = 0; k < 4; ++k)
      photo[tiff + noteBase + entry + 8 + size_t(k)] = uint8_t(n.Big ? bad >> (24 - 8 * k) : bad >> (8 * k));
    const uint16_t badTag = uint16_t(n.U16(entry));
    for (const int change : {1, 2, 3}) {  // a new time, a new place, a cleared place
      const std::string name = std::to_string(++index) + "_" + c.File;
      SCOPED_TRACE(name);
      WriteFile((dir_.Path() / name).string(), photo);
      TMP4File& f = AddPhoto(dir_.Path() / name, name);
      AskOne(f, change == 1, change == 2 ? 40.5 : 0);
      host_.ErrorLog.clear();
      const bool copied = CopyPhoto(f);
      // A new time adds the GPS date; a new place the position; either
      // rewrites the date text or lands after the block.
      const bool lands = c.Known && (c.Onto == TOnto::BlockEnd ? change != 3 : change == 1);
      if (lands) {
        EXPECT_FALSE(copied);
        EXPECT_FALSE(fs::exists(Out(name)));
        EXPECT_NE(::testing::PrintToString(host_.ErrorLog)
                      .find("a maker-note offset lands on new data in the copy: MakerNote tag $" +
                            IntToHex(int64_t(badTag), 4)),
                  std::string::npos)
            << ::testing::PrintToString(host_.ErrorLog);
      } else {
        EXPECT_TRUE(copied) << ::testing::PrintToString(host_.ErrorLog);
      }
    }
  }
}

// A copy made right and then damaged by one change, outside the tags asked
// or in one of them, each a change exiftool reads (a directory, a tag lost
// or added, a value, a new warning): the check refuses it and names it.
TEST_F(PhotoCopyProofTest, ADamagedCopyFailsItsCheck) {
  struct TCopy {
    TMP4File* File;
    Bytes Source, Good;
    size_t Tiff = 0;
  };
  std::map<std::string, TCopy> copies;  // a photo with a GPS directory, one without
  for (const char* name : {"Canon_40D.jpg", "Nikon_D70.jpg"}) {
    TMP4File& f = AddPhoto(kSamples / name, name);
    Change(f);
    ASSERT_TRUE(CopyPhoto(f)) << ::testing::PrintToString(host_.ErrorLog);
    const Bytes good = ReadFile(Out(name));
    copies[name] = {&f, ReadFile(Src(name)), good, TiffPosition(good)};
  }
  struct TCase {
    const char* What;
    const char* Photo;
    std::function<void(const TTiffView&, Bytes&)> Damage;
    const char* Error;  // a part of the error line
  };
  // Puts a 16-bit value at `at` (from the TIFF header) in the view's byte order.
  auto put16 = [](const TTiffView& t, Bytes& b, size_t at, uint32_t v) {
    b[t.At + at + (t.Big ? 0 : 1)] = uint8_t(v >> 8);
    b[t.At + at + (t.Big ? 1 : 0)] = uint8_t(v);
  };
  auto exifDir = [](const TTiffView& t) { return size_t(t.U32(t.Entry(t.U32(4), 0x8769) + 8)); };
  auto gpsDir = [](const TTiffView& t) { return size_t(t.U32(t.Entry(t.U32(4), 0x8825) + 8)); };
  auto ifd1 = [](const TTiffView& t) { return size_t(t.U32(t.U32(4) + 2 + 12 * t.U16(t.U32(4)))); };
  const char* canon = "Canon_40D.jpg";
  const TCase cases[] = {
      {"pointer of another type", canon, [&](const TTiffView& t, Bytes& b) { put16(t, b, t.Entry(t.U32(4), 0x8769) + 2, 5); },
       "tag changed in the copy (type or count): IFD0 ExifOffset"},
      {"pointer of another count", canon, [&](const TTiffView& t, Bytes& b) { put16(t, b, t.Entry(t.U32(4), 0x8769) + 4, 2); },
       "tag changed in the copy (type or count): IFD0 ExifOffset"},
      {"new pointer of another type", "Nikon_D70.jpg",
       [&](const TTiffView& t, Bytes& b) { put16(t, b, t.Entry(t.U32(4), 0x8825) + 2, 5); },
       "tag changed in the copy (type or count): IFD0 GPSInfo"},
      {"directory past the block's end", canon, [&](const TTiffView& t, Bytes& b) { put16(t, b, exifDir(t), t.U16(exifDir(t)) + 256); },
       "directory cut short in the copy: EXIF"},
      {"tag not asked for", canon, [&](const TTiffView& t, Bytes& b) { put16(t, b, t.Entry(gpsDir(t), 0x0000), 0x0100); },
       "tag added in the copy: GPS"},
      {"entry more in a directory", canon, [&](const TTiffView& t, Bytes& b) { put16(t, b, ifd1(t), t.U16(ifd1(t)) + 1); },
       "in the copy: IFD1"},
      {"pointer to nowhere", canon, [&](const TTiffView& t, Bytes& b) { b[t.At + ifd1(t) + 2 + 12 * t.U16(ifd1(t))] = 1; },
       "a pointer of the copy leads outside its block: IFD2"},
      {"date text without its end", canon,
       [&](const TTiffView& t, Bytes& b) { b[t.At + t.U32(t.Entry(exifDir(t), 0x9003) + 8) + 19] = '.'; },
       "87699003 not written correctly in destination"},
      {"GPS date text without its end", canon,
       [&](const TTiffView& t, Bytes& b) { b[t.At + t.U32(t.Entry(gpsDir(t), 0x001D) + 8) + 10] = '.'; },
       "8825001D not written correctly in destination"},
      {"latitude reference of another letter", canon,
       [&](const TTiffView& t, Bytes& b) { b[t.At + t.Entry(gpsDir(t), 0x0001) + 8] = 'O'; },
       "location not written correctly in destination"},
      {"altitude reference of another value", canon,
       [&](const TTiffView& t, Bytes& b) { b[t.At + t.Entry(gpsDir(t), 0x0005) + 8] = 2; },
       "location not written correctly in destination"},
      {"GPS version of another value", canon,
       [&](const TTiffView& t, Bytes& b) { b[t.At + t.Entry(gpsDir(t), 0x0000) + 8] = 0; },
       "88250000 not written correctly in destination"},
  };
  int index = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TCopy& copy = copies[c.Photo];
    const TTiffView t{copy.Good, copy.Tiff, copy.Good[copy.Tiff] == 'M'};
    Bytes damaged = copy.Good;
    c.Damage(t, damaged);
    const std::string name = (dir_.Path() / ("damaged" + std::to_string(++index) + ".jpg")).string();
    WriteFile(name, damaged);
    // exiftool reads the damaged copy otherwise than the good one.
    auto view = [](const std::string& file) {
      return Shell("exiftool -a -G1 -s -u -e -x FileName -x Directory -x System:all " + Quote(file) +
                   " 2>/dev/null") +
             Shell("exiftool -validate -warning -a -s " + Quote(file) + " 2>/dev/null | grep -v -e FileName -e Directory");
    };
    EXPECT_NE(view(name), view(Out(c.Photo)));
    Bytes sourceBytes = copy.Source;
    const TJPGCheck check = CheckJPGBytes(TakeCopyOrder(*copy.File), sourceBytes, damaged);
    EXPECT_FALSE(check.Valid);
    EXPECT_NE(::testing::PrintToString(check.Lines).find(c.Error), std::string::npos)
        << ::testing::PrintToString(check.Lines);
  }
}
