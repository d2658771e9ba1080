// EXIF reading: agreement with exiftool on real photos, the IFD walk's
// rules, the maker-note frame and its registry, and hostile blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "ExifReadTestSupport.h"
#include "exif/imgExifData.h"
#include "exif/imgExifReadWrite.h"
#include "exif/imgMakerNotes.h"
#include "exif/imgMetadata.h"

using jpegtest::Bytes;
using exiftest::HasWarningWith;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> SamplePhotos() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(std::string(VELTRANO_TEST_DATA) + "/samples/jpeg")) {
    const std::string ext = e.path().extension().string();
    if (ext == ".jpg" || ext == ".jpeg") out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A photo whose EXIF data exiftool wrote: dates, GPS, texts, rationals.
std::string MakeExiftoolPhoto(const jpegtest::TTempDir& dir) {
  const std::string out = dir.File("made.jpg");
  jpegtest::RunCommand(
      "exiftool -q -q -all= -o " + jpegtest::Quote(out) +
      " -Make=Veltrano -Model='Test Cam' -DateTimeOriginal='2021:05:06 07:08:09'"
      " -CreateDate='2021:05:06 07:08:09' -ExposureTime=0.004 -FNumber=2.8 -ISO=200"
      " -GPSLatitude=48.8583 -GPSLatitudeRef=N -GPSLongitude=2.2945 -GPSLongitudeRef=E"
      " -GPSAltitude=35.5 -GPSAltitudeRef=0 -Artist='A. Person' -Orientation#=6 " +
      jpegtest::Quote(std::string(VELTRANO_TEST_DATA) + "/samples/jpeg/image01137.jpg"));
  return out;
}

void ExpectAgreesWithExiftool(const std::string& file) {
  SCOPED_TRACE(file);
  TImgInfo info;
  ASSERT_NO_THROW(info.LoadFromFile(file));
  const std::vector<exiftest::TToolTag> tool = exiftest::ExiftoolTags(file);
  if (tool.empty()) {  // a photo without EXIF data
    EXPECT_FALSE(info.HasExif());
    return;
  }
  ASSERT_TRUE(info.ExifData);
  int compared = 0;
  for (const exiftest::TToolTag& t : tool) {
    SCOPED_TRACE(t.Name);
    const uint16_t number = uint16_t(t.ID & 0xFFFF);
    // Offsets exiftool shows from the file start, and the maker note it decodes.
    if (number == 0x0201 || number == 0x0111 || number == 0x927C) continue;
    // Values exiftool converts even with -n: APEX values and GPS coordinates.
    if (t.ID == 0x87699201 || t.ID == 0x87699202 || t.ID == 0x87699205) continue;
    const bool gpsCoordinate = (t.ID >> 16) == 0x8825 &&
                               (number == 2 || number == 4 || number == 0x14 || number == 0x16);
    const TTag* tag = info.ExifData->FindTagByID(t.ID);
    ASSERT_NE(tag, nullptr) << std::hex << t.ID;
    if (tag->TagType == ttString) {
      EXPECT_EQ(exiftest::RawText(*tag), exiftest::ToolText(t.Value));
      ++compared;
    } else if (tag->TagType != ttUndefined) {
      std::vector<double> want;
      if (!exiftest::ToolNumbers(t.Value, want)) continue;  // shown as a text
      std::vector<double> got = exiftest::RawNumbers(*tag);
      if (gpsCoordinate && got.size() == 3) got = {got[0] + got[1] / 60 + got[2] / 3600};
      ASSERT_EQ(got.size(), want.size());
      for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6 * std::max(1.0, std::fabs(want[i])));
      ++compared;
    }
  }
  EXPECT_GT(compared, 3);
}

}  // namespace

TEST(ExifReadTest, TagsAgreeWithExiftoolOnSamplePhotos) {
  for (const std::string& file : SamplePhotos()) ExpectAgreesWithExiftool(file);
}

