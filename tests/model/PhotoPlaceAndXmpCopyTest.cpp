// Photo copies change only what was asked: the GPS tags stay as the source
// has them unless the location was changed or cleared, and the date and GPS
// properties of an XMP packet follow the new time and place while every
// other byte of the packet stays. Checked with exiftool over every tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "PhotoCopyTestSupport.h"
#include "WriterTestUtil.h"
#include "exif/imgJpegSegments.h"
#include "exif/imgXmp.h"
#include "model/MP4Writing_Main.h"
#include "model/PhotoWriting.h"
#include "support/FakeHost.h"

using namespace writertest;

namespace {

const std::string kSample = std::string(VELTRANO_TEST_DATA) + "/samples/jpeg/DSCN0010.jpg";

// "[Group] Name" -> value(s) as `exiftool -a -G1 -s` lists them, and once
// more with -n (the numbers as stored, where the printed form rounds), without
// the groups that describe the file rather than its contents and without the
// thumbnail's offset, which moves with the EXIF layout (the proof compares
// the thumbnail's bytes).
using TTagListing = std::map<std::string, std::string>;

TTagListing AllTags(const std::string& name) {
  TTagListing tags;
  std::istringstream in(Shell("exiftool -a -G1 -s " + Quote(name)) +
                        Shell("exiftool -a -G1 -s -n " + Quote(name)));
  for (std::string line; std::getline(in, line);) {
    const size_t close = line.find(']');
    const size_t colon = line.find(" : ");
    if (line.empty() || line[0] != '[' || close == std::string::npos || colon == std::string::npos) continue;
    const std::string group = line.substr(0, close + 1);
    if (group == "[System]" || group == "[File]" || group == "[ExifTool]") continue;
    std::string tag = line.substr(close + 1, colon - close - 1);
    tag.erase(0, tag.find_first_not_of(' '));
    tag.erase(tag.find_last_not_of(' ') + 1);
    if (group == "[IFD1]" && tag == "ThumbnailOffset") continue;
    std::string& value = tags[group + " " + tag];
    value += (value.empty() ? "" : " | ") + line.substr(colon + 3);
  }
  return tags;
}

// The tags that differ between two listings (changed, added or gone).
std::set<std::string> Differing(const TTagListing& a, const TTagListing& b) {
  std::set<std::string> out;
  for (const auto& [k, v] : a)
    if (auto it = b.find(k); it == b.end() || it->second != v) out.insert(k);
  for (const auto& [k, v] : b)
    if (!a.count(k)) out.insert(k);
  return out;
}

std::string Joined(const std::set<std::string>& s) {
  std::string out;
  for (const auto& x : s) out += x + "\n";
  return out;
}

class PhotoPlaceAndXmpCopyTest : public TPhotoCopyFolderTest {
 protected:
  TMP4File& AddPhoto(const std::string& name) {
    return LoadAndAdd(name);
  }
  static void ClearLocation(TMP4File& f) {
    f.Geotag = TGeotag{};
    f.GeotagChanged = true;
  }
  std::string Errors() const {
    std::string out;
    for (const auto& l : host_.ErrorLog) out += l + "\n";
    return out;
  }
  // The sample photo with an XMP packet that holds dates, a place and a
  // title, as exiftool writes it (elements, padding before the trailer).
  void MakeXmpSource(const std::string& name) {
    fs::copy_file(kSample, Src(name));
    const std::string out = Shell(
        "exiftool -q -overwrite_original"
        " '-XMP-exif:DateTimeOriginal=2008:10:22 16:29:49+02:00'"
        " '-XMP-xmp:CreateDate=2008:10:22 16:29:49' '-XMP-xmp:ModifyDate=2008:10:22 16:29:49'"
        " '-XMP-photoshop:DateCreated=2008:10:22 16:29:49'"
        " -XMP-exif:GPSLatitude=43.467 -XMP-exif:GPSLongitude=-11.88"
        " -XMP-exif:GPSAltitude=123.4 -XMP-exif:GPSAltitudeRef=0"
        " -XMP-dc:Title=Tower " +
        Quote(Src(name)));
    ASSERT_EQ(out, "");
  }
};

// The GPS date and time stamps go with the time, under the GPS version that
// defines the date stamp (the sample states none); every other GPS tag, and so
// the place exiftool derives from them, is the source's.
const std::set<std::string> kTimeTags = {
    "[IFD0] ModifyDate",        "[ExifIFD] DateTimeOriginal", "[ExifIFD] CreateDate",
    "[GPS] GPSTimeStamp",       "[GPS] GPSDateStamp",         "[Composite] GPSDateTime",
    "[GPS] GPSVersionID"};

TEST_F(PhotoPlaceAndXmpCopyTest, TimeOnlyCopyKeepsEveryGpsPositionTag) {
  // The sample with an altitude but no altitude reference, as some cameras write it.
  fs::copy_file(kSample, Src("t.jpg"));
  ASSERT_EQ(Shell("exiftool -q -overwrite_original -GPSAltitude=35.7 -GPSAltitudeRef= " + Quote(Src("t.jpg"))),
            "");
  TMP4File& f = AddPhoto("t.jpg");
  ASSERT_TRUE(f.Geotag.Valid);  // the sample states a place
  SetNewTime(f, Utc(2021, 3, 4, 12, 34, 56), 1.0);
  ASSERT_TRUE(CopyPhoto(f)) << Errors();
  EXPECT_EQ(Joined(Differing(AllTags(Src("t.jpg")), AllTags(Out("t.jpg")))), Joined(kTimeTags));
}

// The XMP date properties as exiftool names them, and the GPS ones.
const std::set<std::string> kXmpDateTags = {"[XMP-exif] DateTimeOriginal", "[XMP-xmp] CreateDate",
                                            "[XMP-xmp] ModifyDate", "[XMP-photoshop] DateCreated"};

std::set<std::string> Union(std::set<std::string> a, const std::set<std::string>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// The XMP APP1 segments of JPEG bytes, each whole.
std::vector<Bytes> XmpSegmentsOf(const Bytes& jpeg) {
  std::vector<Bytes> out;
  TJpegLayout layout;
  if (!WalkJpegSegments(jpeg, layout)) return out;
  for (const TJpegSegment& s : layout.Segments)
    if (IsXmpSegment(jpeg, s))
      out.emplace_back(jpeg.begin() + s.Start, jpeg.begin() + s.Start + s.WholeLength());
  return out;
}

// The first place of `what` in the bytes, or npos.
size_t Find(const Bytes& bytes, const std::string& what) {
  const auto it = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
  return it == bytes.end() ? std::string::npos : size_t(it - bytes.begin());
}

TEST_F(PhotoPlaceAndXmpCopyTest, TimeOnlyCopyGivesTheXmpDatesTheNewTimeAndKeepsThePlace) {
  MakeXmpSource("x.jpg");
  TMP4File& f = AddPhoto("x.jpg");
  SetNewTime(f, Utc(2021, 3, 4, 12, 34, 56), 1.0);
  host_.Options["optcbDontShowProcessFinishedDialog"] = true;
  ProcessAllFiles();  // the write run, as the window starts it
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{});
  ASSERT_TRUE(f.CopyValidated);
  EXPECT_EQ(Joined(Differing(AllTags(Src("x.jpg")), AllTags(Out("x.jpg")))),
            Joined(Union(kTimeTags, kXmpDateTags)));
  // (the toolkit line names the exiftool version that made the source)
  EXPECT_EQ(Shell("exiftool -a -G1 -s -XMP:all --XMP-x:XMPToolkit " + Quote(Out("x.jpg"))),
            "[XMP-microsoft] RatingPercent                   : 0\n"
            "[XMP-dc]        Title                           : Tower\n"
            "[XMP-exif]      DateTimeOriginal                : 2021:03:04 13:34:56+01:00\n"
            "[XMP-exif]      GPSAltitude                     : 123.4 m\n"
            "[XMP-exif]      GPSAltitudeRef                  : Above Sea Level\n"
            "[XMP-exif]      GPSLatitude                     : 43 deg 28' 1.20\" N\n"
            "[XMP-exif]      GPSLongitude                    : 11 deg 52' 48.00\" W\n"
            "[XMP-photoshop] DateCreated                     : 2021:03:04 13:34:56+01:00\n"
            "[XMP-xmp]       CreateDate                      : 2021:03:04 13:34:56+01:00\n"
            "[XMP-xmp]       ModifyDate                      : 2021:03:04 13:34:56+01:00\n");
  // The packet keeps its length: the padding took up the longer dates.
  const auto before = XmpSegmentsOf(ReadFile(Src("x.jpg"))), after = XmpSegmentsOf(ReadFile(Out("x.jpg")));
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].size(), before[0].size());
}

