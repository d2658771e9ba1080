// Speed of the video copy writer against peers measured in the same run,
// several rounds each (min and median of the ratios), on generated files
// (real bytes: an mdat of the asked size plus the moov of a small
// ffmpeg-made file, whose chunk offsets stay valid):
//   proven copy ÷ (cp + fdatasync + reading the copy back with its cache
//                 dropped)                                  target <= 1.15
//   the same from a cold source: the source's pages dropped
//                 before each of the two contenders, the
//                 copy read back with direct reads          target <= 1.15
//   and, to show where that time goes, the block copy from a cold source
//                 with its fdatasync ÷ (cp + fdatasync)
//   block copy  ÷ cp                                        target <= 1.05
//   sparse proven copy ÷ (cp + fdatasync), a file that is
//                 one hole but for its boxes                target <= 1.2
// Printed, never enforced. For the warm lines the source stays in the page
// cache for every contender; for the cold line its pages are dropped
// (fdatasync, then posix_fadvise DONTNEED on the source alone, so that the
// other caches of the machine stay) before each contender, as a clip on a
// card just inserted is read from the card. Each contender starts with no
// dirty pages of the one before.
//
// Usage: copy_video [size in MiB, default 256] [folder, default /tmp]
//                   [rounds, default 3] [sparse size in GiB, default 8]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "model/MediaFile.h"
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
bool Generate(const std::string& small, const std::string& out, uint64_t mdatBytes, bool sparse = false) {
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
  if (!mdatSize || !moovSize || moov < mdat) return false;
  // Past 4 GiB the mdat takes a 16-byte header in place of the 8-byte free
  // box before it, so the chunk offsets stay.
  const bool large = mdatBytes + 8 > 0xFFFFFFFFu;
  if (large && (mdat < 8 || BE32(b, mdat - 8) != 8)) return false;
  std::ofstream o(out, std::ios::binary | std::ios::trunc);
  o.write(reinterpret_cast<const char*>(b.data()), long(large ? mdat - 8 : mdat));
  if (large) {
    const uint64_t size = mdatBytes + 16;
    char hdr[16] = {0, 0, 0, 1, 'm', 'd', 'a', 't'};
    for (int i = 0; i < 8; ++i) hdr[8 + i] = char(size >> (56 - 8 * i));
    o.write(hdr, 16);
  } else {
    const uint32_t size = uint32_t(mdatBytes + 8);
    const char hdr[8] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size), 'm', 'd', 'a', 't'};
    o.write(hdr, 8);
  }
  o.write(reinterpret_cast<const char*>(b.data() + mdat + 8), long(mdatSize - 8));
  std::vector<char> filler(1 << 20);
  uint32_t x = 12345;
  for (char& c : filler) c = char((x = x * 1103515245u + 12345u) >> 24);
  if (sparse) {
    o.seekp(std::streamoff(mdatBytes - (mdatSize - 8)), std::ios::cur);  // a hole
  }
  for (uint64_t left = sparse ? 0 : mdatBytes - (mdatSize - 8); left > 0;) {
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

// How a contender reads its copy back after its fdatasync: not at all, with
// the copy's cached pages dropped first, or with direct reads (O_DIRECT:
// from the disk, past the page cache; dropped pages and buffered reads where
// the file system takes no direct reads).
enum class TReadBack { None, Dropped, Direct };

void SyncAndReadBack(const std::string& name, TReadBack how) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::fdatasync(fd);
  if (how == TReadBack::Direct) {
    const int direct = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT);
    if (direct >= 0) {
      ::close(fd);
      fd = direct;
    } else {
      how = TReadBack::Dropped;
    }
  }
  if (how != TReadBack::None) {
    if (how == TReadBack::Dropped) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    constexpr size_t kBytes = 4u << 20;
    void* buf = std::aligned_alloc(4096, kBytes);
    while (buf && ::read(fd, buf, kBytes) > 0) {
    }
    std::free(buf);
  }
  ::close(fd);
}

// Drops the cached pages of a file (written back first, as dirty pages
// cannot be dropped). Returns the share of its pages still cached after.
double DropCache(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1.0;
  ::fdatasync(fd);
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  double cached = 0.0;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    void* map = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    if (map != MAP_FAILED) {
      const long page = ::sysconf(_SC_PAGESIZE);
      std::vector<unsigned char> in((size_t(st.st_size) + size_t(page) - 1) / size_t(page));
      if (::mincore(map, size_t(st.st_size), in.data()) == 0)
        cached = double(std::count_if(in.begin(), in.end(), [](unsigned char c) { return c & 1; })) /
                 double(in.size());
      ::munmap(map, size_t(st.st_size));
    }
  }
  ::close(fd);
  return cached;
}

