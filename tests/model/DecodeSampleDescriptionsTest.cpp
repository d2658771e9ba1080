// Sample-description and codec decoders on tracks built from bytes.
#include <gtest/gtest.h>

#include "model/DecodeSampleDescriptions.h"
#include "model/MediaFile.h"
#include "platform/RuntimeText.h"
#include "support/DecodeTestSupport.h"
#include "support/FakeHost.h"

namespace {

using TBody = TBoxBuilder::TBody;

// A track with tkhd, mdhd (timescale), hdlr and minf/stbl holding `stbl`.
void Track(TBoxBuilder& b, uint32_t id, const char* handler, uint32_t timescale, const TBody& stbl) {
  // The track id goes into tkhd and the timescale into mdhd. The stts tests depend on that
  // timescale, because a frame rate is the timescale divided by a sample delta.
  b.Box("trak", [&](auto& t) {
    t.Tkhd(0, id);
    t.Box("mdia", [&](auto& m) {
      MdhdBox(m, 0, 0, 0, timescale);
      m.Hdlr(handler);
      m.Box("minf", [&](auto& i) { i.Box("stbl", stbl); });
    });
  });
}

// The count is passed apart from the entries, so a test can declare more entries than it writes.
void Stsd(TBoxBuilder& b, uint32_t count, const TBody& entries) {
  b.FullBox("stsd", 0, 0, [&](auto& s) {
    s.BE32(count);
    entries(s);
  });
}

// A declaredCount of 0 means the true number of entries. Another value is written as it is, which
// lets a test claim runs that the box does not hold.
void Stts(TBoxBuilder& b, std::initializer_list<std::pair<uint32_t, uint32_t>> entries, uint32_t declaredCount = 0) {
  b.FullBox("stts", 0, 0, [&](auto& s) {
    s.BE32(declaredCount ? declaredCount : static_cast<uint32_t>(entries.size()));
    for (auto [n, d] : entries) s.BE32(n).BE32(d);
  });
}

std::vector<uint8_t> Movie(const TBody& tracks) { return MovieOfBrand("isom", tracks); }

using TLoaded = TLoadedFile;

// Ends in a backslash so that a test can append the entry type and its child box. It fits only
// movies whose first track has id 1.
const std::string kEntry = "\\\\moov\\trak[1]\\mdia\\minf\\stbl\\stsd\\";

// avcC body: version 1, profile, compatibility, level, then the parameter sets.
TBody AvcC(uint8_t profile, uint8_t level, const std::vector<std::vector<uint8_t>>& sps,
           const std::vector<std::vector<uint8_t>>& pps) {
  // Captures by copy because the returned body runs after this function has ended, and callers
  // pass temporary lists. Captured references would dangle by then.
  return [=](TBoxBuilder& b) {
    // The low two bits of 0xFF give lengthSizeMinusOne 3. The set count sits in the low five bits
    // of the next byte, so two sets give 0xE2 and more than 31 would spill into the fixed upper
    // bits.
    b.BE8(1).BE8(profile).BE8(0).BE8(level).BE8(0xFF).BE8(static_cast<uint8_t>(0xE0 | sps.size()));
    for (const auto& s : sps) b.BE16(static_cast<uint16_t>(s.size())).Raw(s);
    b.BE8(static_cast<uint8_t>(pps.size()));
    for (const auto& p : pps) b.BE16(static_cast<uint16_t>(p.size())).Raw(p);
  };
}

// A High-profile SPS (64x64, poc type 0) as x264 writes it.
const std::vector<uint8_t> kSpsHigh = {0x67, 0x64, 0x00, 0x28, 0xAC, 0xD9, 0x44, 0x26, 0xC0, 0x44, 0x00, 0x00,
                                       0x03, 0x00, 0x04, 0x00, 0x00, 0x03, 0x00, 0xC8, 0x3C, 0x60, 0xC6, 0x58};
const std::vector<uint8_t> kPps = {0x68, 0xEB, 0xE3, 0xCB, 0x22, 0xC0};

// Sets of 24 and 4 bytes show that the decoder steps by each set's own length. With one wrong step
// the PPS count and length after them would be read from the wrong place.
TEST(DecodeSampleDescriptions, AvcCWithTwoParameterSetsOfDifferentLengths) {
  const std::vector<uint8_t> sps2 = {0x67, 0x64, 0x00, 0x28};
  TLoaded t;
  ASSERT_TRUE(t.Load(Movie([&](auto& b) {
    Track(b, 1, "vide", 12800, [&](auto& s) {
      Stsd(s, 1, [&](auto& e) { VisualSampleEntry(e, "avc1", 64, 48, 4, "x264", 24, [&](auto& c) { c.Box("avcC", AvcC(100, 40, {kSpsHigh, sps2}, {kPps})); }); });
    });
  })));
  const std::string path = kEntry + "avc1\\avcC";
  const auto rows = RowsOf(t.File, path);
  // One row of hex text plus nine named fields. The length of the second SPS gets no row of its
  // own.
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0].first, "NAL string");
  // Offset 12 is the 8-byte box header plus version, profile, compatibility and level. The text
  // thus begins with 0xFF, then 0xE2 for two sets, then the high byte of the first length, 0x0018.
  EXPECT_EQ(rows[0].second.substr(0, 6), "FFE200");  // the payload from offset 12, not the header
  // Two hex digits for each byte: 2 + 2 + 24 + 2 + 4 + 1 + 2 + 6 makes 43 bytes, so 86 characters.
  EXPECT_EQ(rows[0].second.size(), 2u * (2 + 2 + kSpsHigh.size() + 2 + sps2.size() + 1 + 2 + kPps.size()));
  EXPECT_EQ(std::vector(rows.begin() + 1, rows.end()),
            (std::vector<std::pair<std::string, std::string>>{{"configurationVersion", "1"},
                                                              {"AVCProfileIndication", "100"},
                                                              {"profile_compatibility", "0"},
                                                              {"AVCLevelIndication", "40"},
                                                              {"lengthSizeMinusOne", "3"},
                                                              {"numOfSequenceParameterSets", "2"},
                                                              {"sequenceParameterSetLength", "24"},
                                                              {"numOfPictureParameterSets", "1"},
                                                              {"pictureParameterSetLength", "6"}}));
  ASSERT_EQ(t.File.TrakInfos.Count(), 1u);
  EXPECT_EQ(t.File.TrakInfos[0].CodecText, "H.264High@L40");
  EXPECT_TRUE(t.Host.Messages.empty());
  EXPECT_EQ(t.StopLines(), 0);
}

