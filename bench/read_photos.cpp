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

#include "bench/PhotoBenchSupport.h"

namespace {

using namespace photobench;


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
