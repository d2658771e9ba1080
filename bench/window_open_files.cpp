// Opens a folder of small videos into the main window (offscreen) and prints
// the time per file beside the model's own load of the same files, measured
// in the same run, then the time of one full refill of the three file grids.
// It does so at each size asked (by default 1,000 and 10,000 files), so that
// a cost that grows faster than the number of files shows in the per-file
// times. The model's load and the window's open take turns (a first turn
// warms the caches and the heap and is not counted); the medians of the
// turns are printed, and the median of each turn's ratio. Each copy of the
// video gets times of its own (as a year of clips has), so that a column of
// times holds a different text in every row. Not a test: it reports, it
// never fails on a time.
//
//   window_open_files            1,000 and 10,000 copies of a small ffmpeg-made video
//   window_open_files --copies N [--copies M ...] [--turns T]   (default 3 turns)
//   window_open_files --ops [--copies N ...]   instead, in a shown window, the time
//                      per file of the file list's operations: a sort, the page
//                      switches, a tick of the watch for deleted files, a shift,
//                      the processing page with a target that holds every name,
//                      a location applied to every row, the box search, a page
//                      switch with many separate rows selected, one row deleted
//                      and every row deleted
#include <QApplication>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "model/MediaFile.h"
#include "ui/shell/Dialogs.h"
#include "ui/MainWindow.h"
#include "ui/dates/DatesPage.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/shell/DisclaimerWindow.h"
#include "ui/widgets/StringGridAdapter.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct TResult {
  int Files = 0;
  double Model = 0.0, Window = 0.0, Refill = 0.0;  // seconds, medians of the turns
  double TurnRatio = 0.0;  // the median of each turn's window / model
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// The model's load of the files, then the window's open of them and one
// refill of its grids, `turns` times after one turn that is not counted.
TResult Measure(const QStringList& names, const fs::path& config, int turns) {
  TResult r;
  r.Files = int(names.size());
  std::vector<double> model, window, refill, ratio;
  for (int turn = 0; turn <= turns; ++turn) {
    // The model's time ends with its last file loaded: freeing the list is
    // not counted, as the window's is not.
    double m = 0.0;
    {
      TMP4List list;
      const auto m0 = Clock::now();
      for (const QString& n : names) {
        auto f = std::make_unique<TMP4File>();
        if (f->LoadFile(n.toStdString())) list.Add(std::move(f));
      }
      m = Seconds(m0, Clock::now());
    }

    TForm1 form(QString::fromStdString(config.string()));
    form.SplashMilliseconds = 0;
    const auto w0 = Clock::now();
    form.LoadFiles(names);
    const double w = Seconds(w0, Clock::now());
    const auto r0 = Clock::now();
    form.FillFileGrids();
    const double f = Seconds(r0, Clock::now());
    if (form.FileList()->Count() != size_t(r.Files))
      std::printf("files in the window: %zu of %d\n", form.FileList()->Count(), r.Files);
    if (turn == 0) continue;
    model.push_back(m);
    window.push_back(w);
    refill.push_back(f);
    if (m > 0.0) ratio.push_back(w / m);
  }
  r.Model = Median(model);
  r.Window = Median(window);
  r.Refill = Median(refill);
  r.TurnRatio = Median(ratio);
  return r;
}

// A key pressed and released on the widget, as a user's.
void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent e(type, key, modifiers);
    QApplication::sendEvent(widget, &e);
  }
}

