// Opens each input in the shown main window (offscreen, no player), shows it
// on every page, painted, picks boxes of the box tree and rows of the box
// list (the hex view and the value decoders follow them), then removes it
// with Ctrl+A and Delete as a user does. Slow (about a second an input
// under the sanitizers): best run over a corpus the load fuzzer made.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include <string>
#include <vector>

#include "FuzzInput.h"
#include "model/MediaFile.h"
#include "ui/MainWindow.h"
#include "ui/shell/Dialogs.h"
#include "ui/shell/DisclaimerWindow.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

TForm1* Form = nullptr;

// Picks up to `most` items of a view, the tree's breadth first.
void PickItems(QAbstractItemView* view, int most) {
  if (!view || !view->model()) return;
  std::vector<QModelIndex> parents{QModelIndex()};
  int picked = 0;
  while (!parents.empty() && picked < most) {
    const QModelIndex parent = parents.back();
    parents.pop_back();
    for (int r = 0; r < view->model()->rowCount(parent) && picked < most; ++r, ++picked) {
      const QModelIndex item = view->model()->index(r, 0, parent);
      view->setCurrentIndex(item);
      QCoreApplication::processEvents();
      parents.push_back(item);
    }
  }
  Form->grab();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("VELTRANO_LIBVLC", "/nonexistent/libvlc.so", 1);
  static int argc = 1;
  static char name[] = "WindowFuzzer";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  new Dialogs::TScopedDialogResponder([](const Dialogs::TRequest&) { return Dialogs::TAnswer{}; });
  DisclaimerExecHook = [](TForm2& f) {
    f.optrbDisclaimerAgreed->click();
    f.SpeedButton1->click();
  };
  const QString config = QStringLiteral("/dev/shm/veltrano-fuzz-%1-config").arg(::getpid());
  QDir().mkpath(config);
  Form = new TForm1(config);
  Form->SplashMilliseconds = 0;
  Form->resize(1280, 800);
  Form->show();
  QElapsedTimer waited;
  waited.start();
  while (!Form->FormShowDone() && waited.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static long inputs = 0;  // the list takes a name once: each input has its own
  const std::string name = WriteFuzzInput(data, size, "window" + std::to_string(inputs++));
  if (name.empty()) return 0;
  Form->LoadFiles({QString::fromStdString(name)});
  if (Form->FileList()->Count() > 0) {
    for (int page = 0; page <= 7; ++page) {
      Form->ShowTab(page);
      QCoreApplication::processEvents();
      Form->grab();
    }
    Form->ShowTab(4);
    PickItems(Form->findChild<QTreeView*>(QStringLiteral("TV")), 96);
    PickItems(Form->findChild<QTableView*>(QStringLiteral("SGAtomInfoListT2")), 64);
    Form->ShowTab(0);
    auto* grid = Form->findChild<TStringGrid*>(QStringLiteral("sgMain"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Delete);
    QCoreApplication::processEvents();
    if (Form->FileList()->Count() != 0) FuzzFault("the file did not leave the list");
  }
  ::unlink(name.c_str());
  return 0;
}
