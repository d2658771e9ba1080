// The test byte builder writes headers that an independent reader
// (exiftool) and our own reader both take as intended.
#include <gtest/gtest.h>

#include <cstdio>

#include "model/MediaFile.h"
#include "support/BoxBuilder.h"
#include "support/FakeHost.h"
#include "support/ScratchDir.h"

namespace {

// Returns what the command printed on its standard output. The result is empty both when the pipe
// cannot be opened and when nothing was printed, so the caller can take an empty string as a
// missing tool.
std::string RunCommand(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, p)) out += buf;
  ::pclose(p);
  return out;
}

// Builds a small movie whose mvhd, tkhd and mdhd share one header version, so a single argument
// switches between the 32-bit and 64-bit time fields.
TBoxBuilder Movie(uint8_t version) {
  TBoxBuilder b;
  b.Box("ftyp", [](auto& f) { f.Chars("isom").BE32(512).Chars("isom"); });
  b.Box("moov", [&](auto& m) {
    // 3697706096 seconds after 1904-01-01 is 2021-03-04 12:34:56 UTC. The second time is 4 seconds
    // later, and 4000 units at 1000 per second last 4 seconds.
    m.Mvhd(version, 3697706096u, 3697706100u, 1000, 4000);
    m.Box("trak", [&](auto& t) {
      t.Tkhd(version, 5, 3697706096u, 3697706096u, 4000, 320, 240);
      t.Box("mdia", [&](auto& d) {
        // The media time scale differs from the movie's 1000, so a mix-up of the two headers shows
        // in exiftool's output.
        d.Mdhd(version, 3697706096u, 3697706096u, 12800, 51200);
        d.Hdlr("vide");
      });
    });
    m.Box("udta", [](auto& u) {
      u.FullBox("meta", 0, 0, [](auto& meta) {
        meta.Hdlr("mdir");
        meta.Box("ilst", [](auto& il) { il.Box("\xA9too", [](auto& t) { t.Data(1, "Veltrano"); }); });
      });
    });
  });
  b.Box("mdat", [](auto& d) { d.Zeros(8); });
  return b;
}

TEST(BoxBuilder, HeadersReadBackWithExiftool) {
  TScratchDir dir;
  for (uint8_t version : {0, 1}) {
    SCOPED_TRACE(int(version));
    const std::string path = dir.File("built" + std::to_string(version) + ".mp4");
    ASSERT_TRUE(Movie(version).WriteFile(path));
    const std::string out = RunCommand("exiftool -T -n -CreateDate -ModifyDate -TimeScale -Duration -TrackID "
                                "-ImageWidth -ImageHeight -MediaTimeScale -Encoder '" + path + "' 2>/dev/null");
    // The skip returns from the test, so without exiftool the checks of our own reader below do
    // not run either.
    if (out.empty()) GTEST_SKIP() << "exiftool not available";
    // Box times as UTC dates, the duration in seconds.
    EXPECT_EQ(out, "2021:03:04 12:34:56\t2021:03:04 12:35:00\t1000\t4\t5\t320\t240\t12800\tVeltrano\n");

    TFakeHost host;
    TScopedHost scoped(host);
    TMP4File f;
    ASSERT_TRUE(f.LoadFile(path));
    EXPECT_TRUE(f.SizeMatches);
    const TAtom& mvhd = f.Atoms[size_t(f.FindAtomByPath("\\\\moov\\mvhd"))];
    // Version 0 is 8 bytes of header, 4 of version and flags and 96 of fields. Version 1 widens
    // two times and the duration by 4 bytes each, hence 12 more, and tkhd grows alike.
    EXPECT_EQ(mvhd.Size, version == 0 ? 108u : 120u);
    EXPECT_EQ(f.Atoms[size_t(f.FindAtomByPath("\\\\moov\\trak[5]\\tkhd"))].Size, version == 0 ? 92u : 104u);
    EXPECT_GE(f.FindAtomByPath("\\\\moov\\udta\\meta\\ilst\\\xA9too\\data"), 0);
    TViewStream s = mvhd.OriginalBytes.Stream();
    // The creation time follows the 8-byte box header and the 4 bytes of version and flags.
    s.Seek(12);
    // Day 1462 is 1904-01-01 counted from 1899-12-30, so the expected value is about 44259.524.
    EXPECT_NEAR(ReadMP4Time(s, version), 1462.0 + 3697706096.0 / 86400.0, 1e-9);
  }
}

TEST(BoxBuilder, LyingSizesAndLargeSizes) {
  TBoxBuilder b;
  // The last argument replaces the size written in the header: the box really takes 12 bytes but
  // claims 4096, which is 0x1000.
  b.Box("free", [](auto& x) { x.Zeros(4); }, 4096);
  b.LargeBox("mdat", [](auto& x) { x.Zeros(2); });
  // Even a size smaller than the 16-byte header must be written as given, since other tests need
  // broken headers.
  b.LargeBox("wide", {}, 7);
  const std::vector<uint8_t> want = {0, 0, 0x10, 0, 'f', 'r', 'e', 'e', 0, 0, 0, 0,
                                     0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, 0, 0, 0, 0, 18, 0, 0,
                                     0, 0, 0, 1, 'w', 'i', 'd', 'e', 0, 0, 0, 0, 0, 0, 0, 7};
  EXPECT_EQ(b.Bytes(), want);
}

TEST(BoxTypeChars, LettersDigitsAndTheFewMarks) {
  for (int c : std::initializer_list<int>{'a', 'Z', '0', '9', '_', '-', '.', '~', '@', ' ', 0xA9, 0xE9, 0xC0, 0xFF, 0x8A, 0xB5})
    EXPECT_TRUE(TMP4File::IsValidAtomTypeChar(static_cast<uint8_t>(c))) << c;
  // 0xD7 and 0xF7 are the multiplication and division signs amid the Latin-1 letters, so a plain
  // range from 0xC0 up would wrongly let them in.
  for (int c : std::initializer_list<int>{0x00, 0x01, 0x1F, '#', '/', '\\', '!', 0x7F, 0x81, 0xA0, 0xD7, 0xF7, 0xAE})
    EXPECT_FALSE(TMP4File::IsValidAtomTypeChar(static_cast<uint8_t>(c))) << c;
}

}  // namespace
