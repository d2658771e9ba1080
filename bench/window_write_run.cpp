// A write run from the window against the model's own write-all run, in one
// run: 20 small videos and 20 photos, each with a new time and location,
// written once by ProcessAllFiles under a plain host and once by the window's
// Go button (offscreen). Prints the time per file of each (the best turn and
// the median turn) and the ratio (target: the window adds at most 5 %), and
// the median of the ratios of the two runs of each turn, which a machine
// whose load changes from turn to turn blurs least; never fails on a time.
// Each turn runs the model a second time as well: the same ratio for two
// identical runs says how much of the window's ratio the disk alone makes.
//
// Usage: window_write_run [--turns N] [--scale K] [--shown] [folder, default /tmp]
//   --turns N  measured turns (default 8; one more before them warms the caches)
//   --scale K  K times the files (20 K videos and 20 K photos)
//   --shown    the window is shown, as a user has it: what the run changes
//              is painted, and the window's timers run
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/MP4Writing_Main.h"
#include "model/ModelHost.h"
#include "model/MediaFile.h"
#include "platform/RuntimeText.h"
#include "ui/shell/Dialogs.h"
#include "ui/shell/DisclaimerWindow.h"
#include "ui/MainWindow.h"
#include "ui/processing/ProcessingPage.h"

namespace fs = std::filesystem;

