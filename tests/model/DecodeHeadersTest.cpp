// Header and time decoders: ftyp, mvhd, tkhd, mdhd, the track handler and the
// PRIM box of a written copy, on files built from bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>

#include "model/MediaFile.h"
#include "platform/RuntimeText.h"
#include "support/DecodeTestSupport.h"
#include "support/FakeHost.h"

namespace {

// The two times differ in every part, so a decoder that swaps the fields or reads the wrong offset
// shows up in the text.
const uint64_t kCreation = BoxSeconds(2021, 3, 4, 12, 34, 56);
const uint64_t kModification = BoxSeconds(2022, 5, 6, 7, 8, 9);

// Builds the smallest movie these tests need: brands, a movie header without tracks, and a little
// media data. The version picks 32-bit or 64-bit time and duration fields, so a duration above
// 4294967295 needs version 1.
std::vector<uint8_t> MovieWithMvhd(uint8_t version, uint32_t timescale, uint64_t duration) {
  return TBoxBuilder()
      .Box("ftyp", [](auto& b) { b.Chars("isom").BE32(512).Chars("isomiso2avc1mp41"); })
      .Box("moov", [&](auto& b) { b.Box("mvhd", [&](auto& m) { MvhdBody(m, version, kCreation, kModification, timescale, duration); }); })
      .Box("mdat", [](auto& b) { b.Zeros(8); })
      .Bytes();
}

TEST(DecodeHeaders, FtypRowListsBrandMinorVersionAndCompatibleBrands) {
  TLoadedFile loaded;
  ASSERT_TRUE(loaded.Load(MovieWithMvhd(0, 1000, 400)));
  TMP4File& f = loaded.File;
  EXPECT_EQ(RowText(f, "\\\\ftyp", "Brand"), "isom(v.512) isom iso2 avc1 mp41");
}

// The compatible brands take 19 bytes here, and 19 / 4 = 4.75 must come down to 4. A fifth brand
// would join "abc" with the first byte of the moov header.
TEST(DecodeHeaders, FtypWithAPartialBrandReadsWholeBrandsOnly) {
  // 4 brands and 3 more bytes: rounding to the nearest would read a fifth
  // brand from the next box's header.
  auto bytes = TBoxBuilder()
                   .Box("ftyp", [](auto& b) { b.Chars("isom").BE32(1).Chars("isomiso2avc1mp41").Chars("abc"); })
                   .Box("moov", [](auto& b) { b.Box("mvhd", [](auto& m) { MvhdBody(m, 0, 0, 0, 1000, 0); }); })
                   .Bytes();
  TLoadedFile loaded;
  ASSERT_TRUE(loaded.Load(bytes));
  TMP4File& f = loaded.File;
  EXPECT_EQ(RowText(f, "\\\\ftyp", "Brand"), "isom(v.1) isom iso2 avc1 mp41");
}

// An ftyp whose size claims much of a large file (as one flipped high bit
// of a video's ftyp size does) shows the brands its first bytes hold: the
// rest is neither read into memory nor turned into a row of millions of
// brands (64 MB took seconds and a row of 80 MB; 2 GB took gigabytes).
TEST(DecodeHeaders, AnFtypClaimingMegabytesShowsItsFirstBrandsOnly) {
  TFakeHost host;
  TScopedHost scoped(host);
  TScratchDir dir;
  const std::string path = dir.File("damaged.mp4");
  // The same number, 67108864, serves as the claimed box size and as the file length. The box
  // therefore fits the file exactly, which is why SizeMatches must hold at the end.
  const uint32_t size = 64u << 20;
  ASSERT_TRUE(TBoxBuilder().BE32(size).Chars("ftyp").Chars("isom").BE32(512).Chars("isomiso2avc1mp41").WriteFile(path));
  ASSERT_EQ(::truncate(path.c_str(), size), 0);  // the rest is a hole of zero bytes
  const auto start = std::chrono::steady_clock::now();
  TMP4File f;
  ASSERT_TRUE(f.LoadFile(path));
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
  const std::string brand = RowText(f, "\\\\ftyp", "Brand");
  // The expected prefix ends in a space, so the row has to go on past the four real brands into
  // the zero bytes.
  EXPECT_EQ(brand.rfind("isom(v.512) isom iso2 avc1 mp41 ", 0), 0u) << brand.substr(0, 40);
  // Reading the whole box would give over 16 million brands of four bytes each, so this limit
  // fails unless the decoder caps what it reads.
  EXPECT_LT(brand.size(), 8192u);
  EXPECT_TRUE(f.SizeMatches);
}

TEST(DecodeHeaders, MvhdTimesTimescaleAndDuration) {
  struct Case { uint8_t Version; uint32_t Timescale; uint64_t Duration; const char* DurationRow; };
  const Case cases[] = {
      {1, 1000, 5000000000ull, "5000000"},
      {0, 1000, 0, "0"},
      {0, 600, 300, "0.5"},
      {0, 0, 300, nullptr},  // no timescale: no duration row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << int(c.Version) << " timescale " << c.Timescale);
    TLoadedFile loaded;
    ASSERT_TRUE(loaded.Load(MovieWithMvhd(c.Version, c.Timescale, c.Duration)));
    TMP4File& f = loaded.File;
    EXPECT_EQ(f.Timescale, c.Timescale);
    EXPECT_EQ(f.Duration, c.Duration);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", f.TimeTub.GetTime(kTimeHeader).Value), "2021-03-04 12:34:56");
    EXPECT_EQ(RowText(f, "\\\\moov\\mvhd", "CreationTime"), "2021-03-04 12:34:56");
    EXPECT_EQ(RowText(f, "\\\\moov\\mvhd", "ModificationTime"), "2022-05-06 07:08:09");
    EXPECT_EQ(RowText(f, "\\\\moov\\mvhd", "DurationMS"), c.DurationRow ? c.DurationRow : "<none>");
    // The creation time goes to TimeTub as the header time, so only the modification time is left
    // for the extra list.
    ASSERT_EQ(f.ExtraTimes.Count(), 1u);
    EXPECT_EQ(f.ExtraTimes[0].Time.Label, "mvhd-modi");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", f.ExtraTimes[0].Time.Value), "2022-05-06 07:08:09");
  }
}

TEST(DecodeHeaders, MidnightTimeRowShowsTheDateAlone) {
  auto bytes = TBoxBuilder()
                   .Box("moov", [](auto& b) {
                     b.Box("mvhd", [](auto& m) { MvhdBody(m, 0, BoxSeconds(2020, 1, 2, 0, 0, 0), 0, 1000, 0); });
                   })
                   .Bytes();
  TLoadedFile loaded;
  ASSERT_TRUE(loaded.Load(bytes));
  TMP4File& f = loaded.File;
  EXPECT_EQ(RowText(f, "\\\\moov\\mvhd", "CreationTime"), "2020-01-02");
}

TEST(DecodeHeaders, HeaderTimesOfZeroAreNotSet) {
  for (uint8_t version : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "version " << int(version));
    auto bytes = TBoxBuilder()
                     .Box("moov", [version](auto& b) {
                       b.Box("mvhd", [version](auto& m) { MvhdBody(m, version, 0, 0, 1000, 0); });
                     })
                     .Bytes();
    TLoadedFile loaded;
    ASSERT_TRUE(loaded.Load(bytes));
    TMP4File& f = loaded.File;
    EXPECT_EQ(f.TimeTub.GetTime(kTimeHeader).Value, 0.0);
    EXPECT_EQ(RowText(f, "\\\\moov\\mvhd", "CreationTime"), "not set");
    EXPECT_EQ(RowText(f, "\\\\moov\\mvhd", "ModificationTime"), "not set");
  }
}

