// EXIF writing: the segment layout, read -> write -> read of real photos
// checked with exiftool, maker-note relocation and the segment size limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "ExifReadTestSupport.h"
#include "exif/ExifTagDefs.h"
#include "exif/imgExifData.h"
#include "exif/imgExifReadWrite.h"
#include "exif/imgMakerNotes.h"
#include "exif/imgMetadata.h"

using jpegtest::Bytes;

namespace {

namespace fs = std::filesystem;

Bytes WriteSegment(TImgInfo& info) {
  TExifWriter writer(info);
  writer.BigEndian = info.ExifData->BigEndian;
  TImgMemoryStream s;
  writer.WriteToStream(s, ifJpeg);
  return s.Bytes();
}

std::vector<std::string> PhotosWithExif() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(std::string(VELTRANO_SHARED) + "/samples/jpeg")) {
    const std::string ext = e.path().extension().string();
    if (ext != ".jpg" && ext != ".jpeg") continue;
    TImgInfo info;
    info.LoadFromFile(e.path().string());
    if (info.HasExif()) out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// exiftool's "[group] Name" lines without the file's own groups.
std::set<std::string> ToolTagNames(const std::string& file) {
  std::istringstream in(jpegtest::RunCommand("exiftool -a -G1 -s " + jpegtest::Quote(file)));
  std::set<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("[System]", 0) == 0 || line.rfind("[File]", 0) == 0 ||
        line.rfind("[ExifTool]", 0) == 0)
      continue;
    out.insert(line.substr(0, line.find(" :")));
  }
  return out;
}

std::set<std::string> ToolWarnings(const std::string& file) {
  std::istringstream in(
      jpegtest::RunCommand("exiftool -validate -warning -a -G1 -s " + jpegtest::Quote(file)));
  std::set<std::string> out;
  std::string line;
  while (std::getline(in, line))
    if (line.find("Warning ") != std::string::npos) out.insert(line.substr(line.find(": ") + 2));
  return out;
}

bool IsPointer(const TTag* tag) { return dynamic_cast<const TSubIFDTag*>(tag) != nullptr; }

}  // namespace

TEST(ExifWriteTest, SingleDateGivesTheDocumentedLayout) {
  TImgInfo info;
  TExifData* data = info.CreateExifData(false);
  data->AddTagFromDef(FindExifTagDef(0x87699003))->SetAsString("2020-01-02 03:04:05");
  const Bytes b = WriteSegment(info);
  Bytes want = {0xFF, 0xE1, 0, 72, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                1, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0,
                1, 0, 0x03, 0x90, 2, 0, 20, 0, 0, 0, 44, 0, 0, 0, 0, 0, 0, 0};
  const char date[20] = "2020:01:02 03:04:05";
  want.insert(want.end(), date, date + 20);
  EXPECT_EQ(b, want);
}

TEST(ExifWriteTest, BigEndianStoreAndSortedEntries) {
  TImgInfo info;
  TExifData* data = info.CreateExifData(true);
  data->GetTagByName("Orientation")->SetAsInteger(6);
  data->GetTagByName("Make")->SetAsString("Maker");  // added later, lower number
  const Bytes b = WriteSegment(info);
  ASSERT_GE(b.size(), size_t(48));
  EXPECT_EQ(Bytes(b.begin() + 10, b.begin() + 18), (Bytes{'M', 'M', 0, 42, 0, 0, 0, 8}));
  EXPECT_EQ(Bytes(b.begin() + 18, b.begin() + 20), (Bytes{0, 2}));
  EXPECT_EQ(Bytes(b.begin() + 20, b.begin() + 22), (Bytes{0x01, 0x0F}));  // Make first
  EXPECT_EQ(Bytes(b.begin() + 32, b.begin() + 34), (Bytes{0x01, 0x12}));
  // Make's 6 bytes stand at an even offset after the directory.
  EXPECT_EQ(Bytes(b.begin() + 28, b.begin() + 32), (Bytes{0, 0, 0, 38}));
}

TEST(ExifWriteTest, NewGpsDirectoryGetsVersion) {
  TImgInfo info;
  TExifData* data = info.CreateExifData(false);
  data->SetGPSPosition(gcLatitude, 48.5);
  TImgMemoryStream s(WriteSegment(info));
  s.SetPosition(4);
  TImgInfo back;
  bool bigEndian = false;
  auto reader = MetadataCodecs().OpenExifReader(back, s, true, bigEndian);
  ASSERT_TRUE(reader);
  back.CreateExifData(bigEndian);
  reader->ReadFromStream(s, ifJpeg);
  const TTag* version = back.ExifData->FindTagByID(0x88250000);
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->RawData, (TBytes{2, 2, 0, 0}));
  EXPECT_NEAR(back.ExifData->GetGPSPosition(gcLatitude), 48.5, 1e-9);
}

