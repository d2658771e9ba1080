// Copies that change only what was asked: a copy with a new time, a new
// place or a cleared place differs from its source, for exiftool and
// ffprobe, in exactly the tags of that change, and each time or place they
// take for the recording's is the new one; every other item (place keys
// and boxes on a time-only copy, texts in several languages, named items of
// an iTunes-style meta, bytes kept after a udta's children) reads as in the
// source. Sources that cannot be copied soundly are refused before anything
// is written.

#include <functional>

#include "WriterStrangerUtil.h"
#include "model/DecodeSupport.h"
#include "model/MP4Writing_Main.h"
#include "model/VideoTime.h"
#include "model/CopyCompare.h"

namespace {

using namespace writertest;

const std::string kData = VELTRANO_TEST_DATA;
const double kNewTime = Utc(2022, 7, 8, 9, 10, 11);
const char* kNewPlace = "+48.8584+002.2945/";
// exiftool's text of kNewPlace.
const char* kNewPlaceText = "48 deg 51' 30.24\" N, 2 deg 17' 40.20\" E";

enum class TChange { Time, Place, ClearPlace };

// Packed ISO 639-2 language codes of QuickTime text records.
constexpr uint16_t kEng = 0x15C7, kFra = 0x1A41;

// One text record of a ©-item: text length, language, text.
Bytes TextRecord(uint16_t language, const std::string& text) {
  Bytes b;
  BE(b, text.size(), 2);
  BE(b, language, 2);
  Chars(b, text);
  return b;
}

// A file made by running a command over the base file ("-o out in" follow it).
Bytes Through(const Bytes& b, const std::string& command) {
  return RewrittenBy(b, ".mov", [&](const std::string& in, const std::string& out) {
    return command + " -o " + out + " " + in;
  });
}

// ---- The fixtures ----

// A phone clip: Keys creation date, ISO 6709 location and its horizontal
// accuracy, a udta ©xyz at another place, and a 3GPP loci box.
Bytes PhoneClip(const Bytes& b) {
  TFileBoxes f(Through(b, "exiftool -q -Keys:LocationAccuracyHorizontal=5.123"));
  UdtaOf(f).Children.push_back(Leaf("loci", LociPayload()));
  return f.Build();
}

// A place in the iTunes-style items of the udta's meta (a ©xyz item of its
// ilst), as exiftool writes one.
Bytes ItemListPlace(const Bytes& b) { return Through(b, "exiftool -q \"-ItemList:GPSCoordinates=10.5, 20.25\""); }

// A recording date in the iTunes-style items of the udta's meta (a ©day item
// of its ilst), as exiftool writes one.
Bytes ItemListDate(const Bytes& b) {
  return Through(b, "exiftool -q \"-ItemList:ContentCreateDate=2019:05:06 07:08:09+02:00\"");
}

// ffmpeg's QuickTime keys of its metadata, its creation time among them (a
// "creation_time" key).
Bytes FfmpegKeys(const Bytes& b) {
  return RewrittenByFfmpeg(b, "-c copy -movflags use_metadata_tags -metadata creation_time=2021-03-04T12:34:56Z", ".mov");
}

// A ©nam holding "Hello" in English and "Bonjour" in French.
Bytes TwoLanguageTitle(const Bytes& b) {
  TFileBoxes f(b);
  TNode& udta = UdtaOf(f);
  udta.Children.insert(udta.Children.begin(),
                       Leaf("\xA9nam", Cat({TextRecord(kEng, "Hello"), TextRecord(kFra, "Bonjour")})));
  return f.Build();
}

// A udta whose meta (with the encoder item) is followed by 16 zero bytes.
Bytes UdtaTrailingZeros(const Bytes& b) {
  TFileBoxes f(b);
  TNode& udta = UdtaOf(f);
  Bytes body;
  for (const TNode& c : udta.Children) body = Cat({body, c.Build()});
  udta = Leaf("udta", Cat({body, Bytes(16, 0)}));
  return f.Build();
}

// A moov-level meta of handler "mdir" with the named items ©nam and ©ART.
Bytes MdirMoovMeta(const Bytes& b) {
  TFileBoxes f(b);
  Bytes ilst = Box("ilst", Cat({Box("\xA9nam", DataBox(1, Text("Moov title"))),
                                Box("\xA9" "ART", DataBox(1, Text("Moov artist")))}));
  Bytes meta = FullBox("meta", Cat({MdirHdlr(), ilst}));
  f.Moov.Children.push_back(Leaf("meta", Bytes(meta.begin() + 8, meta.end())));
  return f.Build();
}

// A moov-level meta of handler "mdir" whose named items hold a place (©xyz),
// which ffmpeg reads.
Bytes MdirMoovPlace(const Bytes& b) {
  TFileBoxes f(b);
  Bytes ilst = Box("ilst", Box("\xA9xyz", DataBox(1, Text("+10.5000+020.2500/"))));
  Bytes meta = FullBox("meta", Cat({MdirHdlr(), ilst}));
  f.Moov.Children.push_back(Leaf("meta", Bytes(meta.begin() + 8, meta.end())));
  return f.Build();
}

// A Nikon NCTG box in the udta: the camera's name and creation time, and
// its GPS tags (a position at 48 30 15.5 S, 2 17 42.42 E, 35.5 m; a GPS time).
Bytes NikonTags(const Bytes& b) {
  Bytes tags;
  const auto entry = [&tags](uint32_t tag, uint16_t type, uint16_t count, const Bytes& value) {
    BE(tags, tag, 4);
    BE(tags, type, 2);
    BE(tags, count, 2);
    tags.insert(tags.end(), value.begin(), value.end());
  };
  const auto ascii = [&](uint32_t tag, const std::string& text) {
    Bytes v = Text(text);
    v.push_back(0);
    entry(tag, 2, uint16_t(v.size()), v);
  };
  const auto rationals = [&](uint32_t tag, std::initializer_list<std::pair<uint32_t, uint32_t>> values) {
    Bytes v;
    for (auto [n, d] : values) {
      BE(v, n, 4);
      BE(v, d, 4);
    }
    entry(tag, 5, uint16_t(values.size()), v);
  };
  constexpr uint32_t kGps = 0x1200000;
  ascii(1, "NIKON");
  ascii(17, "2021:03:04 13:34:56");
  entry(kGps + 0, 1, 4, {2, 2, 0, 0});
  ascii(kGps + 1, "S");
  rationals(kGps + 2, {{48, 1}, {30, 1}, {155, 10}});
  ascii(kGps + 3, "E");
  rationals(kGps + 4, {{2, 1}, {17, 1}, {4242, 100}});
  entry(kGps + 5, 1, 1, {0});
  rationals(kGps + 6, {{3550, 100}});
  rationals(kGps + 7, {{12, 1}, {30, 1}, {15, 1}});
  ascii(kGps + 0x1d, "2021:03:04");
  TFileBoxes f(b);
  UdtaOf(f).Children.push_back(Leaf("NCTG", tags));
  return f.Build();
}

// A udta whose Xtra box holds a value whose size runs far past the box:
// the value cannot be read, so no list holds it.
Bytes UnreadableXtraValue(const Bytes& b) {
  TFileBoxes f(b);
  const std::string name = "WM/SubTitle";
  Bytes record;
  BE(record, 4 + 4 + name.size() + 4 + 4 + 2 + 4, 4);
  BE(record, name.size(), 4);
  Chars(record, name);
  BE(record, 1, 4);           // one value
  BE(record, 0x7FFFFFFF, 4);  // its size
  BE(record, 8, 2);           // a text
  Chars(record, std::string("a\0b\0", 4));
  UdtaOf(f).Children.push_back(Leaf("Xtra", record));
  return f.Build();
}

// A moov meta of named items whose first item's data box states a size
// larger than the item: that item cannot be read.
Bytes UnreadableMetaItem(const Bytes& b) {
  TFileBoxes f(b);
  Bytes data = DataBox(1, Text("Moov title"));
  data[2] = 0x01;  // 256 bytes more than it has
  Bytes ilst = Box("ilst", Cat({Box("\xA9nam", data), Box("\xA9" "ART", DataBox(1, Text("Moov artist")))}));
  Bytes meta = FullBox("meta", Cat({MdirHdlr(), ilst}));
  f.Moov.Children.push_back(Leaf("meta", Bytes(meta.begin() + 8, meta.end())));
  return f.Build();
}

// A second root moov after the first (both complete).
Bytes TwoMoovs(const Bytes& b) {
  TFileBoxes f(b);
  f.Roots.push_back(f.Roots[f.MoovIndex]);
  return f.Build();
}

// Every trak with its tkhd second, after the box that followed it.
Bytes TkhdSecond(const Bytes& b) {
  TFileBoxes f(b);
  for (TNode& trak : f.Moov.Children) {
    if (trak.Type != "trak" || trak.Children.size() < 2 || trak.Children[0].Type != "tkhd") continue;
    std::swap(trak.Children[0], trak.Children[1]);
  }
  return f.Build();
}

// ---- The check ----

struct TItemsCase {
  const char* name;
  const char* base;                         // file in tests/data
  std::function<Bytes(const Bytes&)> make;  // the source's bytes from the base
  TChange change;
  const char* refusal = nullptr;            // part of the error line of a refused copy
  std::function<void(const TMP4File& src, const std::string& srcName, const std::string& copyName)> check;
};

bool Mentions(const std::string& tag, const std::vector<std::string>& parts) {
  for (const std::string& p : parts)
    if (tag.find(p) != std::string::npos) return true;
  return false;
}

// What exiftool and ffprobe may see changed for each change. A new meta box
// (for the creation-date or location key) brings its handler's tag.
const std::vector<std::string> kPlaceWords = {"GPS", "Location", "location", "Accuracy", "accuracy"};
std::vector<std::string> AllowedExif(TChange c) {
  if (c == TChange::Time) return {"CreateDate", "ModifyDate", "CreationDate", "CreationTime", "HandlerType"};
  return {"GPS", "Location", "HandlerType"};
}
std::vector<std::string> AllowedProbe(TChange c) {
  if (c == TChange::Time) return {"creation_time", "creationdate", "format:date"};  // date: the udta ©day
  return {"location"};
}

class WriterSourceItemsTest : public ::testing::TestWithParam<TItemsCase> {
 protected:
  TTempDir dir_;
  TFakeHost host_;
  TScopedHost scope_{host_};
};

TEST_P(WriterSourceItemsTest, CopyDiffersInTheAskedTagsOnlyOrIsRefused) {
  const TItemsCase& c = GetParam();
  const std::string base = c.base;
  const std::string ext = base.substr(base.rfind('.'));
  const std::string src = dir_ / ("source" + ext), dest = dir_ / ("copy" + ext);
  WriteFile(src, c.make(ReadFile(kData + "/" + base)));
  const std::string sourceHash = Sha256(src);
  auto f = LoadVideo(src);
  ASSERT_TRUE(f);
  f->DestName = dest;
  if (c.change == TChange::Time) {
    f->NewTime.Value = kNewTime;
    f->NewTime.Valid = true;
    f->TimeChanged = true;
  } else {
    f->Geotag = c.change == TChange::Place ? TextToGeotag(kNewPlace) : TGeotag();
    f->GeotagChanged = true;
  }
  const bool ok = CopyVideo(*f);
  EXPECT_EQ(Sha256(src), sourceHash);
  EXPECT_EQ(dir_.Names().size(), ok ? 2u : 1u) << "no temporary file stays";
  if (c.refusal) {
    EXPECT_FALSE(ok);
    ASSERT_EQ(host_.ErrorLog.size(), 1u);
    EXPECT_NE(host_.ErrorLog[0].find(c.refusal), std::string::npos) << host_.ErrorLog[0];
    EXPECT_FALSE(fs::exists(dest));
    return;
  }
  ASSERT_EQ(FfmpegErrors(src), "") << "the fixture itself";
  ASSERT_TRUE(ok) << (host_.ErrorLog.empty() ? "" : host_.ErrorLog[0]);
  EXPECT_EQ(FfmpegErrors(dest), "");
  EXPECT_EQ(FrameHashes(src), FrameHashes(dest));

  const auto exifA = ExifTags(src), exifB = ExifTags(dest);
  for (const std::string& tag : DifferingTags(exifA, exifB)) {
    EXPECT_TRUE(Mentions(tag, AllowedExif(c.change)))
        << "exiftool " << tag << ": " << (exifA.count(tag) ? exifA.at(tag) : "(none)") << " -> "
        << (exifB.count(tag) ? exifB.at(tag) : "(none)");
    if (c.change == TChange::Time) {
      EXPECT_FALSE(Mentions(tag, kPlaceWords)) << tag;
    }
  }
  const auto probeA = FfprobeTags(src), probeB = FfprobeTags(dest);
  for (const std::string& tag : DifferingTags(probeA, probeB))
    EXPECT_TRUE(Mentions(tag, AllowedProbe(c.change)))
        << "ffprobe " << tag << ": " << (probeA.count(tag) ? probeA.at(tag) : "(none)") << " -> "
        << (probeB.count(tag) ? probeB.at(tag) : "(none)");

  if (c.change == TChange::Time) {
    // Every time a reader takes for the recording's is the new one.
    EXPECT_EQ(probeB.count("format:creation_time") ? probeB.at("format:creation_time").substr(0, 19) : "(none)",
              "2022-07-08T09:10:11");
    if (probeB.count("format:date")) {
      EXPECT_EQ(probeB.at("format:date").substr(0, 19), "2022-07-08T09:10:11");
    }
    for (const auto& [tag, value] : exifB)
      if (Mentions(tag, {"ContentCreateDate"})) {
        EXPECT_EQ(value.substr(0, 19), "2022:07:08 09:10:11") << tag;
      }
  }
  if (c.change == TChange::Place) {
    int places = 0;
    for (const auto& [tag, value] : exifB) {
      if (tag.find("GPSCoordinates") == std::string::npos) continue;
      ++places;
      EXPECT_EQ(value.rfind(kNewPlaceText, 0), 0u) << tag << ": " << value;
    }
    EXPECT_GE(places, 1);
    for (const auto& [tag, value] : exifB) {
      EXPECT_FALSE(Mentions(tag, {"Accuracy", "LocationInformation"})) << tag;
    }
    // ffprobe too finds the new place alone.
    for (const auto& [tag, value] : probeB)
      if (Mentions(tag, {"location"})) {
        EXPECT_EQ(TextToGeotag(value).Lat, TextToGeotag(kNewPlace).Lat) << tag << ": " << value;
        EXPECT_EQ(TextToGeotag(value).Lon, TextToGeotag(kNewPlace).Lon) << tag << ": " << value;
      }
  }
  if (c.change == TChange::ClearPlace) {
    for (const auto& [tag, value] : exifB) {
      EXPECT_FALSE(Mentions(tag, kPlaceWords)) << tag << ": " << value;
    }
    for (const auto& [tag, value] : probeB) {
      EXPECT_FALSE(Mentions(tag, {"location"})) << "ffprobe " << tag << ": " << value;
    }
  }
  if (c.check) c.check(*f, src, dest);
}

// exiftool's value of one tag ("[Group] Name"); "(none)" when it has none.
std::string ExifTag(const std::string& file, const std::string& tag) {
  auto squeeze = [](std::string t) {
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    return t;
  };
  for (const auto& [key, value] : ExifTags(file))
    if (squeeze(key) == squeeze(tag)) return value;
  return "(none)";
}

// The source's place items are there to be kept or changed.
void PhoneClipHoldsItsPlaces(const TMP4File& src, const std::string& srcName, const std::string&) {
  EXPECT_EQ(ExifTag(srcName, "[Keys] LocationAccuracyHorizontal"), "5.123");
  EXPECT_NE(ExifTag(srcName, "[UserData] GPSCoordinates"), ExifTag(srcName, "[Keys] GPSCoordinates"));
  EXPECT_TRUE(src.GeotagTub.Source(kPlaceUdtaXyz)->Valid);
  EXPECT_TRUE(src.GeotagTub.Source(kPlaceAppleIso6709)->Valid);
}

void ItemListHoldsAPlace(const TMP4File&, const std::string& srcName, const std::string&) {
  EXPECT_EQ(ExifTag(srcName, "[ItemList] GPSCoordinates").rfind("10 deg 30' 0.00\" N", 0), 0u);
}

void TitleInTwoLanguages(const TMP4File&, const std::string& srcName, const std::string& copyName) {
  for (const std::string& name : {srcName, copyName}) {
    const auto probe = FfprobeTags(name);
    EXPECT_EQ(probe.count("format:title") ? probe.at("format:title") : "(none)", "Hello") << name;
    EXPECT_EQ(ExifTag(name, "[UserData] Title-fra"), "Bonjour") << name;
  }
}

void EncoderAfterZeros(const TMP4File&, const std::string& srcName, const std::string& copyName) {
  for (const std::string& name : {srcName, copyName}) {
    const auto probe = FfprobeTags(name);
    EXPECT_EQ(probe.count("format:encoder"), 1u) << name;
  }
}

void MdirMoovHoldsAPlace(const TMP4File&, const std::string& srcName, const std::string&) {
  const auto probe = FfprobeTags(srcName);
  EXPECT_EQ(probe.count("format:location") ? probe.at("format:location") : "(none)", "+10.5000+020.2500/");
}

void ItemListHoldsADate(const TMP4File&, const std::string& srcName, const std::string&) {
  EXPECT_EQ(ExifTag(srcName, "[ItemList] ContentCreateDate"), "2019:05:06 07:08:09+02:00");
}

// ffmpeg's keys hold its creation time (a "creation_time" key).
void KeysHoldACreationTime(const TMP4File&, const std::string& srcName, const std::string&) {
  const auto probe = FfprobeTags(srcName);
  EXPECT_EQ(probe.count("format:creation_time") ? probe.at("format:creation_time") : "(none)", "2021-03-04T12:34:56Z");
}

void NamedMoovItems(const TMP4File&, const std::string& srcName, const std::string& copyName) {
  for (const std::string& name : {srcName, copyName}) {
    const auto probe = FfprobeTags(name);
    EXPECT_EQ(probe.count("format:title") ? probe.at("format:title") : "(none)", "Moov title") << name;
    EXPECT_EQ(probe.count("format:artist") ? probe.at("format:artist") : "(none)", "Moov artist") << name;
  }
}

// The Nikon position is the place the source shows; a copy with a new or a
// cleared place states it no more, and keeps the rest of the Nikon tags.
void NikonPlaceGoesWithAPlaceChange(const TMP4File& src, const std::string&, const std::string& copyName) {
  ASSERT_TRUE(src.GeotagTub.Source(kPlaceNikon)->Valid);
  auto copy = LoadVideo(copyName);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(copy->TimeTub.Source(kTimeNikonOriginal)->Valid);
  EXPECT_GT(copy->TimeTub.Source(kTimeNikonGps)->Value, 0.0);
  if (!src.GeotagChanged) {
    EXPECT_TRUE(copy->GeotagTub.Source(kPlaceNikon)->Valid);
    return;
  }
  EXPECT_FALSE(copy->GeotagTub.Source(kPlaceNikon)->Valid);
  if (src.Geotag.Valid) {
    ASSERT_TRUE(copy->Geotag.Valid);
    EXPECT_NEAR(copy->Geotag.Lat, src.Geotag.Lat, 1e-4);
    EXPECT_NEAR(copy->Geotag.Lon, src.Geotag.Lon, 1e-4);
  } else {
    EXPECT_FALSE(copy->Geotag.Valid);
  }
}

void TrackIdsFromTkhd(const TMP4File& src, const std::string&, const std::string& copyName) {
  ASSERT_EQ(src.TrakInfos.Count(), 2u);
  EXPECT_EQ(src.TrakInfos[0].TrackID, 1u);
  EXPECT_EQ(src.TrakInfos[1].TrackID, 2u);
  auto copy = LoadVideo(copyName);
  ASSERT_TRUE(copy);
  EXPECT_GE(copy->FindAtomByPath("\\\\moov\\trak[1]\\tkhd"), 0);
  EXPECT_GE(copy->FindAtomByPath("\\\\moov\\trak[2]\\tkhd"), 0);
}

const char* kPhone = "mov_keys_creationdate_iso6709_xyz.mov";
const char* kMp4 = "h264_aac.mp4";

#define THREE_CHANGES(name, base, make, refusal, check)                             \
  TItemsCase{name "_time", base, make, TChange::Time, refusal, check},              \
      TItemsCase{name "_place", base, make, TChange::Place, refusal, check},        \
      TItemsCase{name "_clearedPlace", base, make, TChange::ClearPlace, refusal, check}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, WriterSourceItemsTest,
    ::testing::Values(THREE_CHANGES("phoneClip", kPhone, PhoneClip, nullptr, PhoneClipHoldsItsPlaces),
                      THREE_CHANGES("itemListPlace", kMp4, ItemListPlace, nullptr, ItemListHoldsAPlace),
                      THREE_CHANGES("itemListDate", kMp4, ItemListDate, nullptr, ItemListHoldsADate),
                      THREE_CHANGES("ffmpegKeys", kMp4, FfmpegKeys, nullptr, KeysHoldACreationTime),
                      THREE_CHANGES("twoLanguageTitle", kMp4, TwoLanguageTitle, nullptr, TitleInTwoLanguages),
                      THREE_CHANGES("udtaTrailingZeros", kMp4, UdtaTrailingZeros, nullptr, EncoderAfterZeros),
                      THREE_CHANGES("mdirMoovMeta", kMp4, MdirMoovMeta, nullptr, NamedMoovItems),
                      THREE_CHANGES("mdirMoovPlace", kMp4, MdirMoovPlace, nullptr, MdirMoovHoldsAPlace),
                      THREE_CHANGES("nikonTags", kMp4, NikonTags, nullptr, NikonPlaceGoesWithAPlaceChange),
                      THREE_CHANGES("twoMoovs", kMp4, TwoMoovs, "more than one moov box", nullptr),
                      THREE_CHANGES("unreadableXtraValue", kMp4, UnreadableXtraValue, "items that cannot be read", nullptr),
                      THREE_CHANGES("unreadableMetaItem", kMp4, UnreadableMetaItem, "items that cannot be read", nullptr),
                      THREE_CHANGES("tkhdSecond", kMp4, TkhdSecond, nullptr, TrackIdsFromTkhd)),
    [](const auto& info) { return std::string(info.param.name); });

