// Copies of odd but real files, checked as a stranger reads them: ffmpeg
// decodes the copy without a word and finds the source's streams, packet for
// packet, in the same order; exiftool reads the same tags except those asked
// to change; our own reader finds the new times and location.
#include <functional>

#include "WriterStrangerUtil.h"
#include "model/MP4Writing_Main.h"
#include "model/VideoTime.h"

namespace {

using namespace writertest;

const std::string kData = VELTRANO_TEST_DATA;

// A new meta box (for the creation-date or the location key) brings its
// handler's tags.
const std::vector<std::string> kTimeTags = {"CreateDate", "ModifyDate", "CreationDate", "ContentCreateDate",
                                            "HandlerType"};
// TagChanges looks for these as substrings of the tag name after its group, so "GPS" excuses
// GPSLatitude and GPSPosition alike, in whichever group they stand.
const std::vector<std::string> kPlaceTags = {"GPS", "Location", "HandlerType"};

// The suite list fills this by position, so the order of the fields matters. A refusal turns the
// expectation round: the copy must then fail with that text in its error line.
struct StrangerCase {
  const char* name;
  const char* base;                       // file in tests/data, or "" for a made one
  std::function<Bytes(const Bytes&)> make;  // the source's bytes from the base
  bool changeTime = false;
  bool changePlace = false;
  const char* refusal = nullptr;          // part of the error line of a refused copy
  // Runs last, only for an accepted copy, and may be null. src is the file as loaded before the
  // copy with the requested changes set on it, so src.NewTime is the time asked for.
  std::function<void(const TMP4File& src, const TMP4File& copy)> check;
};

class WriterStrangerTest : public ::testing::TestWithParam<StrangerCase> {
 protected:
  TTempDir dir_;
  TFakeHost host_;
  // Declared after host_ because it is built from it; members are destroyed in reverse, so the
  // scope ends while the host still lives.
  TScopedHost scope_{host_};
};

// The exiftool check spells the same moment out as text, so the two must change together.
const double kNewTime = Utc(2022, 7, 8, 9, 10, 11);

TEST_P(WriterStrangerTest, CopyPlaysAndHoldsAllOrIsRefused) {
  const StrangerCase& c = GetParam();
  const std::string ext = std::string(c.base).substr(std::string(c.base).rfind('.'));
  const std::string src = dir_ / ("source" + ext), dest = dir_ / ("copy" + ext);
  WriteFile(src, c.make(ReadFile(kData + "/" + c.base)));
  // Had ffmpeg complained about the source already, its complaints about the copy would prove
  // nothing.
  ASSERT_EQ(FfmpegErrors(src), "") << "the fixture itself";
  // Taken before the file is loaded, so that a write by the reader shows as well as one by the
  // copier.
  const std::string sourceHash = Sha256(src);
  auto f = LoadVideo(src);
  ASSERT_TRUE(f);
  f->DestName = dest;
  if (c.changeTime) {
    f->NewTime.Value = kNewTime;
    f->NewTime.Valid = true;
    f->TimeChanged = true;
  }
  if (c.changePlace) {
    f->Geotag = TextToGeotag("+48.8584+002.2945/");
    f->GeotagChanged = true;
    ASSERT_TRUE(f->Geotag.Valid);
  }
  const bool ok = CopyVideo(*f);
  // This and the count of files stand before the refusal branch, so they hold for refused copies
  // too: source and copy make 2 names, a refusal leaves the source alone.
  EXPECT_EQ(Sha256(src), sourceHash);
  EXPECT_EQ(dir_.Names().size(), ok ? 2u : 1u) << "no temporary file stays";
  if (c.refusal) {
    ASSERT_FALSE(ok);
    ASSERT_EQ(host_.ErrorLog.size(), 1u);
    EXPECT_NE(host_.ErrorLog[0].find(c.refusal), std::string::npos) << host_.ErrorLog[0];
    return;
  }
  ASSERT_TRUE(ok) << (host_.ErrorLog.empty() ? "" : host_.ErrorLog[0]);
  EXPECT_EQ(FfmpegErrors(dest), "");
  const auto a = FrameHashes(src), b = FrameHashes(dest);
  // Two failed ffmpeg runs would give two empty lists, which compare equal.
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  std::vector<std::string> allowed;
  if (c.changeTime) allowed.insert(allowed.end(), kTimeTags.begin(), kTimeTags.end());
  if (c.changePlace) allowed.insert(allowed.end(), kPlaceTags.begin(), kPlaceTags.end());
  auto ta = ExifTags(src), tb = ExifTags(dest);
  // Excused tags leave both maps, so one that only the copy has, such as a new HandlerType, does
  // no harm. With no change asked for, allowed is empty and every tag must agree.
  for (auto* m : {&ta, &tb})
    for (auto it = m->begin(); it != m->end();) it = TagChanges(it->first, allowed) ? m->erase(it) : std::next(it);
  EXPECT_EQ(ta, tb);
  auto copy = LoadVideo(dest);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->SizeMatches);
  if (c.changeTime) {
    EXPECT_EQ(MP4TimeSeconds(copy->TimeTub.GetTime(kTimeHeader).Value, 1), MP4TimeSeconds(kNewTime, 1));
    EXPECT_NE(Shell("exiftool -s3 -QuickTime:CreateDate " + Quote(dest)).find("2022:07:08 09:10:11"),
              std::string::npos);
  }
  if (c.changePlace) {
    EXPECT_NEAR(copy->Geotag.Lat, 48.8584, 1e-4);
  }
  if (c.check) c.check(*f, *copy);
}

