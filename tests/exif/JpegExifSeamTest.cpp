// TImgInfo with EXIF data: the APP0 rules of saving, the EXIF segment at the
// front, and the hooks through which the EXIF reader and writer plug in
// (here test doubles that read and write one tag).
#include <gtest/gtest.h>

#include "JpegTestSupport.h"
#include "exif/imgExifData.h"
#include "exif/imgExifSpecialTags.h"
#include "exif/imgMetadata.h"

using namespace jpegtest;

namespace {

const std::string kExifHeader = std::string("Exif\0\0", 6);
const std::string kXmp = std::string("http://ns.adobe.com/xap/1.0/", 29) + "<x:xmpmeta/>";
const Bytes kJfif = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};

// Test EXIF payload: "Exif\0\0", "II*\0", then the Make text.
std::string ExifPayload(const std::string& make) {
  return kExifHeader + std::string("II*\0", 4) + make;
}

// Reads the Make text of a test payload. It sees only its own segment.
class TTestExifReader : public TBasicMetadataReader {
 public:
  using TBasicMetadataReader::TBasicMetadataReader;
  void ReadFromStream(TImgStream& stream, TImgFormat format) override {
    TBasicMetadataReader::ReadFromStream(stream, format);
    SegmentSize = stream.Size();
    std::string make(static_cast<size_t>(stream.Remaining()), '\0');
    stream.Read(make.data(), int64_t(make.size()));
    if (make == "boom") Error("reader failed");
    AddWarning("read " + make);
    ImgInfo->ExifData->GetTagByName("Make")->SetAsString(make);
  }
  static inline int64_t SegmentSize = 0;
};

// Writes an APP1 with the test payload of the store's Make.
class TTestExifWriter : public TBasicMetadataWriter {
 public:
  using TBasicMetadataWriter::TBasicMetadataWriter;
  void WriteToStream(TImgStream& stream, TImgFormat format) override {
    TBasicMetadataWriter::WriteToStream(stream, format);
    const int64_t start = stream.Position();
    const std::string body = std::string("\xFF\xE1\0\0", 4) + ExifPayload(ImgInfo->ExifData->FindTagByName("Make")->GetAsString());
    stream.Write(body.data(), int64_t(body.size()));
    UpdateSegmentSize(stream, start);
  }
};

// Installs the test doubles and restores the hooks afterwards.
class JpegExifSeam : public ::testing::Test {
 protected:
  void SetUp() override {
    FSaved = MetadataCodecs();
    MetadataCodecs().OpenExifReader = [](TImgInfo& info, TImgStream& stream, bool jpeg,
                                         bool& bigEndian) -> std::unique_ptr<TBasicMetadataReader> {
      char header[10] = {};
      const int64_t want = jpeg ? 10 : 4;
      if (stream.Read(header, want) != want) return nullptr;
      const char* tiff = jpeg ? header + 6 : header;
      if (jpeg && std::string(header, 6) != kExifHeader) return nullptr;
      if (std::string(tiff, 4) != std::string("II*\0", 4)) return nullptr;
      bigEndian = false;
      return std::make_unique<TTestExifReader>(info);
    };
    MetadataCodecs().CreateExifWriter = [](TImgInfo& info) -> std::unique_ptr<TBasicMetadataWriter> {
      return std::make_unique<TTestExifWriter>(info);
    };
  }
  void TearDown() override { MetadataCodecs() = FSaved; }

  static void Save(TImgInfo& info, const Bytes& source, Bytes& out) {
    TTempDir dir;
    WriteFile(dir.File("s.jpg"), source);
    info.SaveToFile(dir.File("t.jpg"), dir.File("s.jpg"));
    out = ReadFile(dir.File("t.jpg"));
  }

 private:
  TMetadataCodecs FSaved;
};

TEST_F(JpegExifSeam, ReadsTheFirstExifApp1AndSkipsOthers) {
  const Bytes jpeg = TJpegBuilder()
                         .Segment(0xE1, ExifPayload("First"))
                         .Segment(0xE1, kXmp)
                         .Segment(0xE1, ExifPayload("Second"))
                         .Frame(4, 4)
                         .Scan()
                         .Get();
  TImgInfo info;
  TImgMemoryStream stream(jpeg);
  info.LoadFromStream(stream);
  ASSERT_TRUE(info.HasExif());
  // The first EXIF APP1 is the photo's; a later one is carried unread.
  EXPECT_EQ(info.ExifData->FindTagByName("Make")->GetAsString(), "First");
  EXPECT_EQ(TTestExifReader::SegmentSize, int64_t(ExifPayload("First").size()));
  EXPECT_EQ(info.GetWarnings(), "read First\n");
  EXPECT_FALSE(info.App0WithExif);
  EXPECT_EQ(info.ImgWidth, 4);
}