// The two-language source as "source.mp4" in dir, loaded, its copy to be
// "copy.mp4" there.
std::unique_ptr<TMP4File> LoadTwoLanguageSource(const TTempDir& dir) {
  WriteFile(dir / "source.mp4", TwoLanguageTitle(ReadFile(kData + "/" + kMp4)));
  auto f = LoadVideo(dir / "source.mp4");
  if (f) f->DestName = dir / "copy.mp4";
  return f;
}

// An edited ©-item of two records is written record by record, each with
// its own length and language.
TEST(WriterSourceItems, EditedTitleKeepsItsOtherLanguage) {
  TTempDir dir;
  TFakeHost host;
  TScopedHost scope(host);
  const std::string dest = dir / "copy.mp4";
  auto f = LoadTwoLanguageSource(dir);
  ASSERT_TRUE(f);
  TUdtaData* title = nullptr;
  for (auto& u : f->UdtaItemsEdited)
    if (u->Name == "\u00A9nam") title = u.get();
  ASSERT_TRUE(title);
  EXPECT_EQ(MemoryText(title->Value), "Hello");
  ASSERT_EQ(title->MoreRecords.size(), 1u);
  EXPECT_EQ(title->MoreRecords[0].Language, kFra);
  title->Value.Assign(Text("Hi there"));
  ASSERT_TRUE(CopyVideo(*f)) << (host.ErrorLog.empty() ? "" : host.ErrorLog[0]);
  EXPECT_EQ(ExifTag(dest, "[UserData] Title"), "Hi there");
  EXPECT_EQ(ExifTag(dest, "[UserData] Title-fra"), "Bonjour");
  const auto probe = FfprobeTags(dest);
  EXPECT_EQ(probe.count("format:title") ? probe.at("format:title") : "(none)", "Hi there");
}

