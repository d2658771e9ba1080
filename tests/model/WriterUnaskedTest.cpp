// A video copy differs from its source only in what the user asked for:
// each source is copied given nothing, only a new time, only a new place
// and, where it states one, a cleared place, and every copy is compared
// with its source as strangers read them. ffprobe finds the same format,
// streams and chapters, every packet of every stream (its times, flags,
// position and the hash of its bytes) and the same tags but for the asked
// ones; exiftool finds the same tags but for the asked ones, each as often
// as the source has it (in any order: the new moov stands at the end); a
// new place is the only place a copy states, a cleared one leaves none; our
// reader finds what was asked. The sources are shapes that cameras, phones
// and tools write: a timecode track, chapters, several audio tracks with a
// subtitle track, a rotated picture, an edit list, QuickTime keys, 3GPP
// asset items, free, skip and uuid boxes, two mdat boxes, meta boxes that
// hold an XML box beside their items, and an mdat that runs to the end of
// the file (refused).

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>

#include "WriterStrangerUtil.h"
#include "model/VideoTime.h"

namespace {

using namespace writertest;

const std::string kData = VELTRANO_TEST_DATA;

enum class TAsk { Nothing, Time, Place, ClearedPlace };

struct TShape {
  const char* name;
  const char* base;                         // file in tests/data
  std::function<Bytes(const std::string& base)> make;
  const char* refusal = nullptr;            // part of the error line of a refused copy
  bool hasPlace = false;                    // our reader finds a place in the source
  bool placeToClear = false;                // strangers find one (a place is cleared too)
};

// ---- The shapes ----

std::string Tmp(const std::string& name) {
  return ::testing::TempDir() + "/veltrano-unasked-" + std::to_string(::getpid()) + "-" + name;
}

// ffmpeg's copy of the base with the given arguments (inputs may follow
// the base's "-i").
Bytes Ffmpeg(const std::string& base, const std::string& before, const std::string& after, const char* ext) {
  const std::string out = Tmp(std::string("ffmpeg") + ext);
  Shell("ffmpeg -nostdin -v error -y " + before + " -i " + Quote(base) + " " + after + " " + Quote(out));
  Bytes b = ReadFile(out);
  ::unlink(out.c_str());
  return b;
}

void TextFile(const std::string& name, const std::string& text) { WriteFile(name, Bytes(text.begin(), text.end())); }

// A video track with an edit list (its start delayed) and a rotation
// matrix, two audio tracks in two languages, a mov_text subtitle track,
// chapters (a chapter text track, in MP4 also a Nero chapter list) and a
// timecode track.
Bytes ManyTracks(const std::string& base, const char* ext) {
  const std::string srt = Tmp("subtitle.srt"), chapters = Tmp("chapters.txt");
  TextFile(srt, "1\n00:00:00,000 --> 00:00:00,300\nHello\n");
  TextFile(chapters,
           ";FFMETADATA1\ntitle=Holiday\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=200\ntitle=Beach\n"
           "[CHAPTER]\nTIMEBASE=1/1000\nSTART=200\nEND=500\ntitle=Sunset\n");
  Bytes b = Ffmpeg(base, "-itsoffset 0.3",
                   "-f lavfi -i sine=f=440:r=8000:d=0.5 -i " + Quote(srt) + " -i " + Quote(chapters) +
                       " -map 0:v -map 0:a -map 1:a -map 2 -map_metadata 3 -map_chapters 3 -c:v copy -c:a:0 copy"
                       " -c:a:1 aac -b:a:1 16k -c:s mov_text -metadata:s:a:0 language=eng"
                       " -metadata:s:a:1 language=fra -metadata:s:s:0 language=deu -metadata:s:v rotate=90"
                       " -timecode 01:02:03:04",
                   ext);
  ::unlink(srt.c_str());
  ::unlink(chapters.c_str());
  return b;
}

Bytes FullPayload(const Bytes& payload) { return Cat({Bytes(4, 0), payload}); }

// An XML box as a camera writes it in a meta: a full box of UTF-8 text.
Bytes XmlBox(const std::string& text) { return Box("xml ", FullPayload(Text(text))); }

// The moov/meta of a camera that states its make, model and recording time
// in XML (a handler "nrtm" meta holding an xml box), beside the udta.
Bytes CameraXmlMeta(const std::string& base) {
  TFileBoxes f(ReadFile(base));
  Bytes hdlr = Cat({Bytes(8, 0), Text("nrtm"), Bytes(13, 0)});
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<NonRealTimeMeta xmlns=\"urn:schemas-professionalDisc:nonRealTimeMeta:ver.2.00\">"
      "<CreationDate value=\"2019-05-06T07:08:09+02:00\"/>"
      "<Device manufacturer=\"Sony\" modelName=\"ILCE-7M3\"/></NonRealTimeMeta>";
  f.Moov.Children.push_back(Leaf("meta", Cat({Box("hdlr", hdlr), XmlBox(xml)})));
  return f.Build();
}

// A QuickTime keys meta with padding and an XML box after its ilst.
Bytes KeysMetaWithXml(const std::string& base) {
  TFileBoxes f(ReadFile(base));
  TNode* meta = f.Moov.Find("meta");
  const Bytes more = Cat({Box("free", Bytes(8, 0)), XmlBox("<?xml version=\"1.0\"?><Clip>Keys and XML</Clip>")});
  meta->Payload.insert(meta->Payload.end(), more.begin(), more.end());
  return f.Build();
}

// A udta/meta (iTunes items) with an XML box after its ilst.
Bytes UdtaMetaWithXml(const std::string& base) {
  TFileBoxes f(ReadFile(base));
  TNode* meta = f.Moov.Find("udta")->Find("meta");
  const Bytes more = XmlBox("<?xml version=\"1.0\"?><Clip>Items and XML</Clip>");
  meta->Payload.insert(meta->Payload.end(), more.begin(), more.end());
  return f.Build();
}

// 3GPP asset items in the udta: title, author, year, location, description
// and keywords, out of their usual order.
Bytes Assets3gp(const std::string& base) {
  TFileBoxes f(ReadFile(base));
  auto lang = [] { Bytes l; BE(l, 0x15C7, 2); return l; };
  auto text = [&](const char* type, const std::string& s) {
    return Leaf(type, FullPayload(Cat({lang(), Text(s), Bytes(1, 0)})));
  };
  Bytes year;
  BE(year, 2019, 2);
  Bytes keywords = Cat({lang(), Bytes{1, 4}, Text("key"), Bytes(1, 0)});
  TNode& udta = UdtaOf(f);
  udta.Children = {Leaf("yrrc", FullPayload(year)), text("auth", "Me"), Leaf("loci", LociPayload()),
                   text("titl", "Title"), text("dscp", "A description"), Leaf("kywd", FullPayload(keywords))};
  return f.Build();
}

// A skip box and an XMP uuid box between the media and the moov, free and
// skip boxes inside the moov and its udta.
Bytes FreeSkipUuid(const std::string& base) {
  TFileBoxes f(ReadFile(base));
  f.Moov.Children.insert(f.Moov.Children.begin() + 2, Leaf("free", Bytes(12, 0)));
  TNode& udta = UdtaOf(f);
  udta.Children.insert(udta.Children.begin(), Leaf("skip", Text("abcd")));
  udta.Children.push_back(Leaf("free", {}));
  const Bytes xmp = Cat({Bytes{0xBE, 0x7A, 0xCF, 0xCB, 0x97, 0xA9, 0x42, 0xE8, 0x9C, 0x71, 0x99, 0x94, 0x91, 0xE3,
                               0xAF, 0xAC},
                         Text("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/"
                              "02/22-rdf-syntax-ns#\"><rdf:Description xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                              "<dc:title>XMP title</dc:title></rdf:Description></rdf:RDF></x:xmpmeta>")});
  f.Roots.insert(f.Roots.begin() + std::ptrdiff_t(f.MoovIndex), {"skip", Box("skip", Bytes(20, 0))});
  f.Roots.insert(f.Roots.begin() + std::ptrdiff_t(f.MoovIndex), {"uuid", Box("uuid", xmp)});
  f.MoovIndex += 2;
  return f.Build();
}

// A second, small mdat after the moov.
Bytes TwoMdat(const std::string& base) {
  return Cat({ReadFile(base), Box("mdat", Text("more media bytes"))});
}

// The moov first, then an mdat whose size field 0 runs to the end of the
// file: a box appended after it would be inside it.
Bytes MdatToTheEnd(const std::string& base) {
  Bytes b = Ffmpeg(base, "", "-c copy -movflags faststart", ".mp4");
  TFileBoxes f(b);
  Bytes& mdat = f.Roots.back().second;
  EXPECT_EQ(f.Roots.back().first, "mdat");
  std::fill(mdat.begin(), mdat.begin() + 4, 0);
  return f.Build();
}

const std::vector<TShape>& Shapes() {
  static const std::vector<TShape> shapes = {
      {"manyTracksMov", "h264_aac.mp4", [](const std::string& b) { return ManyTracks(b, ".mov"); }},
      {"manyTracksMp4", "h264_aac.mp4", [](const std::string& b) { return ManyTracks(b, ".mp4"); }},
      {"keysInUdta", "h264_aac.mp4",
       [](const std::string& b) {
         return Ffmpeg(b, "",
                       "-c copy -movflags use_metadata_tags -metadata com.apple.quicktime.make=Apple "
                       "-metadata com.apple.quicktime.location.ISO6709=+52.3700+004.8900+001.000/ "
                       "-metadata com.apple.quicktime.creationdate=2019-05-06T07:08:09+0200",
                       ".mov");
       },
       nullptr, true, true},
      {"assets3gp", "phone_h263.3gp", Assets3gp, nullptr, false, true},
      {"freeSkipUuid", "h264_aac.mp4", FreeSkipUuid},
      {"twoMdat", "h264_aac.mp4", TwoMdat},
      {"cameraXmlMeta", "h264_aac.mp4", CameraXmlMeta},
      {"keysMetaWithXml", "mov_keys_creationdate_iso6709_xyz.mov", KeysMetaWithXml, nullptr, true, true},
      {"udtaMetaWithXml", "h264_aac.mp4", UdtaMetaWithXml},
      {"mdatToTheEnd", "h264_aac.mp4", MdatToTheEnd, "file size does not match"},
  };
  return shapes;
}

// ---- The strangers' views ----

// Per file, what ffprobe and exiftool say of it, the files read at once:
// ffprobe's format, streams, chapters and every packet (its stream, times,
// flags, position and a hash of its bytes) and its errors; exiftool's tags
// with every embedded item, values as numbers. Lines sorted.
struct TViews {
  std::vector<std::string> Probe, Exif;
};

std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ReadText(const std::string& name) {
  Bytes b = ReadFile(name);
  return std::string(b.begin(), b.end());
}

std::vector<TViews> ViewsOf(const std::vector<std::string>& files) {
  std::string cmd;
  for (const std::string& f : files) {
    const std::string q = Quote(f);
    cmd += "( ffprobe -v error -show_format -show_streams -show_chapters -show_packets -show_data_hash MD5 -of flat " +
           q + " > " + Quote(f + ".probe") + " 2>&1; exiftool -a -G1 -s -n -ee " + q + " > " + Quote(f + ".exif") +
           " 2>&1 ) & ";
  }
  Shell(cmd + "wait");
  std::vector<TViews> out;
  for (const std::string& f : files) {
    TViews v;
    v.Probe = Lines(ReadText(f + ".probe"));
    std::sort(v.Probe.begin(), v.Probe.end());
    for (const std::string& l : Lines(ReadText(f + ".exif")))
      if (l.rfind("[System]", 0) != 0 && l.rfind("[ExifTool]", 0) != 0) v.Exif.push_back(l);
    std::sort(v.Exif.begin(), v.Exif.end());
    for (const char* ext : {".probe", ".exif"}) ::unlink((f + ext).c_str());
    out.push_back(std::move(v));
  }
  return out;
}

// The lines whose text holds none of the parts.
std::vector<std::string> Without(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (std::none_of(parts.begin(), parts.end(), [&](const std::string& p) { return l.find(p) != std::string::npos; }))
      out.push_back(l);
  return out;
}

// The lines only one side has: "- " the source's, "+ " the copy's.
std::vector<std::string> Differences(const std::vector<std::string>& source, const std::vector<std::string>& copy) {
  std::vector<std::string> gone, added, out;
  std::set_difference(source.begin(), source.end(), copy.begin(), copy.end(), std::back_inserter(gone));
  std::set_difference(copy.begin(), copy.end(), source.begin(), source.end(), std::back_inserter(added));
  for (const std::string& l : gone) out.push_back("- " + l);
  for (const std::string& l : added) out.push_back("+ " + l);
  return out;
}

class WriterUnaskedTest : public ::testing::TestWithParam<size_t> {
 protected:
  TTempDir dir_;
  TFakeHost host_;
  TScopedHost scope_{host_};
};

const double kNewTime = Utc(2022, 7, 8, 9, 10, 11);
const char* const kAskNames[] = {"nothing", "time", "place", "cleared place"};

TEST_P(WriterUnaskedTest, CopyDiffersOnlyInWhatWasAsked) {
  const TShape& shape = Shapes()[GetParam()];
  const Bytes bytes = shape.make(kData + "/" + shape.base);
  ASSERT_FALSE(bytes.empty()) << "the fixture";
  const bool mov = bytes.size() > 12 && std::string(bytes.begin() + 8, bytes.begin() + 12) == "qt  ";
  const std::string ext = std::string(shape.base).find(".3gp") != std::string::npos ? ".3gp" : mov ? ".mov" : ".mp4";
  const std::string src = dir_ / ("source" + ext);
  WriteFile(src, bytes);
  const std::string hash = Sha256(src);

  std::vector<std::string> files = {src};
  std::vector<TAsk> asks;
  for (TAsk ask : {TAsk::Nothing, TAsk::Time, TAsk::Place, TAsk::ClearedPlace}) {
    if (ask == TAsk::ClearedPlace && !shape.placeToClear) continue;
    SCOPED_TRACE(kAskNames[int(ask)]);
    const std::string dest = dir_ / (std::string("copy-") + std::to_string(int(ask)) + ext);
    auto f = LoadVideo(src);
    ASSERT_TRUE(f);
    const bool sourcePlace = f->Geotag.Valid;
    const double sourceLat = f->Geotag.Lat;
    EXPECT_EQ(sourcePlace, shape.hasPlace);
    f->DestName = dest;
    if (ask == TAsk::Time) {
      f->NewTime.Value = kNewTime;
      f->NewTime.Valid = true;
      f->TimeChanged = true;
    }
    if (ask == TAsk::Place) {
      f->Geotag = TextToGeotag("+48.8584+002.2945/");
      ASSERT_TRUE(f->Geotag.Valid);
    }
    if (ask == TAsk::ClearedPlace) f->Geotag = TGeotag();
    f->GeotagChanged = ask == TAsk::Place || ask == TAsk::ClearedPlace;
    host_.ErrorLog.clear();

    const bool ok = CopyVideo(*f);
    EXPECT_EQ(Sha256(src), hash) << "the source is never written";
    if (shape.refusal) {
      EXPECT_FALSE(ok);
      EXPECT_FALSE(f->CopyValidated);
      EXPECT_EQ(dir_.Names(), std::vector<std::string>{"source" + ext}) << "nothing is left in the target folder";
      ASSERT_EQ(host_.ErrorLog.size(), 1u);
      EXPECT_NE(host_.ErrorLog[0].find(shape.refusal), std::string::npos) << host_.ErrorLog[0];
      continue;
    }
    ASSERT_TRUE(ok) << (host_.ErrorLog.empty() ? "" : host_.ErrorLog[0]);
    files.push_back(dest);
    asks.push_back(ask);

    // Our reader finds what was asked, and the rest as the source has it.
    auto copy = LoadVideo(dest);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->SizeMatches);
    EXPECT_EQ(MP4TimeSeconds(copy->TimeTub.GetTime(kTimeHeader).Value, 1),
              MP4TimeSeconds(ask == TAsk::Time ? kNewTime : f->TimeTub.GetTime(kTimeHeader).Value, 1));
    if (ask == TAsk::Place) {
      EXPECT_NEAR(copy->Geotag.Lat, 48.8584, 1e-4);
    } else if (ask == TAsk::ClearedPlace) {
      EXPECT_FALSE(copy->Geotag.Valid);
    } else {
      EXPECT_EQ(copy->Geotag.Valid, sourcePlace);
      if (sourcePlace) {
        EXPECT_NEAR(copy->Geotag.Lat, sourceLat, 1e-4);
      }
    }
  }
  if (shape.refusal) return;

  const std::vector<TViews> views = ViewsOf(files);
  const TViews& a = views[0];
  EXPECT_TRUE(std::any_of(a.Probe.begin(), a.Probe.end(),
                          [](const std::string& l) { return l.find(".data_hash=") != std::string::npos; }));
  for (size_t i = 1; i < views.size(); ++i) {
    const TAsk ask = asks[i - 1];
    SCOPED_TRACE(kAskNames[int(ask)]);
    const TViews& b = views[i];
    // Every packet of every stream is the source's, and what else may
    // differ is the file's size and bit rate, and the asked items (a
    // new meta box brings its handler's tag). The lines are compared in any
    // order: the new moov stands at the end, and a keys meta read from the
    // udta is written in the moov.
    std::vector<std::string> probeAsked = {"format.filename=", "format.size=", "format.bit_rate="};
    std::vector<std::string> exifAsked;
    if (ask == TAsk::Time) {
      probeAsked.insert(probeAsked.end(), {"creation_time=", "creationdate=", ".tags.date"});
      exifAsked = {"CreateDate ", "ModifyDate ", "CreationDate ", "HandlerType "};
    }
    if (ask == TAsk::Place || ask == TAsk::ClearedPlace) {
      probeAsked.push_back("location");
      exifAsked = {"GPS", "Location", "HandlerType "};
    }
    EXPECT_EQ(Differences(Without(a.Probe, probeAsked), Without(b.Probe, probeAsked)), std::vector<std::string>{});
    EXPECT_EQ(Differences(Without(a.Exif, exifAsked), Without(b.Exif, exifAsked)), std::vector<std::string>{});
    // ffmpeg reads the new creation-date or location key (it reads keys
    // only in a meta of handler "mdta").
    auto has = [&](const std::string& line) { return std::count(b.Probe.begin(), b.Probe.end(), line) == 1; };
    if (ask == TAsk::Time) {
      EXPECT_TRUE(has("format.tags.com_apple_quicktime_creationdate=\"2022-07-08T09:10:11\""));
    }
    if (ask == TAsk::Place) {
      EXPECT_TRUE(has("format.tags.com_apple_quicktime_location_ISO6709=\"+48.8584+2.2945/\""));
    }
    // The place the copy states is the asked one, or none when it was
    // cleared.
    for (const std::string& l : b.Probe) {
      const bool placeTag = l.find(".tags.") != std::string::npos && l.find("location") != std::string::npos;
      if (placeTag && ask == TAsk::Place) {
        EXPECT_NE(l.find("+48.8584+2.2945"), std::string::npos) << l;
      }
      if (ask == TAsk::ClearedPlace) {
        EXPECT_FALSE(placeTag) << l;
      }
    }
    if (ask == TAsk::ClearedPlace) {
      EXPECT_EQ(Without(b.Exif, {"GPS", "Location"}), b.Exif);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, WriterUnaskedTest, ::testing::Range(size_t(0), Shapes().size()),
                         [](const auto& info) { return std::string(Shapes()[info.param].name); });

}  // namespace
