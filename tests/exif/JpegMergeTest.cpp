// Saving a JPEG: the new header segments, the kept segments, the image data,
// the safe replacement of the target, and the writer base.
#include <gtest/gtest.h>

#include <map>

#include "JpegTestSupport.h"
#include "exif/imgMetadata.h"

using namespace jpegtest;

namespace {

const Bytes kJfif = {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
// The explicit length of 29 takes in the NUL that ends the 28-character namespace text. Without it
// the string would stop at the last slash and the segment would lack its full signature. The
// extended signature below does the same with 34 characters and 35.
const std::string kXmp = std::string("http://ns.adobe.com/xap/1.0/", 29) + "<x:xmpmeta/>";
const std::string kExtendedXmp = std::string("http://ns.adobe.com/xmp/extension/", 35) + "0123";
// The six signature bytes are followed by an eight-byte big-endian TIFF header whose first
// directory offset is 8, which makes 14 bytes with no directory behind them.
const std::string kExif = std::string("Exif\0\0MM\0\x2A\0\0\0\x08", 14);
// One byte selects the table and 64 bytes are its entries, hence 65.
const Bytes kDqt(65, 1);
// One table byte, sixteen counts by code length and one symbol. The only count that is not zero is
// the second, so there is a single code of two bits.
const Bytes kDht = {0x00, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
// The length field holds 0x10, which is 16: it counts itself and the payload but not the marker,
// so the whole segment takes 18 bytes.
const Bytes kDefaultApp0 = {0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00,
                            0x01, 0x02, 0x01, 0x00, 0x48, 0x00, 0x48, 0x00, 0x00};

// Turns a failed save into its message so that tests can compare texts. A save that succeeds
// yields "(no error)", which matches none of the expected messages. Exceptions outside the
// EImgMeta family pass through and fail the test.
std::string SaveError(TImgInfo& info, const std::string& target, const std::string& image = {}) {
  try {
    info.SaveToFile(target, image);
  } catch (const EImgMeta& e) {
    return e.what();
  }
  return "(no error)";
}

// Source: every kind of segment the merge drops or keeps.
Bytes RichSource() {
  return TJpegBuilder()
      .Segment(0xE0, kJfif)
      .Segment(0xE1, kExif)
      .Segment(0xE1, kXmp)
      .Segment(0xE1, kExtendedXmp)
      .Segment(0xE1, "Other\0data")
      .Segment(0xE2, "ICC_PROFILE")
      .Segment(0xED, "Photoshop 3.0")
      .Segment(0xFE, "old comment")
      .Segment(0xDB, kDqt)
      .Raw({0x00, 0x00, 0x00})  // zero bytes between segments
      .Frame(16, 8)
      .Segment(0xC4, kDht)
      .Raw({0xFF, 0xD0})  // a marker without length outside the scan
      .Scan()
      .Raw({'t', 'r', 'a', 'i', 'l'})
      .Get();
}

TEST(JpegMerge, KeepsEveryOtherSegmentAndTheImageData) {
  TTempDir dir;
  const std::string source = dir.File("source.jpg"), target = dir.File("target.jpg");
  WriteFile(source, RichSource());
  TImgInfo info;
  info.LoadFromFile(source);
  EXPECT_EQ(info.Comment, "old comment");
  info.Comment = "new comment";
  // The empty image name makes the save take the image data from the file that was loaded.
  info.SaveToFile(target, "");
  const Bytes expected = TJpegBuilder()
                             .Segment(0xE0, kJfif)
                             .Segment(0xFE, "new comment")
                             .Segment(0xE1, kXmp)
                             .Segment(0xE1, kExtendedXmp)
                             .Segment(0xE1, "Other\0data")
                             .Segment(0xE2, "ICC_PROFILE")
                             .Segment(0xDB, kDqt)
                             .Frame(16, 8)
                             .Segment(0xC4, kDht)
                             .Raw({0xFF, 0xD0})
                             .Scan()
                             .Raw({'t', 'r', 'a', 'i', 'l'})
                             .Get();
  // The new comment stands directly behind the APP0, not at its old place near the tables. The
  // EXIF and 0xED segments and the three zero bytes are gone, while the marker without a length
  // and the bytes after the scan survive.
  EXPECT_EQ(ReadFile(target), expected);
  EXPECT_EQ(ReadFile(source), RichSource());  // the source is never changed
}

TEST(JpegMerge, DefaultApp0WhenTheSourceHadNone) {
  TTempDir dir;
  const std::string source = dir.File("s.jpg"), target = dir.File("t.jpg");
  WriteFile(source, TJpegBuilder().Frame(2, 2).Scan().Get());
  TImgInfo info;
  info.LoadFromFile(source);
  info.SaveToFile(target);
  const Bytes out = ReadFile(target);
  // Guards the iterator arithmetic below: two bytes for the start of image plus the 18 of the
  // default APP0.
  ASSERT_GE(out.size(), 20u);
  EXPECT_EQ(Bytes(out.begin() + 2, out.begin() + 20), kDefaultApp0);
  const Bytes sourceBytes = TJpegBuilder().Frame(2, 2).Scan().Get();
  // Apart from the inserted APP0 the copy has to equal the source, so the comparison skips 20
  // bytes of the output but only 2 of the source.
  EXPECT_EQ(Bytes(out.begin() + 20, out.end()), Bytes(sourceBytes.begin() + 2, sourceBytes.end()));
}

TEST(JpegMerge, ReplacesTheImageFileItself) {
  TTempDir dir;
  const std::string path = dir.File("same.jpg");
  WriteFile(path, TJpegBuilder().Segment(0xFE, "a").Frame(2, 2).Scan().Get());
  TImgInfo info;
  info.LoadFromFile(path);
  info.Comment = "b";
  // Source and target are one file here, so the image data must be read before the old content is
  // replaced. The reloaded width shows that the frame survived, the comment that the header is
  // new.
  info.SaveToFile(path);
  TImgInfo again;
  again.LoadFromFile(path);
  EXPECT_EQ(again.Comment, "b");
  EXPECT_EQ(again.ImgWidth, 2);
}

TEST(JpegMerge, DefectiveSourcesRaiseAndLeaveTheTargetAsItWas) {
  struct Case { std::string name; Bytes source; std::string message; };
  // Each source breaks at a different point of the segment walk: a byte other than 0xFF where a
  // marker is due, a file ending right after the marker, a length field of 1, and a length of 200
  // with only three bytes behind it.
  const Case cases[] = {
      {"marker", TJpegBuilder().Segment(0xFE, "x").Raw({0x12, 0x34, 0x56, 0x78}).Get(),
       "Defective JPEG structure: Segment marker ($FF) expected."},
      {"short header", TJpegBuilder().Segment(0xFE, "x").Raw({0xFF, 0xDB}).Get(),
       "Defective JPEG structure: Incomplete segment header"},
      {"length", TJpegBuilder().Segment(0xDB, Bytes{}, 1).Scan().Get(),
       "Defective JPEG structure: Segment length below 2 in segment $FFDB."},
      {"truncated segment", TJpegBuilder().Segment(0xDB, Bytes{1, 2, 3}, 200).Get(),
       "Read/write error in segment $FFDB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh folder for each case keeps the file count at the end of the loop body independent of
    // earlier cases.
    TTempDir dir;
    const std::string source = dir.File("s.jpg"), target = dir.File("t.jpg");
    WriteFile(source, c.source);
    WriteFile(target, Bytes{'o', 'l', 'd'});
    TImgInfo info;
    // Nothing is loaded in this test, so the format is set by hand and the defect is met while
    // saving, not while reading.
    info.ImgFormat = ifJpeg;
    EXPECT_EQ(SaveError(info, target, source), c.message);
    EXPECT_EQ(ReadFile(target), (Bytes{'o', 'l', 'd'}));
    // Only the source and the old target may be in the folder; a third entry would be a temporary
    // file left behind by the failed save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
  }
}

TEST(JpegMerge, CommentTooLargeForASegmentIsRefusedBeforeWriting) {
  TTempDir dir;
  const std::string source = dir.File("s.jpg"), target = dir.File("t.jpg");
  WriteFile(source, TJpegBuilder().Frame(2, 2).Scan().Get());
  WriteFile(target, Bytes{'o', 'l', 'd'});
  TImgInfo info;
  info.LoadFromFile(source);
  // The length field counts its own two bytes, so the limit of 65535 leaves 65533 for the text.
  info.Comment.assign(65534, 'c');  // with its length field: 65536 bytes
  try {
    info.SaveToFile(target);
    FAIL() << "no error";
  } catch (const EImgMetaWriter& e) {
    EXPECT_STREQ(e.what(), "Metadata segment too large: 65536 bytes, a JPEG segment holds at most 65535.");
  }
  EXPECT_EQ(ReadFile(target), (Bytes{'o', 'l', 'd'}));
  info.Comment.assign(65533, 'c');  // exactly fits
  info.SaveToFile(target);
  TImgInfo back;
  back.LoadFromFile(target);
  EXPECT_EQ(back.Comment.size(), 65533u);
}

TEST(JpegMerge, SaveErrors) {
  TTempDir dir;
  TImgInfo unlinked;
  EXPECT_EQ(SaveError(unlinked, dir.File("t.jpg")),
            "The metadata structure is not linked to an image. Specify the name of the file "
            "providing the image data.");
  EXPECT_EQ(SaveError(unlinked, dir.File("t.jpg"), dir.File("missing.jpg")),
            "File \"" + dir.File("missing.jpg") + "\" providing the image data does not exist.");
  WriteFile(dir.File("text.jpg"), Bytes{'h', 'i'});
  EXPECT_EQ(SaveError(unlinked, dir.File("t.jpg"), dir.File("text.jpg")),
            "The metadata structure cannot be saved because the file format of the receiving "
            "file is not known or not supported.");
  // A minimal little-endian TIFF: the header points to offset 8, where a directory with zero
  // entries and no successor follows.
  WriteFile(dir.File("image.tif"), Bytes{'I', 'I', 0x2A, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  TImgInfo tiff;
  tiff.LoadFromFile(dir.File("image.tif"));
  EXPECT_EQ(tiff.ImgFormat, ifTiff);
  EXPECT_EQ(SaveError(tiff, dir.File("t.jpg")), "Writing of TIFF files not yet implemented.");
  // None of the refused saves above may have created the target, not even as an empty file.
  EXPECT_FALSE(std::filesystem::exists(dir.File("t.jpg")));
  // A target in a folder that does not exist.
  WriteFile(dir.File("ok.jpg"), TJpegBuilder().Scan().Get());
  // Only a part of the message is checked. A save that wrongly succeeded would fail here too,
  // since "(no error)" does not contain it.
  EXPECT_NE(SaveError(unlinked, dir.File("no/such/t.jpg"), dir.File("ok.jpg")).find("Cannot write file"),
            std::string::npos);
}

// A writer of a test segment behind a length placeholder.
class TTestSegmentWriter : public TBasicMetadataWriter {
 public:
  // The size counts the body alone, without the marker and the length field.
  TTestSegmentWriter(TImgInfo& info, size_t size) : TBasicMetadataWriter(info), FSize(size) {}
  void WriteToStream(TImgStream& stream, TImgFormat format) override {
    // The base call stores the format in the writer; the test below reads it back from ImgFormat.
    TBasicMetadataWriter::WriteToStream(stream, format);
    // The start must be taken before the marker is written, because UpdateSegmentSize finds the
    // length field two bytes behind it.
    const int64_t start = stream.Position();
    const Bytes header = {0xFF, 0xEC, 0, 0};
    stream.Write(header.data(), 4);
    const Bytes body(FSize, 7);
    stream.Write(body.data(), int64_t(body.size()));
    UpdateSegmentSize(stream, start);
  }

 private:
  size_t FSize;
};

TEST(MetadataWriter, UpdateSegmentSize) {
  TImgInfo info;
  TImgMemoryStream stream;
  const Bytes lead = {1, 2, 3};
  stream.Write(lead.data(), 3);
  TTestSegmentWriter writer(info, 5);
  writer.WriteToStream(stream, ifJpeg);
  EXPECT_EQ(writer.ImgFormat, ifJpeg);
  // The segment starts at 3 and the stream ends at 12, so the length is 12 - 3 - 2 = 7, stored
  // high byte first. The leading bytes show that the start is not assumed to be zero.
  EXPECT_EQ(stream.Bytes(), (Bytes{1, 2, 3, 0xFF, 0xEC, 0x00, 0x07, 7, 7, 7, 7, 7}));
  // After patching the length the position must be back at the end, or the next write would
  // overwrite the segment.
  EXPECT_EQ(stream.Position(), stream.Size());
  TImgMemoryStream big;
  TTestSegmentWriter tooBig(info, 65534);  // length field and body: 65536
  EXPECT_THROW(tooBig.WriteToStream(big, ifJpeg), EImgMetaWriter);
  TImgMemoryStream fits;
  TTestSegmentWriter largest(info, 65533);
  largest.WriteToStream(fits, ifJpeg);
  // The largest length, 65535, fills both bytes of the field.
  EXPECT_EQ(fits.Bytes()[2], 0xFF);
  EXPECT_EQ(fits.Bytes()[3], 0xFF);
  TImgMemoryStream untouched;
  untouched.Write(lead.data(), 3);
  // A negative start means there is no segment to patch, and the stream stays as it is.
  writer.UpdateSegmentSize(untouched, -1);
  EXPECT_EQ(untouched.Bytes(), lead);
  TBasicMetadataReader reader(info);
  EXPECT_THROW(reader.Error("x"), EImgMetaReader);
  reader.AddWarning("w");
  EXPECT_EQ(info.GetWarnings(), "w\n");
}

// Every sample photo saved again: the scan and everything after it, the
// XMP and the other kept segments are the source's bytes; exiftool reads the
// same XMP from the copy.
TEST(JpegMerge, SamplePhotosKeepImageDataAndXmp) {
  TTempDir dir;
  const std::string folder = std::string(VELTRANO_TEST_DATA) + "/samples/jpeg/";
  std::vector<std::pair<std::string, std::string>> xmpPairs;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".jpg" && ext != ".jpeg") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const std::string copy = dir.File(name);
    TImgInfo info;
    // A sample that fails to load or save is reported and skipped, so the remaining photos are
    // still tested.
    try {
      info.LoadFromFile(entry.path().string());
      info.SaveToFile(copy);
    } catch (const EImgMeta& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    const std::vector<TSeg> in = Split(ReadFile(entry.path().string()));
    const std::vector<TSeg> out = Split(ReadFile(copy));
    ASSERT_FALSE(in.empty());
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().Type, 0xDA);
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole scan.
    EXPECT_TRUE(in.back().Whole == out.back().Whole) << "scan data differ";
    // The kept segments, in their order.
    auto kept = [](const std::vector<TSeg>& segs, bool source) {
      std::vector<Bytes> k;
      for (const TSeg& s : segs) {
        // Whole begins with the marker and length, four bytes, so the signature lies at offsets 4
        // to 9. The size test must come first to keep the comparison within the segment.
        const bool exif = s.Type == 0xE1 && s.Whole.size() >= 10 &&
                          std::equal(s.Whole.begin() + 4, s.Whole.begin() + 10, "Exif\0\0");
        // These types are written anew or dropped by a save, so they are left out on both sides.
        // What remains must match in content and order.
        if (s.Type == 0xE0 || s.Type == 0xED || s.Type == 0xFE || exif) continue;
        (void)source;
        k.push_back(s.Whole);
      }
      return k;
    };
    EXPECT_TRUE(kept(in, true) == kept(out, false));
    bool hasXmp = false;
    for (const TSeg& s : in)
      hasXmp |= s.Type == 0xE1 && s.Whole.size() > 33 &&
                std::string(s.Whole.begin() + 4, s.Whole.begin() + 33) ==
                    std::string("http://ns.adobe.com/xap/1.0/", 29);
    if (hasXmp) xmpPairs.emplace_back(entry.path().string(), copy);
  }
  // Keeps the test from passing with hardly any XMP to compare. It also ensures several files on
  // the command line, which exiftool needs to print its section headers.
  ASSERT_GE(xmpPairs.size(), 3u);
  std::string files;
  for (const auto& [source, copy] : xmpPairs) files += " " + Quote(source) + " " + Quote(copy);
  const std::string out = RunCommand("exiftool -a -s -XMP:all" + files);
  // Sections start with "======== name"; pair each source with its copy.
  std::map<std::string, std::string> sections;
  std::string current;
  size_t start = 0;
  // Takes the output line by line; text after the last line break is ignored.
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start);
    // The header prefix is nine characters long, and the rest of the line is the file name used as
    // key. The closing summary line is skipped because it would otherwise be added to the last
    // file's section and spoil that comparison.
    if (line.rfind("======== ", 0) == 0)
      current = line.substr(9);
    else if (line.find("image files read") == std::string::npos)
      sections[current] += line + "\n";
  }
  for (const auto& [source, copy] : xmpPairs) {
    SCOPED_TRACE(source);
    // Looking up an unknown name creates an empty section, so two missing sections would compare
    // equal without this check.
    EXPECT_FALSE(sections[source].empty());
    EXPECT_EQ(sections[source], sections[copy]);
  }
}

}  // namespace
