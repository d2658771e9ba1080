// Olympus and Sanyo maker notes: the sample photos and notes built from
// bytes (the three Olympus header forms, the equipment and camera-settings
// sub-directories, Sanyo with and without its header) compared with
// exiftool, and damaged notes that must load with warnings only.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ExifReadTestSupport.h"
#include "exif/imgExifData.h"
#include "exif/imgExifReadWrite.h"
#include "exif/imgMakerNotesOlympus.h"
#include "exif/imgMakerNotesSanyo.h"
#include "exif/imgMetadata.h"

using jpegtest::Bytes;

namespace {

constexpr uint32_t kNote = 0x927C0000;
constexpr uint32_t kEquipment = 0x20100000;
constexpr uint32_t kCameraSettings = 0x20200000;

// ---------------------------------------------------------------------------
// A small TIFF directory writer: directories with their values, sub-directory
// entries pointing at other directories of the same list.

struct TOrder {
  bool BigEndian = false;
  void Put(Bytes& b, uint64_t v, int size) const {
    for (int i = 0; i < size; ++i)
      b.push_back(uint8_t(v >> (8 * (BigEndian ? size - 1 - i : i))));
  }
  Bytes Shorts(std::initializer_list<int> values) const {
    Bytes b;
    for (int v : values) Put(b, uint16_t(v), 2);
    return b;
  }
  Bytes Longs(std::initializer_list<int64_t> values) const {
    Bytes b;
    for (int64_t v : values) Put(b, uint32_t(v), 4);
    return b;
  }
  Bytes Rationals(std::initializer_list<std::pair<int64_t, int64_t>> values) const {
    Bytes b;
    for (auto [n, d] : values) {
      Put(b, uint32_t(n), 4);
      Put(b, uint32_t(d), 4);
    }
    return b;
  }
};

Bytes Text(const std::string& s, size_t size) {
  Bytes b(s.begin(), s.end());
  b.resize(size, 0);
  return b;
}

struct TEntry {
  uint16_t Tag = 0;
  uint16_t Type = 0;
  uint32_t Count = 0;
  Bytes Data;          // the value's bytes in the note's byte order
  int SubDir = -1;     // index of the directory this entry points at
};

using TDir = std::vector<TEntry>;

// Writes the directories after `head`, the first right after it. Offsets of
// values and sub-directories are `base` + their place in the result.
Bytes WriteDirs(const Bytes& head, const std::vector<TDir>& dirs, uint32_t base, TOrder o) {
  auto outOfLine = [](const TEntry& e) {
    return e.SubDir < 0 && e.Data.size() > 4 ? (e.Data.size() + 1) / 2 * 2 : 0;
  };
  std::vector<size_t> at;
  size_t pos = head.size();
  for (const TDir& d : dirs) {
    at.push_back(pos);
    pos += 2 + 12 * d.size() + 4;
    for (const TEntry& e : d) pos += outOfLine(e);
  }
  Bytes b = head;
  for (size_t i = 0; i < dirs.size(); ++i) {
    const TDir& d = dirs[i];
    o.Put(b, d.size(), 2);
    size_t data = at[i] + 2 + 12 * d.size() + 4;
    for (const TEntry& e : d) {
      o.Put(b, e.Tag, 2);
      o.Put(b, e.Type, 2);
      o.Put(b, e.Count, 4);
      if (e.SubDir >= 0) {
        o.Put(b, base + at[size_t(e.SubDir)], 4);
      } else if (e.Data.size() > 4) {
        o.Put(b, base + data, 4);
        data += outOfLine(e);
      } else {
        Bytes field = e.Data;
        field.resize(4, 0);
        b.insert(b.end(), field.begin(), field.end());
      }
    }
    o.Put(b, 0, 4);
    for (const TEntry& e : d)
      if (outOfLine(e)) {
        b.insert(b.end(), e.Data.begin(), e.Data.end());
        if (e.Data.size() % 2) b.push_back(0);
      }
  }
  return b;
}

// The APP1 payload of a photo of the given make whose EXIF directory holds
// the maker note that `note` builds for its offset from the TIFF header.
Bytes ExifWithNote(const std::string& make, TOrder o,
                   const std::function<Bytes(uint32_t noteOffset)>& note) {
  const Bytes makeText = Text(make, (make.size() + 2) / 2 * 2);
  const uint32_t exifAt = 8 + 2 + 2 * 12 + 4 + uint32_t(makeText.size());
  const uint32_t noteAt = exifAt + 2 + 12 + 4;
  const Bytes noteBytes = note(noteAt);
  Bytes tiff = {uint8_t(o.BigEndian ? 'M' : 'I'), uint8_t(o.BigEndian ? 'M' : 'I')};
  o.Put(tiff, 42, 2);
  o.Put(tiff, 8, 4);
  Bytes b = WriteDirs(tiff, {{{0x010F, 2, uint32_t(make.size() + 1), makeText},
                              {0x8769, 4, 1, o.Longs({exifAt})}}},
                      0, o);
  b = WriteDirs(b, {{{0x927C, 7, uint32_t(noteBytes.size()), o.Longs({noteAt})}}}, 0, o);
  b.insert(b.end(), noteBytes.begin(), noteBytes.end());
  Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), b.begin(), b.end());
  return app1;
}