// ---- The fixtures ----

Bytes Same(const Bytes& b) { return b; }

// Gives the header boxes the 64-bit size form, which starts the payload 8 bytes later. With 100
// bytes of payload the size field holds 1 and the long size 116, where the short form says 108.
Bytes LargeHeaders(const Bytes& b) {
  TFileBoxes f(b);
  f.Moov.ForEach([](TNode& n) {
    if (n.Type == "mvhd" || n.Type == "tkhd" || n.Type == "mdhd") n.Large = true;
  });
  return f.Build();
}

Bytes OddChildBeforeTracks(const Bytes& b) {
  TFileBoxes f(b);
  auto& ch = f.Moov.Children;
  // The literal is split because a hex escape takes all hex digits that follow: "\x02ab" would be
  // a single escape.
  ch.insert(ch.begin() + 1, Leaf(std::string("\x01\x02" "ab", 4), Bytes(12, 7)));
  return f.Build();
}

// A udta whose first child has an odd type: the items after it are carried.
Bytes OddChildInUdta(const Bytes& b) {
  TFileBoxes f(b);
  // The base must have a udta of its own; Find gives null otherwise, and nothing here makes one.
  TNode* udta = f.Moov.Find("udta");
  Bytes cmt;
  BE(cmt, 5, 2);
  BE(cmt, 0x55C4, 2);
  Chars(cmt, "hello");
  udta->Children.insert(udta->Children.begin(), Leaf("\xA9" "cmt", cmt));
  // Also put at the front, so it ends up before the text item just inserted, and the base's own
  // items follow both.
  udta->Children.insert(udta->Children.begin(), Leaf(std::string("\x01\x02" "cd", 4), Bytes(12, 9)));
  return f.Build();
}

// A size of 0 says that the box runs to the end of what holds it, so only the last child can carry
// it.
Bytes LastTrackSizeZero(const Bytes& b) {
  TFileBoxes f(b);
  auto& ch = f.Moov.Children;
  // The last trak moved to the end of the moov, its size field 0.
  auto last = std::find_if(ch.rbegin(), ch.rend(), [](const TNode& n) { return n.Type == "trak"; });
  TNode trak = *last;
  // base() of a reverse iterator points one past its element, hence the step. In mvhd, trak, trak,
  // udta the last trak is index 2: last.base() is index 3, next(last).base() is 2. The trak is
  // copied first because erase destroys it.
  ch.erase(std::next(last).base());
  trak.SizeZero = true;
  ch.push_back(trak);
  return f.Build();
}

Bytes CoversAndFreeform(const Bytes& b) {
  TFileBoxes f(b);
  // The process id keeps test processes running at the same time from sharing the picture file.
  const std::string jpeg = ::testing::TempDir() + "/veltrano-cover-" + std::to_string(::getpid()) + ".jpg";
  auto cover = [&](const char* color) {
    Shell(std::string("ffmpeg -nostdin -v error -y -f lavfi -i color=") + color + ":s=16x16 -frames:v 1 " + Quote(jpeg));
    Bytes b = ReadFile(jpeg);
    ::unlink(jpeg.c_str());
    return b;
  };
  const Bytes jpegA = cover("red"), jpegB = cover("blue");
  // Two data boxes in one covr make two covers. Type 13 marks JPEG, type 1 UTF-8 text; a "----"
  // item names its key through mean and name.
  Bytes ilst = Box("ilst", Cat({Box("covr", Cat({DataBox(13, jpegA), DataBox(13, jpegB)})),
                                Box("\xA9nam", DataBox(1, Text("Two covers"))),
                                Box("----", Cat({FullBox("mean", Text("com.apple.iTunes")),
                                                 FullBox("name", Text("MYTAG")), DataBox(1, Text("hello"))}))}));
  Bytes meta = FullBox("meta", Cat({MdirHdlr(), ilst}));
  f.Moov.Children.erase(std::remove_if(f.Moov.Children.begin(), f.Moov.Children.end(),
                                       [](const TNode& n) { return n.Type == "udta"; }),
                        f.Moov.Children.end());
  // Leaf boxes get their header in Build, so the 8 bytes that FullBox wrote are cut off; the 4
  // bytes of version and flags stay in the payload.
  f.Moov.Children.push_back(Node("udta", {Leaf("meta", Bytes(meta.begin() + 8, meta.end()))}));
  return f.Build();
}

Bytes WithLoci(const Bytes& b) {
  TFileBoxes f(b);
  UdtaOf(f).Children.push_back(Leaf("loci", LociPayload()));
  return f.Build();
}

