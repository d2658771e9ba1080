// Reads the EXIF and IPTC data (maker notes included) of a folder of photos
// with TImgInfo::LoadFromFile, asking every tag for its text so that the
// values are decoded, and prints the time per file beside `exiv2 -pa` and
// `exiftool -a -G1 -s` on the same files, measured in the same run. Not a
// test: it reports, it never fails on a time. Target: within 1.5x of exiv2.
//
//   read_photos                 copies the sample photos round-robin to 1000
//                               files in a temporary folder, measures, removes
//                               the folder
//   read_photos --copies N [--samples FOLDER] [--add PHOTO]...
//                               other sample folder; --add puts one more
//                               photo into the round (e.g. one with IPTC)
//   read_photos FOLDER          measures the photos in FOLDER
//
// exiftool runs once over the folder; exiv2 runs over the files in as few
// processes as the argument space allows.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "exif/imgExifData.h"
#include "exif/imgIptcData.h"
#include "exif/imgMetadata.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

// The shared sample photos beside the source tree.
std::string DefaultSamples() {
  const fs::path root = fs::path(__FILE__).parent_path().parent_path();
  return (root.parent_path() / "shared" / "samples" / "jpeg").string();
}

bool IsJpeg(const fs::path& p) {
  std::string ext = p.extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".jpg" || ext == ".jpeg";
}

std::vector<std::string> JpegsIn(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && IsJpeg(e.path())) files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Runs argv with stdout and stderr to /dev/null; false when it cannot start.
bool Run(const std::vector<std::string>& args, int& exitCode) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return exitCode != 127;
}

// The files in groups whose argument bytes stay well inside the system's
// limit for one command line (the environment takes its share too).
std::vector<std::vector<std::string>> Batches(const std::vector<std::string>& files) {
  long limit = sysconf(_SC_ARG_MAX);
  if (limit <= 0) limit = 128 * 1024;
  size_t envBytes = 0;
  for (char** e = environ; *e; ++e) envBytes += std::char_traits<char>::length(*e) + 1 + sizeof(char*);
  const size_t budget = static_cast<size_t>(limit) / 2 > envBytes + 4096
                            ? static_cast<size_t>(limit) / 2 - envBytes - 4096
                            : 4096;
  std::vector<std::vector<std::string>> out(1);
  size_t used = 0;
  for (const auto& f : files) {
    const size_t need = f.size() + 1 + sizeof(char*);
    if (!out.back().empty() && used + need > budget) {
      out.emplace_back();
      used = 0;
    }
    out.back().push_back(f);
    used += need;
  }
  return out;
}

struct TOurCounts {
  size_t Loaded = 0, Failed = 0, ExifTags = 0, IptcTags = 0, TextBytes = 0, Warnings = 0;
};

void ReadAll(const std::vector<std::string>& files, TOurCounts& n) {
  for (const auto& f : files) {
    TImgInfo info;
    try {
      info.LoadFromFile(f);
      ++n.Loaded;
    } catch (const std::exception&) {
      ++n.Failed;
      continue;
    }
    n.Warnings += info.Warnings.size();
    // Every tag's text; a value that cannot be shown still counts as read.
    auto touchAll = [&n](const auto& store, size_t& tags) {
      for (int i = 0; i < store.GetTagCount(); ++i) {
        ++tags;
        try {
          n.TextBytes += store.GetTagByIndex(i)->GetAsString().size();
        } catch (const std::exception&) {
        }
      }
    };
    if (info.ExifData) touchAll(*info.ExifData, n.ExifTags);
    if (info.IptcData) touchAll(*info.IptcData, n.IptcTags);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  std::string samples = DefaultSamples();
  std::vector<std::string> added;
  int copies = 1000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--copies" && i + 1 < argc) copies = std::max(1, std::atoi(argv[++i]));
    else if (a == "--samples" && i + 1 < argc) samples = argv[++i];
    else if (a == "--add" && i + 1 < argc) added.push_back(argv[++i]);
    else folder = a;
  }

  bool made = false;
  if (folder.empty()) {
    std::vector<std::string> sources = JpegsIn(samples);
    sources.insert(sources.end(), added.begin(), added.end());
    if (sources.empty()) {
      std::fprintf(stderr, "no photos in %s\n", samples.c_str());
      return 1;
    }
    std::string tmpl = (fs::temp_directory_path() / "veltrano-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      std::fprintf(stderr, "cannot make a temporary folder\n");
      return 1;
    }
    folder = tmpl;
    made = true;
    for (int i = 0; i < copies; ++i) {
      const fs::path& src = sources[static_cast<size_t>(i) % sources.size()];
      char prefix[32];
      std::snprintf(prefix, sizeof prefix, "photo%04d_", i);
      std::error_code ec;
      fs::copy_file(src, fs::path(folder) / (prefix + src.filename().string()), ec);
      if (ec) {
        std::fprintf(stderr, "cannot copy %s: %s\n", src.c_str(), ec.message().c_str());
        fs::remove_all(folder, ec);
        return 1;
      }
    }
  }

  const std::vector<std::string> files = JpegsIn(folder);
  if (files.empty()) {
    std::fprintf(stderr, "no photos in %s\n", folder.c_str());
    return 1;
  }

  // Ours: one TImgInfo per file, every tag's text.
  TOurCounts counts;
  const auto t0 = Clock::now();
  ReadAll(files, counts);
  const double ours = Seconds(t0, Clock::now());

  // exiv2 -pa over the same files, in batches.
  const auto batches = Batches(files);
  bool exiv2Ran = true;
  int exiv2Worst = 0;
  const auto t1 = Clock::now();
  for (const auto& batch : batches) {
    std::vector<std::string> args{"exiv2", "-pa"};
    args.insert(args.end(), batch.begin(), batch.end());
    int code = 0;
    if (!Run(args, code)) {
      exiv2Ran = false;
      break;
    }
    exiv2Worst = std::max(exiv2Worst, code);
  }
  const double exiv2 = Seconds(t1, Clock::now());

  // exiftool in one process over the folder.
  int exiftoolCode = 0;
  const auto t2 = Clock::now();
  const bool exiftoolRan = Run({"exiftool", "-a", "-G1", "-s", folder}, exiftoolCode);
  const double exiftool = Seconds(t2, Clock::now());

  const double n = static_cast<double>(files.size());
  std::printf("files:                   %zu (%zu loaded, %zu failed; %zu EXIF and %zu IPTC tags, "
              "%zu warnings)\n",
              files.size(), counts.Loaded, counts.Failed, counts.ExifTags, counts.IptcTags,
              counts.Warnings);
  std::printf("TImgInfo::LoadFromFile:  %10.1f us per file (%.3f s)\n", ours / n * 1e6, ours);
  if (exiv2Ran) {
    std::printf("exiv2 -pa:               %10.1f us per file (%.3f s, %zu processes, worst exit "
                "code %d)\n",
                exiv2 / n * 1e6, exiv2, batches.size(), exiv2Worst);
    std::printf("ratio ours / exiv2:      %10.2f x (target 1.5)\n", exiv2 > 0 ? ours / exiv2 : 0.0);
  } else {
    std::printf("exiv2:                   not found\n");
  }
  if (exiftoolRan) {
    std::printf("exiftool -a -G1 -s:      %10.1f us per file (%.3f s, one process, exit code %d)\n",
                exiftool / n * 1e6, exiftool, exiftoolCode);
    std::printf("ratio ours / exiftool:   %10.2f x\n", exiftool > 0 ? ours / exiftool : 0.0);
  } else {
    std::printf("exiftool:                not found\n");
  }

  if (made) {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
  return 0;
}
