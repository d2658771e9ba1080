// Proven photo copies per second: each photo copied with a new time (the
// date-time tags and the GPS date and time) and a new GPS position, written
// from memory, flushed, read back and checked tag by tag, beside the same
// change made by `exiv2 -M` on `cp` copies and by `exiftool -o`, on copies
// of the same files in the same run. The proven copies go through the write
// run (ProcessAllFiles: photos made ahead on worker threads) and, for
// comparison, one at a time. Also the share the check costs of the
// copy (read, merge, write + flush): the tag-by-tag proof alone, and the
// whole check with the read back, the parse and the decode of the copy.
// Several rounds; min and median. Not a test: it reports, it never fails on a time.
//
//   copy_photos [--copies N] [--rounds R] [--samples FOLDER]
//
// Target: proven copy <= 1.0x (cp + exiv2 -M); the proof <= 30 % of the copy.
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
#include <memory>
#include <string>
#include <vector>

#include "exif/imgJpegCopyCheck.h"
#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"
#include "model/MediaFile.h"
#include "model/PhotoWriting.h"
#include "model/VideoTime.h"
#include "platform/RuntimeText.h"
#include "platform/WholeReadWrite.h"

extern char** environ;

namespace fs = std::filesystem;

#include "bench/PhotoBenchSupport.h"

namespace {

using namespace photobench;



// The host of the model: counts the errors, shows nothing.
class TBenchHost : public IModelHost {
 public:
  void DebugLog(const std::string&) override {}
  void MessageBox(const std::string&) override {}
  std::string NikonTagName(const std::string&, const std::string&) override { return {}; }
  bool Option(std::string_view) override { return false; }
  bool EscPressed() override { return false; }
  void ShowCopyProgress(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
  void ProcessLogError(const std::string& line) override {
    if (Errors++ == 0) std::fprintf(stderr, "first error: %s\n", line.c_str());
  }
  TMP4List* FileList() override { return List; }
  bool PrecheckTargetFolder() override { return true; }
  int Errors = 0;
  TMP4List* List = nullptr;
};


void Change(TMP4File& f) {
  TDateParts p;
  p.Year = 2021;
  p.Month = 3;
  p.Day = 4;
  p.Hour = 12;
  p.Minute = 34;
  p.Second = 56;
  f.NewTime.Value = EncodeDateTime(p);
  f.NewTime.ZoneOffset = 2.0;
  f.NewTime.HasOffset = true;
  f.TimeChanged = true;
  f.Geotag = TGeotag{};
  f.Geotag.Valid = true;
  f.Geotag.Lat = 40.5;
  f.Geotag.Lon = -3.25;
  f.Geotag.Alt = 100.0;
  f.Geotag.HasAlt = true;
  f.GeotagChanged = true;
}

std::vector<uint8_t> ReadBytes(const std::string& name) {
  std::vector<uint8_t> bytes(fs::file_size(name));
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const int64_t n = ReadFullAt(fd, bytes.data(), bytes.size(), 0);
  ::close(fd);
  bytes.resize(n < 0 ? 0 : size_t(n));
  return bytes;
}

double Min(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One proven copy as the write run makes it, none made ahead.
bool CopyOne(TMP4File& file) {
  TJPGCopyJob job = CommitJPGCopy(PrepareJPGCopy(TakeCopyOrder(file)), 0.0);
  return ReportJPGCopy(file.FileName, job);
}

// The copy's bytes written and flushed, nothing checked.
void WriteOnly(const TMP4File& file, const std::string& name) {
  std::vector<uint8_t> source = ReadBytes(file.FileName);
  const std::vector<uint8_t> copy = MakeJPGCopy(TakeCopyOrder(file), source);
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  if (WriteFull(fd, copy.data(), copy.size()) && ::fdatasync(fd) == 0) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  ::close(fd);
}

void ClearFolder(const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
}

}  // namespace

int main(int argc, char** argv) {
  size_t copies = 300;
  int rounds = 3;
  std::string samples = DefaultSamples();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--copies") copies = std::strtoul(argv[i + 1], nullptr, 10);
    if (a == "--rounds") rounds = std::max(1, std::atoi(argv[i + 1]));
    if (a == "--samples") samples = argv[i + 1];
  }
  TBenchHost host;
  SetModelHost(&host);

  // The photos that copy without a loss, round-robin into a source folder.
  const fs::path root = fs::temp_directory_path() / ("veltrano-copy-photos-" + std::to_string(getpid()));
  const fs::path src = root / "src", out = root / "out", tool = root / "tool";
  ClearFolder(src);
  std::vector<std::string> good;
  for (const std::string& f : JpegsIn(samples)) {
    TMP4File file;
    if (!file.LoadFile(f)) continue;
    Change(file);
    file.DestName = (root / "probe.jpg").string();
    const int before = host.Errors;
    if (CopyOne(file) && host.Errors == before) good.push_back(f);
    fs::remove(file.DestName);
  }
  if (good.empty()) {
    std::fprintf(stderr, "no sample photo in %s\n", samples.c_str());
    return 1;
  }
  std::vector<std::string> sources;
  for (size_t i = 0; i < copies; ++i) {
    const fs::path to = src / ("p" + std::to_string(i) + ".jpg");
    fs::copy_file(good[i % good.size()], to);
    sources.push_back(to.string());
  }
  TMP4List files;
  for (const std::string& s : sources) {
    TMP4File& f = files.Add();
    f.LoadFile(s);
    Change(f);
    f.FileID = int32_t(files.Count() - 1);
  }
  host.List = &files;