Bytes WithDay(const Bytes& b) {
  TFileBoxes f(b);
  Bytes day;
  const std::string text = "2019-05-06T07:08:09+0200";
  // The length counts the text alone: 24 here, in a payload of 28 bytes.
  BE(day, text.size(), 2);
  BE(day, 0x55C4, 2);
  Chars(day, text);
  TNode& udta = UdtaOf(f);
  udta.Children.insert(udta.Children.begin(), Leaf("\xA9" "day", day));
  return f.Build();
}

Bytes Co64(const Bytes& b) {
  TFileBoxes f(b);
  f.Moov.ForEach([](TNode& n) {
    if (n.Type != "stco") return;
    Bytes p(n.Payload.begin(), n.Payload.begin() + 8);
    // The first 8 bytes, version, flags and entry count, stay as they are; each entry grows from 4
    // to 8 bytes. Three offsets turn 20 bytes of payload into 32.
    for (size_t at = 8; at + 4 <= n.Payload.size(); at += 4) BE(p, ReadBEAt(n.Payload, at, 4), 8);
    n.Type = "co64";
    n.Payload = p;
  });
  // Build shifts only stco entries, so this fixture needs a base whose moov comes last.
  return f.Build();  // the moov stands after the media: offsets stay
}

Bytes Fragmented(const Bytes& b) {
  return RewrittenByFfmpeg(b, "-map 0 -c copy -movflags frag_keyframe+empty_moov", ".mp4");
}

// Bytes 4 to 11 of the payload hold the creation and modification times, 4 bytes each, only in
// version 0 boxes; version 1 has 8-byte times.
Bytes ZeroTimes(const Bytes& b) {
  TFileBoxes f(b);
  f.Moov.ForEach([](TNode& n) {
    if (n.Type == "mvhd" || n.Type == "tkhd" || n.Type == "mdhd")
      std::fill(n.Payload.begin() + 4, n.Payload.begin() + 12, 0);  // version 0 times
  });
  return f.Build();
}

// Gives the first item of that name as raw bytes, with the length taken from Size(). "(none)"
// tells a missing item from an empty one.
std::string UdtaText(const TMP4File& f, const std::string& name) {
  for (const auto& u : f.UdtaItems)
    if (u->Name == name) return std::string(reinterpret_cast<const char*>(u->Value.Data()), size_t(u->Value.Size()));
  return "(none)";
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, WriterStrangerTest,
    ::testing::Values(
        StrangerCase{"largeHeaders", "h264_aac.mp4", LargeHeaders, true, false, nullptr,
                     [](const TMP4File&, const TMP4File& copy) {
                       for (const auto& t : copy.ExtraTimes)
                         if (t->Time.Label.find("-crea") != std::string::npos) {
                           EXPECT_EQ(MP4TimeSeconds(t->Time.Value, 1), MP4TimeSeconds(kNewTime, 1)) << t->Time.Label;
                         }
                     }},
        StrangerCase{"oddChildBeforeTracks", "h264_aac.mp4", OddChildBeforeTracks, false, false, nullptr, nullptr},
        StrangerCase{"oddChildAndNewTime", "h264_aac.mp4", OddChildBeforeTracks, true, false, nullptr, nullptr},
        StrangerCase{"oddChildInUdta", "h264_aac.mp4", OddChildInUdta, true, false, nullptr,
                     [](const TMP4File&, const TMP4File&) {}},
        StrangerCase{"trackOfSizeZero", "h264_aac.mp4", LastTrackSizeZero, false, false, nullptr, nullptr},
        StrangerCase{"coversAndFreeform", "h264_aac.mp4", CoversAndFreeform, false, false, nullptr, nullptr},
        StrangerCase{"coversFreeformNewTime", "h264_aac.mp4", CoversAndFreeform, true, true, nullptr, nullptr},
        StrangerCase{"fragmented", "h264_aac.mp4", Fragmented, false, false, "fragmented", nullptr},
        StrangerCase{"lociDroppedWithANewPlace", "phone_h263.3gp", WithLoci, false, true, nullptr,
                     [](const TMP4File& src, const TMP4File& copy) {
                       // Shows that the source did have the item, so its absence from the copy
                       // means it was dropped.
                       EXPECT_NE(UdtaText(src, "loci"), "(none)");
                       EXPECT_EQ(UdtaText(copy, "loci"), "(none)");
                     }},
        StrangerCase{"udtaDayFollowsTheTime", "h264_aac.mp4", WithDay, true, false, nullptr,
                     [](const TMP4File& src, const TMP4File& copy) {
                       EXPECT_EQ(UdtaText(copy, "\u00A9day"), VideoTimeToISO8601(src.NewTime));
                     }},
        StrangerCase{"zeroHeaderTimes", "h264_aac.mp4", ZeroTimes, false, false, nullptr,
                     [](const TMP4File& src, const TMP4File& copy) {
                       EXPECT_EQ(src.TimeTub.GetTime(kTimeHeader).Value, 0.0);
                       EXPECT_EQ(copy.TimeTub.GetTime(kTimeHeader).Value, 0.0);
                     }},
        StrangerCase{"faststart", "faststart_moov_first.mp4", Same, true, true, nullptr, nullptr},
        StrangerCase{"co64", "h264_aac.mp4", Co64, true, false, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
