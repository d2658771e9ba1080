// Copy speed of the video copy writer against peer tools, in one run:
//   copy only:            the writer's block copy ÷ `cat SRC > DST`
//   copy with validation: a proven copy with a new date ÷ `exiftool -o` with
//                         the same date change
// on a generated file of 1 GiB (real bytes: an mdat of that size plus the moov
// of a small ffmpeg-made file, whose chunk offsets stay valid). Targets:
// ≤ 1.3 and ≤ 1.0; printed, never enforced. The writer's copy with validation
// also flushes the copy to the disk and compares it with its source from the
// disk, which the peers do not do.
//
// Usage: copy_video [size in MiB, default 1024] [folder, default /tmp]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"
#include "model/MyTypes.h"
#include "platform/RuntimeText.h"

namespace fs = std::filesystem;

namespace {

double Seconds(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

long MaxRssKiB() {
  struct rusage ru {};
  ::getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

uint32_t BE32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// ftyp + free + mdat of `mdatBytes` + moov, from a small file laid out
// ftyp, free, mdat, moov: its mdat payload comes first, then filler bytes.
bool Generate(const std::string& small, const std::string& out, uint64_t mdatBytes) {
  std::ifstream in(small, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  size_t pos = 0, mdat = 0, mdatSize = 0, moov = 0, moovSize = 0;
  while (pos + 8 <= b.size()) {
    size_t size = BE32(b, pos);
    std::string type(b.begin() + long(pos) + 4, b.begin() + long(pos) + 8);
    if (size < 8 || pos + size > b.size()) return false;
    if (type == "mdat") mdat = pos, mdatSize = size;
    if (type == "moov") moov = pos, moovSize = size;
    pos += size;
  }
  if (!mdatSize || !moovSize || moov < mdat || mdatBytes > 0xFFFFFFF0u) return false;
  std::ofstream o(out, std::ios::binary | std::ios::trunc);
  o.write(reinterpret_cast<const char*>(b.data()), long(mdat));
  const uint32_t size = uint32_t(mdatBytes + 8);
  const char hdr[8] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size), 'm', 'd', 'a', 't'};
  o.write(hdr, 8);
  o.write(reinterpret_cast<const char*>(b.data() + mdat + 8), long(mdatSize - 8));
  std::vector<char> filler(1 << 20);
  uint32_t x = 12345;
  for (char& c : filler) c = char((x = x * 1103515245u + 12345u) >> 24);
  for (uint64_t left = mdatBytes - (mdatSize - 8); left > 0;) {
    size_t n = size_t(std::min<uint64_t>(left, filler.size()));
    o.write(filler.data(), long(n));
    filler[n % filler.size()] ^= 0x5A;  // not one block repeated
    left -= n;
  }
  o.write(reinterpret_cast<const char*>(b.data() + moov), long(moovSize));
  return bool(o);
}

int Shell(const std::string& cmd) { return std::system(cmd.c_str()); }
std::string Q(const std::string& s) { return "'" + s + "'"; }

}  // namespace

int main(int argc, char** argv) {
  const uint64_t mib = argc > 1 ? uint64_t(StrToInt64Def(argv[1], 1024)) : 1024;
  const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  const fs::path small = fs::path(__FILE__).parent_path().parent_path() / "tests/data/h264_aac.mp4";
  const fs::path work = folder / ("veltrano-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  const std::string src = (work / "source.mp4").string();
  const std::string dst = (work / "copy.mp4").string();
  if (!Generate(small.string(), src, mib << 20)) {
    std::printf("cannot generate the source from %s\n", small.c_str());
    return 1;
  }
  const uint64_t bytes = fs::file_size(src);
  std::printf("source: %s, %llu bytes\n", src.c_str(), (unsigned long long)bytes);
  Shell("cat " + Q(src) + " > /dev/null");  // the source in the page cache for every contender
  const long rssBefore = MaxRssKiB();

  // Each contender starts with no dirty pages left from the one before.
  auto removeDst = [&] {
    fs::remove(dst);
    ::sync();
  };
  ::sync();

  // Copy only.
  double cat = Seconds([&] { Shell("cat " + Q(src) + " > " + Q(dst)); });
  removeDst();
  double ours = Seconds([&] {
    TFileReadStream in(src);
    TFileWriteStream out(dst);
    CopyStreamWithProgress(out, in, 0);
    out.Close();
  });
  removeDst();

  // Copy with a new date and validation.
  double exif = Seconds([&] {
    Shell("exiftool -q -q -o " + Q(dst) + " -QuickTime:CreateDate='2022:07:08 09:10:11' " + Q(src));
  });
  removeDst();
  TMP4File file;
  file.LoadFile(src);
  file.DestName = dst;
  file.NewTime.Value = EncodeDateTime({2022, 7, 8, 9, 10, 11, 0});
  file.NewTime.ZoneOffset = 2.0;
  file.NewTime.HasOffset = true;
  file.NewTime.Valid = true;
  file.TimeChanged = true;
  bool valid = false;
  double proven = Seconds([&] { valid = WriteAndValidateMP4Copy(file); });
  removeDst();
  const long rssAfter = MaxRssKiB();
  fs::remove_all(work);

  std::printf("cat SRC > DST                 %8.3f s\n", cat);
  std::printf("writer block copy             %8.3f s   ratio %.2f (target <= 1.3)\n", ours, ours / cat);
  std::printf("exiftool -o with new date     %8.3f s\n", exif);
  std::printf("writer copy + validation      %8.3f s   ratio %.2f (target <= 1.0)%s\n", proven,
              proven / exif, valid ? "" : "  COPY NOT VALID");
  std::printf("max RSS before / after copies %ld / %ld KiB (file %llu MiB)\n", rssBefore, rssAfter,
              (unsigned long long)(bytes >> 20));
  return 0;
}