TEST(ExifReadTest, TagsAgreeWithExiftoolOnPhotoWrittenByExiftool) {
  jpegtest::TTempDir dir;
  const std::string file = MakeExiftoolPhoto(dir);
  ASSERT_TRUE(fs::exists(file));
  ExpectAgreesWithExiftool(file);
  TImgInfo info;
  info.LoadFromFile(file);
  EXPECT_NEAR(info.ExifData->GetGPSPosition(gcLatitude), 48.8583, 1e-6);
  EXPECT_NEAR(info.ExifData->GetGPSPosition(gcLongitude), 2.2945, 1e-6);
  EXPECT_EQ(info.ExifData->GetOrientation(), 6);
}

// ---------------------------------------------------------------------------
// Blocks built from bytes (little-endian unless said otherwise)

namespace {

struct TBlock {
  Bytes B;
  bool BigEndian = false;
  void U16(uint32_t v) {
    if (BigEndian) B.insert(B.end(), {uint8_t(v >> 8), uint8_t(v)});
    else B.insert(B.end(), {uint8_t(v), uint8_t(v >> 8)});
  }
  void U32(uint32_t v) {
    if (BigEndian) B.insert(B.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
    else B.insert(B.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
  }
  void Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
    U16(tag);
    U16(type);
    U32(count);
    U32(value);
  }
  void Entry(uint16_t tag, uint16_t type, uint32_t count, const Bytes& field) {
    U16(tag);
    U16(type);
    U32(count);
    Bytes f = field;
    f.resize(4, 0);
    B.insert(B.end(), f.begin(), f.end());
  }
  // "Exif\0\0" and the TIFF header with IFD0 at 8.
  static TBlock Start(bool bigEndian = false) {
    TBlock b;
    b.BigEndian = bigEndian;
    b.B = {'E', 'x', 'i', 'f', 0, 0};
    b.B.push_back(bigEndian ? 'M' : 'I');
    b.B.push_back(bigEndian ? 'M' : 'I');
    b.U16(42);
    b.U32(8);
    return b;
  }
  size_t Tiff() const { return B.size() - 6; }  // current offset from the TIFF header
};

// Loads a JPEG holding the block as its APP1 segment.
void LoadBlock(TImgInfo& info, const Bytes& app1) {
  jpegtest::TJpegBuilder jpeg;
  jpeg.Segment(0xE1, app1).Frame(8, 8).Scan();
  TImgMemoryStream stream(jpeg.Get());
  info.LoadFromStream(stream);
}

}  // namespace

TEST(ExifReadTest, HeaderChecks) {
  {
    TImgInfo info;
    TBlock b = TBlock::Start();
    b.B[5] = 1;  // "Exif\0\1": a damaged sixth byte still gives EXIF
    b.U16(1);
    b.Entry(0x0112, 3, 1, 6);
    b.U32(0);
    LoadBlock(info, b.B);
    ASSERT_TRUE(info.ExifData);
    EXPECT_EQ(info.ExifData->GetOrientation(), 6);
  }
  {
    TImgInfo info;
    TBlock b = TBlock::Start();
    b.B[4] = 1;  // "Exif\1\0"
    b.U16(0);
    b.U32(0);
    LoadBlock(info, b.B);
    EXPECT_FALSE(info.ExifData);
  }
  {
    TImgInfo info;
    TExifReader reader(info);
    TImgMemoryStream s(Bytes{'I', 'I', 43, 0, 8, 0, 0, 0});
    bool bigEndian = true;
    EXPECT_FALSE(reader.ReadTiffHeader(s, bigEndian));
    EXPECT_FALSE(bigEndian);
  }
}

TEST(ExifReadTest, ZeroEntriesAndTagZeroTypeZeroAreSkipped) {
  TImgInfo info;
  TBlock b = TBlock::Start();
  b.U16(4);
  b.Entry(0x0112, 3, 1, 6);        // Orientation
  b.Entry(0, 0, 0, 0u);            // all zeros: skipped
  b.Entry(0x0128, 3, 1, 2);        // ResolutionUnit
  b.Entry(0, 0, 1, 0u);            // tag 0, type 0: skipped
  b.U32(0);
  LoadBlock(info, b.B);
  ASSERT_TRUE(info.ExifData);
  EXPECT_EQ(info.ExifData->GetTagCount(), 2);
  EXPECT_EQ(info.ExifData->GetOrientation(), 6);
  EXPECT_NE(info.ExifData->FindTagByID(0x00010128), nullptr);

  TImgInfo second;
  TBlock c = TBlock::Start();
  c.U16(3);
  c.Entry(0x0112, 3, 1, 6);
  c.Entry(0, 0, 1, 0u);  // costs this entry alone
  c.Entry(0x0128, 3, 1, 2);
  c.U32(0);
  LoadBlock(second, c.B);
  EXPECT_EQ(second.ExifData->GetTagCount(), 2);
  EXPECT_NE(second.ExifData->FindTagByID(0x00010128), nullptr);
}

// One entry of a bad type costs that entry alone: the entries before and
// after it stand, and the warning names it.
TEST(ExifReadTest, BadTypeSkipsThatEntryAndUnknownTagsLoadUnnamed) {
  TImgInfo info;
  info.FileName = "x.jpg";
  TBlock b = TBlock::Start();
  b.U16(3);
  b.Entry(0x0112, 3, 1, 6);
  b.Entry(0x1234, 14, 1, 0u);
  b.Entry(0x0128, 3, 1, 2);
  b.U32(0);
  ASSERT_NO_THROW(LoadBlock(info, b.B));
  ASSERT_TRUE(info.ExifData);
  EXPECT_EQ(info.ExifData->FindTagByID(0x00011234), nullptr);
  ASSERT_NE(info.ExifData->FindTagByID(0x00010112), nullptr);
  EXPECT_EQ(info.ExifData->FindTagByID(0x00010112)->GetAsInteger(), 6);
  ASSERT_NE(info.ExifData->FindTagByID(0x00010128), nullptr);
  EXPECT_EQ(info.ExifData->FindTagByID(0x00010128)->GetAsInteger(), 2);
  EXPECT_TRUE(HasWarningWith(info, "Incorrect tag type 14: Index=2, TagID=$1234, File:\"x.jpg\""));

  TImgInfo unknown;
  TBlock c = TBlock::Start();
  c.U16(1);
  c.Entry(0x4321, 7, 3, Bytes{1, 2, 3, 4});
  c.U32(0);
  LoadBlock(unknown, c.B);
  const TTag* tag = unknown.ExifData->FindTagByID(0x00014321);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->Name, "");
  EXPECT_EQ(tag->RawData, (TBytes{1, 2, 3}));
}

