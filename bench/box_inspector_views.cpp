// Builds a file of 100,000 boxes from bytes, loads it with TMP4File::LoadFile
// and measures how long the boxes tab takes to build its box list and its
// tree, beside the load time measured in the same run. Not a test: it
// reports, it never fails on a time. The views should add at most the load
// time again and stay under one second.
//
//   box_inspector_views [GROUPS]   GROUPS containers of 9 boxes each (default 10000)
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "model/MyTypes.h"
#include "ui/MainWindow.h"
#include "ui/StringGridAdapter.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int groups = argc > 1 ? std::atoi(argv[1]) : 10000;
  QTemporaryDir dir;
  const std::string file = QDir(dir.path()).filePath(QStringLiteral("many_boxes.mp4")).toStdString();
  const std::vector<uint8_t> bytes = ManyBoxes(groups);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));

  TForm1 form(dir.path());
  TMP4File& f = form.FFileList->Add();
  const auto t0 = Clock::now();
  if (!f.LoadFile(file)) {
    std::fprintf(stderr, "cannot load %s\n", file.c_str());
    return 1;
  }
  const auto t1 = Clock::now();
  form.FCurrentFile = &f;
  form.FillAtomList(f);
  const auto t2 = Clock::now();
  form.BuildAtomTree(f);
  const auto t3 = Clock::now();

  const double load = Seconds(t0, t1), list = Seconds(t1, t2), tree = Seconds(t2, t3);
  std::printf("boxes: %zu (list rows %d, tree nodes %zu)\n", f.Atoms.Count(), form.SGAtomInfoListT2->RowCount() - 1,
              form.FAtomTreeNodes.size());
  std::printf("model load   %8.3f s\n", load);
  std::printf("box list     %8.3f s  (%.2f x load)\n", list, list / load);
  std::printf("box tree     %8.3f s  (%.2f x load)\n", tree, tree / load);
  std::printf("views        %8.3f s  (%.2f x load; target at most 1.00 x and under 1 s)\n", list + tree,
              (list + tree) / load);
  return 0;
}