  const std::string date = "2021:03:04 14:34:56";
  std::vector<double> ours, oneByOne, writeOnly, checkOnly, proofOnly, cpExiv2, exiftool;
  for (int r = 0; r < rounds; ++r) {
    // Proven copies: the write run, as the window starts it.
    ClearFolder(out);
    for (auto& f : files) f->DestName = (out / fs::path(f->FileName).filename()).string();
    auto t0 = Clock::now();
    ProcessAllFiles();
    ours.push_back(Seconds(t0, Clock::now()));

    // The same copies one at a time, none made ahead.
    ClearFolder(out);
    t0 = Clock::now();
    for (auto& f : files) CopyOne(*f);  // each folder sync its own
    oneByOne.push_back(Seconds(t0, Clock::now()));

    // The copy and the check apart.
    ClearFolder(out);
    double w = 0, c = 0, p = 0;
    for (auto& f : files) {
      const std::string name = (out / fs::path(f->FileName).filename()).string();
      auto a = Clock::now();
      WriteOnly(*f, name);
      auto b = Clock::now();
      w += Seconds(a, b);
      // The proven copy reuses the source's bytes; the check reads the copy back.
      const std::vector<uint8_t> source = ReadBytes(f->FileName);
      b = Clock::now();
      std::vector<uint8_t> copy = ReadBytes(name);
      ReportJPGCheck(CheckJPGBytes(TakeCopyOrder(*f), source, copy));
      c += Seconds(b, Clock::now());
      // The tag-by-tag and segment proof alone.
      b = Clock::now();
      CompareJpegCopy(source, copy, JPGChangedTags(TakeCopyOrder(*f)));
      p += Seconds(b, Clock::now());
    }
    writeOnly.push_back(w);
    checkOnly.push_back(c);
    proofOnly.push_back(p);

    // cp + exiv2 -M.
    ClearFolder(tool);
    int code = 0;
    t0 = Clock::now();
    for (const auto& batch : Batches(sources)) {
      std::vector<std::string> args = {"cp"};
      args.insert(args.end(), batch.begin(), batch.end());
      args.push_back(tool.string());
      Run(args, code);
    }
    std::vector<std::string> copied;
    for (const std::string& s : sources) copied.push_back((tool / fs::path(s).filename()).string());
    for (const auto& batch : Batches(copied)) {
      std::vector<std::string> args = {
          "exiv2",
          "-M", "set Exif.Photo.DateTimeOriginal " + date,
          "-M", "set Exif.Photo.DateTimeDigitized " + date,
          "-M", "set Exif.Image.DateTime " + date,
          "-M", "set Exif.GPSInfo.GPSDateStamp 2021:03:04",
          "-M", "set Exif.GPSInfo.GPSTimeStamp 12/1 34/1 56/1",
          "-M", "set Exif.GPSInfo.GPSLatitudeRef N",
          "-M", "set Exif.GPSInfo.GPSLatitude 81/2 0/1 0/1",
          "-M", "set Exif.GPSInfo.GPSLongitudeRef W",
          "-M", "set Exif.GPSInfo.GPSLongitude 13/4 0/1 0/1",
          "-M", "set Exif.GPSInfo.GPSAltitudeRef 0",
          "-M", "set Exif.GPSInfo.GPSAltitude 100/1"};
      args.insert(args.end(), batch.begin(), batch.end());
      Run(args, code);
    }
    cpExiv2.push_back(Seconds(t0, Clock::now()));

    // exiftool -o.
    ClearFolder(tool);
    t0 = Clock::now();
    Run({"exiftool", "-q", "-q", "-o", tool.string() + "/", "-DateTimeOriginal=" + date,
         "-CreateDate=" + date, "-ModifyDate=" + date, "-GPSDateStamp=2021:03:04",
         "-GPSTimeStamp=12:34:56", "-GPSLatitude=40.5", "-GPSLatitudeRef=N",
         "-GPSLongitude=3.25", "-GPSLongitudeRef=W", "-GPSAltitude=100", "-GPSAltitudeRef=0",
         src.string()},
        code);
    exiftool.push_back(Seconds(t0, Clock::now()));
  }
  fs::remove_all(root);

  const double n = double(copies);
  std::printf("%zu copies of %zu sample photos, %d rounds (min / median)\n", copies, good.size(),
              rounds);
  auto line = [&](const char* what, const std::vector<double>& t) {
    std::printf("  %-34s %8.1f / %8.1f copies/s\n", what, n / Min(t), n / Median(t));
  };
  line("proven copy (ours, write run)", ours);
  line("proven copy, one at a time", oneByOne);
  line("cp + exiv2 -M", cpExiv2);
  line("exiftool -o", exiftool);
  std::printf("  proven copy / (cp + exiv2 -M)      %8.2fx / %8.2fx   (target <= 1.0x)\n",
              Min(ours) / Min(cpExiv2), Median(ours) / Median(cpExiv2));
  std::printf("  one at a time / (cp + exiv2 -M)    %8.2fx / %8.2fx\n", Min(oneByOne) / Min(cpExiv2),
              Median(oneByOne) / Median(cpExiv2));
  std::printf("  proven copy / exiftool -o          %8.2fx / %8.2fx\n", Min(ours) / Min(exiftool),
              Median(ours) / Median(exiftool));
  std::printf("  tag-by-tag proof / copy            %7.0f %% / %7.0f %%   (target <= 30 %%)\n",
              100 * Min(proofOnly) / Min(writeOnly), 100 * Median(proofOnly) / Median(writeOnly));
  std::printf("  whole check / copy (read back, parse, decode, proof)  %5.0f %% / %5.0f %%\n",
              100 * Min(checkOnly) / Min(writeOnly), 100 * Median(checkOnly) / Median(writeOnly));
  std::printf("  errors logged: %d\n", host.Errors);
  return 0;
}