// The SPS claims 500 bytes where two follow. Decoding has to stop there with a single log line,
// yet the codec text stays, because profile 77 and level 30 come from the header bytes already
// read.
TEST(DecodeSampleDescriptions, AvcCParameterSetPastTheBoxStops) {
  TLoaded t;
  ASSERT_TRUE(t.Load(Movie([&](auto& b) {
    Track(b, 1, "vide", 12800, [&](auto& s) {
      Stsd(s, 1, [&](auto& e) {
        VisualSampleEntry(e, "avc1", 64, 48, 0, "", 24, [&](auto& c) {
          c.Box("avcC", [](auto& a) { a.BE8(1).BE8(77).BE8(0).BE8(30).BE8(0xFF).BE8(0xE1).BE16(500).Raw({0x67, 0x4D}); });
        });
      });
    });
  })));
  const auto rows = RowsOf(t.File, kEntry + "avc1\\avcC");
  ASSERT_EQ(rows.size(), 5u);  // the hex text and the four header bytes
  EXPECT_EQ(t.File.TrakInfos[0].CodecText, "H.264Main@L30");
  EXPECT_EQ(t.StopLines(), 1);
}

// Profile 66 has no chroma or scaling fields, so the variable-length codes start right after the
// level byte 0x1E. In 0xD7 the third code, 010, has one leading zero and stands for 1, the order
// count type that must be reported.
TEST(DecodeSampleDescriptions, PicOrderCountType1IsReported) {
  // SPS: baseline, level 30, id 0, log2_max_frame_num_minus4 0, poc type 1,
  // always-zero flag 1, two signed 0, cycle 0, then the rest.
  // Bits: 0 11 00111 | 01000010 | 00000000 | 00011110 | 1 1 010 1 1 1 1 1 ...
  const std::vector<uint8_t> sps = {0x67, 0x42, 0x00, 0x1E, 0xD7, 0xFF, 0xFF};
  TLoaded t;
  ASSERT_TRUE(t.Load(Movie([&](auto& b) {
    Track(b, 1, "vide", 12800, [&](auto& s) {
      Stsd(s, 1, [&](auto& e) { VisualSampleEntry(e, "avc1", 64, 48, 0, "", 24, [&](auto& c) { c.Box("avcC", AvcC(66, 30, {sps}, {})); }); });
    });
  })));
  // The loaded movie is otherwise in order, so this must be the one message, and it names the
  // file.
  ASSERT_EQ(t.Host.Messages.size(), 1u);
  EXPECT_EQ(t.Host.Messages[0], "SPS.pic_order_cnt_type=1 in  " + t.File.FileName);
}