using exiftest::HasWarningWith;
using exiftest::JpegWithApp1;

void Load(TImgInfo& info, const Bytes& app1) { exiftest::LoadPhotoBytes(info, JpegWithApp1(app1)); }

// ---------------------------------------------------------------------------
// Comparison with exiftool

// One maker-note tag both sides read: our ID, exiftool's name and number in
// its group; `text` is our decoded text, also exiftool's printed one when
// `sameText`; `binary` asks exiftool for the value with -b.
struct TExpect {
  uint32_t ID = 0;
  std::string ToolName;
  std::string Text = {};
  bool SameText = false;
  bool Binary = false;
};

bool InNoteDirectories(uint32_t id) {
  const uint32_t dir = id & 0xFFFF0000u;
  return dir == kNote || dir == kEquipment || dir == kCameraSettings;
}

std::vector<double> Numbers(const std::string& text) {
  std::vector<double> out;
  exiftest::JVal v;
  v.K = exiftest::JVal::Str;
  v.S = text;
  exiftest::ToolNumbers(v, out);
  return out;
}

// Loads the photo and compares the listed tags with exiftool's; every tag of
// our maker-note directories must be listed (or be one of `pointers`), and
// the photo loads without warnings.
void CompareWithExiftool(const std::string& file, const std::string& group,
                         const std::vector<TExpect>& expected,
                         const std::vector<uint32_t>& pointers = {}) {
  TImgInfo info;
  info.LoadFromFile(file);
  ASSERT_TRUE(info.ExifData);
  EXPECT_EQ(info.GetWarnings(), "");
  const auto numeric = exiftest::ExiftoolGroupTags(file, group, true);
  const auto printed = exiftest::ExiftoolGroupTags(file, group, false);
  auto toolTag = [](const std::vector<exiftest::TToolTag>& tags, const TExpect& e) {
    for (const exiftest::TToolTag& t : tags)
      if (t.Name == e.ToolName && t.ID == (e.ID & 0xFFFF)) return &t;
    return static_cast<const exiftest::TToolTag*>(nullptr);
  };
  for (const TExpect& e : expected) {
    SCOPED_TRACE(testing::Message() << e.ToolName << " $" << std::hex << e.ID);
    const TTag* ours = info.ExifData->FindTagByID(e.ID);
    ASSERT_NE(ours, nullptr);
    std::vector<double> want;
    std::string wantText;
    if (e.Binary) {
      wantText = jpegtest::RunCommand("exiftool -b -" + group + ":" + e.ToolName + " " +
                                      jpegtest::Quote(file));
      want = Numbers(wantText);
    } else {
      const exiftest::TToolTag* tool = toolTag(numeric, e);
      ASSERT_NE(tool, nullptr) << "exiftool does not read it";
      wantText = exiftest::ToolText(tool->Value);
      exiftest::ToolNumbers(tool->Value, want);
    }
    if (ours->TagType == 2 || ours->TagType == 7) {
      EXPECT_EQ(exiftest::RawText(*ours), wantText);
    } else {
      const std::vector<double> got = exiftest::RawNumbers(*ours);
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9);
    }
    if (e.SameText) {
      const exiftest::TToolTag* tool = toolTag(printed, e);
      ASSERT_NE(tool, nullptr);
      EXPECT_EQ(ours->GetAsString(), exiftest::ToolText(tool->Value));
    }
    if (!e.Text.empty()) {
      EXPECT_EQ(ours->GetAsString(), e.Text);
    }
  }
  for (int i = 0; i < info.ExifData->GetTagCount(); ++i) {
    const TTag* tag = info.ExifData->GetTagByIndex(i);
    if (!InNoteDirectories(tag->TagID)) continue;
    const bool listed =
        std::any_of(expected.begin(), expected.end(), [&](const TExpect& e) { return e.ID == tag->TagID; }) ||
        std::find(pointers.begin(), pointers.end(), tag->TagID) != pointers.end();
    EXPECT_TRUE(listed) << "unexpected tag $" << std::hex << tag->TagID << " " << tag->Name;
  }
}