TEST_F(PhotoPlaceAndXmpCopyTest, PlaceOnlyCopyRewritesTheXmpPlaceAndKeepsTheDates) {
  MakeXmpSource("p.jpg");
  TMP4File& f = AddPhoto("p.jpg");
  SetLocation(f, 40.5, -3.25, 100.0);
  ASSERT_TRUE(CopyPhoto(f)) << Errors();
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{});
  // North stays north and the altitude stays above the sea: those references
  // read the same. The position is written under GPS version 2.2.0.0 (the
  // sample states none).
  EXPECT_EQ(Joined(Differing(AllTags(Src("p.jpg")), AllTags(Out("p.jpg")))),
            Joined({"[Composite] GPSAltitude", "[Composite] GPSLatitude", "[Composite] GPSLongitude",
                    "[Composite] GPSPosition", "[GPS] GPSAltitude", "[GPS] GPSLatitude",
                    "[GPS] GPSLongitude", "[GPS] GPSLongitudeRef", "[GPS] GPSVersionID", "[XMP-exif] GPSAltitude",
                    "[XMP-exif] GPSLatitude", "[XMP-exif] GPSLongitude"}));
  EXPECT_EQ(Shell("exiftool -s -n -XMP-exif:GPSLatitude -XMP-exif:GPSLongitude -XMP-exif:GPSAltitude " +
                  Quote(Out("p.jpg"))),
            "GPSLatitude                     : 40.5\n"
            "GPSLongitude                    : -3.25\n"
            "GPSAltitude                     : 100\n");
}