namespace {

constexpr int kVideos = 20;  // per unit of --scale
constexpr int kPhotos = 20;

double CpuNow(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct TCpu {
  double Process = 0.0;  // the whole process, the photo threads too
  double Thread = 0.0;   // the calling thread, on which the run and the window work
};

// Wall time, and in *cpu the processor times, which a loaded machine's waits
// do not blur.
double Seconds(const std::function<void()>& f, TCpu* cpu) {
  const double p0 = CpuNow(CLOCK_PROCESS_CPUTIME_ID), t0 = CpuNow(CLOCK_THREAD_CPUTIME_ID);
  auto w0 = std::chrono::steady_clock::now();
  f();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
  cpu->Process = CpuNow(CLOCK_PROCESS_CPUTIME_ID) - p0;
  cpu->Thread = CpuNow(CLOCK_THREAD_CPUTIME_ID) - t0;
  return wall;
}

// The model's run without a window: the files, a usable target, nothing shown.
class TPlainHost : public IModelHost {
 public:
  explicit TPlainHost(TMP4List& files) : files_(files) {}
  void DebugLog(const std::string&) override {}
  void MessageBox(const std::string&) override {}
  std::string NikonTagName(const std::string&, const std::string& n) override { return n; }
  bool Option(std::string_view name) override { return name == "optcbDontShowProcessFinishedDialog"; }
  bool EscPressed() override { return false; }
  void ShowCopyProgress(const std::string&, const std::string&, int32_t, int32_t, bool) override {}
  TMP4List* FileList() override { return &files_; }
  bool PrecheckTargetFolder() override { return true; }

 private:
  TMP4List& files_;
};

double Least(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

void Prepare(TMP4File& f) {
  f.NewTime.Value = EncodeDateTime({2021, 3, 4, 10, 10, 10, 0});
  f.NewTime.HasOffset = true;
  f.NewTime.ZoneOffset = 1.0;
  f.NewTime.Valid = true;
  f.TimeChanged = true;
  f.Geotag = TextToGeotag("+52.37000+004.89000/");
  f.HasGeotag = true;
  f.GeotagChanged = true;
}

void LoadAll(TMP4List& list, const std::vector<std::string>& names) {
  for (const std::string& n : names) {
    auto f = std::make_unique<TMP4File>();
    if (!f->LoadFile(n)) std::fprintf(stderr, "cannot load %s\n", n.c_str());
    f->FileID = int32_t(list.Count());
    Prepare(*f);
    list.Add(std::move(f));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int turns = 8, scale = 1;
  bool shown = false;
  std::string folder = "/tmp";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--turns" || a == "--scale") && i + 1 < argc)
      (a == "--turns" ? turns : scale) = std::max(1, std::atoi(argv[++i]));
    else if (a == "--shown")
      shown = true;
    else
      folder = a;
  }
  const int videos = kVideos * scale, photos = kPhotos * scale;
  const fs::path base = fs::path(folder) / ("veltrano-window-run-" + std::to_string(::getpid()));
  fs::create_directories(base / "src");
  fs::create_directories(base / "config");
  const std::string first = (base / "src" / "v0.mp4").string();
  if (std::system(("ffmpeg -v error -y -f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine -t 2 -c:v mpeg4 "
                   "-c:a aac '" + first + "'").c_str()) != 0) {
    std::fprintf(stderr, "ffmpeg failed\n");
    return 1;
  }
  std::vector<std::string> names{first};
  for (int i = 1; i < videos; ++i) {
    names.push_back((base / "src" / ("v" + std::to_string(i) + ".mp4")).string());
    fs::copy_file(first, names.back());
  }
  const std::string photo = std::string(VELTRANO_BENCH_PHOTO);
  for (int i = 0; i < photos; ++i) {
    names.push_back((base / "src" / ("p" + std::to_string(i) + ".jpg")).string());
    fs::copy_file(photo, names.back());
  }
  const double files = double(names.size());

  // Both runs in turns, each into a fresh folder, the one that goes first
  // changing from turn to turn (the second of a pair meets the disk still busy
  // with the first one's writes); the best and the median of the turns count,
  // so that a disk flush of another program weighs less.
  int qtArgc = 1;  // the bench's own arguments are not Qt's
  QApplication app(qtArgc, argv);
  Dialogs::TScopedDialogResponder quiet([](const Dialogs::TRequest&) { return Dialogs::TAnswer{}; });
  TMP4List plainList;
  LoadAll(plainList, names);
  TPlainHost plain(plainList);
  TForm1 form(QString::fromStdString((base / "config").string()));
  if (shown) {
    // Agreed to, as a user has it after the first start.
    DisclaimerExecHook = [](TForm2& f) {
      f.optrbDisclaimerAgreed->click();
      f.SpeedButton1->click();
    };
    form.SplashMilliseconds = 0;
    form.show();
    QElapsedTimer waited;
    waited.start();
    while (!form.FormShowDone() && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
  }
  LoadAll(*form.FileList(), names);
  form.findChild<QCheckBox*>(QStringLiteral("optcbCircumventGPbug"))->setChecked(false);
  form.SetOption("optcbDontShowProcessFinishedDialog", true);
  form.ShowTab(3);
  // What the window does between runs, as its event loop does once Go has
  // returned: the layouts and paints that a run (or the set-up) left queued
  // are done before the next run starts, not charged to it.
  const auto idle = [] {
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
  };
  idle();
  // Found once: a user's click does not look for its button.
  QToolButton* go = form.findChild<QToolButton*>(QStringLiteral("btnGoProcess"));
  std::vector<double> models, windows, modelCpus, windowCpus, ratios, againRatios, threadRatios, againThreadRatios;
  for (int turn = 0; turn <= turns; ++turn) {  // turn 0 warms the caches
    const std::string n = std::to_string(turn);
    const fs::path m = base / ("model" + n), w = base / ("window" + n), a = base / ("again" + n);
    TCpu cm, cw, ca;
    double tm = 0.0, tw = 0.0, ta = 0.0;
    auto runModel = [&](const fs::path& into, double& t, TCpu& cpu) {
      for (auto& f : plainList) f->DestName = (into / fs::path(f->FileName).filename()).string();
      IModelHost* previous = SetModelHost(&plain);
      t = Seconds([] { ProcessAllFiles(); }, &cpu);
      SetModelHost(previous);
    };
    auto runWindow = [&] {
      form.ProcessingPage()->SetTargetFolder(QString::fromStdString(w.string() + "/"));
      tw = Seconds([&] { go->click(); }, &cw);
    };
    // The three take each place in the order in turn, and so do their
    // folders, made in the order of the runs: where the file system puts a
    // new file depends on its folder, and the window's folder, always made
    // second, cost its run a few percent in most sets of turns.
    const std::function<void()> runs[3] = {[&] { runModel(m, tm, cm); }, runWindow, [&] { runModel(a, ta, ca); }};
    const fs::path folders[3] = {m, w, a};
    for (int i = 0; i < 3; ++i) fs::create_directories(folders[(turn + i) % 3]);
    for (int i = 0; i < 3; ++i) runs[(turn + i) % 3]();
    if (turn == 0) continue;
    models.push_back(tm);
    windows.push_back(tw);
    modelCpus.push_back(cm.Process);
    windowCpus.push_back(cw.Process);
    if (tm > 0) ratios.push_back(tw / tm);
    if (tm > 0) againRatios.push_back(ta / tm);
    if (cm.Thread > 0) threadRatios.push_back(cw.Thread / cm.Thread);
    if (cm.Thread > 0) againThreadRatios.push_back(ca.Thread / cm.Thread);
    idle();
  }
  const double model = Least(models), window = Least(windows), modelCpu = Least(modelCpus),
               windowCpu = Least(windowCpus);
  int validated = 0, modelValidated = 0;
  for (const auto& f : *form.FileList()) validated += f->CopyValidated ? 1 : 0;
  for (const auto& f : plainList) modelValidated += f->CopyValidated ? 1 : 0;

  std::printf("write run of %d videos and %d photos%s", videos, photos, shown ? ", the window shown" : "");
  if (turns != 8) std::printf(", %d turns", turns);
  std::printf("\n");
  std::printf("  model ProcessAllFiles: %8.2f ms per file (%d validated)\n", model / files * 1000.0, modelValidated);
  std::printf("  window Go:             %8.2f ms per file (%d validated)\n", window / files * 1000.0, validated);
  std::printf("  window / model:        %8.3f (target <= 1.05)\n", model > 0 ? window / model : 0.0);
  std::printf("  medians:               model %.2f ms, window %.2f ms per file, window / model %.3f\n",
              Median(models) / files * 1000.0, Median(windows) / files * 1000.0,
              Median(models) > 0 ? Median(windows) / Median(models) : 0.0);
  std::printf("  processor time:        model %.2f ms, window %.2f ms per file, window / model %.3f\n",
              modelCpu / files * 1000.0, windowCpu / files * 1000.0, modelCpu > 0 ? windowCpu / modelCpu : 0.0);
  std::printf("  paired:                window / model of each turn, median %.3f (least %.3f)\n", Median(ratios),
              Least(ratios));
  std::printf("  noise:                 model again / model of each turn, median %.3f (least %.3f)\n",
              Median(againRatios), Least(againRatios));
  std::printf("  run's thread:          processor time of each turn, window / model median %.3f, model again / "
              "model %.3f\n", Median(threadRatios), Median(againThreadRatios));
  fs::remove_all(base);
  return 0;
}