std::string SamplePhoto(const std::string& name) {
  return std::string(VELTRANO_TEST_DATA) + "/samples/jpeg/" + name;
}

}  // namespace

// ---------------------------------------------------------------------------
// Sample photos

// "OLYMP" 00 01 00, directory at 8 in the photo's byte order, offsets from
// the TIFF header. exiftool also reads BWMode ($0203), FocalPlaneDiagonal
// ($0205) and LensDistortionParams ($0206), which the table does not define:
// they add no tag.
TEST(MakerNotesOlympusSanyoTest, OlympusC960AgreesWithExiftool) {
  CompareWithExiftool(SamplePhoto("olympus-c960.jpg"), "Olympus",
                      {{kNote | 0x0201, "Quality", "HQ"},
                       {kNote | 0x0202, "Macro", "", true},
                       {kNote | 0x0204, "DigitalZoom"},
                       {kNote | 0x0207, "CameraType"},
                       {kNote | 0x0209, "CameraID", "", true}});
}

// "SANYO" 00 01 00, directory at 8, offsets from the TIFF header. The
// frame keeps $0F00, which the table does not define, as a plain tag.
TEST(MakerNotesOlympusSanyoTest, SanyoVpcG250AgreesWithExiftool) {
  CompareWithExiftool(SamplePhoto("sanyo-vpcg250.jpg"), "Sanyo",
                      {{kNote | 0x0200, "SpecialMode"},
                       {kNote | 0x0201, "SanyoQuality", "", true},
                       {kNote | 0x0F00, "DataDump", "", false, true}});
}

// ---------------------------------------------------------------------------
// Notes built from bytes