TEST(DecodeHeaders, TkhdRowsOfVersion0And1) {
  // Offsets count from the start of the box. In version 0 the duration follows 8 header bytes, 4
  // of version and flags, two 4-byte times, the ID and a reserved word: 8 + 4 + 8 + 4 + 4 = 28.
  // Version 1 widens both times, giving 36, and its wider duration moves the width from 84 to 96.
  struct Case { uint8_t Version; uint32_t DurationOffset, WidthOffset; };
  for (const Case c : {Case{0, 28, 84}, Case{1, 36, 96}}) {
    SCOPED_TRACE(int(c.Version));
    auto bytes = TBoxBuilder()
                     .Box("moov", [&](auto& b) {
                       b.Box("mvhd", [](auto& m) { MvhdBody(m, 0, 0, 0, 1000, 0); });
                       b.Box("trak", [&](auto& t) {
                         // 1920.5 x 1080 in 16.16
                         TkhdBox(t, c.Version, kCreation, kModification, 7, 5000000000ull, 0x07808000u, 0x04380000u);
                       });
                     })
                     .Bytes();
    TLoadedFile loaded;
    ASSERT_TRUE(loaded.Load(bytes));
    TMP4File& f = loaded.File;
    // The number in the path is the track ID from tkhd, not the position: this is the only track,
    // yet it is trak[7].
    const std::string path = "\\\\moov\\trak[7]\\tkhd";
    ASSERT_NE(FindBox(f, path), nullptr);
    EXPECT_EQ(FindBox(f, path)->TrackID, 7);
    EXPECT_EQ(RowText(f, path, "TrakID"), "7");
    // A version 0 field keeps only the low 32 bits of the duration, so 5000000000 is stored as
    // 705032704.
    const uint64_t duration = c.Version == 1 ? 5000000000ull : (5000000000ull & 0xFFFFFFFFu);
    const TAtomSpecificData* d = RowOf(f, path, "Duration");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Text, UIntToStr(duration));
    EXPECT_EQ(d->Offset, c.DurationOffset);
    const TAtomSpecificData* w = RowOf(f, path, "Width");
    const TAtomSpecificData* h = RowOf(f, path, "Height");
    ASSERT_TRUE(w && h);
    // The fraction is dropped, not rounded: 1920.5 shows as 1920, and Raw holds the whole pixels
    // instead of the 16.16 value.
    EXPECT_EQ(w->Text, "1920");
    EXPECT_EQ(w->Raw, 1920u);
    EXPECT_EQ(w->Offset, c.WidthOffset);
    EXPECT_EQ(h->Text, "1080");
    EXPECT_EQ(h->Offset, c.WidthOffset + 4);
    // The movie's modification time comes first, followed by the two times of the track header.
    ASSERT_EQ(f.ExtraTimes.Count(), 3u);
    EXPECT_EQ(f.ExtraTimes[1].Time.Label, "tkhd-crea");
    EXPECT_EQ(f.ExtraTimes[1].Time.TrackID, 7);
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", f.ExtraTimes[1].Time.Value), "2021-03-04 12:34:56");
    EXPECT_EQ(f.ExtraTimes[2].Time.Label, "tkhd-modi");
  }
}