TEST_F(PhotoPlaceAndXmpCopyTest, ClearedPlaceRemovesTheXmpPlace) {
  MakeXmpSource("c.jpg");
  TMP4File& f = AddPhoto("c.jpg");
  ClearLocation(f);
  ASSERT_TRUE(CopyPhoto(f)) << Errors();
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{});
  const TTagListing copy = AllTags(Out("c.jpg"));
  const std::set<std::string> gone = {
      "[Composite] GPSAltitude",  "[Composite] GPSLatitude",  "[Composite] GPSLongitude",
      "[Composite] GPSPosition",  "[Composite] GPSLatitudeRef", "[Composite] GPSLongitudeRef",
      "[GPS] GPSAltitudeRef",     "[GPS] GPSLatitude",        "[GPS] GPSLatitudeRef",
      "[GPS] GPSLongitude",       "[GPS] GPSLongitudeRef",    "[XMP-exif] GPSAltitude",
      "[XMP-exif] GPSAltitudeRef", "[XMP-exif] GPSLatitude",  "[XMP-exif] GPSLongitude"};
  EXPECT_EQ(Joined(Differing(AllTags(Src("c.jpg")), copy)), Joined(gone));
  for (const std::string& tag : gone) EXPECT_EQ(copy.count(tag), 0u) << tag;
}

TEST_F(PhotoPlaceAndXmpCopyTest, PacketThatDoesNotParseIsKeptAndLogged) {
  MakeXmpSource("u.jpg");
  Bytes bytes = ReadFile(Src("u.jpg"));
  const size_t at = Find(bytes, "</x:xmpmeta>");
  ASSERT_NE(at, std::string::npos);
  bytes[at + 11] = 'X';  // </x:xmpmetX>: the root element is not closed
  WriteFile(Src("u.jpg"), bytes);
  TMP4File& f = AddPhoto("u.jpg");
  SetNewTime(f, Utc(2021, 3, 4, 12, 34, 56), 1.0);
  ASSERT_TRUE(CopyPhoto(f)) << Errors();
  ASSERT_EQ(host_.ErrorLog.size(), 1u);
  EXPECT_EQ(host_.ErrorLog[0].rfind("u.jpg     XMP dates not updated: its XMP packet does not parse (", 0), 0u)
      << host_.ErrorLog[0];
  EXPECT_EQ(XmpSegmentsOf(ReadFile(Out("u.jpg"))), XmpSegmentsOf(bytes));  // byte for byte
  EXPECT_EQ(Shell("exiftool -s -n -EXIF:DateTimeOriginal " + Quote(Out("u.jpg"))),
            "DateTimeOriginal                : 2021:03:04 13:34:56\n");
}

