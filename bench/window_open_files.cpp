// Opens a folder of small videos into the main window (offscreen) and prints
// the time per file beside the model's own load of the same files, measured
// in the same run, then the time of one full refill of the three file grids.
// Not a test: it reports, it never fails on a time.
//
//   window_open_files            1000 copies of a small ffmpeg-made video
//   window_open_files --copies N
#include <QApplication>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "model/MyTypes.h"
#include "ui/Dialogs.h"
#include "ui/MainWindow.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }
}  // namespace

int main(int argc, char** argv) {
  int copies = 1000;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--copies") copies = std::atoi(argv[++i]);
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const Dialogs::TScopedDialogResponder quiet([](const Dialogs::TRequest&) { return Dialogs::TAnswer{}; });

  const fs::path dir = fs::temp_directory_path() / ("veltrano_bench_window_" + std::to_string(getpid()));
  fs::create_directories(dir / "config");
  const fs::path first = dir / "v0000.mp4";
  const std::string make = "ffmpeg -v error -y -f lavfi -i color=c=black:s=32x32:d=0.1 -c:v mpeg4 "
                           "-metadata creation_time=2020-06-01T10:00:00Z '" + first.string() + "'";
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "ffmpeg failed\n");
    return 1;
  }
  QStringList names;
  for (int i = 0; i < copies; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "v%04d.mp4", i);
    if (i > 0) fs::copy_file(first, dir / name, fs::copy_options::overwrite_existing);
    names << QString::fromStdString((dir / name).string());
  }

  // The model's own load of the same files.
  const auto m0 = Clock::now();
  {
    TMP4List list;
    for (const QString& n : names) {
      auto f = std::make_unique<TMP4File>();
      if (f->LoadFile(n.toStdString())) list.Add(std::move(f));
    }
  }
  const double model = Seconds(m0, Clock::now());

  double window = 0.0, refill = 0.0;
  {
    TForm1 form(QString::fromStdString((dir / "config").string()));
    form.SplashMilliseconds = 0;
    const auto w0 = Clock::now();
    form.LoadFiles(names);
    window = Seconds(w0, Clock::now());
    const auto r0 = Clock::now();
    form.FillFileGrids();
    refill = Seconds(r0, Clock::now());
    std::printf("files in the window: %zu\n", form.FFileList->Count());
  }
  fs::remove_all(dir);

  std::printf("model load:   %8.3f ms per file\n", model * 1000.0 / copies);
  std::printf("window open:  %8.3f ms per file (%.2f x the model's load; target at most 1.5 x)\n",
              window * 1000.0 / copies, model > 0 ? window / model : 0.0);
  std::printf("grid refill:  %8.1f ms for %d rows of sgMain, sgDates and sgGeotag (target under 100 ms)\n",
              refill * 1000.0, copies);
  return 0;
}