namespace {

Bytes Head(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The directories of a note of the newer form: the main directory with the
// equipment (1) and camera-settings (2) sub-directories.
std::vector<TDir> SubDirNoteDirs(TOrder o) {
  return {{{0x0000, 7, 4, Text("0100", 4)},
        {0x0405, 2, 12, Text("Version 1.0", 12)},
        {0x1005, 3, 1, o.Shorts({1})},
        {0x2010, 13, 1, {}, 1},
        {0x2020, 13, 1, {}, 2}},
       {{0x0000, 7, 4, Text("0100", 4)},
        {0x0100, 2, 6, Text("S0040", 6)},
        {0x0101, 2, 32, Text("BHP123456", 32)},
        {0x0103, 5, 1, o.Rationals({{2163, 100}})},
        {0x0202, 2, 32, Text("ABC000111", 32)},
        {0x0203, 2, 22, Text("OLYMPUS M.12-40mm F2.8", 22)},
        {0x0999, 3, 1, o.Shorts({7})},  // known to neither side
        {0x1000, 3, 1, o.Shorts({2})},
        {0x1001, 3, 1, o.Shorts({2})}},
       {{0x0000, 7, 4, Text("0100", 4)},
        {0x0100, 4, 1, o.Longs({1})},
        {0x0200, 3, 1, o.Shorts({3})},
        {0x0202, 3, 1, o.Shorts({5})},
        {0x0301, 3, 2, o.Shorts({0, 3})},
        {0x0400, 3, 1, o.Shorts({5})},
        {0x0500, 3, 1, o.Shorts({18})},
        {0x050F, 8, 4, o.Shorts({0, -1, 1, 1})},
        {0x0507, 3, 1, o.Shorts({1})},
        {0x0603, 3, 1, o.Shorts({2})},
        {0x0604, 4, 1, o.Longs({1})}}};
}

Bytes NoteWithSubDirs(const Bytes& head, uint32_t base, TOrder o) {
  return WriteDirs(head, SubDirNoteDirs(o), base, o);
}

const std::vector<TExpect>& SubDirExpectations() {
  static const std::vector<TExpect> list = {
      {kNote | 0x0000, "MakerNoteVersion"},
      {kNote | 0x0405, "Firmware"},
      {kNote | 0x1005, "FlashDevice", "", true},
      {kEquipment | 0x0000, "EquipmentVersion"},
      {kEquipment | 0x0100, "CameraType2"},
      {kEquipment | 0x0101, "SerialNumber"},
      {kEquipment | 0x0103, "FocalPlaneDiagonal"},
      {kEquipment | 0x0202, "LensSerialNumber"},
      {kEquipment | 0x0203, "LensModel"},
      {kEquipment | 0x1000, "FlashType", "", true},
      {kEquipment | 0x1001, "FlashModel", "", true},
      {kCameraSettings | 0x0000, "CameraSettingsVersion"},
      {kCameraSettings | 0x0100, "PreviewImageValid", "On"},  // exiftool: "Yes"
      {kCameraSettings | 0x0200, "ExposureMode", "", true},
      {kCameraSettings | 0x0202, "MeteringMode", "", true},
      // exiftool's second table has C-AF at 4: "Single AF; S-AF, [1]".
      {kCameraSettings | 0x0301, "FocusMode", "Single AF; S-AF, C-AF"},
      {kCameraSettings | 0x0400, "FlashMode", "", true},
      {kCameraSettings | 0x0500, "WhiteBalance2", "", true},
      // exiftool: "Normal; Auto-Override".
      {kCameraSettings | 0x050F, "Gradation", "Normal, auto-override"},
      {kCameraSettings | 0x0507, "ColorSpace", "", true},
      {kCameraSettings | 0x0603, "ImageQuality2", "", true},
      {kCameraSettings | 0x0604, "ImageStabilization"},
  };
  return list;
}

std::string WriteJpeg(const jpegtest::TTempDir& dir, const std::string& name, const Bytes& app1) {
  return jpegtest::Written(dir, name, JpegWithApp1(app1));
}

}  // namespace

// "OLYMPUS" 00 "II"/"MM" 03 00: directory at 12 in the byte order given
// (the photo's is the other one), offsets counted from the note's start.
TEST(MakerNotesOlympusSanyoTest, NewerHeaderReadsSubDirectoriesLikeExiftool) {
  for (const bool noteBigEndian : {false, true}) {
    SCOPED_TRACE(noteBigEndian ? "MM" : "II");
    const TOrder o{noteBigEndian}, photo{!noteBigEndian};
    const Bytes head = Head(noteBigEndian ? std::string_view("OLYMPUS\0MM\x03\0", 12)
                                          : std::string_view("OLYMPUS\0II\x03\0", 12));
    jpegtest::TTempDir dir;
    const std::string file =
        WriteJpeg(dir, "v3.jpg", ExifWithNote("OLYMPUS IMAGING CORP.", photo, [&](uint32_t) {
                    return NoteWithSubDirs(head, 0, o);
                  }));
    CompareWithExiftool(file, "Olympus", SubDirExpectations(), {kNote | 0x2010, kNote | 0x2020});
    TImgInfo info;
    info.LoadFromFile(file);
    const TTag* gradation = info.ExifData->FindTagByID(kCameraSettings | 0x050F);
    ASSERT_NE(gradation, nullptr);
    EXPECT_EQ(gradation->Name, "Gradation");
    EXPECT_NE(dynamic_cast<const TOlympusGradationTag*>(gradation), nullptr);
  }
}

// "OLYMP" 00 01 00 and "OLYMP" 00 02 00: directory at 8 in the photo's byte
// order, offsets from the TIFF header.
TEST(MakerNotesOlympusSanyoTest, OlderHeadersReadInThePhotosByteOrder) {
  for (const std::string_view form :
       {std::string_view("OLYMP\0\x01\0", 8), std::string_view("OLYMP\0\x02\0", 8)})
    for (const bool bigEndian : {false, true}) {
      SCOPED_TRACE(testing::Message() << int(form[6]) << (bigEndian ? " MM" : " II"));
      const TOrder o{bigEndian};
      jpegtest::TTempDir dir;
      const std::string file = WriteJpeg(
          dir, "v1.jpg", ExifWithNote("OLYMPUS OPTICAL CO.,LTD", o, [&](uint32_t at) {
            return WriteDirs(Head(form),
                             {{{0x0201, 3, 1, o.Shorts({3})},
                               {0x0202, 3, 1, o.Shorts({2})},
                               {0x0203, 3, 1, o.Shorts({0})},  // not in the table
                               {0x0204, 5, 1, o.Rationals({{15, 10}})},
                               {0x0207, 2, 6, Text("SR874", 6)},
                               {0x0209, 7, 32, Text("OLYMPUS DIGITAL CAMERA", 32)}}},
                             at, o);
          }));
      CompareWithExiftool(file, "Olympus",
                          {{kNote | 0x0201, "Quality", "SHQ"},
                           {kNote | 0x0202, "Macro", "", true},
                           {kNote | 0x0204, "DigitalZoom"},
                           {kNote | 0x0207, "CameraType"},
                           {kNote | 0x0209, "CameraID", "", true}});
    }
}

// Headers of other forms (a later version, the OM System form that exiftool
// reads) build no table: no tag, no warning.
TEST(MakerNotesOlympusSanyoTest, OtherHeadersReadNothing) {
  const TOrder o{false};
  for (const std::string_view form :
       {std::string_view("OLYMPUS\0II\x04\0", 12), std::string_view("OM SYSTEM\0\0\0II\x04\0", 16),
        std::string_view("OLYMP\0\x03\0", 8)}) {
    SCOPED_TRACE(std::string(form.substr(0, 7)));
    jpegtest::TTempDir dir;
    const std::string file =
        WriteJpeg(dir, "other.jpg", ExifWithNote("OLYMPUS IMAGING CORP.", o, [&](uint32_t) {
                    return NoteWithSubDirs(Head(form), 0, o);
                  }));
    TImgInfo info;
    info.LoadFromFile(file);
    ASSERT_TRUE(info.ExifData);
    EXPECT_EQ(info.GetWarnings(), "");
    for (int i = 0; i < info.ExifData->GetTagCount(); ++i)
      EXPECT_FALSE(InNoteDirectories(info.ExifData->GetTagByIndex(i)->TagID));
  }
  // exiftool reads the OM System form with its sub-directories.
  jpegtest::TTempDir dir;
  const std::string file =
      WriteJpeg(dir, "om.jpg", ExifWithNote("OLYMPUS IMAGING CORP.", o, [&](uint32_t) {
                  return NoteWithSubDirs(Head(std::string_view("OM SYSTEM\0\0\0II\x04\0", 16)), 0,
                                         o);
                }));
  const auto tool = exiftest::ExiftoolGroupTags(file, "Olympus");
  for (const std::string name : {"LensModel", "CameraSettingsVersion", "Gradation"})
    EXPECT_TRUE(std::any_of(tool.begin(), tool.end(),
                            [&](const exiftest::TToolTag& t) { return t.Name == name; }))
        << name;
}

// Without its header a Sanyo note is a directory at its first byte.
TEST(MakerNotesOlympusSanyoTest, SanyoNoteWithAndWithoutHeader) {
  for (const bool header : {true, false})
    for (const bool bigEndian : {false, true}) {
      SCOPED_TRACE(testing::Message() << header << bigEndian);
      const TOrder o{bigEndian};
      TImgInfo info;
      Load(info, ExifWithNote("SANYO Electric Co.,Ltd.", o, [&](uint32_t at) {
             return WriteDirs(header ? Head(std::string_view("SANYO\0\x01\0", 8)) : Bytes{},
                              {{{0x0200, 4, 3, o.Longs({1, 2, 3})},
                                {0x0201, 3, 1, o.Shorts({258})},
                                {0x0202, 3, 1, o.Shorts({1})},
                                {0x0204, 5, 1, o.Rationals({{2, 1}})}}},
                              at, o);
           }));
      ASSERT_TRUE(info.ExifData);
      EXPECT_EQ(info.GetWarnings(), "");
      const TTag* special = info.ExifData->FindTagByID(kNote | 0x0200);
      ASSERT_NE(special, nullptr);
      EXPECT_EQ(exiftest::RawNumbers(*special), (std::vector<double>{1, 2, 3}));
      const TTag* quality = info.ExifData->FindTagByID(kNote | 0x0201);
      ASSERT_NE(quality, nullptr);
      EXPECT_EQ(quality->GetAsString(), "Fine/Medium Low");
      const TTag* macro = info.ExifData->FindTagByID(kNote | 0x0202);
      ASSERT_NE(macro, nullptr);
      EXPECT_EQ(macro->GetAsString(), "Macro");
      const TTag* zoom = info.ExifData->FindTagByID(kNote | 0x0204);
      ASSERT_NE(zoom, nullptr);
      EXPECT_DOUBLE_EQ(zoom->GetAsFloat(), 2.0);
    }
}

// ---------------------------------------------------------------------------
// Damaged notes: warnings only

namespace {

int TagsIn(const TImgInfo& info, uint32_t dir) {
  int n = 0;
  for (int i = 0; i < info.ExifData->GetTagCount(); ++i)
    n += (info.ExifData->GetTagByIndex(i)->TagID & 0xFFFF0000u) == dir;
  return n;
}

}  // namespace

// A Sanyo entry whose value, or whose sub-directory, stands at the photo's
// first directory (outside the note) is skipped with a warning.
TEST(MakerNotesOlympusSanyoTest, SanyoEntriesPointingOutsideTheNote) {
  const TOrder o{false};
  TImgInfo info;
  Load(info, ExifWithNote("SANYO Electric Co.,Ltd.", o, [&](uint32_t at) {
         return WriteDirs(Head(std::string_view("SANYO\0\x01\0", 8)),
                          {{{0x0200, 4, 3, o.Longs({8})},  // the value field holds offset 8
                            {0x0201, 3, 1, o.Shorts({2})},
                            {0x0300, 13, 1, o.Longs({8})}}},
                          at, o);
       }));
  ASSERT_TRUE(info.ExifData);
  EXPECT_EQ(info.Warnings.size(), size_t(2)) << info.GetWarnings();
  EXPECT_TRUE(HasWarningWith(info, "tag $0200"));
  EXPECT_TRUE(HasWarningWith(info, "directory at offset 8"));
  EXPECT_EQ(info.ExifData->FindTagByID(kNote | 0x0200), nullptr);
  EXPECT_NE(info.ExifData->FindTagByID(kNote | 0x0201), nullptr);
  EXPECT_EQ(TagsIn(info, 0x03000000), 0);
}


namespace {

// The JPEGs whose notes the damage tests change, with where the note stands.
struct TNotePhoto {
  std::string Name;
  Bytes File;
  size_t NoteStart = 0, NoteSize = 0;
};

TNotePhoto PhotoWithNote(const std::string& name, const Bytes& file, std::string_view header,
                         size_t noteSize) {
  const auto at = std::search(file.begin(), file.end(), header.begin(), header.end());
  EXPECT_NE(at, file.end()) << name;
  return {name, file, size_t(at - file.begin()), noteSize};
}

std::vector<TNotePhoto> NotePhotos() {
  const TOrder le{false}, be{true};
  std::vector<TNotePhoto> out;
  for (const auto& [file, header] : {std::pair{"olympus-c960.jpg", std::string_view("OLYMP\0", 6)},
                                     std::pair{"sanyo-vpcg250.jpg", std::string_view("SANYO\0", 6)}}) {
    TImgInfo info;
    info.LoadFromFile(SamplePhoto(file));
    const TTag* note = info.ExifData->FindTagByID(0x8769927C);
    // The photo's EXIF segment alone, in a small JPEG.
    Bytes app1;
    for (const jpegtest::TSeg& seg : jpegtest::Split(jpegtest::ReadFile(SamplePhoto(file))))
      if (seg.Type == 0xE1 && app1.empty()) app1.assign(seg.Whole.begin() + 4, seg.Whole.end());
    out.push_back(PhotoWithNote(file, JpegWithApp1(app1), header, note ? note->RawData.size() : 0));
  }
  for (const TOrder o : {le, be}) {
    const std::string_view head = o.BigEndian ? std::string_view("OLYMPUS\0MM\x03\0", 12)
                                              : std::string_view("OLYMPUS\0II\x03\0", 12);
    const Bytes note = NoteWithSubDirs(Head(head), 0, o);
    out.push_back(PhotoWithNote(
        o.BigEndian ? "v3 MM" : "v3 II",
        JpegWithApp1(ExifWithNote("OLYMPUS IMAGING CORP.", TOrder{!o.BigEndian},
                          [&](uint32_t) { return note; })),
        head, note.size()));
  }
  return out;
}

}  // namespace

// Every byte of the note changed in turn, and the note cut short at every
// length: the photo loads, the rest of its EXIF data stays.
TEST(MakerNotesOlympusSanyoTest, FlippedAndTruncatedNotesLoadWithWarningsOnly) {
  for (const TNotePhoto& photo : NotePhotos()) {
    SCOPED_TRACE(photo.Name);
    ASSERT_GT(photo.NoteSize, size_t(20));
    static constexpr uint8_t kFlips[] = {0xFF, 0x80, 0x03};
    for (size_t i = 0; i < photo.NoteSize; ++i) {
      Bytes b = photo.File;
      b[photo.NoteStart + i] ^= kFlips[i % std::size(kFlips)];
      TImgMemoryStream stream(b);
      TImgInfo info;
      ASSERT_NO_THROW(info.LoadFromStream(stream)) << i;
      ASSERT_TRUE(info.ExifData) << i;
      EXPECT_NE(info.ExifData->FindTagByID(0x0001010F), nullptr) << i;  // Make
    }
  }
  // Cut short: what lies past the cut is not read.
  const TOrder o{false};
  const Bytes note = NoteWithSubDirs(Head(std::string_view("OLYMPUS\0II\x03\0", 12)), 0, o);
  for (size_t size = 0; size <= note.size(); ++size) {
    SCOPED_TRACE(size);
    TImgInfo info;
    ASSERT_NO_THROW(Load(info, ExifWithNote("OLYMPUS IMAGING CORP.", o, [&](uint32_t) {
                          return Bytes(note.begin(), note.begin() + long(size));
                        })));
    ASSERT_TRUE(info.ExifData);
    const bool whole = size == note.size();
    EXPECT_EQ(TagsIn(info, kCameraSettings) == 11, whole);
    // (The last 4 bytes, the unread next-directory offset, may go unnoticed.)
    if (size > 14 && size + 4 < note.size()) {
      EXPECT_FALSE(info.Warnings.empty());
    }
  }
}

// Sub-directories pointing outside the note (before it, past its end, far
// beyond the block) or back at a directory already read.
TEST(MakerNotesOlympusSanyoTest, SubDirectoryOutsideTheNoteOrInACycle) {
  const TOrder o{false};
  struct TCase {
    std::string Name;
    std::function<void(std::vector<TDir>&, uint32_t noteAt, size_t noteSize)> Change;
    std::string Warning;
    int Equipment, CameraSettings;
    bool FromTiff = false;  // "OLYMP" 00 01 00: offsets from the TIFF header
  };
  const std::vector<TCase> cases = {
      {"equipment at the photo's first directory",
       [&](std::vector<TDir>& d, uint32_t, size_t) { d[0][3] = {0x2010, 13, 1, o.Longs({8})}; },
       "outside the maker note", 0, 11, true},
      {"equipment past the note",
       [&](std::vector<TDir>& d, uint32_t, size_t size) {
         d[0][3] = {0x2010, 13, 1, o.Longs({int64_t(size)})};
       },
       "outside the maker note", 0, 11},
      {"camera settings far beyond",
       [&](std::vector<TDir>& d, uint32_t, size_t) {
         d[0][4] = {0x2020, 13, 1, o.Longs({0xFFFFFFF0})};
       },
       "outside the maker note", 8, 0},
      {"a sub-directory the table does not name, far beyond",
       [&](std::vector<TDir>& d, uint32_t, size_t) {
         d[0].push_back({0x3000, 13, 1, o.Longs({0xFFFFFF00})});
       },
       "outside the maker note", 8, 11},
      {"equipment points at the main directory",
       [&](std::vector<TDir>& d, uint32_t, size_t) { d[0][3].SubDir = 0; }, "referenced twice", 0,
       11},
      {"camera settings point at themselves",
       [&](std::vector<TDir>& d, uint32_t, size_t) { d[2].push_back({0x0800, 13, 1, {}, 2}); },
       "referenced twice", 8, 11},
      {"camera settings point at the equipment",
       [&](std::vector<TDir>& d, uint32_t, size_t) { d[2].push_back({0x0801, 13, 1, {}, 1}); },
       "referenced twice", 8, 11},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const Bytes head = Head(c.FromTiff ? std::string_view("OLYMP\0\x01\0", 8)
                                       : std::string_view("OLYMPUS\0II\x03\0", 12));
    const size_t size = NoteWithSubDirs(head, 0, o).size();
    TImgInfo info;
    ASSERT_NO_THROW(Load(info, ExifWithNote("OLYMPUS IMAGING CORP.", o, [&](uint32_t noteAt) {
                          std::vector<TDir> dirs = SubDirNoteDirs(o);
                          c.Change(dirs, noteAt, size);
                          return WriteDirs(head, dirs, c.FromTiff ? noteAt : 0, o);
                        })));
    ASSERT_TRUE(info.ExifData);
    EXPECT_TRUE(HasWarningWith(info, c.Warning)) << info.GetWarnings();
    EXPECT_EQ(TagsIn(info, kEquipment), c.Equipment);
    EXPECT_EQ(TagsIn(info, kCameraSettings), c.CameraSettings);
    EXPECT_EQ(info.ExifData->FindTagByID(kNote | 0x0405)->GetAsString(), "Version 1.0");
  }
}

// A copy keeps the notes as exiftool reads them: the same tags and values,
// and no warning about maker-note offsets.
TEST(MakerNotesOlympusSanyoTest, CopiesKeepTheNotesForExiftool) {
  jpegtest::TTempDir dir;
  const TOrder o{true};
  std::vector<std::pair<std::string, std::string>> sources = {
      {SamplePhoto("olympus-c960.jpg"), "Olympus"},
      {SamplePhoto("sanyo-vpcg250.jpg"), "Sanyo"},
      {WriteJpeg(dir, "v3.jpg", ExifWithNote("OLYMPUS IMAGING CORP.", o,
                                             [&](uint32_t) {
                                               return NoteWithSubDirs(
                                                   Head(std::string_view("OLYMPUS\0MM\x03\0", 12)),
                                                   0, o);
                                             })),
       "Olympus"}};
  for (const auto& [source, group] : sources) {
    SCOPED_TRACE(source);
    const std::string copy = dir.File("copy.jpg");
    TImgInfo info;
    info.LoadFromFile(source);
    // Move the note: a longer description ahead of it in the block.
    info.ExifData->GetTagByName("ImageDescription")->SetAsString(std::string(40, 'd'));
    ASSERT_NO_THROW(info.SaveToFile(copy));
    TImgInfo copied;
    copied.LoadFromFile(copy);
    auto noteOffset = [](const TImgInfo& i) {
      const auto* note = dynamic_cast<const TReadMakerNoteTag*>(i.ExifData->FindTagByID(0x8769927C));
      return note ? note->OriginalOffset : -1;
    };
    EXPECT_EQ(noteOffset(copied), noteOffset(info));  // the note keeps its place
    auto values = [&](const std::string& file) {
      std::vector<std::string> out;
      for (const exiftest::TToolTag& t : exiftest::ExiftoolGroupTags(file, group, true))
        out.push_back(t.Name + "=" + exiftest::ToolText(t.Value));
      return out;
    };
    const std::vector<std::string> before = values(source);
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(values(copy), before);
    const std::string warnings =
        jpegtest::RunCommand("exiftool -a -s -warning " + jpegtest::Quote(copy));
    EXPECT_EQ(warnings.find("aker"), std::string::npos) << warnings;
  }
}
