// Loads a folder of small videos with TMP4File::LoadFile and prints the time
// per file beside `exiftool -fast -time:all` on the same folder, measured in
// the same run. Not a test: it reports, it never fails on a time.
//
//   load_videos                 makes a temporary folder of 1000 copies of a
//                               fixture, measures, removes the folder
//   load_videos FOLDER          measures the videos in FOLDER
//   load_videos --copies N [--fixture FILE]
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "model/MediaFile.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::string DefaultFixture() {
  return (fs::path(__FILE__).parent_path().parent_path() / "tests" / "data" / "h264_high_l40_aac_creation_time.mp4").string();
}

bool IsVideo(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".mp4" || ext == ".mov" || ext == ".mv4" || ext == ".3gp";
}

std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  std::string fixture = DefaultFixture();
  int copies = 1000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--copies" && i + 1 < argc) copies = std::max(1, std::atoi(argv[++i]));
    else if (a == "--fixture" && i + 1 < argc) fixture = argv[++i];
    else folder = a;
  }

  bool made = false;
  if (folder.empty()) {
    std::string tmpl = (fs::temp_directory_path() / "veltrano-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      std::fprintf(stderr, "cannot make a temporary folder\n");
      return 1;
    }
    folder = tmpl;
    made = true;
    std::error_code ec;
    for (int i = 0; i < copies; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "clip%04d.mp4", i);
      fs::copy_file(fixture, fs::path(folder) / name, ec);
      if (ec) {
        std::fprintf(stderr, "cannot copy %s: %s\n", fixture.c_str(), ec.message().c_str());
        return 1;
      }
    }
  }

  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.is_regular_file() && IsVideo(e.path())) files.push_back(e.path().string());
  if (files.empty()) {
    std::fprintf(stderr, "no videos in %s\n", folder.c_str());
    return 1;
  }

  // Our loader, one file object per file, as the window loads them.
  size_t loaded = 0, boxes = 0;
  const auto t0 = Clock::now();
  for (const auto& f : files) {
    TMP4File file;
    if (file.LoadFile(f)) ++loaded;
    boxes += file.Atoms.Count();
  }
  const double ours = Seconds(t0, Clock::now());

  // exiftool in one process over the same folder.
  const std::string cmd = "exiftool -fast -time:all -q -q " + ShellQuote(folder) + " > /dev/null 2>&1";
  const auto t1 = Clock::now();
  const int rc = std::system(cmd.c_str());
  const double peer = Seconds(t1, Clock::now());
  const bool peerRan = rc != -1 && WIFEXITED(rc) && WEXITSTATUS(rc) != 127;

  const double n = static_cast<double>(files.size());
  std::printf("files:                       %zu (%zu loaded, %zu boxes)\n", files.size(), loaded, boxes);
  std::printf("TMP4File::LoadFile:          %10.1f us per file (%.3f s)\n", ours / n * 1e6, ours);
  if (peerRan) {
    std::printf("exiftool -fast -time:all:    %10.1f us per file (%.3f s, one process)\n", peer / n * 1e6, peer);
    std::printf("ratio exiftool / ours:       %10.1f x\n", ours > 0 ? peer / ours : 0.0);
  } else {
    std::printf("exiftool:                    not found\n");
  }

  if (made) {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  return 0;
}
