#pragma once
// Helpers of the copy-writer tests: a temporary folder per test, file bytes
// and hashes, small box builders, peer tools, and loading a video.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/MP4Writing_Main.h"
#include "model/MediaFile.h"
#include "model/StreamHelper.h"
#include "platform/RuntimeText.h"
#include "support/FakeHost.h"

namespace writertest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A unique folder for one test, removed afterwards.
class TTempDir {
 public:
  TTempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = fs::temp_directory_path() / ("veltrano-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TTempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // The names in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  fs::path path_;
};

inline Bytes ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
inline void WriteFile(const std::string& name, const Bytes& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Output of a shell command (stdout and stderr).
inline std::string Shell(const std::string& cmd) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> p(::popen((cmd + " 2>&1").c_str(), "r"), ::pclose);
  if (!p) return "popen failed";
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p.get())) > 0) out.append(buf.data(), n);
  return out;
}
inline std::string Quote(const std::string& s) { return "'" + s + "'"; }
inline std::string Sha256(const std::string& name) {
  std::string out = Shell("sha256sum " + Quote(name));
  return out.substr(0, 64);
}

// ---- Box builders ----
inline void BE(Bytes& b, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void Chars(Bytes& b, const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
inline Bytes Box(const std::string& type, const Bytes& payload) {
  Bytes b;
  BE(b, 8 + payload.size(), 4);
  Chars(b, type);
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Header boxes (version 0 or 1) with both times set to `secs` since 1904.
inline Bytes Mvhd(int version, uint64_t secs) {
  Bytes p;
  BE(p, uint64_t(version) << 24, 4);
  int t = version == 1 ? 8 : 4;
  BE(p, secs, t);
  BE(p, secs, t);
  BE(p, 1000, 4);
  BE(p, 2000, t);
  p.resize(p.size() + 80, 0);
  return Box("mvhd", p);
}
inline Bytes Tkhd(int version, uint64_t secs, uint32_t trackID) {
  Bytes p;
  BE(p, uint64_t(version) << 24 | 3, 4);
  int t = version == 1 ? 8 : 4;
  BE(p, secs, t);
  BE(p, secs, t);
  BE(p, trackID, 4);
  BE(p, 0, 4);
  BE(p, 2000, t);
  p.resize(p.size() + 60, 0);
  return Box("tkhd", p);
}
inline Bytes Mdhd(int version, uint64_t secs) {
  Bytes p;
  BE(p, uint64_t(version) << 24, 4);
  int t = version == 1 ? 8 : 4;
  BE(p, secs, t);
  BE(p, secs, t);
  BE(p, 1000, 4);
  BE(p, 2000, t);
  BE(p, 0x55C4, 2);
  BE(p, 0, 2);
  return Box("mdhd", p);
}
inline Bytes Hdlr(const std::string& type) {
  Bytes p;
  BE(p, 0, 4);
  BE(p, 0, 4);
  Chars(p, type);
  p.resize(p.size() + 12, 0);
  Chars(p, "handler");
  p.push_back(0);
  return Box("hdlr", p);
}
// A trak; with mdhdFirst the mdia (and so the mdhd) comes before the tkhd.
inline Bytes Trak(uint32_t id, uint64_t secs, bool mdhdFirst = false, int version = 0) {
  Bytes mdia = Box("mdia", Cat({Mdhd(version, secs), Hdlr("vide")}));
  Bytes tkhd = Tkhd(version, secs, id);
  return Box("trak", mdhdFirst ? Cat({mdia, tkhd}) : Cat({tkhd, mdia}));
}
inline Bytes Ftyp() {
  Bytes p;
  Chars(p, "isom");
  BE(p, 512, 4);
  Chars(p, "isomiso2mp41");
  return Box("ftyp", p);
}
// A file: ftyp, mdat of `mdatBytes` patterned bytes, then the moov (or the
// moov first with moovFirst).
inline Bytes SyntheticVideo(size_t mdatBytes, const Bytes& moov, bool moovFirst = false) {
  Bytes payload(mdatBytes);
  for (size_t i = 0; i < mdatBytes; ++i) payload[i] = uint8_t(i * 13 + (i >> 9));
  Bytes mdat = Box("mdat", payload);
  return moovFirst ? Cat({Ftyp(), moov, mdat}) : Cat({Ftyp(), mdat, moov});
}
inline Bytes StandardMoov(uint64_t secs = 3600) {
  return Box("moov", Cat({Mvhd(0, secs), Trak(1, secs), Trak(2, secs, true, 1)}));
}

// Loads a video (a copy written here is decoded with HasPRIM and
// PrimCreationTime from its PRIM box).
inline std::unique_ptr<TMP4File> LoadVideo(const std::string& name) {
  auto f = std::make_unique<TMP4File>();
  if (!f->LoadFile(name)) return nullptr;
  return f;
}

// One video copy as the write run makes it, of the file as it stands and
// the host's options now; file.CopyValidated follows the result.
inline bool CopyVideo(TMP4File& file, double fileTimeUTC = 0.0) {
  file.CopyValidated = WriteAndValidateMP4Copy(TakeCopyOrder(file), ReadWriteOptions(), fileTimeUTC);
  return file.CopyValidated;
}

// The UTC day count of a date and time.
inline double Utc(int y, int mo, int d, int h, int mi, int s) {
  return EncodeDateTime({y, mo, d, h, mi, s, 0});
}

// A write-all run's setting: source files in "src", copies in "out", the
// process list shown to the model through the fake host.
class TRunFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir_.Path() / "src");
    fs::create_directories(dir_.Path() / "out");
    host_.Files = &list_;
  }
  std::string Src(const std::string& name) const { return (dir_.Path() / "src" / name).string(); }
  std::string Out(const std::string& name) const { return (dir_.Path() / "out" / name).string(); }
  std::vector<std::string> OutNames() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_.Path() / "out"))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Adds the loaded source to the list with its copy's name in "out".
  TMP4File& AddLoaded(std::unique_ptr<TMP4File> f, const std::string& name) {
    f->DestName = Out(name);
    f->FileID = int32_t(list_.Count());
    return list_.Add(std::move(f));
  }
  // Loads the source "src"/name and adds it, its copy named name in "out".
  TMP4File& LoadAndAdd(const std::string& name) {
    auto f = std::make_unique<TMP4File>();
    EXPECT_TRUE(f->LoadFile(Src(name))) << name;
    return AddLoaded(std::move(f), name);
  }

  TTempDir dir_;
  TFakeHost host_;
  TScopedHost scope_{host_};
  TMP4List list_;
};

}  // namespace writertest