void PutBE32(Bytes& b, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) b[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
}

// A copy whose new moov is damaged after the build, in a way that only the
// read-back sees (the bytes written are the bytes compared), is refused and
// removed.
TEST(WriterSourceItems, CopyDamagedAfterTheBuildIsRefusedAndRemoved) {
  struct TDamage {
    const char* name;
    std::function<void(Bytes& moov)> apply;
    const char* why;
  };
  const std::vector<TDamage> damages = {
      {"an item changed",
       [](Bytes& moov) {
         const std::string hello = "Hello";
         auto at = std::search(moov.begin(), moov.end(), hello.begin(), hello.end());
         ASSERT_NE(at, moov.end());
         *at = 'J';
       },
       "udta items read back are not the ones written"},
      {"bytes inserted among the udta's children",
       [](Bytes& moov) {
         for (size_t pos = 8; pos + 8 <= moov.size();) {
           const size_t size = size_t(ReadBEAt(moov, pos, 4));
           if (std::string(moov.begin() + std::ptrdiff_t(pos + 4), moov.begin() + std::ptrdiff_t(pos + 8)) == "udta") {
             moov.insert(moov.begin() + std::ptrdiff_t(pos + size), 4, 0);
             PutBE32(moov, pos, uint32_t(size + 4));
             PutBE32(moov, 0, uint32_t(moov.size()));
             return;
           }
           pos += size;
         }
         ADD_FAILURE() << "no udta";
       },
       "bytes that are no box stand among the children of"},
  };
  for (const TDamage& d : damages) {
    SCOPED_TRACE(d.name);
    TTempDir dir;
    TFakeHost host;
    TScopedHost scope(host);
    auto f = LoadTwoLanguageSource(dir);
    ASSERT_TRUE(f);
    TMP4CopyJob job;
    ASSERT_TRUE(WriteMP4Copy(TakeCopyOrder(*f), ReadWriteOptions(), job)) << job.Error;
    d.apply(job.NewMoov);
    const int fd = job.Temp->Fd();
    ASSERT_EQ(::ftruncate(fd, job.PrefixLength), 0);
    ASSERT_EQ(::pwrite(fd, job.NewMoov.data(), job.NewMoov.size(), job.PrefixLength),
              ssize_t(job.NewMoov.size()));
    EXPECT_FALSE(ValidateMP4Copy(job));
    EXPECT_FALSE(f->CopyValidated);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"source.mp4"}) << "the damaged copy is removed";
    ASSERT_EQ(host.ErrorLog.size(), 1u);
    EXPECT_NE(host.ErrorLog[0].find(d.why), std::string::npos) << host.ErrorLog[0];
  }
}

}  // namespace