TEST(DecodeHeaders, ExtraTimesOfTwoTracksComeInBoxListOrder) {
  // Shifts each time by the track ID, and by ten times that in mdhd, so no two tracks or boxes
  // share a value.
  auto track = [](TBoxBuilder& b, uint32_t id, const char* handler, uint32_t timescale) {
    b.Box("trak", [&](auto& t) {
      TkhdBox(t, 0, kCreation + id, kModification + id, id, 0, 0, 0);
      t.Box("mdia", [&](auto& m) {
        MdhdBox(m, 0, kCreation + 10 * id, kModification + 10 * id, timescale);
        m.Hdlr(handler);
      });
    });
  };
  auto bytes = TBoxBuilder()
                   .Box("moov", [&](auto& b) {
                     b.Box("mvhd", [](auto& m) { MvhdBody(m, 0, kCreation, kModification, 1000, 0); });
                     track(b, 1, "vide", 12800);
                     track(b, 2, "soun", 44100);
                   })
                   .Bytes();
  TLoadedFile loaded;
  ASSERT_TRUE(loaded.Load(bytes));
  TMP4File& f = loaded.File;
  std::vector<std::string> order;
  for (const auto& t : f.ExtraTimes) order.push_back(t->Time.Label + UIntToStr(static_cast<uint32_t>(t->Time.TrackID)));
  // Both tkhd boxes come before either mdhd, although track 1's mdhd lies ahead of track 2's tkhd
  // in the file. The list thus runs level by level, not in file order. The movie header has no
  // track, hence the 0 in its label.
  EXPECT_EQ(order, (std::vector<std::string>{"mvhd-modi0", "tkhd-crea1", "tkhd-modi1", "tkhd-crea2", "tkhd-modi2",
                                             "mdhd-crea1", "mdhd-modi1", "mdhd-crea2", "mdhd-modi2"}));
  // Entry 5 is the mdhd creation time of track 1. Box times count seconds from 1904-01-01, which
  // is day 1462 of a day count starting at 1899-12-30. The comparison is exact, so the decoder's
  // arithmetic must agree to the last bit.
  EXPECT_EQ(f.ExtraTimes[5].Time.Value, 1462.0 + (kCreation + 10) / 86400.0);
  ASSERT_EQ(f.TrakInfos.Count(), 2u);
  EXPECT_EQ(f.TrakInfos[0].Timescale, 12800u);
  EXPECT_EQ(f.TrakInfos[1].Timescale, 44100u);
  EXPECT_EQ(f.TrakInfos[1].HandlerRef.ComponentSubtype, "soun");
  // An mdhd box stores no track ID, so it has to come from the tkhd of the same trak.
  EXPECT_EQ(FindBox(f, "\\\\moov\\trak[2]\\mdia\\mdhd")->TrackID, 2);
}

