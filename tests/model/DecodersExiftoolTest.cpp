// The box-content decoders against exiftool (and ffprobe for the codec
// profiles, which exiftool does not decode): every fixture is loaded with
// TMP4File::LoadFile and each value that both tools read is compared.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/MediaFile.h"
#include "platform/RuntimeText.h"
#include "support/FakeHost.h"

namespace {

// The path also goes into shell commands between single quotes, so a fixture name must not contain
// one.
std::string Fixture(const std::string& name) { return std::string(VELTRANO_TEST_DATA) + "/" + name; }

// Gives back what the command wrote to standard output. The exit status is dropped, so a command
// that fails and one that prints nothing both yield an empty string.
std::string RunCommand(const std::string& command) {
  std::string out;
  // The deleter is pclose because a popen stream has to be closed with it, which also waits for
  // the process. It is not called for a null pointer.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0) out.append(buf, n);
  return out;
}

// The lines of a tool's output, without their line ends.
std::vector<std::string> Lines(const std::string& out) {
  // Empty lines are kept, and so is a last line without a line end: "a\n\nb" gives three lines. A
  // final line end adds no empty line.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// exiftool -args output: "-Group:Tag=value" per line; with -a a tag may come
// more than once (the first is the one of the track's media handler).
using TPeerTags = std::multimap<std::string, std::string>;

TPeerTags Exiftool(const std::string& file) {
  TPeerTags tags;
  // With -G1 the tags of a track carry its own group, such as Track1, and -n prints plain numbers
  // instead of formatted text. The comparisons below depend on both.
  const std::string out = RunCommand("exiftool -args -G1 -a -n '" + file + "' 2>/dev/null");
  for (const std::string& line : Lines(out)) {
    // Splits at the first equals sign, so a value may contain more of them. The size is tested
    // before the first character is looked at, because Lines can return empty lines.
    const size_t eq = line.find('=');
    if (line.size() < 2 || line[0] != '-' || eq == std::string::npos) continue;
    tags.emplace(line.substr(1, eq - 1), line.substr(eq + 1));
  }
  return tags;
}

// A tag that is not there reads as an empty string, which callers take as a sign that our side
// must have no such value either.
std::string First(const TPeerTags& tags, const std::string& key) {
  auto it = tags.find(key);
  return it == tags.end() ? std::string() : it->second;
}

// ffprobe "key=value" lines of one stream.
std::map<std::string, std::string> Ffprobe(const std::string& file, int stream) {
  // noprint_wrappers leaves out the section lines, so the output is pure key=value. The stream
  // number counts from zero, unlike track ids.
  std::map<std::string, std::string> values;
  const std::string out = RunCommand("ffprobe -v error -select_streams " + std::to_string(stream) +
                                     " -show_entries stream=codec_name,profile,level -of default=noprint_wrappers=1 '" +
                                     file + "'");
  for (const std::string& line : Lines(out)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

// Asks each tool for its version. If one is missing, the shell's complaint goes to standard error
// and is thrown away, so the output is empty.
bool ToolsPresent() {
  return !RunCommand("exiftool -ver 2>/dev/null").empty() && !RunCommand("ffprobe -version 2>/dev/null").empty();
}

// exiftool's date text of a box time; a zero field (1904-01-01 00:00:00) is
// shown as zeros.
std::string PeerDateText(double value) {
  // Both an unset value and the epoch itself stand for a zero field here. In the format below nn
  // means minutes, since mm is already the month.
  if (value == 0.0 || value == kMP4Epoch) return "0000:00:00 00:00:00";
  return FormatDateTime("yyyy:mm:dd hh:nn:ss", value);
}

// Track 0 is used for times of the movie itself. The pointer leads into the list of f and is good
// only while f keeps that entry.
const TVideoTime* ExtraTime(const TMP4File& f, const std::string& label, int32_t track) {
  for (const auto& t : f.ExtraTimes)
    if (t->Time.Label == label && t->Time.TrackID == track) return &t->Time;
  return nullptr;
}

// A missing box and a missing row give different bracketed texts, so a failed comparison shows at
// once which of the two it was.
std::string RowText(const TMP4File& f, const std::string& path, const std::string& name) {
  const int64_t i = f.FindAtomByPath(path);
  if (i < 0) return "<no box " + path + ">";
  for (const auto& r : f.Atoms[static_cast<size_t>(i)].SpecificData)
    if (r->Name == name) return r->Text;
  return "<no row " + name + ">";
}

// Takes the bytes from the start of the buffer with their exact count, so NUL bytes inside a value
// are kept.
std::string ValueText(const TMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.Data()), s.Bytes().size());
}

// Returns the first item of that name; the list in f goes on owning it.
const TUdtaData* UdtaItem(const TMP4File& f, const std::string& name) {
  for (const auto& u : f.UdtaItems)
    if (u->Name == name) return u.get();
  return nullptr;
}

const TMetaData* MetaItem(const TMetaItemList& list, const std::string& key) {
  for (const auto& m : list)
    if (m->Key == key) return m.get();
  return nullptr;
}

// "2021-03-04T10:11:12+0000" in exiftool's form "2021:03:04 10:11:12+00:00".
std::string IsoToPeerText(const std::string& iso) {
  // Anything shorter than date and time is passed through, which also keeps the fixed positions
  // below inside the text.
  if (iso.size() < 19) return iso;
  std::string out = iso.substr(0, 19);
  out[4] = ':';
  out[7] = ':';
  out[10] = ' ';
  const std::string zone = iso.substr(19);
  // Only a zone of sign and four digits lacks the colon: "+0100" becomes "+01:00". "Z", an empty
  // zone or one that already has a colon is appended as it stands.
  if (zone.size() == 5) out += zone.substr(0, 3) + ":" + zone.substr(3);
  else out += zone;
  return out;
}

// The codec text that ffprobe's profile and level name.
std::string ExpectedCodecText(const std::map<std::string, std::string>& probe, const std::string& tier) {
  // Tests for each key first, because at() throws for one that ffprobe did not print. An empty
  // codec name ends in the bracketed text at the bottom.
  const std::string codec = probe.count("codec_name") ? probe.at("codec_name") : "";
  const std::string profile = probe.count("profile") ? probe.at("profile") : "";
  const std::string level = probe.count("level") ? probe.at("level") : "";
  if (codec == "h264") {
    // Baseline is searched for inside the text, since ffprobe also says "Constrained Baseline".
    // BaseLine is the spelling that our decoder uses.
    std::string name = profile == "High" ? "High" : profile == "Main" ? "Main"
                       : profile.find("Baseline") != std::string::npos ? "BaseLine"
                       : profile == "Extended" ? "Extended" : "XXX";
    return "H.264" + name + "@L" + level;
  }
  if (codec == "hevc") {
    // ffprobe gives general_level_idc (30 per level): 123 is level 4.1.
    const int idc = std::atoi(level.c_str());
    // The remainder is in steps of three: for 93 the quotient is 3 and the remainder 3, which
    // gives 3.1, and 120 gives 4.0.
    const std::string levelText = std::to_string(idc / 30) + "." + std::to_string((idc % 30) / 3);
    return "NC!-H265" + profile + "@L" + levelText + tier;
  }
  if (codec == "mpeg4") return "MPEG-4p2";
  if (codec == "aac") return "NC!mp4v64";  // AAC is MPEG-4 audio, object type 64
  // Puts the name of an unhandled codec into the failure message when a fixture of a new kind is
  // added.
  return "<" + codec + ">";
}

struct TExifCase {
  const char* File;
  const char* HevcTier;  // tier the fixture was encoded with (ffprobe does not tell it)
};

class DecodersExiftool : public ::testing::TestWithParam<TExifCase> {};

TEST_P(DecodersExiftool, DecodedValuesMatchThePeers) {
  // Skips instead of failing, so machines without the tools still run the fixed values at the end.
  if (!ToolsPresent()) GTEST_SKIP() << "exiftool/ffprobe not installed";
  const std::string path = Fixture(GetParam().File);
  TFakeHost host;
  TScopedHost scoped(host);
  TMP4File f;
  ASSERT_TRUE(f.LoadFile(path));
  const TPeerTags peer = Exiftool(path);
  // Without this check a failed exiftool run would look like a file without tags, and the checks
  // for absent values would pass.
  ASSERT_FALSE(peer.empty());

  // Movie header.
  EXPECT_EQ(PeerDateText(f.TimeTub.GetTime(kTimeHeader).Value), First(peer, "QuickTime:CreateDate"));
  const TVideoTime* mvhdModi = ExtraTime(f, "mvhd-modi", 0);
  // Stops the test here, because the next line reads through the pointer.
  ASSERT_NE(mvhdModi, nullptr);
  EXPECT_EQ(PeerDateText(mvhdModi->Value), First(peer, "QuickTime:ModifyDate"));
  EXPECT_EQ(UIntToStr(f.Timescale), First(peer, "QuickTime:TimeScale"));
  // Both sides are texts, so the number of decimals has to match as well as the value.
  EXPECT_EQ(RowText(f, "\\\\moov\\mvhd", "DurationMS"), First(peer, "QuickTime:Duration"));

  int videoTracks = 0;
  for (const auto& t : f.TrakInfos) {
    // Uses the track id as exiftool's track number, which holds for fixtures whose ids run 1, 2, 3
    // in file order. Another numbering would make the lookups below come back empty.
    const std::string g = "Track" + UIntToStr(t->TrackID) + ":";
    const auto id = static_cast<int32_t>(t->TrackID);
    SCOPED_TRACE(g);
    const std::string tkhd = "\\\\moov\\trak[" + UIntToStr(t->TrackID) + "]\\tkhd";
    ASSERT_NE(ExtraTime(f, "tkhd-crea", id), nullptr);
    EXPECT_EQ(PeerDateText(ExtraTime(f, "tkhd-crea", id)->Value), First(peer, g + "TrackCreateDate"));
    EXPECT_EQ(PeerDateText(ExtraTime(f, "tkhd-modi", id)->Value), First(peer, g + "TrackModifyDate"));
    ASSERT_NE(ExtraTime(f, "mdhd-crea", id), nullptr);
    EXPECT_EQ(PeerDateText(ExtraTime(f, "mdhd-crea", id)->Value), First(peer, g + "MediaCreateDate"));
    EXPECT_EQ(PeerDateText(ExtraTime(f, "mdhd-modi", id)->Value), First(peer, g + "MediaModifyDate"));
    EXPECT_EQ(RowText(f, tkhd, "TrakID"), First(peer, g + "TrackID"));
    EXPECT_EQ(UIntToStr(t->Timescale), First(peer, g + "MediaTimeScale"));
    EXPECT_EQ(t->HandlerRef.ComponentSubtype, First(peer, g + "HandlerType"));
    EXPECT_EQ(t->HandlerRef.Name, First(peer, g + "HandlerDescription"));
    // ffprobe counts streams from 0, so track 1 is stream 0. This rests on the same numbering as
    // the group name above.
    const auto probe = Ffprobe(path, static_cast<int>(t->TrackID) - 1);
    EXPECT_EQ(t->CodecText, ExpectedCodecText(probe, GetParam().HevcTier));
    // The checks after this need a picture size and a frame rate, so other tracks end here, with
    // their codec text already compared.
    if (t->HandlerRef.ComponentSubtype != "vide") continue;
    ++videoTracks;
    EXPECT_EQ(RowText(f, tkhd, "Width"), First(peer, g + "ImageWidth"));
    EXPECT_EQ(RowText(f, tkhd, "Height"), First(peer, g + "ImageHeight"));
    EXPECT_EQ(t->SampleEntryType, First(peer, g + "CompressorID"));
    EXPECT_EQ(UIntToStr(t->Width), First(peer, g + "SourceImageWidth"));
    EXPECT_EQ(UIntToStr(t->Height), First(peer, g + "SourceImageHeight"));
    EXPECT_EQ(t->CompressorName, First(peer, g + "CompressorName"));
    // Frame rate: ours has two decimals and says VFR or CFR.
    double peerRate = 0.0;
    ASSERT_TRUE(TryStrToFloat(First(peer, g + "VideoFrameRate"), peerRate));
    const std::string rateText = t->FrameRateText;
    // The ending " CFR" or " VFR" has four characters. A shorter text would make the unsigned
    // subtraction below wrap.
    ASSERT_GT(rateText.size(), 4u);
    // Rounds the peer's rate the way ours is shown: 29.97002997 becomes 29.97.
    EXPECT_EQ(rateText.substr(0, rateText.size() - 4), FloatToFixed(peerRate, 2));
    // Pixel aspect ratio "h:v".
    const std::string par = First(peer, g + "PixelAspectRatio");
    const size_t colon = par.find(':');
    ASSERT_NE(colon, std::string::npos);
    // The ratio is compared as a quotient, so "4:3" must match 1.3333 and "1:1" must match 1.0.
    const double h = StrToFloat(par.substr(0, colon)), v = StrToFloat(par.substr(colon + 1));
    EXPECT_DOUBLE_EQ(t->PixelAspect, h / v);
    // Only the first video track sets the size of the file.
    if (videoTracks == 1) {
      EXPECT_EQ(f.Width, t->Width);
      EXPECT_EQ(f.Height, t->Height);
    }
  }
  EXPECT_GE(videoTracks, 1);

  // QuickTime keys: creation date with its offset (source 5) and the ISO 6709 location (source 22).
  const std::string keysDate = First(peer, "Keys:CreationDate");
  const TVideoTime t5 = f.TimeTub.GetTime(kTimeQtCreation);
  if (!keysDate.empty()) {
    ASSERT_TRUE(t5.Valid);
    ASSERT_TRUE(t5.HasOffset);
    // The offset is in hours and a day is 1.0, hence the division by 24: one hour formats as
    // 01:00. The sign is written apart, so the formatted part is never negative.
    const std::string zone = (t5.ZoneOffset >= 0 ? "+" : "-") + FormatDateTime("hh:nn", std::abs(t5.ZoneOffset) / 24);
    // The stored value is UTC, while the key holds local time with its zone. Adding the offset
    // brings it back: 12:34:56 with +1 hour gives 13:34:56+01:00.
    EXPECT_EQ(FormatDateTime("yyyy:mm:dd hh:nn:ss", t5.Value + t5.ZoneOffset / 24) + zone, keysDate);
  } else {
    EXPECT_EQ(t5.Value, 0.0);
  }
  // Compares one source of position with one exiftool tag, in both directions: without the tag our
  // source must be invalid too. The origin tells a udta position, 0, from one of the keys, 1.
  auto expectLocation = [&](const std::string& key, int source, int origin) {
    SCOPED_TRACE(key);
    const std::string text = First(peer, key);
    const TGeotag g = f.GeotagTub.GetGeotag(source);
    if (text.empty()) {
      EXPECT_FALSE(g.Valid);
      return;
    }
    ASSERT_TRUE(g.Valid);
    EXPECT_EQ(g.Origin, origin);
    // exiftool prints latitude, longitude and, where there is one, altitude, parted by spaces. The
    // text is rebuilt in that form, so the altitude is added only if we decoded one.
    std::string expected = FloatToStr(g.Lat) + " " + FloatToStr(g.Lon);
    if (g.HasAlt) expected += " " + FloatToStr(g.Alt);
    EXPECT_EQ(expected, text);
  };
  expectLocation("Keys:GPSCoordinates", 22, 1);
  expectLocation("UserData:GPSCoordinates", 20, 0);
  if (f.GeotagTub.GetGeotag(kPlaceUdtaXyz).Valid) {
    EXPECT_EQ(f.Geotag.Source, f.GeotagTub.GetGeotag(kPlaceUdtaXyz).Source);  // udta location wins over the key
  }
  // Fixtures without the tag are passed over here, unlike the positions above, so an extra item on
  // our side would not be noticed.
  if (const std::string make = First(peer, "Keys:Make"); !make.empty()) {
    const TMetaData* m = MetaItem(f.MetaItems, "com.apple.quicktime.make");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(ValueText(m->Value), make);
  }

  // udta items (QuickTime text items) and the item list under udta/meta.
  struct UdtaPeer { const char* Name; const char* PeerKey; bool Date; };
  // Names are looked up in UTF-8, where the file's single byte 0xA9 becomes 0xC2 0xA9. The literal
  // for "day" is split because d and a are hex digits and would otherwise be taken into the
  // escape.
  for (const UdtaPeer& u : {UdtaPeer{"\xC2\xA9nam", "UserData:Title", false},
                            UdtaPeer{"\xC2\xA9swr", "UserData:SoftwareVersion", false},
                            UdtaPeer{"\xC2\xA9" "day", "UserData:ContentCreateDate", true}}) {
    SCOPED_TRACE(u.PeerKey);
    const std::string text = First(peer, u.PeerKey);
    const TUdtaData* item = UdtaItem(f, u.Name);
    // An item that exiftool does not see must be missing on our side as well, or we would have
    // read something that is not there.
    if (text.empty()) {
      EXPECT_EQ(item, nullptr);
      continue;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Kind, 1u);
    // The date is kept as written in the file, so it is brought into exiftool's form before the
    // comparison.
    EXPECT_EQ(u.Date ? IsoToPeerText(ValueText(item->Value)) : ValueText(item->Value), text);
  }
  // The same title name can stand both in udta itself and in the item list under udta/meta. They
  // are kept in separate lists, so this looks in the other one.
  for (const auto& [name, key] : {std::pair{"\xC2\xA9nam", "ItemList:Title"}, std::pair{"\xC2\xA9too", "ItemList:Encoder"}}) {
    SCOPED_TRACE(key);
    const std::string text = First(peer, key);
    const TMetaData* item = MetaItem(f.UdtaMetaItems, name);
    if (text.empty()) {
      EXPECT_EQ(item, nullptr);
      continue;
    }
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ValueText(item->Value), text);
  }
  EXPECT_TRUE(host.Messages.empty());
}

// The tier is set just for the HEVC fixture, because no other branch of ExpectedCodecText uses it.
INSTANTIATE_TEST_SUITE_P(Fixtures, DecodersExiftool,
                         ::testing::Values(TExifCase{"h264_high_l40_aac_creation_time.mp4", ""},
                                           TExifCase{"cfr_2997_baseline.mp4", ""},
                                           TExifCase{"vfr_h264.mp4", ""},
                                           TExifCase{"hevc_main_l41.mp4", "Main"},
                                           TExifCase{"mpeg4p2_pasp_4x3.mov", ""},
                                           TExifCase{"mov_keys_creationdate_iso6709_xyz.mov", ""}),
                         [](const auto& info) {
                           // gtest allows only letters, digits and underscores in these names, so
                           // the dot before the extension becomes an underscore. The names must
                           // stay distinct after that.
                           std::string n = info.param.File;
                           for (char& c : n)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return n;
                         });

// Fixed values of the fixtures that the peers confirm above, stated once as
// the texts the box inspector and the information view show.
TEST(DecodersFixtures, CodecTextsAndFrameRates) {
  // Needs neither tool, so these values are checked even where the comparison above is skipped.
  // They belong to the first track of each file.
  struct Case { const char* File; const char* Codec; const char* Rate; const char* Range; };
  const Case cases[] = {
      {"h264_high_l40_aac_creation_time.mp4", "H.264High@L40", "25.00 CFR", ""},
      {"cfr_2997_baseline.mp4", "H.264BaseLine@L30", "29.97 CFR", ""},
      {"vfr_h264.mp4", "H.264High@L10", "21.82 VFR", "15.00-30.00"},
      {"hevc_main_l41.mp4", "NC!-H265Main@L4.1Main", "25.00 CFR", ""},
      {"mpeg4p2_pasp_4x3.mov", "MPEG-4p2", "25.00 CFR", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    TFakeHost host;
    TScopedHost scoped(host);
    TMP4File f;
    ASSERT_TRUE(f.LoadFile(Fixture(c.File)));
    // Ends the test before the track is indexed, in case a fixture loads but yields no track.
    ASSERT_GE(f.TrakInfos.Count(), 1u);
    EXPECT_EQ(f.TrakInfos[0].CodecText, c.Codec);
    EXPECT_EQ(f.TrakInfos[0].FrameRateText, c.Rate);
    EXPECT_EQ(f.TrakInfos[0].FrameRateRange, c.Range);
  }
}

}  // namespace
