// EXIF writing: the segment layout, read -> write -> read of real photos
// checked with exiftool, maker-note relocation and the segment size limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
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
  // Called while the tests are listed: a missing folder gives no photos
  // (SampleFolderExists fails) and never an exception.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(std::string(VELTRANO_TEST_DATA) + "/samples/jpeg", ec)) {
    const std::string ext = e.path().extension().string();
    if (ext != ".jpg" && ext != ".jpeg") continue;
    TImgInfo info;
    try {
      info.LoadFromFile(e.path().string());
    } catch (const std::exception&) {
      continue;
    }
    if (info.HasExif()) out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A value of exiftool's JSON as one text (arrays and objects flattened).
std::string JsonText(const exiftest::JVal& v) {
  switch (v.K) {
    case exiftest::JVal::Arr: {
      std::string s = "[";
      for (const exiftest::JVal& e : v.A) s += JsonText(e) + ",";
      return s + "]";
    }
    case exiftest::JVal::Obj: {
      std::string s = "{";
      for (const auto& [k, e] : v.O) s += k + "=" + JsonText(e) + ",";
      return s + "}";
    }
    case exiftest::JVal::Bool: return v.S.empty() ? "bool" : v.S;
    default: return v.S;
  }
}

// Every tag exiftool lists, as "family0:family1:Name" with its value text
// (binary values in base64), without the file's own tags.
std::multimap<std::string, std::string> ToolTags(const std::string& file) {
  const std::string out =
      jpegtest::RunCommand("exiftool -j -b -a -G0:1 " + jpegtest::Quote(file) + " 2>/dev/null");
  exiftest::JParser parser(out);
  const exiftest::JVal root = parser.Parse();
  std::multimap<std::string, std::string> tags;
  if (root.K != exiftest::JVal::Arr || root.A.empty()) return tags;
  for (const auto& [key, v] : root.A[0].O) {
    if (key.rfind("File:", 0) == 0 || key.rfind("ExifTool:", 0) == 0 || key == "SourceFile")
      continue;
    tags.emplace(key, JsonText(v));
  }
  return tags;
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

// The tags outside the EXIF directories (maker-note directories), each as
// its ID, name, type, count and value.
std::vector<std::string> MakerNoteTags(const TExifData& data) {
  std::vector<std::string> out;
  for (int i = 0; i < data.GetTagCount(); ++i) {
    const TTag* tag = data.GetTagByIndex(i);
    const uint32_t word = tag->TagID >> 16;
    if (word == 0x0001 || word == 0x0002 || word == 0x8769 || word == 0x8825 || word == 0xA005)
      continue;
    std::ostringstream line;
    line << std::hex << tag->TagID << std::dec << " " << tag->Name << " " << int(tag->TagType)
         << " " << tag->Count << " " << tag->GetAsString();
    out.push_back(line.str());
  }
  return out;
}

bool IsPointer(const TTag* tag) { return dynamic_cast<const TSubIFDTag*>(tag) != nullptr; }

}  // namespace