TEST(DecodeSampleDescriptions, ParseSpsOfAnyBitsEnds) {
  // Hostile bit texts: all ones, all zeros, a scaling-matrix profile cut short.
  struct Case { std::string Bits; bool Parsed; };
  // A lone 1 is the code for the value 0, so a text of ones parses at once. A text of zeros never
  // ends its first code and must be refused, not searched without limit. The third text has
  // profile byte 100, which brings in the scaling lists, and runs out inside them.
  for (const Case& c : {Case{std::string(2000, '1'), true}, Case{std::string(2000, '0'), false},
                        Case{std::string("01100111") + "01100100" + std::string(40, '1'), true}}) {
    // ParseSPS can report through the host, as the order count test shows, so one is installed
    // even without a file.
    TFakeHost host;
    TScopedHost scoped(host);
    EXPECT_EQ(ParseSPS(c.Bits, "f"), c.Parsed);
  }
}

TEST(DecodeSampleDescriptions, HvcC) {
  // Main profile, main tier, level 4.1 (123), 4:2:0, 8 bit.
  auto record = [](TBoxBuilder& h) {
    h.BE8(1).BE8(0x01).BE32(0x60000000).Raw({0x90, 0, 0, 0, 0, 0}).BE8(123);
    // The byte 0x0F packs four fields: two bits of constant frame rate 0, three of temporal layers
    // 1, one of nesting 1 and two of length size 3. The final 3 declares three arrays.
    h.BE16(0xF000).BE8(0xFC).BE8(0xFD).BE8(0xF8).BE8(0xF8).BE16(0).BE8(0x0F).BE8(3);
  };
  struct Case { const char* What; int Extra; bool Decoded; };
  // Extra is the number of filler bytes after the 23-byte record, and -1 stands for cutting it to
  // 22. The 40 filler bytes are no valid arrays, so the equal rows in both decoded cases show that
  // only the array count is read.
  for (const Case c : {Case{"record of 23 bytes", 0, true}, Case{"record with arrays", 40, true}, Case{"22 bytes", -1, false}}) {
    SCOPED_TRACE(c.What);
    TLoaded t;
    ASSERT_TRUE(t.Load(Movie([&](auto& b) {
      Track(b, 1, "vide", 12800, [&](auto& s) {
        Stsd(s, 1, [&](auto& e) {
          VisualSampleEntry(e, "hvc1", 64, 48, 0, "", 24, [&](auto& v) {
            v.Box("hvcC", [&](auto& h) {
              TBoxBuilder r;
              record(r);
              std::vector<uint8_t> bytes = r.Bytes();
              if (c.Extra < 0) bytes.resize(22);
              else bytes.resize(bytes.size() + static_cast<size_t>(c.Extra), 0x20);
              h.Raw(bytes);
            });
          });
        });
      });
    })));
    const auto rows = RowsOf(t.File, kEntry + "hvc1\\hvcC");
    if (!c.Decoded) {
      // A record below the minimum must leave no partial rows, only the log line.
      EXPECT_TRUE(rows.empty());
      EXPECT_TRUE(t.Host.LogContains("Too small hvcC in: " + t.File.FileName));
      continue;
    }
    EXPECT_EQ(t.File.TrakInfos[0].CodecText, "NC!-H265Main@L4.1Main");
    // The profile row is the low five bits of 0x01, with the space and tier bits above them zero.
    // 0x60000000 is shown in decimal as 1610612736.
    EXPECT_EQ(rows, (std::vector<std::pair<std::string, std::string>>{
                        {"configurationVersion", "1"}, {"Profile Space", "0"}, {"Tier Flag", "0"},
                        {"general_profile_idc", "1"}, {"general_profile_compatibility_flags", "1610612736"},
                        {"general_constraint_indicator_flags", "0"}, {"general_level_idc", "123"},
                        {"min_spatial_segmentation_idc", "0"}, {"parallelismType", "0"}, {"chroma_format_idc", "1"},
                        {"ERR bit_depth_luma_minus8", "0"}, {"ERR bit_depth_chroma_minus8", "0"}, {"avgFrameRate", "0"},
                        {"constantFrameRate", "0"}, {"numTemporalLayers", "1"}, {"temporalIdNested", "1"},
                        {"lengthSizeMinusOne", "3"}, {"numOfArrays", "3"}}));
  }
}

