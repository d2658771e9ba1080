// A test tool, not a benchmark: opens the given files into the main window,
// sets the offset to +02:00 and the picker two hours after the reference's
// local time, and keeps the window on screen for `--seconds` so that a
// screenshot can be taken (e.g. under Xvfb with `import -window root`).
// With --write FOLDER it then shows the processing tab and writes the copies
// into FOLDER with Go; --tab N shows tab N after that.
//
//   window_screenshot [--seconds N] [--write FOLDER] [--tab N] FILE...
#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <string>

#include "ui/Dialogs.h"
#include "ui/DisclaimerWindow.h"
#include "ui/MainWindow.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const Dialogs::TScopedDialogResponder quiet([](const Dialogs::TRequest&) { return Dialogs::TAnswer{}; });
  int seconds = 5;
  QStringList files;
  QString target;
  int tab = -1;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--seconds" && i + 1 < argc)
      seconds = std::atoi(argv[++i]);
    else if (std::string(argv[i]) == "--tab" && i + 1 < argc)
      tab = std::atoi(argv[++i]);
    else if (std::string(argv[i]) == "--write" && i + 1 < argc)
      target = QString::fromLocal8Bit(argv[++i]);
    else
      files << QString::fromLocal8Bit(argv[i]);
  }
  // The disclaimer is agreed to, as a user would.
  DisclaimerExecHook = [](TForm2& f) {
    f.optrbDisclaimerAgreed->click();
    f.SpeedButton1->click();
  };
  TForm1 form(QString::fromLocal8Bit(std::getenv("VELTRANO_SCREENSHOT_CONFIG") ? std::getenv("VELTRANO_SCREENSHOT_CONFIG") : ""));
  form.SplashMilliseconds = 0;
  form.optDisclaimerAgreed = true;
  form.resize(1560, 900);
  form.show();
  QTimer::singleShot(500, &form, [&] {
    form.LoadFiles(files);
    form.SetOffsetEdit(2.0);
    form.dtPicker->setDateTime(form.dtPicker->dateTime().addSecs(4 * 3600));
    if (target.isEmpty()) return;
    form.ShowTab(3);
    form.SetTargetFolder(target);
    QTimer::singleShot(800, &form, [&] {
      form.btnGoProcess->click();
      if (tab >= 0) form.ShowTab(tab);
    });
  });
  QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
  return QApplication::exec();
}
