// The JPEG segment walk of TImgInfo: sizes, comments, JFIF data, fill bytes,
// markers without a length, defective lengths, truncated segments.
#include <gtest/gtest.h>

#include "JpegTestSupport.h"
#include "exif/imgMetadata.h"

using namespace jpegtest;

namespace {

void Load(TImgInfo& info, const Bytes& bytes) {
  TImgMemoryStream stream(bytes);
  info.LoadFromStream(stream);
}

const Bytes kJfif = {'J', 'F', 'I', 'F', 0, 1, 2, 1, 0, 72, 0, 72, 0, 0};

TEST(JpegWalk, SizeCommentAndJfif) {
  const Bytes jpeg =
      TJpegBuilder().Segment(0xE0, kJfif).Segment(0xFE, "hello").Frame(640, 480).Scan().Get();
  TImgInfo info;
  Load(info, jpeg);
  EXPECT_EQ(info.ImgFormat, ifJpeg);
  EXPECT_EQ(info.ImgWidth, 640);
  EXPECT_EQ(info.ImgHeight, 480);
  EXPECT_EQ(info.Comment, "hello");
  EXPECT_EQ(info.JfifSegment, kJfif);
  EXPECT_FALSE(info.App0WithExif);  // APP0 but no EXIF
  EXPECT_FALSE(info.HasExif());
}

TEST(JpegWalk, JfifOfAnotherMajorVersionEndsTheLoad) {
  Bytes v2 = kJfif;
  v2[5] = 2;
  TImgInfo info;
  info.App0WithExif = true;  // kept: the walk did not reach its end
  Load(info, TJpegBuilder().Segment(0xE0, v2).Segment(0xFE, "x").Frame(10, 20).Scan().Get());
  EXPECT_EQ(info.Comment, "");
  EXPECT_EQ(info.ImgWidth, 0);
  EXPECT_TRUE(info.App0WithExif);
}

TEST(JpegWalk, JfxxThumbnailKept) {
  TImgInfo info;
  Load(info, TJpegBuilder().Segment(0xE0, Bytes{'J', 'F', 'X', 'X', 0, 0x10, 0xAA, 0xBB}).Scan().Get());
  EXPECT_EQ(info.JfxxThumbnail, (Bytes{0xAA, 0xBB}));
  EXPECT_TRUE(info.HasThumbnail());
  TImgInfo shortJfxx;
  Load(shortJfxx, TJpegBuilder().Segment(0xE0, Bytes{'J', 'F', 'X', 'X', 0}).Scan().Get());
  EXPECT_TRUE(shortJfxx.JfxxThumbnail.empty());
}

TEST(JpegWalk, FillBytesAndMarkersWithoutLength) {
  const Bytes jpeg = TJpegBuilder()
                         .Raw({0xFF, 0xFF, 0xFF})    // fill bytes before a marker
                         .Segment(0xFE, "first")
                         .Raw({0xFF, 0xD0, 0xFF, 0x01, 0xFF, 0xD7})  // no length fields
                         .Raw({0xFF, 0xFF})
                         .Raw({0x00, 0x00, 0x00})  // zero padding between segments
                         .Frame(33, 44)
                         .Scan()
                         .Get();
  TImgInfo info;
  Load(info, jpeg);
  EXPECT_EQ(info.Comment, "first");
  EXPECT_EQ(info.ImgWidth, 33);
  EXPECT_EQ(info.ImgHeight, 44);
}

TEST(JpegWalk, LengthBelowTwoIsDefective) {
  for (int declared : {0, 1}) {
    SCOPED_TRACE(declared);
    TImgInfo info;
    try {
      Load(info, TJpegBuilder().Segment(0xE1, Bytes{}, declared).Scan().Get());
      FAIL() << "no error";
    } catch (const EImgMeta& e) {
      EXPECT_EQ(std::string(e.what()), "Defective JPEG structure: Segment length below 2 in segment $FFE1.");
    }
  }
}

TEST(JpegWalk, TruncatedSegmentsReadOnlyWhatExists) {
  // A comment that says 1000 bytes but the file ends after 5.
  TImgInfo info;
  Load(info, TJpegBuilder().Segment(0xFE, "abcde", 1002).Get());
  EXPECT_EQ(info.Comment, "abcde");
  // A SOF0 cut after its height: the width reads as zero.
  TImgInfo frame;
  Load(frame, TJpegBuilder().Segment(0xC0, Bytes{8, 0x01, 0x02}, 17).Get());
  EXPECT_EQ(frame.ImgHeight, 0x0102);
  EXPECT_EQ(frame.ImgWidth, 0);
  // A length field cut in half.
  TImgInfo half;
  Load(half, TJpegBuilder().Raw({0xFF, 0xFE, 0x00}).Get());
  EXPECT_EQ(half.Comment, "");
}

TEST(JpegWalk, CommentsOnlyWhenAsked) {
  const Bytes jpeg = TJpegBuilder().Segment(0xFE, "one").Segment(0xFE, "two").Scan().Get();
  TImgInfo info;
  Load(info, jpeg);
  EXPECT_EQ(info.Comment, "two");  // a later comment replaces the first
  TImgInfo noComments;
  noComments.MetadataKinds = mdkExif;
  Load(noComments, jpeg);
  EXPECT_EQ(noComments.Comment, "");
}

TEST(JpegWalk, FormatDetection) {
  struct Case { Bytes bytes; TImgFormat format; };
  const Case cases[] = {
      {{0xFF, 0xD8, 0xFF}, ifJpeg},
      {{'I', 'I', 0x2A, 0x00, 8, 0, 0, 0}, ifTiff},
      {{'M', 'M', 0x00, 0x2A, 0, 0, 0, 8}, ifTiff},
      {{'I', 'I', 0x00, 0x2A}, ifUnknown},
      {{0xFF}, ifUnknown},
      {{}, ifUnknown},
  };
  for (const Case& c : cases) {
    TImgMemoryStream s(c.bytes);
    EXPECT_EQ(TImgInfo::DetectImageFormat(s), c.format);
    EXPECT_EQ(s.Position(), 0);
  }
  TImgInfo info;
  TImgMemoryStream png(Bytes{0x89, 'P', 'N', 'G'});
  try {
    info.LoadFromStream(png);
    FAIL();
  } catch (const EImgMeta& e) {
    EXPECT_STREQ(e.what(), "Unknown image format.");
  }
}

TEST(JpegWalk, MissingFile) {
  TImgInfo info;
  try {
    info.LoadFromFile("/nonexistent/photo.jpg");
    FAIL();
  } catch (const EImgMeta& e) {
    EXPECT_STREQ(e.what(), "File \"/nonexistent/photo.jpg\" not found.");
  }
}

TEST(JpegWalk, FileInfo) {
  TTempDir dir;
  const std::string path = dir.File("a.jpg");
  WriteFile(path, TJpegBuilder().Frame(1, 2).Scan().Get());
  TImgInfo info;
  info.LoadFromFile(path);
  EXPECT_EQ(info.FileName, path);
  EXPECT_EQ(info.FileSize, int64_t(TJpegBuilder().Frame(1, 2).Scan().Get().size()));
  EXPECT_GT(info.FileDate, 40000.0);  // a day count of this century
}

TEST(JpegWalk, WarningsAreTakenOnce) {
  TImgInfo info;
  info.Warnings = {"one", "two"};
  EXPECT_TRUE(info.HasWarnings());
  EXPECT_EQ(info.GetWarnings(), "one\ntwo\n");
  EXPECT_EQ(info.GetWarnings(), "");
  EXPECT_FALSE(info.HasWarnings());
}

// The sample photos: the pixel size of the frame and the comment
// agree with exiftool (one exiftool run for the whole folder).
TEST(JpegWalk, SamplePhotosAgreeWithExiftool) {
  const std::string folder = std::string(VELTRANO_TEST_DATA) + "/samples/jpeg/";
  const std::string out = RunCommand(
      "exiftool -T -n -FileName -File:ImageWidth -File:ImageHeight -EncodingProcess "
      "-File:Comment -ext jpg -ext jpeg " + Quote(folder));
  int checked = 0;
  size_t lineStart = 0;
  for (size_t end; (end = out.find('\n', lineStart)) != std::string::npos; lineStart = end + 1) {
    const std::string line = out.substr(lineStart, end - lineStart);
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    ASSERT_EQ(fields.size(), 5u) << line;
    SCOPED_TRACE(fields[0]);
    TImgInfo info;
    try {
      info.LoadFromFile(folder + fields[0]);
    } catch (const EImgMeta& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    // Any start-of-frame segment gives the size (exiftool's EncodingProcess
    // names which one the photo has).
    EXPECT_EQ(info.ImgWidth, std::stoi(fields[1]));
    EXPECT_EQ(info.ImgHeight, std::stoi(fields[2]));
    EXPECT_EQ(info.Comment, fields[4] == "-" ? "" : fields[4]);
    ++checked;
  }
  EXPECT_GE(checked, 15);
}

}  // namespace