TEST(DecodeHeaders, HandlerNamesAndRows) {
  struct Case { const char* What; std::string NameBytes; const char* Shown; };
  const std::string twelve = "VideoHandler";
  const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";
  // A name may start with a length byte or end with a zero. A count of 12 is recognised and
  // removed, but 40 is also the code of "(", so it stays as text. Bytes that are not printable
  // ASCII each become one question mark.
  const Case cases[] = {
      {"counted name of 12", std::string(1, char(12)) + twelve, "VideoHandler"},
      {"C name", twelve + std::string(1, '\0'), "VideoHandler"},
      {"counted name of 40 keeps its length byte", std::string(1, char(40)) + forty, "(ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"},
      {"bytes outside ASCII", "Caf\xE9 \x01X", "Caf? ?X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    auto bytes = TBoxBuilder()
                     .Box("moov", [&](auto& b) {
                       b.Box("trak", [&](auto& t) {
                         t.Tkhd(0, 1);
                         t.Box("mdia", [&](auto& m) {
                           m.FullBox("hdlr", 0, 0, [&](auto& h) {
                             h.Chars("mhlr").Chars("vide").Chars("appl").BE32(0x40000000).BE32(0x00010047).Chars(c.NameBytes);
                           });
                         });
                       });
                     })
                     .Bytes();
    TLoadedFile loaded;
    ASSERT_TRUE(loaded.Load(bytes, "built.mov"));
    TMP4File& f = loaded.File;
    const std::string path = "\\\\moov\\trak[1]\\mdia\\hdlr";
    // The comparison covers the full list, so an added, missing or reordered row fails too. The
    // flag words appear as unsigned decimals: 0x40000000 is 1073741824 and 0x00010047 is 65607.
    EXPECT_EQ(RowsOf(f, path), (std::vector<std::pair<std::string, std::string>>{
                                   {"Component type", "mhlr"}, {"Component subtype", "vide"}, {"Manufacturer", "appl"},
                                   {"Flags", "1073741824"}, {"Flags mask", "65607"}, {"Component name", c.Shown}}));
    ASSERT_EQ(f.TrakInfos.Count(), 1u);
    EXPECT_EQ(f.TrakInfos[0].HandlerRef.Name, c.Shown);
    EXPECT_EQ(f.TrakInfos[0].HandlerRef.Manufacturer, "appl");
    // The subtype read from hdlr is also set on the boxes around it, so mdia and trak can be told
    // apart by kind without looking for their hdlr.
    EXPECT_EQ(FindBox(f, "\\\\moov\\trak[1]")->Handler, "vide");
    EXPECT_EQ(FindBox(f, "\\\\moov\\trak[1]\\mdia")->Handler, "vide");
  }
}

TEST(DecodeHeaders, PrimInsideFreeMarksAWrittenCopy) {
  const uint64_t primCreation = BoxSeconds(2019, 1, 2, 3, 4, 5);
  auto bytes = TBoxBuilder()
                   .Box("ftyp", [](auto& b) { b.Chars("isom").BE32(0); })
                   .Box("free", [&](auto& b) {
                     // PRIM has the body of an mvhd. Its 2019 times differ from those in the real
                     // mvhd, so the checks below can tell which box a value came from.
                     b.Box("PRIM", [&](auto& m) { MvhdBody(m, 0, primCreation, primCreation + 60, 1000, 0); });
                   })
                   .Box("mdat", [](auto& b) { b.Zeros(8); })
                   .Box("moov", [](auto& b) { b.Box("mvhd", [](auto& m) { MvhdBody(m, 0, kCreation, kModification, 1000, 0); }); })
                   .Bytes();
  TLoadedFile loaded;
  ASSERT_TRUE(loaded.Load(bytes));
  TMP4File& f = loaded.File;
  EXPECT_TRUE(f.HasPRIM);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", f.PrimCreationTime), "2019-01-02 03:04:05");
  EXPECT_EQ(RowText(f, "\\\\free\\PRIM", "primCreationTime"), "2019-01-02 03:04:05");
  EXPECT_EQ(RowText(f, "\\\\free\\PRIM", "primModificationTime"), "2019-01-02 03:05:05");
  // Time source 3 is the new movie header's, not the kept one's.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", f.TimeTub.GetTime(kTimeHeader).Value), "2021-03-04 12:34:56");
  // Only the mvhd modification time is listed; the times in PRIM add no entries.
  EXPECT_EQ(f.ExtraTimes.Count(), 1u);
}

TEST(DecodeHeaders, PrimOutsideFreeIsNotDecoded) {
  auto bytes = TBoxBuilder()
                   .Box("moov", [](auto& b) {
                     b.Box("mvhd", [](auto& m) { MvhdBody(m, 0, kCreation, kModification, 1000, 0); });
                     // The times are 100 and not 0, so decoding this box by mistake would leave a
                     // creation time other than 0.0.
                     b.Box("udta", [](auto& u) { u.Box("PRIM", [](auto& m) { MvhdBody(m, 0, 100, 100, 1000, 0); }); });
                   })
                   .Bytes();
  TLoadedFile loaded;
  ASSERT_TRUE(loaded.Load(bytes));
  TMP4File& f = loaded.File;
  EXPECT_FALSE(f.HasPRIM);
  EXPECT_EQ(f.PrimCreationTime, 0.0);
}

TEST(DecodeHeaders, ShortHeadersStopWithOneLogLine) {
  // An mvhd cut after its creation time and a tkhd cut before its width.
  auto bytes = TBoxBuilder()
                   .Box("moov", [](auto& b) {
                     // The body ends after 8 bytes, right where the modification time should
                     // start.
                     b.Box("mvhd", [](auto& m) { m.BE8(0).BE24(0).BE32(static_cast<uint32_t>(kCreation)); });
                     b.Box("trak", [](auto& t) {
                       // 52 bytes in all: the ID and the duration at offset 28 are present, but
                       // the width at 84 is not.
                       t.FullBox("tkhd", 0, 3, [](auto& k) { k.BE32(0).BE32(0).BE32(3).BE32(0).BE32(9).Zeros(20); });
                     });
                   })
                   .Bytes();
  TLoadedFile loaded;
  ASSERT_TRUE(loaded.Load(bytes));
  TMP4File& f = loaded.File;
  // A cut mvhd yields nothing at all, not even the creation time that could still be read. The
  // tkhd below differs: it keeps the rows decoded before the cut.
  EXPECT_TRUE(RowsOf(f, "\\\\moov\\mvhd").empty());
  EXPECT_EQ(f.TimeTub.GetTime(kTimeHeader).Value, 0.0);
  EXPECT_EQ(RowText(f, "\\\\moov\\trak[3]\\tkhd", "Duration"), "9");
  EXPECT_EQ(RowText(f, "\\\\moov\\trak[3]\\tkhd", "Width"), "<none>");
  // One line for each of the two short boxes. The damage goes to the log alone and raises no
  // message for the user.
  EXPECT_EQ(loaded.StopLines(), 2);
  EXPECT_TRUE(loaded.Host.Messages.empty());
}

}  // namespace
