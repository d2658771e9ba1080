// Builds files of many boxes from bytes, loads each with TMP4File::LoadFile
// and measures how long the boxes tab takes to build its box list and its
// tree, beside the load time measured in the same run, with the cost per box,
// so that a cost that grows faster than the number of boxes shows, and the
// window's own open of the file with the longest time it did not answer
// meanwhile. Not a test: it reports, it never fails on a time. Both views
// should be ready in at most half the load time.
//
//   box_inspector_views [GROUPS...]   GROUPS containers of 9 boxes each (default
//                                     10000 and 100000: 100,002 and 1,000,002 boxes)
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QAbstractItemView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "model/MediaFile.h"
#include "ui/MainWindow.h"
#include "ui/boxes/BoxesPage.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
void Header(std::vector<uint8_t>& out, uint32_t size, const char* type) {
  BE32(out, size);
  out.insert(out.end(), type, type + 4);
}

// ftyp, then moov holding `groups` boxes "grpx" of nine empty "item" boxes each.
std::vector<uint8_t> ManyBoxes(int groups) {
  std::vector<uint8_t> out;
  Header(out, 16, "ftyp");
  out.insert(out.end(), {'i', 's', 'o', 'm', 0, 0, 2, 0});
  const uint32_t group = 8 + 9 * 8;
  Header(out, 8 + group * static_cast<uint32_t>(groups), "moov");
  for (int g = 0; g < groups; ++g) {
    Header(out, group, "grpx");
    for (int i = 0; i < 9; ++i) Header(out, 8, "item");
  }
  return out;
}

struct TResult {
  size_t Boxes = 0;
  double Load = 0.0, List = 0.0, Tree = 0.0;  // seconds
  double WindowLoad = 0.0, LongestWait = 0.0;  // the window's open of the file, its longest time without answering
};

bool Measure(int groups, TResult& r) {
  QTemporaryDir dir;
  const std::string file = QDir(dir.path()).filePath(QStringLiteral("many_boxes.mp4")).toStdString();
  const std::vector<uint8_t> bytes = ManyBoxes(groups);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));

  TForm1 form(dir.path());
  TMP4File& f = form.FileList()->Add();
  const auto t0 = Clock::now();
  if (!f.LoadFile(file)) {
    std::fprintf(stderr, "cannot load %s\n", file.c_str());
    return false;
  }
  const auto loaded = Clock::now();
  form.SetCurrentFile(f.FileID);  // as a click on its row; the box page is not shown, so it fills nothing
  const auto t1 = Clock::now();
  TBoxesPage& page = *form.BoxesPage();
  // Each view is timed until it is laid out, ready to paint.
  auto* list = form.findChild<QAbstractItemView*>(QStringLiteral("SGAtomInfoListT2"));
  auto* tree = form.findChild<QAbstractItemView*>(QStringLiteral("TV"));
  page.FillAtomList(f);
  list->doItemsLayout();
  const auto t2 = Clock::now();
  page.BuildAtomTree(f);
  tree->doItemsLayout();
  const auto t3 = Clock::now();

  // The window's own open of the file, with a timer of 1 ms that stands for
  // the user's input: the longest time between two of its ticks is the
  // longest the window did not answer.
  {
    TForm1 window(dir.path());
    window.SplashMilliseconds = 0;
    QTimer tick;
    auto last = Clock::now();
    double longest = 0.0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const auto now = Clock::now();
      longest = std::max(longest, Seconds(last, now));
      last = now;
    });
    tick.start(1);
    const auto w0 = Clock::now();
    last = w0;
    window.LoadFiles({QString::fromStdString(file)});
    const auto w1 = Clock::now();
    longest = std::max(longest, Seconds(last, w1));
    r.WindowLoad = Seconds(w0, w1);
    r.LongestWait = longest;
  }

  r.Boxes = f.Atoms.Count();
  r.Load = Seconds(t0, loaded);
  r.List = Seconds(t1, t2);
  r.Tree = Seconds(t2, t3);
  std::printf("boxes: %zu (list rows %d, tree nodes %zu)\n", r.Boxes, list->model()->rowCount(),
              page.ShownBoxCount());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::max(1, std::atoi(argv[i])));
  if (sizes.empty()) sizes = {10000, 100000};
  std::vector<TResult> results;
  for (int groups : sizes) {
    TResult r;
    if (!Measure(groups, r)) return 1;
    results.push_back(r);
  }
  for (const TResult& r : results) {
    const double us = 1e6 / double(r.Boxes);
    std::printf("%8zu boxes: model load %7.3f s (%.2f us per box)\n", r.Boxes, r.Load, r.Load * us);
    std::printf("%8zu boxes: box list   %7.3f s (%.2f us per box, %.2f x load)\n", r.Boxes, r.List, r.List * us,
                r.List / r.Load);
    std::printf("%8zu boxes: box tree   %7.3f s (%.2f us per box, %.2f x load)\n", r.Boxes, r.Tree, r.Tree * us,
                r.Tree / r.Load);
    std::printf("%8zu boxes: views      %7.3f s (%.2f us per box, %.2f x load; target at most 0.50 x)\n", r.Boxes,
                r.List + r.Tree, (r.List + r.Tree) * us, (r.List + r.Tree) / r.Load);
    std::printf("%8zu boxes: window open %6.3f s, longest time the window did not answer %.0f ms\n", r.Boxes,
                r.WindowLoad, r.LongestWait * 1e3);
  }
  return 0;
}