// esds of an mp4a entry: expandable sizes of 1 to 4 bytes, the three optional
// fields of the ES descriptor, and the legacy lead-in.
TEST(DecodeSampleDescriptions, EsdsDescriptorForms) {
  // EsHead is the stream id, the flag byte and whatever optional fields those flags announce. Size
  // holds the raw size bytes, seven value bits in each, with the top bit set while more follow.
  struct Case { const char* What; uint8_t ObjectType; std::vector<uint8_t> EsHead; std::vector<uint8_t> Size; };
  const Case cases[] = {
      {"one-byte sizes", 0x40, {0x00, 0x01, 0x00}, {0x11}},
      {"four-byte sizes", 0x40, {0x00, 0x01, 0x00}, {0x80, 0x80, 0x80, 0x11}},
      {"two-byte size", 0x20, {0x00, 0x01, 0x00}, {0x80, 0x11}},
      {"legacy lead-in", 0x40, {0x00, 0x01, 0x00}, {0xFE, 0xFE, 0xFE, 0x11}},
      {"stream dependence, URL and OCR", 0x6B, {0x00, 0x01, 0xE0, 0x00, 0x02, 0x03, 'a', 'b', 'c', 0x00, 0x04}, {0x11}},
  };
  // In the legacy case 0xFE also has its top bit set. Taken as size bits, 0xFE 0xFE 0xFE 0x11
  // would give 266321681, far beyond the box, so the lead-in has to be recognised for what it is.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TLoaded t;
    ASSERT_TRUE(t.Load(Movie([&](auto& b) {
      Track(b, 1, "soun", 44100, [&](auto& s) {
        Stsd(s, 1, [&](auto& e) {
          e.Box("mp4a", [&](auto& a) {
            a.Zeros(6).BE16(1).BE16(0).Zeros(6).BE16(2).BE16(16).BE16(0).BE16(0).BE32(44100u << 16);
            a.FullBox("esds", 0, 0, [&](auto& d) {
              d.BE8(0x03).Raw(c.Size).Raw(c.EsHead);
              // The size 0x11 is 17: 13 bytes of fields here plus the four bytes of the nested
              // descriptor 5 below. 0x15 holds stream type 5 in its upper six bits.
              d.BE8(0x04).Raw(c.Size).BE8(c.ObjectType).BE8(0x15).BE24(0).BE32(128000).BE32(96000);
              d.BE8(0x05).BE8(2).Raw({0x12, 0x10});
              d.BE8(0x06).BE8(1).BE8(2);
            });
          });
        });
      });
    })));
    const std::string path = "\\\\moov\\trak[1]\\mdia\\minf\\stbl\\stsd\\mp4a\\esds";
    // This value is right only if the ES head was skipped exactly. In the last case that means
    // passing a 16-bit id, a URL of three characters and another 16-bit id before the next tag.
    EXPECT_EQ(RowText(t.File, path, "ObjectTypeID"), IntToStr(c.ObjectType));
    EXPECT_EQ(RowText(t.File, path, "StreamType"), "5");
    // The object type is shown in decimal, so 0x40 ends in 64 and 0x6B in 107. Type 0x20 has a
    // name of its own.
    EXPECT_EQ(t.File.TrakInfos[0].CodecText, c.ObjectType == 0x20 ? "MPEG-4p2" : "NC!mp4v" + IntToStr(c.ObjectType));
    EXPECT_EQ(t.StopLines(), 0);
  }
}

