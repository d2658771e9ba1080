// Damaged copies of the fixtures through the loader, the box tab's texts,
// the copy writers and the write-back: size fields set to 0, 1, huge and off
// by one (32 and 64 bits), cuts at box and segment boundaries, boxes and
// segments twice, a box nested in itself 80 deep, retyped boxes, byte runs of
// 0x00 and 0xFF, bit flips, and in the EXIF segment entry counts, types,
// counts, offsets and directory links back to IFD0. Seeded: every run makes
// the same files, a share of the structured ones and a few random ones.
// What must hold, whatever the bytes: a load succeeds or says why not; a
// failed copy leaves no file; a copy reported good loads whole with our
// reader, keeps its source's bytes before its new moov but for the eight
// renamed type bytes, and (every fourth, for time) the peer tools (ffprobe,
// exiftool, djpeg) find no error in it that its source did not already have;
// the write-back of a video copy reported good is its source, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "model/CopyOrder.h"
#include "model/MP4Writing_Main.h"
#include "model/MediaFile.h"
#include "model/PhotoWriting.h"
#include "platform/RuntimeText.h"
#include "support/FakeHost.h"
#include "support/ScratchDir.h"
#include "ui/boxes/BoxInspectorLogic.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct TMutant {
  std::string What;
  Bytes Data;
};

