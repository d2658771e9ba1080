// Damaged files through every decoder: one file that holds a box of every
// kind the decoders read, cut at every length and with every byte of its
// movie box changed; and the real fixtures cut and changed the same way.
// Loading must end without a crash, a hang or a read outside its bytes
// (the sanitizer build runs these too).
#include <gtest/gtest.h>

#include <set>

#include "model/MediaFile.h"
#include "support/DecodeTestSupport.h"
#include "support/FakeHost.h"

namespace {

// Writes one NCTG entry: tag, type and count, then the value bytes. The count is in elements, not
// bytes: a type 5 entry of count 3 carries 24 bytes, eight for each ratio. Nothing compares the
// count with the bytes, so both have to be kept in step by hand.
void Entry(TBoxBuilder& b, uint32_t tag, uint16_t type, uint16_t count, std::initializer_list<uint8_t> values) {
  b.BE32(tag).BE16(type).BE16(count).Raw(values);
}

// A movie with a box of every kind that a decoder reads.
std::vector<uint8_t> EveryDecoderMovie() {
  return TBoxBuilder()
      .Box("ftyp", [](auto& b) { b.Chars("isom").BE32(512).Chars("isomiso2avc1mp41"); })
      .Box("free", [](auto& b) { b.Box("PRIM", [](auto& m) { MvhdBody(m, 0, 100, 200, 1000, 0); }); })
      .Box("moov", [](auto& b) {
        b.Box("mvhd", [](auto& m) { MvhdBody(m, 1, 3700000000ull, 3700000001ull, 1000, 400); });
        b.Box("trak", [](auto& t) {
          TkhdBox(t, 0, 3700000000ull, 3700000001ull, 1, 400, 64u << 16, 48u << 16);
          t.Box("mdia", [](auto& m) {
            MdhdBox(m, 0, 3700000000ull, 3700000001ull, 12800);
            m.FullBox("hdlr", 0, 0, [](auto& h) { h.BE32(0).Chars("vide").Zeros(12).BE8(12).Chars("VideoHandler"); });
            m.Box("minf", [](auto& i) {
              i.Box("stbl", [](auto& s) {
                s.FullBox("stsd", 0, 0, [](auto& d) {
                  // Two entries in one stsd bring both avcC and hvcC into a single track. Their
                  // order matters: hvc1 comes last, and the coverage test expects the track to
                  // keep its codec text and entry type.
                  d.BE32(2);
                  VisualSampleEntry(d, "avc1", 64, 48, 4, "x264", 24, [](auto& v) {
                    v.Box("avcC", [](auto& a) {
                      a.BE8(1).BE8(100).BE8(0).BE8(40).BE8(0xFF).BE8(0xE1).BE16(8).Raw({0x67, 0x64, 0x00, 0x28, 0xAC, 0xD9, 0x44, 0x26});
                      a.BE8(1).BE16(4).Raw({0x68, 0xEB, 0xE3, 0xCB});
                    });
                    v.Box("pasp", [](auto& p) { p.BE32(4).BE32(3); });
                  });
                  VisualSampleEntry(d, "hvc1", 64, 48, 0, "", 24, [](auto& v) {
                    v.Box("hvcC", [](auto& h) {
                      // These fields add up to 23 bytes, the fixed part of an hvcC record. The
                      // last byte declares zero arrays, so nothing has to follow.
                      h.BE8(1).BE8(0x01).BE32(0x60000000).Zeros(6).BE8(123).BE16(0xF000).BE8(0xFC).BE8(0xFD).BE8(0xF8).BE8(0xF8).BE16(0).BE8(0x0F).BE8(0);
                    });
                  });
                });
                // Three runs of count and delta: 4 x 1000, 3 x 2000 and 1 x 1000 ticks, so 8
                // samples last 11000 ticks. At timescale 12800 the two deltas give 12.80 and 6.40
                // frames per second, the range expected below.
                s.FullBox("stts", 0, 0, [](auto& x) { x.BE32(3).BE32(4).BE32(1000).BE32(3).BE32(2000).BE32(1).BE32(1000); });
              });
            });
          });
        });
        b.Box("trak", [](auto& t) {
          TkhdBox(t, 0, 0, 0, 2, 400, 0, 0);
          t.Box("mdia", [](auto& m) {
            MdhdBox(m, 0, 0, 0, 8000);
            m.Hdlr("soun");
            m.Box("minf", [](auto& i) {
              i.Box("stbl", [](auto& s) {
                s.FullBox("stsd", 0, 0, [](auto& d) {
                  d.BE32(1);
                  d.Box("mp4a", [](auto& a) {
                    a.Zeros(6).BE16(1).BE16(0).Zeros(6).BE16(1).BE16(16).BE16(0).BE16(0).BE32(8000u << 16);
                    a.FullBox("esds", 0, 0, [](auto& e) {
                      // The flag byte 0xE0 announces all three optional fields, so a 16-bit stream
                      // id, a URL of length 0 and a 16-bit OCR id stand between it and the next
                      // descriptor.
                      e.BE8(3).Raw({0x80, 0x80, 0x80, 0x1A}).BE16(2).BE8(0xE0).BE16(1).BE8(0).BE16(0);
                      e.BE8(4).BE8(0x11).BE8(0x40).BE8(0x15).BE24(0).BE32(16000).BE32(16000);
                      e.BE8(5).BE8(2).Raw({0x15, 0x88});
                    });
                  });
                });
                s.FullBox("stts", 0, 0, [](auto& x) { x.BE32(1).BE32(5).BE32(1024); });
              });
            });
          });
        });
        b.Box("udta", [](auto& u) {
          u.Box("\xA9" "xyz", [](auto& x) { x.BE16(17).BE16(0x15C7).Chars("-33.8675+151.2070/"); });
          u.Box("\xA9" "nam", [](auto& x) { x.BE16(5).BE16(0x55C4).Chars("Title"); });
          u.Box("Xtra", [](auto& x) { x.BE32(36).BE32(4).Chars("WM/A").BE32(2).BE32(8).BE16(8).Chars("ab").BE32(8).BE16(8).Chars("cd"); });
          u.Box("NCTG", [](auto& n) {
            Entry(n, 1, 2, 6, {'N', 'I', 'K', 'O', 'N', 0});
            Entry(n, 17, 2, 20, {'2', '0', '2', '1', ':', '0', '3', ':', '0', '4', ' ', '1', '3', ':', '3', '4', ':', '5', '6', 0});
            Entry(n, 0x1200001, 2, 2, {'N', 0});
            Entry(n, 0x1200002, 5, 3, {0, 0, 0, 48, 0, 0, 0, 1, 0, 0, 0, 30, 0, 0, 0, 1, 0, 0, 0, 15, 0, 0, 0, 1});
            Entry(n, 0x1200004, 5, 3, {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 17, 0, 0, 0, 1, 0, 0, 0, 42, 0, 0, 0, 1});
            Entry(n, 0x1200007, 5, 3, {0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0, 30, 0, 0, 0, 1, 0, 0, 0, 15, 0, 0, 0, 1});
            Entry(n, 0x120001d, 2, 11, {'2', '0', '2', '1', ':', '0', '3', ':', '0', '4', 0});
            Entry(n, 0x2000001, 7, 4, {1, 2, 3, 4});
          });
          u.FullBox("meta", 0, 0, [](auto& m) {
            m.FullBox("hdlr", 0, 0, [](auto& h) { h.BE32(0).Chars("mdir").Chars("appl").Zeros(8).BE8(0); });
            m.Box("ilst", [](auto& l) {
              l.Box("\xA9too", [](auto& i) { i.Box("data", [](auto& d) { d.BE32(1).BE32(0).Chars("Lavf"); }); });
            });
          });
        });
        // This meta is a plain box, while the one under udta is a full box with version and flags
        // before its children. The item counts expected below need both forms to be read.
        b.Box("meta", [](auto& m) {
          m.FullBox("hdlr", 0, 0, [](auto& h) { h.BE32(0).Chars("mdta").Zeros(12).BE8(0); });
          m.FullBox("keys", 0, 0, [](auto& k) {
            k.BE32(2);
            // A key's size counts its own four bytes and the four of the namespace: 8 + 32
            // characters make 40 here, and 8 + 36 make 44 on the next line.
            k.BE32(40).Chars("mdta").Chars("com.apple.quicktime.creationdate");
            k.BE32(44).Chars("mdta").Chars("com.apple.quicktime.location.ISO6709");
          });
          m.Box("ilst", [](auto& l) {
            // The item's box type is the 1-based index of its key, so this one belongs to the
            // creation date. The explicit length 4 is needed because the literal starts with NUL
            // bytes, where a plain C string would end.
            l.Box(std::string("\0\0\0\1", 4), [](auto& i) { i.Box("data", [](auto& d) { d.BE32(1).BE32(0).Chars("2021-03-04T13:34:56+0100"); }); });
            l.Box(std::string("\0\0\0\2", 4), [](auto& i) { i.Box("data", [](auto& d) { d.BE32(1).BE32(0).Chars("+48.8583+002.2945/"); }); });
          });
        });
      })
      .Box("mdat", [](auto& b) { b.Zeros(16); })
      .Bytes();
}

// Loads bytes from memory through the same parse as a file (no disk in
// the loops below).
void LoadQuiet(const std::vector<uint8_t>& bytes) {
  // Nothing is asserted here, because a damaged file may well fail to load; the check is that the
  // call returns. The host is declared first and so destroyed last, after the parser and the scope
  // that use it.
  TFakeHost host;
  TScopedHost scoped(host);
  TMP4File f;
  f.Source = std::make_unique<TMemoryStream>(bytes);
  f.ParseMP4();
  f.Source.reset();
}

// Guards the loops below: if a decoder were no longer reached by the intact movie, cutting and
// changing its box would test nothing and still pass.
TEST(DecodeRobustness, TheBuiltMovieReachesEveryDecoder) {
  TFakeHost host;
  TScopedHost scoped(host);
  TScratchDir dir;
  TMP4File f;
  ASSERT_TRUE(LoadBuiltFile(EveryDecoderMovie(), f, dir));
  std::set<std::string> decoded;
  for (const auto& a : f.Atoms)
    if (!a->SpecificData.Empty()) decoded.insert(a->Type);
  // The set folds repeats such as the four hdlr boxes into one. Boxes like stts and keys are
  // missing because they leave no rows; their results are checked through the track and the item
  // lists.
  EXPECT_EQ(decoded, (std::set<std::string>{"ftyp", "PRIM", "mvhd", "tkhd", "hdlr", "stsd", "avcC", "pasp", "hvcC", "esds", "NCTG"}));
  ASSERT_EQ(f.TrakInfos.Count(), 2u);
  EXPECT_EQ(f.TrakInfos[0].CodecText, "NC!-H265Main@L4.1Main");  // the last codec box of the track
  EXPECT_EQ(f.TrakInfos[0].FrameRateText, "9.31 VFR");  // 8 samples in 11000 ticks of 1/12800 s
  EXPECT_EQ(f.TrakInfos[0].FrameRateRange, "6.40-12.80");
  EXPECT_EQ(f.TrakInfos[0].SampleEntryType, "hvc1");
  EXPECT_EQ(f.TrakInfos[1].CodecText, "NC!mp4v64");
  EXPECT_EQ(f.ExtraTimes.Count(), 9u);
  EXPECT_EQ(f.UdtaItems.Count(), 3u);  // \xA9xyz, \xA9nam and NCTG itself
  EXPECT_EQ(f.XtraItems.Count(), 2u);
  EXPECT_EQ(f.UdtaMetaItems.Count(), 1u);
  EXPECT_EQ(f.MetaItems.Count(), 2u);
  EXPECT_TRUE(f.TimeTub.GetTime(kTimeQtCreation).Valid);
  EXPECT_TRUE(f.TimeTub.GetTime(kTimeNikonOriginal).Valid);
  EXPECT_NE(f.TimeTub.GetTime(kTimeNikonGps).Value, 0.0);
  for (int s : {20, 21, 22}) EXPECT_TRUE(f.GeotagTub.GetGeotag(s).Valid) << s;
  EXPECT_TRUE(f.HasPRIM);
  // A decoder that gives up early still leaves rows behind, so the set above would not show it.
  // The intact movie must therefore log no stop at all.
  int stops = 0;
  for (const auto& l : host.Log) stops += l.find("decoding stopped") != std::string::npos;
  EXPECT_EQ(stops, 0);
  EXPECT_TRUE(host.Messages.empty());
}

// Every step-th length from 0 to the whole file.
void Truncations(const std::vector<uint8_t>& bytes, size_t step) {
  // The full length is included only when the step divides it, as step 1 does.
  for (size_t n = 0; n <= bytes.size(); n += step) {
    SCOPED_TRACE(n);
    LoadQuiet(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
  }
}

// Every step-th byte from `from` on set to a few telling values: lengths and
// counts become zero, huge, or off by one.
void Mutations(const std::vector<uint8_t>& bytes, size_t from, size_t step) {
  for (size_t i = from; i < bytes.size(); i += step) {
    // Adding one wraps, so 0xFF becomes 0x00 and is then tried twice. A byte that is already 0x00
    // or 0xFF is loaded once unchanged.
    for (uint8_t v : {uint8_t(0x00), uint8_t(0xFF), uint8_t(bytes[i] + 1)}) {
      SCOPED_TRACE(testing::Message() << "byte " << i << " = " << int(v));
      std::vector<uint8_t> m = bytes;
      m[i] = v;
      LoadQuiet(m);
    }
  }
}

size_t MoovStart(const std::vector<uint8_t>& bytes) {
  // Starts at 4 because the size field stands in front of the type, and the result points at that
  // size. Writing the bound as i + 4 <= size keeps short input from underflowing. Without a match
  // the result is 0, and Mutations then covers the whole file.
  for (size_t i = 4; i + 4 <= bytes.size(); ++i)
    if (bytes[i] == 'm' && bytes[i + 1] == 'o' && bytes[i + 2] == 'o' && bytes[i + 3] == 'v') return i - 4;
  return 0;
}

TEST(DecodeRobustness, BuiltMovieCutAtEveryLength) { Truncations(EveryDecoderMovie(), 1); }

TEST(DecodeRobustness, BuiltMovieWithEveryByteChanged) { Mutations(EveryDecoderMovie(), 0, 1); }

TEST(DecodeRobustness, FixturesCutAndChanged) {
  for (const char* name : {"h264_high_l40_aac_creation_time.mp4", "hevc_main_l41.mp4", "mpeg4p2_pasp_4x3.mov",
                           "mov_keys_creationdate_iso6709_xyz.mov", "vfr_h264.mp4"}) {
    SCOPED_TRACE(name);
    const auto bytes = ReadFileBytes(std::string(VELTRANO_TEST_DATA) + "/" + name);
    // An unreadable fixture would otherwise pass, since the loops would have next to nothing to
    // do.
    ASSERT_FALSE(bytes.empty());
    Truncations(bytes, 11);
    // Changes run from the movie box to the end of the file, so boxes stored after it are hit too.
    // Each seventh byte costs three loads.
    Mutations(bytes, MoovStart(bytes), 7);
  }
}

}  // namespace