TEST(DecodeSampleDescriptions, FrameRatesFromStts) {
  struct Case { const char* What; std::vector<std::pair<uint32_t, uint32_t>> Entries; const char* Rate; const char* Range; };
  // At timescale 30000 a delta of 1001 gives 29.97. A last run of a single sample does not count
  // as variation, and neither does a zero delta, but the same odd sample in the middle does. In
  // the join, 40 samples take 60000 ticks, so the average is 20.00.
  const Case cases[] = {
      {"29.97 constant", {{300, 1001}}, "29.97 CFR", ""},
      {"last sample apart", {{299, 1001}, {1, 1000}}, "29.97 CFR", ""},
      {"zero delta skipped", {{10, 1001}, {1, 0}}, "29.97 CFR", ""},
      {"variable", {{100, 1001}, {1, 1000}, {50, 1001}}, nullptr, "29.97-30.00"},
      // A join of a 10 and a 30 frames-per-second clip: two runs, two rates.
      {"two rates", {{10, 3000}, {30, 1000}}, "20.00 VFR", "10.00-30.00"},
      {"no samples", {{0, 1001}, {0, 2000}, {0, 1000}}, "0.00 VFR", "15.00-30.00"},
      {"empty", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TLoaded t;
    ASSERT_TRUE(t.Load(Movie([&](auto& b) {
      Track(b, 1, "vide", 30000, [&](auto& s) {
        s.FullBox("stts", 0, 0, [&](auto& x) {
          // The entries are a run-time vector here, which the initializer list of Stts cannot
          // take.
          x.BE32(static_cast<uint32_t>(c.Entries.size()));
          for (auto [n, d] : c.Entries) x.BE32(n).BE32(d);
        });
      });
    })));
    const TTrakInfo& track = t.File.TrakInfos[0];
    // A null Rate marks the case whose average is worked out below. It comes to 29.97 as well, so
    // only the VFR ending tells it from the constant case.
    if (c.Rate) {
      EXPECT_EQ(track.FrameRateText, c.Rate);
    } else {
      // 151 samples over 150 x 1001 + 1000 ticks.
      EXPECT_EQ(track.FrameRateText, FloatToFixed(30000.0 / ((150.0 * 1001 + 1000) / 151), 2) + " VFR");
    }
    // The range comes from the deltas alone: in the case without samples 2000 and 1000 still give
    // 15.00-30.00 while the rate is 0.00. Constant tracks leave it empty.
    EXPECT_EQ(track.FrameRateRange, c.Range);
  }
}

TEST(DecodeSampleDescriptions, SttsOfAnAudioTrackSetsNothing) {
  TLoaded t;
  ASSERT_TRUE(t.Load(Movie([](auto& b) { Track(b, 1, "soun", 44100, [](auto& s) { Stts(s, {{100, 1024}}); }); })));
  EXPECT_EQ(t.File.TrakInfos[0].FrameRateText, "");
}

// 0x40000000 runs of eight bytes are 2^33 bytes, which is 0 in 32 bits, so a bound worked out in
// 32 bits would let the count through.
TEST(DecodeSampleDescriptions, SttsAndStsdCountsBoundedByTheBox) {
  TLoaded t;
  ASSERT_TRUE(t.Load(Movie([](auto& b) {
    Track(b, 1, "vide", 30000, [](auto& s) {
      Stsd(s, 0x7FFFFFFF, [](auto& e) { VisualSampleEntry(e, "avc1", 64, 48, 0, "", 24); });
      Stts(s, {{10, 1001}}, 0x40000000);
    });
  })));
  // Unlike a short stsd, a short stts yields no result at all, although its first run could be
  // read.
  EXPECT_EQ(t.File.TrakInfos[0].FrameRateText, "");
  EXPECT_EQ(RowText(t.File, "\\\\moov\\trak[1]\\mdia\\minf\\stbl\\stsd", "NumOfEntries"), "2147483647");
  // One stop for each of the two boxes.
  EXPECT_EQ(t.StopLines(), 2);
  EXPECT_EQ(t.File.Width, 64u);  // the entry itself is read
}

TEST(DecodeSampleDescriptions, Pasp) {
  struct Case { uint32_t H, V; double Aspect; const char* Row; };
  // A zero vertical spacing must not be divided by; it falls back to 1.0. No row is added for it,
  // nor for square pixels.
  for (const Case& c : {Case{1, 1, 1.0, nullptr}, Case{4, 3, 4.0 / 3, "1.33333333333333"}, Case{4, 0, 1.0, nullptr},
                        Case{40, 33, 40.0 / 33, "1.21212121212121"}}) {
    SCOPED_TRACE(c.H);
    TLoaded t;
    ASSERT_TRUE(t.Load(Movie([&](auto& b) {
      Track(b, 1, "vide", 30000, [&](auto& s) {
        Stsd(s, 1, [&](auto& e) { VisualSampleEntry(e, "avc1", 64, 48, 0, "", 24, [&](auto& v) { v.Box("pasp", [&](auto& p) { p.BE32(c.H).BE32(c.V); }); }); });
      });
    })));
    EXPECT_DOUBLE_EQ(t.File.TrakInfos[0].PixelAspect, c.Aspect);
    // The file takes over the ratio of its video track, so both fields have to agree.
    EXPECT_DOUBLE_EQ(t.File.PixelAspect, c.Aspect);
    EXPECT_EQ(RowText(t.File, kEntry + "avc1\\pasp", "Pasp"), c.Row ? c.Row : "<none>");
  }
}

TEST(DecodeSampleDescriptions, VideoSampleEntryFields) {
  struct Case { const char* What; uint8_t Length; std::string Name; const char* Shown; };
  // The name is a length byte followed by a field of 31 characters. A length of 200 would run into
  // the depth and beyond, so it is cut to 31.
  for (const Case& c : {Case{"empty name", 0, "", ""}, Case{"name", 21, "Lavc59.37.100 libx264", "Lavc59.37.100 libx264"},
                        Case{"length over 31 is clamped", 200, std::string(31, 'n'), "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn"}}) {
    SCOPED_TRACE(c.What);
    TLoaded t;
    ASSERT_TRUE(t.Load(Movie([&](auto& b) {
      Track(b, 1, "vide", 30000, [&](auto& s) { Stsd(s, 1, [&](auto& e) { VisualSampleEntry(e, "avc1", 1920, 1080, c.Length, c.Name, 24); }); });
    })));
    const TVideoSampleDescriptor& d = t.File.VideoSample;
    EXPECT_EQ(d.EntryType, "avc1");
    // 8 bytes of box header and 78 of fixed fields. Depth takes bytes 82 and 83 and the colour
    // table id the last two.
    EXPECT_EQ(d.EntrySize, 86u);
    EXPECT_EQ(d.DataReferenceIndex, 1);
    EXPECT_EQ(d.Width, 1920);
    EXPECT_EQ(d.Height, 1080);
    EXPECT_DOUBLE_EQ(d.HorizontalResolution, 72.0);
    EXPECT_EQ(d.FrameCount, 1);
    EXPECT_EQ(d.CompressorName, c.Shown);
    EXPECT_EQ(d.Depth, 24);  // read at offset 82 whatever the name length
    // Compared as unsigned: a signed 16-bit field would hold -1 and fail here.
    EXPECT_EQ(d.ColorTableID, 0xFFFF);
    EXPECT_EQ(t.File.TrakInfos[0].CompressorName, c.Shown);
    EXPECT_EQ(t.File.TrakInfos[0].SampleEntryType, "avc1");
  }
}

// The sound track in the middle tells a lookup by track from one that counts video entries: with
// the latter, the hvc1 entry would land in the second track.
TEST(DecodeSampleDescriptions, EachVideoEntryFillsItsOwnTrack) {
  TLoaded t;
  ASSERT_TRUE(t.Load(Movie([](auto& b) {
    Track(b, 1, "vide", 30000, [](auto& s) { Stsd(s, 1, [](auto& e) { VisualSampleEntry(e, "avc1", 1920, 1080, 1, "A", 24); }); });
    Track(b, 2, "soun", 48000, [](auto& s) { Stts(s, {{10, 1024}}); });
    Track(b, 3, "vide", 30000, [](auto& s) { Stsd(s, 1, [](auto& e) { VisualSampleEntry(e, "hvc1", 640, 360, 1, "B", 24); }); });
  })));
  const TMP4File& f = t.File;
  ASSERT_EQ(f.TrakInfos.Count(), 3u);
  EXPECT_EQ(f.TrakInfos[0].SampleEntryType, "avc1");
  EXPECT_EQ(f.TrakInfos[0].Width, 1920u);
  EXPECT_EQ(f.TrakInfos[0].CompressorName, "A");
  EXPECT_EQ(f.TrakInfos[1].SampleEntryType, "");
  EXPECT_EQ(f.TrakInfos[2].SampleEntryType, "hvc1");
  EXPECT_EQ(f.TrakInfos[2].Width, 640u);
  EXPECT_EQ(f.TrakInfos[2].CompressorName, "B");
  // The file's size is the first video track's; the last entry decoded stays in VideoSample.
  EXPECT_EQ(f.Width, 1920u);
  EXPECT_EQ(f.Height, 1080u);
  EXPECT_EQ(f.VideoSample.EntryType, "hvc1");
}

TEST(DecodeSampleDescriptions, BitReaders) {
  const std::string bits = "1011000011111111";
  // Positions are 1-based. Four bits from position 1 are 1011, which is 11; read from index 1 they
  // would be 0110, which is 6.
  int32_t pos = 1;
  EXPECT_EQ(ReadBitsValue(bits, pos, 4), 11);
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(ReadBitsText(bits, pos, 4), "0000");
  // Reading starts at position 9 and finds eight ones, then four missing bits. The position still
  // moves by the full 12, which lets a parser run off the end and notice it afterwards.
  EXPECT_EQ(ReadBitsValue(bits, pos, 12), 0xFF0);  // past the end counts as zeros
  EXPECT_EQ(pos, 21);
  pos = 1;
  EXPECT_EQ(ReadBitsValue(std::string(48, '1'), pos, 48), -1);  // low 32 bits, signed
}

}  // namespace