Bytes ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
void WriteBytes(const std::string& name, const Bytes& b) {
  std::ofstream(name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
std::string Shell(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return "popen failed";
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}
std::string Quote(const std::string& s) { return "'" + s + "'"; }
// Writes v as n bytes at `at`, big-endian or little-endian (bytes past the end are left out).
void Put(Bytes& b, size_t at, uint64_t v, int n, bool little = false) {
  for (int i = 0; i < n; ++i)
    if (at + size_t(i) < b.size()) b[at + size_t(i)] = uint8_t(v >> (8 * (little ? i : n - 1 - i)));
}
uint32_t Get(const Bytes& b, size_t at, int n, bool little) {
  uint32_t v = 0;
  for (int i = 0; i < n && at + size_t(n) <= b.size(); ++i) v |= uint32_t(b[at + size_t(i)]) << (8 * (little ? i : n - 1 - i));
  return v;
}
Bytes Cut(const Bytes& b, size_t length) { return Bytes(b.begin(), b.begin() + long(std::min(length, b.size()))); }

void RandomMutants(const Bytes& src, std::mt19937& rng, size_t count, std::vector<TMutant>& out) {
  for (size_t k = 0; k < count; ++k) {
    Bytes b = src;
    const size_t at = rng() % b.size();
    if (rng() % 2) {
      for (int i = 1 + int(rng() % 4); i > 0; --i) b[rng() % b.size()] ^= uint8_t(1u << (rng() % 8));
      out.push_back({"bit flips " + std::to_string(k), b});
    } else {
      const size_t length = 1 + rng() % 16;
      const uint8_t v = rng() % 2 ? 0xFF : 0x00;
      std::fill(b.begin() + long(at), b.begin() + long(std::min(b.size(), at + length)), v);
      out.push_back({std::to_string(length) + " bytes " + std::to_string(v) + " at " + std::to_string(at), b});
    }
  }
}

// A box file's mutants, from its box list as loaded.
void BoxMutants(const Bytes& src, const TMP4File& f, std::vector<TMutant>& out) {
  for (size_t i = 0; i < f.Atoms.Count(); ++i) {
    const TAtom& a = f.Atoms[i];
    const size_t pos = size_t(a.Position), end = std::min(src.size(), size_t(a.DataEnd));
    const std::string name = a.FullPath + " at " + std::to_string(pos);
    const uint64_t size = a.BoxSize();
    const bool large = a.HeaderSize() == 16;
    for (uint64_t v : {uint64_t(0), uint64_t(1), uint64_t(7), uint64_t(8), size - 1, size + 1, uint64_t(0xFFFFFFFF),
                       uint64_t(src.size() - pos + 1)}) {
      Bytes b = src;
      Put(b, large ? pos + 8 : pos, v, large ? 8 : 4);
      out.push_back({name + " size " + std::to_string(v), b});
    }
    if (!large)
      for (uint64_t v : {uint64_t(16), ~uint64_t(0), size}) {
        Bytes b = src;
        Put(b, pos, 1, 4);
        Put(b, pos + 8, v, 8);
        out.push_back({name + " 64-bit size " + std::to_string(v), b});
      }
    for (size_t c : {pos, pos + 4, size_t(a.DataStart), end - 1}) out.push_back({"cut at " + std::to_string(c), Cut(src, c)});
    for (const char* type : {"\0\0\0\0", "moov", "trak", "meta", "ilst", "free", "PRIM", "mdat"}) {
      Bytes b = src;
      std::copy(type, type + 4, b.begin() + long(pos) + 4);
      out.push_back({name + " retyped " + BoxTypeGlyphs(std::string(type, 4)), b});
    }
    if (a.DataEnd > int64_t(src.size())) continue;
    // The box twice, its parents' sizes as they were and grown by it.
    const Bytes box(src.begin() + long(pos), src.begin() + long(end));
    Bytes twice = src;
    twice.insert(twice.begin() + long(end), box.begin(), box.end());
    out.push_back({name + " twice", twice});
    bool grown = true;
    for (int64_t p = a.ParentIndex; p >= 0; p = f.Atoms[size_t(p)].ParentIndex) {
      grown = grown && f.Atoms[size_t(p)].HeaderSize() == 8;
      Put(twice, size_t(f.Atoms[size_t(p)].Position), f.Atoms[size_t(p)].Size + box.size(), 4);
    }
    if (grown) out.push_back({name + " twice, parents grown", twice});
    // A container nested in itself 80 deep, its parents grown.
    if (!a.Leaf && !large && box.size() < 4096) {
      Bytes nest = box;
      for (int depth = 0; depth < 80; ++depth) {
        Bytes outer(8);
        Put(outer, 0, nest.size() + 8, 4);
        std::copy(a.Type.begin(), a.Type.end(), outer.begin() + 4);
        outer.insert(outer.end(), nest.begin(), nest.end());
        nest.swap(outer);
      }
      Bytes b = src;
      b.erase(b.begin() + long(pos), b.begin() + long(end));
      b.insert(b.begin() + long(pos), nest.begin(), nest.end());
      for (int64_t p = a.ParentIndex; p >= 0; p = f.Atoms[size_t(p)].ParentIndex)
        Put(b, size_t(f.Atoms[size_t(p)].Position), f.Atoms[size_t(p)].Size + nest.size() - box.size(), 4);
      out.push_back({name + " nested 80 deep", b});
    }
  }
}

// A JPEG's mutants: segment lengths, cuts, segments twice, and in the EXIF
// segment's TIFF directories their entry counts and links and each entry's
// type, count and offset.
void JpegMutants(const Bytes& src, std::vector<TMutant>& out) {
  for (size_t pos = 2; pos + 4 <= src.size() && src[pos] == 0xFF && src[pos + 1] != 0xD9;) {
    const uint8_t marker = src[pos + 1];
    const size_t length = Get(src, pos + 2, 2, false), end = pos + 2 + length;
    const std::string name = "segment " + std::to_string(marker) + " at " + std::to_string(pos);
    for (size_t v : {size_t(0), size_t(1), size_t(2), length - 1, length + 1, size_t(0xFFFF)}) {
      Bytes b = src;
      Put(b, pos + 2, v, 2);
      out.push_back({name + " length " + std::to_string(v), b});
    }
    for (size_t c : {pos, pos + 2, pos + 4, end - 1}) out.push_back({"cut at " + std::to_string(c), Cut(src, c)});
    if (marker == 0xDA || end > src.size()) break;
    Bytes twice = src;
    twice.insert(twice.begin() + long(end), src.begin() + long(pos), src.begin() + long(end));
    out.push_back({name + " twice", twice});
    const size_t tiff = pos + 10;
    if (marker == 0xE1 && tiff + 8 <= end && std::equal(src.begin() + long(pos) + 4, src.begin() + long(tiff), "Exif\0\0")) {
      const bool le = src[tiff] == 'I';
      auto set = [&](const std::string& what, size_t at, uint32_t v, int n) {
        Bytes b = src;
        Put(b, at, v, n, le);
        out.push_back({what, b});
      };
      std::vector<uint32_t> ifds{Get(src, tiff + 4, 4, le)};
      std::set<uint32_t> seen;
      for (size_t q = 0; q < ifds.size() && q < 8; ++q) {
        const uint32_t ifd = ifds[q];
        if (!seen.insert(ifd).second || tiff + ifd + 2 > end) continue;
        const uint32_t n = Get(src, tiff + ifd, 2, le);
        const std::string iname = name + " IFD at " + std::to_string(ifd);
        for (uint32_t v : {0u, n + 1, 0xFFFFu}) set(iname + " entries " + std::to_string(v), tiff + ifd, v, 2);
        const size_t next = tiff + ifd + 2 + 12 * n;
        for (uint32_t v : {ifds[0], ifd, 0xFFFFFFFFu}) set(iname + " next " + std::to_string(v), next, v, 4);
        for (uint32_t e = 0; e < n && tiff + ifd + 2 + 12 * (e + 1) <= end; ++e) {
          const size_t at = tiff + ifd + 2 + 12 * e;
          const uint32_t tag = Get(src, at, 2, le);
          const std::string ename = iname + " tag " + std::to_string(tag);
          if (tag == 0x8769 || tag == 0x8825 || tag == 0xA005) {
            ifds.push_back(Get(src, at + 8, 4, le));
            for (uint32_t v : {ifds[0], ifd, 0xFFFFFFF0u}) set(ename + " directory " + std::to_string(v), at + 8, v, 4);
          }
          for (uint32_t v : {0u, 13u}) set(ename + " type " + std::to_string(v), at + 2, v, 2);
          for (uint32_t v : {0u, 0x10000u, 0xFFFFFFFFu}) set(ename + " count " + std::to_string(v), at + 4, v, 4);
          for (uint32_t v : {uint32_t(end - tiff - 2), 0xFFFFFFF0u}) set(ename + " offset " + std::to_string(v), at + 8, v, 4);
        }
        if (const uint32_t link = Get(src, next, 4, le); link != 0) ifds.push_back(link);
      }
    }
    pos = end;
  }
}

// A new time and place, either or both asked for.
void AskForChanges(TMP4File& f, unsigned pick) {
  f.NewTime.Value = EncodeDateTime({2021, 3, 4, 10, 10, 10, 0});
  f.NewTime.HasOffset = (pick & 1) != 0;
  f.NewTime.ZoneOffset = 1.0;
  f.NewTime.Valid = true;
  f.TimeChanged = (pick & 6) != 2;
  f.Geotag = TextToGeotag("+52.37000+004.89000/");
  f.HasGeotag = true;
  f.GeotagChanged = (pick & 6) != 4;
}

// What the peer tools find wrong with a file, the file's name left out.
std::string PeerErrors(const std::string& name, bool video) {
  std::string out = video ? Shell("ffprobe -v error -show_entries format=duration -of csv=p=0 " + Quote(name) + " >/dev/null")
                          : Shell("exiftool -q -q -s3 -Error " + Quote(name)) +
                                Shell("djpeg -fast " + Quote(name) + " >/dev/null");
  for (size_t p; (p = out.find(name)) != std::string::npos;) out.replace(p, name.size(), "FILE");
  return out;
}

class MutatedFiles : public ::testing::Test {
 protected:
  TFakeHost host;
  TScopedHost scoped{host};
  TScratchDir dir;
  size_t goodCopies = 0, goodWriteBacks = 0;

  // One mutant: loaded, its boxes shown, copied; a good copy read back and
  // written back.
  void Run(const TMutant& m, const std::string& ext, unsigned pick) {
    SCOPED_TRACE(m.What);
    const std::string src = dir.File("src" + ext), dest = dir.File("copy" + ext), back = dir.File("back" + ext);
    std::filesystem::remove(dest);
    std::filesystem::remove(back);
    WriteBytes(src, m.Data);
    host.Log.clear();
    host.SuccessLog.clear();
    host.ErrorLog.clear();
    TMP4File f;
    std::string failure;
    bool loaded = false;
    ASSERT_NO_THROW(loaded = f.LoadFile(src, &failure));
    if (!loaded) {
      EXPECT_FALSE(failure.empty());
      return;
    }
    ASSERT_NO_THROW(for (size_t i = 0; i < f.Atoms.Count(); ++i) {
      TAtom& a = f.Atoms[i];
      (void)AtomListCells(a);
      (void)AtomNodeText(a);
      (void)AtomBytesToShow(a, f.FileSize, true);
      (void)AtomSpecificRows(a, f, (i & 1) != 0);
    });
    AskForChanges(f, pick);
    f.DestName = dest;
    const TCopyOrder order = TakeCopyOrder(f);
    bool good = false;
    if (order.IsMP4) {
      ASSERT_NO_THROW(good = CheckBeforeWrite(order) && WriteAndValidateMP4Copy(order, ReadWriteOptions(), 0.0));
    } else {
      TJPGCopyJob job;
      ASSERT_NO_THROW(job = PrepareJPGCopy(order));
      if (job.Error.empty() && job.Check.Valid) job = CommitJPGCopy(std::move(job), 0.0);
      good = job.Committed;
    }
    if (!good) {
      EXPECT_FALSE(std::filesystem::exists(dest)) << "a failed copy was left";
      return;
    }
    TMP4File copy;
    ASSERT_TRUE(copy.LoadFile(dest, &failure)) << failure;
    // The peer tools on every fourth copy (they take a while).
    if (goodCopies++ % 4 == 0) {
      const std::string errors = PeerErrors(dest, order.IsMP4);
      EXPECT_TRUE(errors.empty() || errors == PeerErrors(src, order.IsMP4)) << errors;
    }
    if (!order.IsMP4) return;
    ASSERT_TRUE(copy.SizeMatches && copy.HasPRIM) << "the copy does not read whole";
    const int64_t moov = LastRootMoovIndex(copy);
    ASSERT_GE(moov, 0);
    const size_t kept = size_t(copy.Atoms[size_t(moov)].Position);
    ASSERT_LE(kept, m.Data.size());
    const Bytes written = ReadBytes(dest);
    size_t diffs = 0;
    for (size_t i = 0; i < kept; ++i) diffs += written[i] != m.Data[i];
    EXPECT_LE(diffs, 8u) << "bytes of the source changed in its copy";
    if (f.HasPRIM) return;
    ASSERT_EQ(kept, m.Data.size()) << "a source without PRIM is not kept whole in its copy";
    copy.DestName = back;
    bool wrote = false;
    ASSERT_NO_THROW(wrote = WriteBackMP4Copy(copy, &failure));
    if (!wrote) return;  // a refusal is never wrong
    ++goodWriteBacks;
    EXPECT_TRUE(ReadBytes(back) == m.Data) << "the write-back is not the copy's source";
  }

  void RunFixture(const std::string& name, unsigned seed, size_t structured, size_t random) {
    SCOPED_TRACE(name);
    const std::string path = std::string(VELTRANO_TEST_DATA) + "/" + name;
    const std::string ext = std::filesystem::path(path).extension().string() == ".jpeg"
                                ? ".jpg"
                                : std::filesystem::path(path).extension().string();
    const Bytes src = ReadBytes(path);
    ASSERT_FALSE(src.empty());
    std::vector<TMutant> mutants;
    if (ext == ".jpg") {
      JpegMutants(src, mutants);
    } else {
      TMP4File f;
      ASSERT_TRUE(f.LoadFile(path));
      BoxMutants(src, f, mutants);
    }
    std::mt19937 rng(seed);
    std::shuffle(mutants.begin(), mutants.end(), rng);
    mutants.resize(std::min(mutants.size(), structured));
    RandomMutants(src, rng, random, mutants);
    for (size_t i = 0; i < mutants.size(); ++i) Run(mutants[i], ext, unsigned(rng()));
  }
};

TEST_F(MutatedFiles, VideosLoadAndTheirGoodCopiesAndWriteBacksAreSound) {
  unsigned seed = 20261217;
  for (const char* name : {"h264_aac.mp4", "quicktime_keys.mov", "phone_h263.3gp"}) RunFixture(name, seed++, 16, 3);
  EXPECT_GT(goodCopies, 15u);
  EXPECT_GT(goodWriteBacks, 10u);
}

TEST_F(MutatedFiles, PhotosLoadAndTheirGoodCopiesAreSound) {
  unsigned seed = 20261218;
  for (const char* name : {"photo_canon_40d_100x68.jpg", "photo_gps_portrait.jpg", "iptc_keywords_latin1_city.jpg"})
    RunFixture(name, seed++, 12, 3);
  EXPECT_GT(goodCopies, 10u);
}

}  // namespace