TEST_F(JpegExifSeam, ReaderErrorDropsTheExifData) {
  const Bytes jpeg = TJpegBuilder().Segment(0xE1, ExifPayload("boom")).Scan().Get();
  TImgInfo info;
  TImgMemoryStream stream(jpeg);
  EXPECT_THROW(info.LoadFromStream(stream), EImgMetaReader);
  EXPECT_EQ(info.ExifData, nullptr);
}

TEST_F(JpegExifSeam, App0WithExifComesFromTheWalk) {
  TImgInfo info;
  TImgMemoryStream stream(TJpegBuilder().Segment(0xE0, kJfif).Segment(0xE1, ExifPayload("M")).Scan().Get());
  info.LoadFromStream(stream);
  EXPECT_TRUE(info.App0WithExif);
}

TEST_F(JpegExifSeam, SavedExifStandsAtTheFrontAndReplacesTheOld) {
  const Bytes source = TJpegBuilder()
                           .Segment(0xE0, kJfif)
                           .Segment(0xE1, ExifPayload("Old"))
                           .Segment(0xE1, kXmp)
                           .Frame(4, 4)
                           .Scan()
                           .Get();
  TImgInfo info;
  TImgMemoryStream stream(source);
  info.LoadFromStream(stream);
  info.ExifData->FindTagByName("Make")->SetAsString("New");
  Bytes out;
  Save(info, source, out);
  // Had both APP0 and EXIF: keeps its own APP0, then the new EXIF.
  const Bytes expected = TJpegBuilder()
                             .Segment(0xE0, kJfif)
                             .Segment(0xE1, ExifPayload("New"))
                             .Segment(0xE1, kXmp)
                             .Frame(4, 4)
                             .Scan()
                             .Get();
  EXPECT_EQ(out, expected);
}

TEST_F(JpegExifSeam, App0RulesOfSaving) {
  struct Case { std::string name; Bytes source; bool giveExif; bool app0Expected; };
  const Case cases[] = {
      // EXIF without an APP0: the EXIF APP1 follows the start of image.
      {"exif, no app0", TJpegBuilder().Segment(0xE1, ExifPayload("M")).Scan().Get(), false, false},
      // JFIF APP0 and no EXIF, given EXIF data afterwards: no APP0.
      {"jfif, exif created", TJpegBuilder().Segment(0xE0, kJfif).Scan().Get(), true, false},
      // No EXIF at all: an APP0 (the source's JFIF or the default one).
      {"jfif, no exif", TJpegBuilder().Segment(0xE0, kJfif).Scan().Get(), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImgInfo info;
    TImgMemoryStream stream(c.source);
    info.LoadFromStream(stream);
    if (c.giveExif) info.CreateExifData(false)->GetTagByName("Make")->SetAsString("Cam");
    Bytes out;
    Save(info, c.source, out);
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(out[3] == 0xE0, c.app0Expected);
    const std::vector<TSeg> segs = Split(out);
    const bool hasExif = !segs.empty() && std::any_of(segs.begin(), segs.end(), [](const TSeg& s) {
      return s.Type == 0xE1;
    });
    EXPECT_EQ(hasExif, c.giveExif || c.name == "exif, no app0");
  }
}

TEST_F(JpegExifSeam, NoWriterMeansNoSave) {
  MetadataCodecs().CreateExifWriter = nullptr;
  const Bytes source = TJpegBuilder().Scan().Get();
  TImgInfo info;
  TImgMemoryStream stream(source);
  info.LoadFromStream(stream);
  info.CreateExifData(false)->GetTagByName("Make")->SetAsString("Cam");
  Bytes out;
  try {
    Save(info, source, out);
    FAIL();
  } catch (const EImgMeta& e) {
    EXPECT_STREQ(e.what(), "The EXIF data cannot be saved: no EXIF writer is available.");
  }
}

TEST_F(JpegExifSeam, ThumbnailOfTheStoreCounts) {
  TImgInfo info;
  EXPECT_FALSE(info.HasThumbnail());
  TExifData* data = info.CreateExifData(true);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(data->BigEndian);
  EXPECT_FALSE(info.HasExif());  // a store without tags is no EXIF
  const Bytes thumb = TJpegBuilder().Frame(8, 8).Scan().Get();
  TImgMemoryStream stream(thumb);
  data->LoadThumbnailFromStream(stream, -1, false);
  EXPECT_TRUE(info.HasThumbnail());
}

}  // namespace