// The time of each operation on the file list of a window holding `names`,
// printed per file.
void MeasureOperations(const QStringList& names, const fs::path& config) {
  TForm1 form(QString::fromStdString(config.string()));
  form.SplashMilliseconds = 0;
  // Agreed to, as a user has it after the first start.
  DisclaimerExecHook = [](TForm2& f) {
    f.optrbDisclaimerAgreed->click();
    f.SpeedButton1->click();
  };
  form.show();
  const auto shown = Clock::now();
  while (!form.FormShowDone() && Seconds(shown, Clock::now()) < 10.0)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  form.LoadFiles(names);
  const double n = names.size();
  const auto child = [&form](const char* name) { return form.findChild<QWidget*>(QString::fromLatin1(name)); };
  auto* grid = form.findChild<TStringGrid*>(QStringLiteral("sgMain"));
  const auto time = [n](const char* what, const std::function<void()>& run) {
    const auto t0 = Clock::now();
    run();
    const double s = Seconds(t0, Clock::now());
    std::printf("%6d files: %-36s %9.1f ms, %8.2f us per file\n", int(n), what, s * 1000.0, s * 1e6 / n);
  };
  const auto tab = [&](int i) { static_cast<QToolButton*>(child(("TabButton" + std::to_string(i)).c_str()))->click(); };
  time("sort by name", [&] { emit grid->horizontalHeader()->sectionClicked(1); });
  for (int i : {1, 2, 3, 4, 5, 0}) time(("page " + std::to_string(i)).c_str(), [&] { tab(i); });
  time("tick of the deleted files' watch",
       [&] { QMetaObject::invokeMethod(form.findChild<QTimer*>(QStringLiteral("ttCheckDeletedFiles")), "timeout"); });
  time("shift of one hour", [&] {
    auto* picker = static_cast<QDateTimeEdit*>(child("dtPicker"));
    picker->setDateTime(picker->dateTime().addSecs(3600));
  });
  // A target folder that holds a copy of every file already (a run before).
  const fs::path target = config.parent_path() / "target";
  fs::create_directories(target);
  for (const QString& name : names) std::ofstream(target / fs::path(name.toStdString()).filename());
  form.ProcessingPage()->SetTargetFolder(QString::fromStdString(target.string()) + QLatin1Char('/'));
  time("page 3 with every name in the target", [&] { tab(3); });
  tab(0);
  fs::remove_all(target);
  tab(1);
  auto* geotag = form.findChild<TStringGrid*>(QStringLiteral("sgGeotag"));
  time("location applied to every row", [&] {
    geotag->setFocus();
    Key(geotag, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : QStringLiteral("+48.100+011.500/"))  // typed, as a user types it
      for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(child("edtGeoTagInput"), &e);
      }
    static_cast<QToolButton*>(child("btnUseSelectedGeotagPreset"))->click();
  });
  size_t placed = 0;
  for (const auto& f : *form.FileList()) placed += f->GeotagChanged;
  if (placed != size_t(names.size())) std::printf("files given the location: %zu\n", placed);
  tab(4);
  time("box search for mvhd", [&] {
    static_cast<QLineEdit*>(child("edtSearchText"))->setText(QStringLiteral("mvhd"));
    static_cast<QToolButton*>(child("btnGoSearch"))->click();
  });
  tab(0);
  // Every other row picked, as Ctrl+clicks pick them: a selection of many
  // separate rows, as a sort leaves one made on another column.
  QItemSelection picked;
  for (int r = 0; r < grid->rowCount(); r += 2) picked.select(grid->model()->index(r, 0), grid->model()->index(r, 0));
  grid->selectionModel()->select(picked, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  time("page 1 with every other row selected", [&] { tab(1); });
  time("page 0 with every other row selected", [&] { tab(0); });
  time("one row deleted", [&] {
    grid->setFocus();
    grid->selectionModel()->setCurrentIndex(grid->model()->index(grid->rowCount() / 2, 1),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Key(grid, Qt::Key_Delete);
  });
  if (form.FileList()->Count() + 1 != size_t(names.size()))
    std::printf("files after one deleted: %zu\n", form.FileList()->Count());
  time("every row deleted (Ctrl+A, Delete)", [&] {
    Key(grid, Qt::Key_A, Qt::ControlModifier);
    Key(grid, Qt::Key_Delete);
  });
  if (form.FileList()->Count() != 0) std::printf("files left: %zu\n", form.FileList()->Count());
}

// Adds `seconds` to the creation and modification times of every movie,
// track and media header of an MP4 file's bytes (version 0 boxes: 32-bit
// seconds at 8 and 12 bytes past the box type).
void ShiftBoxTimes(std::vector<char>& bytes, uint32_t seconds) {
  for (const char* type : {"mvhd", "tkhd", "mdhd"}) {
    for (size_t p = 0; p + 20 <= bytes.size(); ++p) {
      if (std::memcmp(&bytes[p], type, 4) != 0 || bytes[p + 4] != 0) continue;
      for (size_t at : {p + 8, p + 12}) {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | uint8_t(bytes[at + size_t(i)]);
        v += seconds;
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(v >> (24 - 8 * i));
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  int turns = 3;
  bool ops = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--ops") ops = true;
    if (i + 1 == argc) break;
    if (std::string(argv[i]) == "--copies") sizes.push_back(std::max(1, std::atoi(argv[++i])));
    else if (std::string(argv[i]) == "--turns") turns = std::max(1, std::atoi(argv[++i]));
  }
  if (sizes.empty()) sizes = {1000, 10000};
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const Dialogs::TScopedDialogResponder quiet([](const Dialogs::TRequest&) { return Dialogs::TAnswer{}; });

  const fs::path dir = fs::temp_directory_path() / ("veltrano_bench_window_" + std::to_string(getpid()));
  fs::create_directories(dir / "config");
  const fs::path first = dir / "v00000.mp4";
  const std::string make = "ffmpeg -v error -y -f lavfi -i color=c=black:s=32x32:d=0.1 -c:v mpeg4 "
                           "-metadata creation_time=2020-06-01T10:00:00Z '" + first.string() + "'";
  if (std::system(make.c_str()) != 0) {
    std::fprintf(stderr, "ffmpeg failed\n");
    return 1;
  }
  QStringList all;
  const int most = *std::max_element(sizes.begin(), sizes.end());
  std::vector<char> bytes;
  {
    std::ifstream in(first, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (int i = 0; i < most; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "v%05d.mp4", i);
    if (i > 0) {
      std::vector<char> copy = bytes;
      ShiftBoxTimes(copy, uint32_t(i) * 3671u);  // about an hour apart
      std::ofstream(dir / name, std::ios::binary).write(copy.data(), std::streamsize(copy.size()));
    }
    all << QString::fromStdString((dir / name).string());
  }

  if (ops) {
    for (int n : sizes) MeasureOperations(all.mid(0, n), dir / "config");
    fs::remove_all(dir);
    return 0;
  }
  std::vector<TResult> results;
  for (int n : sizes) results.push_back(Measure(all.mid(0, n), dir / "config", turns));
  fs::remove_all(dir);

  std::printf("medians of %d turns\n", turns);
  for (const TResult& r : results) {
    const double n = r.Files;
    std::printf("%6d files: model load %7.3f ms per file; window open %7.3f ms per file (%.2f x the model's "
                "load; target at most 1.2 x)\n",
                r.Files, r.Model * 1000.0 / n, r.Window * 1000.0 / n, r.Model > 0 ? r.Window / r.Model : 0.0);
    // The two runs of a turn follow each other: a machine whose load changes
    // from turn to turn blurs their ratio least.
    std::printf("%6d files: median of each turn's window / model: %.2f\n", r.Files, r.TurnRatio);
    std::printf("%6d files: grid refill %8.1f ms for sgMain, sgDates and sgGeotag, %6.1f us per row%s\n",
                r.Files, r.Refill * 1000.0, r.Refill * 1e6 / n, r.Files == 1000 ? " (target at most 30 ms)" : "");
  }
  return 0;
}