// A directory cut short by the end of the block keeps the entries read.
TEST(ExifReadTest, DirectoryCutShortKeepsItsFirstEntries) {
  TImgInfo info;
  TBlock b = TBlock::Start();
  b.U16(5);  // five announced, two present
  b.Entry(0x0112, 3, 1, 6);
  b.Entry(0x0128, 3, 1, 2);
  ASSERT_NO_THROW(LoadBlock(info, b.B));
  ASSERT_TRUE(info.ExifData);
  EXPECT_NE(info.ExifData->FindTagByID(0x00010112), nullptr);
  EXPECT_NE(info.ExifData->FindTagByID(0x00010128), nullptr);
  EXPECT_TRUE(HasWarningWith(info, "Read incomplete IFD record"));
}

// Unknown tags of the types FLOAT, DOUBLE and IFD are kept with their bytes.
TEST(ExifReadTest, UnknownFloatTagIsKeptWithTheRest) {
  for (uint16_t type : {11, 12, 13}) {
    SCOPED_TRACE(type);
    TImgInfo info;
    TBlock b = TBlock::Start();
    b.U16(3);
    b.Entry(0x0112, 3, 1, 6);
    b.Entry(0x4321, type, 1, 50u);  // into the zeros after the directory
    b.Entry(0x0128, 3, 1, 2);
    b.U32(0);
    b.B.resize(b.B.size() + 16, 0);
    LoadBlock(info, b.B);
    ASSERT_TRUE(info.ExifData);
    const TTag* tag = info.ExifData->FindTagByID(0x00014321);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->TagType, type);
    EXPECT_EQ(tag->RawData.size(), type == 12 ? 8u : 4u);
    EXPECT_NE(info.ExifData->FindTagByID(0x00010128), nullptr);
  }
}