// A packet written by another program: attributes of rdf:Description, under
// prefixes of its own for the same namespaces, made from bytes.
TEST_F(PhotoPlaceAndXmpCopyTest, AttributePropertiesUnderOtherPrefixesAreRewritten) {
  const std::string packet =
      "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
      "<rdf:Description rdf:about='' xmlns:e='http://ns.adobe.com/exif/1.0/'"
      " xmlns:xap='http://ns.adobe.com/xap/1.0/' xmlns:exif='http://example.com/not-exif/'\n"
      " e:DateTimeOriginal='2008-10-22T16:29:49' xap:CreateDate=\"2008-10-22T16:29:49\"\n"
      " exif:DateTimeOriginal='1999-01-01T00:00:00' e:GPSLatitude='43,28.02N' e:GPSLongitude='11,52.8W'/>\n"
      "</rdf:RDF></x:xmpmeta>\n" +
      std::string(200, ' ') + "\n<?xpacket end='w'?>";
  const std::string signature("http://ns.adobe.com/xap/1.0/\0", 29);
  const size_t length = 2 + signature.size() + packet.size();
  Bytes segment = {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)};
  segment.insert(segment.end(), signature.begin(), signature.end());
  segment.insert(segment.end(), packet.begin(), packet.end());
  Bytes bytes = ReadFile(kSample);
  TJpegLayout layout;
  ASSERT_TRUE(WalkJpegSegments(bytes, layout));
  const TJpegSegment& first = layout.Segments.front();  // the EXIF APP1
  ASSERT_TRUE(IsExifSegment(bytes, first));
  bytes.insert(bytes.begin() + first.Start + first.WholeLength(), segment.begin(), segment.end());
  WriteFile(Src("a.jpg"), bytes);

  TMP4File& f = AddPhoto("a.jpg");
  SetNewTime(f, Utc(2021, 3, 4, 12, 34, 56), -5.5);
  SetLocation(f, -33.8567844, 151.2152967, -2.0);
  ASSERT_TRUE(CopyPhoto(f)) << Errors();
  EXPECT_EQ(host_.ErrorLog, std::vector<std::string>{});
  EXPECT_EQ(Shell("exiftool -a -G1 -s -n -XMP:all " + Quote(Out("a.jpg"))),
            "[XMP-exif]      DateTimeOriginal                : 2021:03:04 07:04:56-05:30\n"
            "[XMP-xmp]       CreateDate                      : 2021:03:04 07:04:56-05:30\n"
            "[XMP-tmp0]      DateTimeOriginal                : 1999:01:01 00:00:00\n"
            "[XMP-exif]      GPSLatitude                     : -33.8567844\n"
            "[XMP-exif]      GPSLongitude                    : 151.2152967\n"
            // (the sample's own packet, which follows, holds neither dates nor a place)
            "[XMP-x]         XMPToolkit                      : Public XMP Toolkit Core 3.5\n"
            "[XMP-microsoft] RatingPercent                   : 0\n");
  // The attribute of the other namespace that shares the prefix text stays.
  const auto after = XmpSegmentsOf(ReadFile(Out("a.jpg")));
  ASSERT_EQ(after.size(), 2u);
  EXPECT_NE(Find(after[0], " exif:DateTimeOriginal='1999-01-01T00:00:00'"), std::string::npos);
  EXPECT_EQ(after[0].size(), segment.size());
}

// The proof reads the copy's packet: a date left old and a byte changed
// elsewhere in the packet are each refused.
TEST_F(PhotoPlaceAndXmpCopyTest, CopyWithAWrongXmpPacketIsRefused) {
  MakeXmpSource("d.jpg");
  TMP4File& f = AddPhoto("d.jpg");
  SetNewTime(f, Utc(2021, 3, 4, 12, 34, 56), 1.0);
  ASSERT_TRUE(CopyPhoto(f)) << Errors();
  const Bytes good = ReadFile(Out("d.jpg"));
  struct TDamage {
    std::string From, To, Error;
  } damages[] = {
      {"<xmp:CreateDate>2021-03-04T13:34:56+01:00", "<xmp:CreateDate>2008-10-22T16:29:49+02:00",
       "d.jpg     ERROR: XMP CreateDate (http://ns.adobe.com/xap/1.0/) not written correctly in the copy: "
       "\"2008-10-22T16:29:49+02:00\""},
      {">Tower<", ">Towel<",
       "d.jpg     ERROR: the XMP packet of the copy differs from the source's beyond the properties asked"},
  };
  for (const TDamage& d : damages) {
    SCOPED_TRACE(d.To);
    Bytes damaged = good;
    const size_t at = Find(damaged, d.From);
    ASSERT_NE(at, std::string::npos);
    std::copy(d.To.begin(), d.To.end(), damaged.begin() + long(at));
    WriteFile(Out("damaged.jpg"), damaged);
    host_.ErrorLog.clear();
    host_.SuccessLog.clear();
    EXPECT_FALSE(CheckPhotoCopy(f, Out("damaged.jpg")));
    EXPECT_EQ(host_.SuccessLog, std::vector<std::string>{});
    ASSERT_FALSE(host_.ErrorLog.empty());
    EXPECT_EQ(host_.ErrorLog[0], d.Error);
  }
}

}  // namespace