double MedianOf(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct TRatios {
  std::vector<double> Values, Ours, Peer;  // ratios; seconds of each side
  void Add(double ours, double peer) {
    Values.push_back(peer > 0 ? ours / peer : 0.0);
    Ours.push_back(ours);
    Peer.push_back(peer);
  }
  double Min() const { return Values.empty() ? 0.0 : *std::min_element(Values.begin(), Values.end()); }
  double Median() const { return MedianOf(Values); }
};

bool ProvenCopy(const std::string& src, const std::string& dst) {
  TMP4File file;
  file.LoadFile(src);
  file.DestName = dst;
  file.NewTime.Value = EncodeDateTime({2022, 7, 8, 9, 10, 11, 0});
  file.NewTime.ZoneOffset = 2.0;
  file.NewTime.HasOffset = true;
  file.NewTime.Valid = true;
  file.TimeChanged = true;
  return WriteAndValidateMP4Copy(TakeCopyOrder(file), ReadWriteOptions());
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t mib = argc > 1 ? uint64_t(StrToInt64Def(argv[1], 256)) : 256;
  const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  const int rounds = argc > 3 ? std::max(1, int(StrToInt64Def(argv[3], 3))) : 3;
  const uint64_t sparseGiB = argc > 4 ? uint64_t(StrToInt64Def(argv[4], 8)) : 8;
  const fs::path small = fs::path(__FILE__).parent_path().parent_path() / "tests/data/h264_aac.mp4";
  const fs::path work = folder / ("veltrano-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  const std::string src = (work / "source.mp4").string();
  const std::string sparse = (work / "sparse.mp4").string();
  const std::string dst = (work / "copy.mp4").string();
  if (!Generate(small.string(), src, mib << 20) || !Generate(small.string(), sparse, sparseGiB << 30, true)) {
    std::printf("cannot generate the sources from %s\n", small.c_str());
    fs::remove_all(work);
    return 1;
  }
  std::printf("source: %s, %llu bytes; sparse: %llu bytes; %d rounds\n", src.c_str(),
              (unsigned long long)fs::file_size(src), (unsigned long long)fs::file_size(sparse), rounds);
  Shell("cat " + Q(src) + " > /dev/null");  // the source in the page cache for every contender
  const long rssBefore = MaxRssKiB();
  auto removeDst = [&] {
    fs::remove(dst);
    ::sync();
  };
  ::sync();

  TRatios proven, block, sparseProven, cold, coldBlock;
  bool allValid = true;
  double stillCached = 0.0;
  // Seconds of one contender, from a cold source when asked; its copy is
  // removed after it.
  auto timed = [&](bool coldSource, const std::function<void()>& f) {
    if (coldSource) stillCached = std::max(stillCached, DropCache(src));
    const double s = Seconds(f);
    removeDst();
    return s;
  };
  auto cp = [&](const std::string& from, TReadBack how) {
    Shell("cp " + Q(from) + " " + Q(dst));
    SyncAndReadBack(dst, how);
  };
  auto blockCopy = [&](bool sync) {
    TFileReadStream in(src);
    int fd = ::open(dst.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    CopyFileWithProgress(fd, in.Fd(), in.Size(), src, dst);
    if (sync) ::fdatasync(fd);
    ::close(fd);
  };
  for (int r = 0; r < rounds; ++r) {
    // The peer first in even rounds, ours first in odd ones: neither side
    // always follows the other's removal of its copy.
    auto pair = [&](TRatios& into, bool coldSource, const std::function<void()>& peerRun,
                    const std::function<void()>& oursRun) {
      double peer = 0, ours = 0;
      if (r % 2 == 0) peer = timed(coldSource, peerRun);
      ours = timed(coldSource, oursRun);
      if (r % 2 == 1) peer = timed(coldSource, peerRun);
      into.Add(ours, peer);
    };
    pair(proven, false, [&] { cp(src, TReadBack::Dropped); }, [&] { allValid &= ProvenCopy(src, dst); });
    pair(block, false, [&] { Shell("cp " + Q(src) + " " + Q(dst)); }, [&] { blockCopy(false); });
    pair(sparseProven, false, [&] { cp(sparse, TReadBack::None); }, [&] { allValid &= ProvenCopy(sparse, dst); });
    // From a cold source, and where its time goes: the block copy alone,
    // brought to the disk.
    pair(cold, true, [&] { cp(src, TReadBack::Direct); }, [&] { allValid &= ProvenCopy(src, dst); });
    pair(coldBlock, true, [&] { cp(src, TReadBack::None); }, [&] { blockCopy(true); });
    Shell("cat " + Q(src) + " > /dev/null");  // warm again for the next round
  }
  const long rssAfter = MaxRssKiB();
  fs::remove_all(work);

  auto line = [](const char* what, const TRatios& r, double target) {
    char aim[32] = "";
    if (target > 0) std::snprintf(aim, sizeof aim, "(target <= %.2f)", target);
    std::printf("%-68s min %.2f  median %.2f  %-16s  median ms %.1f / %.1f\n", what, r.Min(), r.Median(), aim,
                MedianOf(r.Ours) * 1e3, MedianOf(r.Peer) * 1e3);
  };
  line("proven copy / (cp + fdatasync + cold read-back)", proven, 1.15);
  line("block copy / cp", block, 1.05);
  line("sparse proven copy / (cp + fdatasync)", sparseProven, 1.2);
  line("proven copy from a cold source / (cp + fdatasync + cold read-back)", cold, 1.15);
  line("  of which: cold block copy + fdatasync / (cp + fdatasync)", coldBlock, 0);
  std::printf("source pages still cached after a drop: at most %.1f %%\n", stillCached * 100.0);
  if (!allValid) std::printf("AT LEAST ONE COPY NOT VALID\n");
  std::printf("max RSS before / after copies %ld / %ld KiB\n", rssBefore, rssAfter);
  return 0;
}