// IFD1 is read whatever its number of entries.
TEST(ExifReadTest, ThumbnailDirectoryWithManyEntriesIsRead) {
  for (int entries : {10, 11, 40}) {
    SCOPED_TRACE(entries);
    TImgInfo info;
    TBlock b = TBlock::Start();
    b.U16(1);
    b.Entry(0x0112, 3, 1, 1);
    b.U32(26);  // IFD1 right after
    b.U16(uint16_t(entries));
    const uint32_t thumbAt = uint32_t(26 + 2 + 12 * entries + 4);
    b.Entry(0x0103, 3, 1, 6);
    b.Entry(0x0201, 4, 1, thumbAt);
    b.Entry(0x0202, 4, 1, 18);
    for (int i = 3; i < entries; ++i) b.Entry(uint16_t(0x0300 + i), 3, 1, 0);
    b.U32(0);
    // An 8 x 8 JPEG: SOI, SOF0, EOI (18 bytes with a pad).
    b.B.insert(b.B.end(), {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0, 8, 0, 8, 1, 1, 0x11, 0, 0xFF,
                           0xD9, 0});
    LoadBlock(info, b.B);
    ASSERT_TRUE(info.ExifData);
    EXPECT_TRUE(info.ExifData->HasThumbnail());
    EXPECT_NE(info.ExifData->FindTagByID(0x00020300 + uint32_t(entries - 1)), nullptr);
    EXPECT_FALSE(HasWarningWith(info, "More thumbnail tags than expected."));
  }
}

// A count of zero is a tag that stands with no value.
TEST(ExifReadTest, CountZeroTagIsKept) {
  TImgInfo info;
  TBlock b = TBlock::Start();
  b.U16(2);
  b.Entry(0x010E, 2, 0, 0u);  // ImageDescription without text
  b.Entry(0x0112, 3, 1, 6);
  b.U32(0);
  LoadBlock(info, b.B);
  ASSERT_TRUE(info.ExifData);
  const TTag* tag = info.ExifData->FindTagByID(0x0001010E);
  ASSERT_NE(tag, nullptr);
  EXPECT_EQ(tag->Count, 0);
  EXPECT_EQ(tag->GetAsString(), "");
}