TEST(ExifWriteTest, OversizeSegmentDropsThumbnailThenRefuses) {
  const std::string photo = std::string(VELTRANO_SHARED) + "/samples/jpeg/DSCN0010.jpg";
  TImgInfo info;
  info.LoadFromFile(photo);
  ASSERT_TRUE(info.ExifData->HasThumbnail());
  const int64_t thumb = info.ExifData->ThumbnailSize();
  TTag* comment = info.ExifData->GetTagByName("ImageDescription");
  comment->SetAsString("x");
  const int64_t base = int64_t(WriteSegment(info).size());
  // Too large with the thumbnail, small enough without it.
  comment->SetAsString(std::string(size_t(65535 - base + thumb / 2), 'x'));
  const Bytes b = WriteSegment(info);
  EXPECT_LE(b.size(), size_t(65537));
  EXPECT_FALSE(info.Warnings.empty());
  comment->SetAsString(std::string(70000, 'x'));
  EXPECT_THROW(WriteSegment(info), EImgMetaWriter);
}

TEST(ExifWriteTest, MakerNoteRelocation) {
  // A bare directory (Canon style) whose ASCII value counts from the TIFF header.
  auto note = [](uint32_t base) {
    Bytes b = {1, 0, 0x06, 0, 2, 0, 8, 0, 0, 0};
    const uint32_t at = base + 18;
    b.insert(b.end(), {uint8_t(at), uint8_t(at >> 8), uint8_t(at >> 16), uint8_t(at >> 24)});
    b.insert(b.end(), {0, 0, 0, 0});
    b.insert(b.end(), {'A', 'B', 'C', 'D', 'E', 'F', 'G', 0});
    return b;
  };
  std::string warning;
  EXPECT_EQ(RelocateMakerNote(note(1000), 1000, 1200, false, warning), note(1200));
  EXPECT_TRUE(warning.empty());
  // Offsets from the note itself (own TIFF header): unchanged.
  Bytes nikon = {'N', 'i', 'k', 'o', 'n', 0, 2, 0x10, 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0};
  EXPECT_EQ(RelocateMakerNote(nikon, 1000, 1200, false, warning), nikon);
  EXPECT_TRUE(warning.empty());
  // Unknown layout: unchanged with a warning.
  Bytes odd(40, 0x55);
  EXPECT_EQ(RelocateMakerNote(odd, 1000, 1200, false, warning), odd);
  EXPECT_FALSE(warning.empty());
}

class ExifRoundTrip : public testing::TestWithParam<std::string> {};

TEST_P(ExifRoundTrip, CopyKeepsTagsBytesAndExiftoolView) {
  const std::string source = GetParam();
  jpegtest::TTempDir dir;
  const std::string copy = dir.File("copy.jpg"), again = dir.File("again.jpg");
  TImgInfo first;
  first.LoadFromFile(source);
  ASSERT_NO_THROW(first.SaveToFile(copy));
  TImgInfo second;
  second.LoadFromFile(copy);
  ASSERT_TRUE(second.ExifData);
  // Every tag kept with its type and value; offsets may differ.
  for (int i = 0; i < first.ExifData->GetTagCount(); ++i) {
    const TTag* a = first.ExifData->GetTagByIndex(i);
    if (a->IsVolatile() || !a->HasData()) continue;
    SCOPED_TRACE(testing::Message() << std::hex << a->TagID << " " << a->Name);
    const TTag* b = second.ExifData->FindTagByID(a->TagID);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->TagType, b->TagType);
    if (IsPointer(a) || a->TagID == ExifTagIDThumbnailOffset) continue;
    if (a->TagID == 0x8769927C) {
      EXPECT_EQ(a->RawData.size(), b->RawData.size());
      continue;
    }
    EXPECT_EQ(a->RawData, b->RawData);
  }
  EXPECT_EQ(first.ExifData->Thumbnail, second.ExifData->Thumbnail);
  ASSERT_NO_THROW(second.SaveToFile(again));
  EXPECT_EQ(jpegtest::ReadFile(copy), jpegtest::ReadFile(again));
  // exiftool: no new warnings, the same tags (maker notes included).
  const std::set<std::string> before = ToolWarnings(source), after = ToolWarnings(copy);
  // Known: these sources' maker notes point past their own end (the Minolta
  // note's values, the Nikon note's NikonScan directory); the bytes there
  // are not part of the note, so no copy can keep them.
  const std::set<std::string> known = {"[minor] Bad NikonScanIFD directory",
                                       "[minor] Suspicious MakerNotes offset for tag 0x0010"};
  for (const std::string& w : after)
    EXPECT_TRUE(before.count(w) || known.count(w) ||
                w.rfind("[minor] Possibly incorrect maker notes offsets", 0) == 0)
        << "new warning: " << w;
  std::set<std::string> tagsBefore = ToolTagNames(source), tagsAfter = ToolTagNames(copy);
  if (!MetadataCodecs().CreateIptcWriter)  // IPTC blocks are not written yet
    for (std::set<std::string>* set : {&tagsBefore, &tagsAfter})
      std::erase_if(*set, [](const std::string& t) {
        return t.rfind("[Photoshop]", 0) == 0 || t.rfind("[IPTC]", 0) == 0;
      });
  for (const std::string& t : tagsBefore) EXPECT_TRUE(tagsAfter.count(t)) << "lost: " << t;
  for (const std::string& t : tagsAfter) EXPECT_TRUE(tagsBefore.count(t)) << "added: " << t;
}

INSTANTIATE_TEST_SUITE_P(SamplePhotos, ExifRoundTrip, testing::ValuesIn(PhotosWithExif()),
                         [](const testing::TestParamInfo<std::string>& p) {
                           std::string name = fs::path(p.param).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return "p" + name;
                         });