TEST(ExifWriteTest, SingleDateGivesTheDocumentedLayout) {
  TImgInfo info;
  TExifData* data = info.CreateExifData(false);
  data->AddTagFromDef(FindExifTagDef(0x87699003))->SetAsString("2020-01-02 03:04:05");
  const Bytes b = WriteSegment(info);
  // A new EXIF directory gets the tags readers require of it: ExifVersion,
  // ComponentsConfiguration, FlashpixVersion and ColorSpace.
  Bytes want = {0xFF, 0xE1, 0, 120, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0,
                1, 0, 0x69, 0x87, 4, 0, 1, 0, 0, 0, 26, 0, 0, 0, 0, 0, 0, 0,
                5, 0,
                0x00, 0x90, 7, 0, 4, 0, 0, 0, '0', '2', '3', '0',
                0x03, 0x90, 2, 0, 20, 0, 0, 0, 92, 0, 0, 0,
                0x01, 0x91, 7, 0, 4, 0, 0, 0, 1, 2, 3, 0,
                0x00, 0xA0, 7, 0, 4, 0, 0, 0, '0', '1', '0', '0',
                0x01, 0xA0, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                0, 0, 0, 0};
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

TEST(ExifWriteTest, OversizeSegmentIsRefusedAndTheThumbnailStaysWhole) {
  const std::string photo = std::string(VELTRANO_TEST_DATA) + "/samples/jpeg/DSCN0010.jpg";
  TImgInfo info;
  info.LoadFromFile(photo);
  ASSERT_TRUE(info.ExifData->HasThumbnail());
  TTag* comment = info.ExifData->GetTagByName("ImageDescription");
  comment->SetAsString("x");
  const int64_t base = int64_t(WriteSegment(info).size());
  // Small enough with the thumbnail, then too large: refused, never cut.
  comment->SetAsString(std::string(size_t(65537 - base - 2), 'x'));
  Bytes b;
  info.Warnings.clear();
  ASSERT_NO_THROW(b = WriteSegment(info));
  EXPECT_LE(b.size(), size_t(65537));
  EXPECT_TRUE(info.Warnings.empty());
  TImgInfo back;
  TImgMemoryStream s(b);
  s.SetPosition(4);
  bool bigEndian = false;
  auto reader = MetadataCodecs().OpenExifReader(back, s, true, bigEndian);
  ASSERT_TRUE(reader);
  back.CreateExifData(bigEndian);
  reader->ReadFromStream(s, ifJpeg);
  EXPECT_EQ(back.ExifData->Thumbnail, info.ExifData->Thumbnail);
  comment->SetAsString(std::string(70000, 'x'));
  EXPECT_THROW(WriteSegment(info), EImgMetaWriter);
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
  // The maker-note tags read from the copy, the value tags split out of
  // arrays included, equal those read from the source, in their order.
  EXPECT_EQ(MakerNoteTags(*first.ExifData), MakerNoteTags(*second.ExifData));
  ASSERT_NO_THROW(second.SaveToFile(again));
  EXPECT_EQ(jpegtest::ReadFile(copy), jpegtest::ReadFile(again));
  // exiftool: no new warnings, the same tags (maker notes included).
  const std::set<std::string> before = ToolWarnings(source), after = ToolWarnings(copy);
  for (const std::string& w : after) EXPECT_TRUE(before.count(w)) << "new warning: " << w;
  const std::multimap<std::string, std::string> tagsBefore = ToolTags(source),
                                                tagsAfter = ToolTags(copy);
  auto names = [](const std::multimap<std::string, std::string>& tags) {
    std::set<std::string> out;
    for (const auto& [key, value] : tags) out.insert(key);
    return out;
  };
  const std::set<std::string> namesBefore = names(tagsBefore), namesAfter = names(tagsAfter);
  for (const std::string& t : namesBefore) EXPECT_TRUE(namesAfter.count(t)) << "lost: " << t;
  for (const std::string& t : namesAfter) EXPECT_TRUE(namesBefore.count(t)) << "added: " << t;
  // The maker note reads the same: every tag with its value; and where
  // exiftool finds maker-note tags, so does this reader.
  bool toolMakerNote = false;
  for (const auto& [key, value] : tagsBefore) {
    if (key.rfind("MakerNotes:", 0) != 0) continue;
    toolMakerNote = true;
    const auto [from, to] = tagsAfter.equal_range(key);
    std::vector<std::string> valuesAfter;
    for (auto it = from; it != to; ++it) valuesAfter.push_back(it->second);
    EXPECT_NE(std::find(valuesAfter.begin(), valuesAfter.end(), value), valuesAfter.end())
        << key << " = " << value.substr(0, 80);
  }
  EXPECT_TRUE(!toolMakerNote || !MakerNoteTags(*first.ExifData).empty());
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ExifRoundTrip);

TEST(ExifWriteTest, SampleFolderExists) {
  const std::string folder = std::string(VELTRANO_TEST_DATA) + "/samples/jpeg";
  ASSERT_TRUE(fs::is_directory(folder)) << "the sample photo folder " << folder << " is missing";
  EXPECT_GE(PhotosWithExif().size(), 13u);
}

INSTANTIATE_TEST_SUITE_P(SamplePhotos, ExifRoundTrip, testing::ValuesIn(PhotosWithExif()),
                         [](const testing::TestParamInfo<std::string>& p) {
                           std::string name = fs::path(p.param).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return "p" + name;
                         });


// The block written for a loaded photo is the source's block, every byte at
// its offset: a new date-time text of the same size takes the old one's
// place, and what grows (a GPS directory, IFD0 with its pointer) goes after
// the end, so the maker note stands where it stood, byte for byte.
TEST(ExifWriteTest, SourceBlockKeepsEveryByteAtItsOffset) {
  int notes = 0;
  for (const std::string& photo : PhotosWithExif()) {
    SCOPED_TRACE(photo);
    TImgInfo info;
    info.LoadFromFile(photo);
    ASSERT_TRUE(info.HasExif());
    const TBytes source = info.ExifData->SourceBlock;
    ASSERT_GE(source.size(), 8u);
    auto* date = dynamic_cast<TDateTimeTag*>(info.ExifData->FindTagByID(0x87699003));
    if (date == nullptr || date->TagType != ttString || date->RawData.size() != 20) continue;
    date->SetAsDateTime(TDateTimeTag::TextToDateTime("2021:03:04 14:34:56"));
    const Bytes same = WriteSegment(info);
    ASSERT_EQ(same.size(), source.size() + 10);
    size_t differ = 0;
    for (size_t i = 0; i < source.size(); ++i) differ += same[10 + i] != source[i];
    EXPECT_LE(differ, 19u);
    info.ExifData->SetGPSPosition(gcLatitude, 48.5);
    const Bytes grown = WriteSegment(info);
    const bool hadGps = info.ExifData->FindTagByID(0x00018825) != nullptr && grown.size() == same.size();
    ASSERT_TRUE(hadGps || grown.size() > same.size());
    differ = 0;
    for (size_t i = 0; i < source.size(); ++i) differ += grown[10 + i] != same[10 + i];
    // IFD0's offset in the header, or an old latitude and its reference
    // rewritten where they stood.
    EXPECT_LE(differ, hadGps ? 26u : 4u);
    if (const auto* note = dynamic_cast<const TReadMakerNoteTag*>(info.ExifData->FindTagByID(0x8769927C));
        note != nullptr && note->OriginalOffset > 0) {
      ++notes;
      const size_t at = 10 + size_t(note->OriginalOffset);
      EXPECT_TRUE(std::equal(note->RawData.begin(), note->RawData.end(), grown.begin() + long(at)));
    }
  }
  EXPECT_GE(notes, 5);
}