TEST(ExifReadTest, HostileBlocksLoadWithWarnings) {
  struct TCase {
    const char* Name;
    std::function<void(TBlock&)> Build;
    const char* Warning;
    size_t MaxWarnings = 2000;  // at most one per 12 bytes of the block
  };
  const std::vector<TCase> cases = {
      {"IFD0 points to itself",
       [](TBlock& b) {
         b.U16(2);
         b.Entry(0x0112, 3, 1, 6);
         b.Entry(0x8769, 4, 1, 8);  // ExifOffset -> IFD0
         b.U32(8);                  // next IFD -> IFD0
       },
       "referenced twice"},
      {"sub-directory cycle",
       [](TBlock& b) {
         b.U16(2);
         b.Entry(0x0112, 3, 1, 6);
         b.Entry(0x8769, 4, 1, 38);
         b.U32(0);
         b.U16(1);                   // EXIF at 38
         b.Entry(0xA005, 4, 1, 38);  // interoperability -> the EXIF directory
         b.U32(0);
       },
       "referenced twice"},
      {"huge count",
       [](TBlock& b) {
         b.U16(2);
         b.Entry(0x0112, 3, 1, 6);
         b.Entry(0x010E, 2, 0xFFFFFFF0u, 8);
         b.U32(0);
       },
       "lie outside the EXIF block"},
      {"offset outside the segment",
       [](TBlock& b) {
         b.U16(2);
         b.Entry(0x0112, 3, 1, 6);
         b.Entry(0x010F, 2, 20, 0x7FFFFFF0u);
         b.U32(0);
       },
       "lie outside the EXIF block"},
      {"maker note pointing outside",
       [](TBlock& b) {
         b.U16(2);
         b.Entry(0x0112, 3, 1, 6);
         b.Entry(0x8769, 4, 1, 38);
         b.U32(0);
         b.U16(1);
         b.Entry(0x927C, 7, 4000, 60);
         b.U32(0);
       },
       "lie outside the EXIF block"},
      {"directories starting inside one another",
       [](TBlock& b) {
         // Each sub-directory starts at its own entry: read from there the
         // entries are shifted by two bytes, and each directory runs to the
         // block's end.
         constexpr uint32_t n = 1500;
         b.U16(n);
         b.Entry(0x0112, 3, 1, 6);
         for (uint32_t i = 1; i < n; ++i) b.Entry(0x1500, 13, 1, 10 + 12 * i);
         b.U32(0);
       },
       "more entries than"},
      {"maker note entries repeated",
       [](TBlock& b) {
         // Each entry names the same small note, whose one entry has a bad
         // type: read once, it gives one warning.
         constexpr uint32_t n = 3000;
         b.U16(3);
         b.Entry(0x010F, 2, 9, 50);
         b.Entry(0x0112, 3, 1, 6);
         b.Entry(0x8769, 4, 1, 60);
         b.U32(0);
         for (const char c : std::string_view("FUJIFILM\0\0", 10)) b.B.push_back(uint8_t(c));
         b.U16(n);
         for (uint32_t i = 0; i < n; ++i) b.Entry(0x927C, 7, 18, 66 + 12 * n);
         b.U32(0);
         b.U16(1);
         b.Entry(0x1000, 14, 1, 0u);
         b.U32(0);
       },
       "Incorrect tag type 14", 10},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TImgInfo info;
    TBlock b = TBlock::Start();
    c.Build(b);
    ASSERT_NO_THROW(LoadBlock(info, b.B));
    ASSERT_TRUE(info.ExifData);
    EXPECT_EQ(info.ExifData->GetOrientation(), 6);
    EXPECT_TRUE(HasWarningWith(info, c.Warning)) << info.Warnings.size() << " warnings";
    EXPECT_LT(info.Warnings.size(), c.MaxWarnings);
  }
}

TEST(ExifReadTest, MutatedSamplesLoadWithoutCrash) {
  // Every 7th byte of each EXIF segment flipped in turn (a few hundred loads).
  for (const std::string& file : SamplePhotos()) {
    SCOPED_TRACE(file);
    const Bytes original = jpegtest::ReadFile(file);
    for (size_t at = 20; at < std::min<size_t>(original.size(), 1200); at += 37) {
      Bytes b = original;
      b[at] ^= 0xA5;
      TImgInfo info;
      TImgMemoryStream s(b);
      try {
        info.LoadFromStream(s);
      } catch (const EImgMeta&) {
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Maker-note frame

namespace {

int gCreated = 0;

class TThrowingReader : public TMakerNoteReader {
 public:
  using TMakerNoteReader::TMakerNoteReader;
  void BuildTagDefs(TImgStream&) override {
    ++gCreated;
    TagDefs.AddUShortTag(0x927C0001, "First", 1, "First");
  }
  bool ReadHeader(TImgStream& stream) override {
    uint8_t first = 0;
    stream.Read(&first, 1);
    if (first == 'X') throw std::runtime_error("broken note");
    stream.SetPosition(StartPos);
    return true;
  }
};

}  // namespace

TEST(ExifReadTest, MakerNoteFrameReadsAtValueOffsetAndTurnsErrorsIntoWarnings) {
  RegisterMakerNoteReader(&MakeMakerNoteReader<TThrowingReader>, "Testmake", "");
  auto build = [](uint8_t firstByte) {
    TBlock b = TBlock::Start();
    b.U16(2);
    b.Entry(0x010F, 2, 9, 38);  // Make
    b.Entry(0x8769, 4, 1, 48);
    b.U32(0);
    const char make[10] = "TESTMAKE";
    b.B.insert(b.B.end(), make, make + 10);  // at 38
    b.U16(2);                                // EXIF at 48
    b.Entry(0x9003, 2, 20, 78);
    b.Entry(0x927C, 7, 18, 98);
    b.U32(0);
    const char date[20] = "2020:01:02 03:04:05";
    b.B.insert(b.B.end(), date, date + 20);  // at 78
    // Note at 98: one entry (type 14 for 'X': an error) and next 0.
    TBlock note;
    note.U16(1);
    note.Entry(0x0001, 3, 1, 7);
    note.U32(0);
    if (firstByte == 'X') note.B[0] = 'X';
    b.B.insert(b.B.end(), note.B.begin(), note.B.end());
    return b.B;
  };
  {
    TImgInfo info;
    gCreated = 0;
    LoadBlock(info, build(1));
    EXPECT_EQ(gCreated, 1);
    const TTag* tag = info.ExifData->FindTagByID(0x927C0001);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->Name, "First");
    EXPECT_EQ(tag->GetAsInteger(), 7);
  }
  {
    TImgInfo info;
    ASSERT_NO_THROW(LoadBlock(info, build('X')));
    EXPECT_TRUE(HasWarningWith(info, "broken note"));
    EXPECT_NE(info.ExifData->FindTagByID(0x87699003), nullptr);  // the date stays
  }
  // A note of a make nobody registered: the frame reads nothing.
  EXPECT_EQ(FindMakerNoteReader("Nobody Inc.", "X"), -1);
}

TEST(ExifReadTest, RegistryMatching) {
  const std::vector<TReaderItem> saved = MakerNoteReaderList();
  // The standard readers are there from the first use on, each make once.
  for (const char* make : {"Canon", "CASIO", "EPSON", "FUJIFILM", "KONICA MINOLTA",
                           "NIKON CORPORATION", "NIKON", "OLYMPUS OPTICAL CO.,LTD",
                           "SANYO Electric Co.,Ltd."}) {
    SCOPED_TRACE(make);
    const int index = FindMakerNoteReader(make, "any model");
    ASSERT_GE(index, 0);
    EXPECT_NE(GetMakerNoteReaderClass(make, ""), &MakeMakerNoteReader<TMakerNoteReader>);
  }
  RegisterMakerNoteReader(&MakeMakerNoteReader<TMakerNoteReader>, "Nikon Corporation;Nikon", "");
  const size_t count = MakerNoteReaderList().size();
  const int nikon = FindMakerNoteReader("NIKON CORPORATION", "NIKON D70");
  ASSERT_GE(nikon, 0);
  EXPECT_EQ(FindMakerNoteReader("NIKON", ""), nikon);
  RegisterMakerNoteReader(&MakeMakerNoteReader<TThrowingReader>, "Nikon Corporation;Nikon", "");
  EXPECT_EQ(MakerNoteReaderList().size(), count);
  EXPECT_EQ(MakerNoteReaderList()[size_t(nikon)].ReaderClass,
            &MakeMakerNoteReader<TThrowingReader>);
  EXPECT_EQ(GetMakerNoteReaderClass("Pentax", ""), &MakeMakerNoteReader<TMakerNoteReader>);
  RegisterMakerNoteReader(&MakeMakerNoteReader<TMakerNoteReader>, "Modelmake", "M1");
  EXPECT_GE(FindMakerNoteReader("modelmake ltd", "m1"), 0);
  EXPECT_EQ(FindMakerNoteReader("modelmake ltd", "M2"), -1);
  MakerNoteReaderList() = saved;
}
