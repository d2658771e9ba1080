// A test tool, not a benchmark: opens the given files into the main window
// and runs a short script of user steps on it, so that the window can be
// looked at and pictured (e.g. under Xvfb). Each step is one argument:
//
//   tab=N           clicks tab button N (0 Date ... 5 Viewer)
//   wait=MS         lets the event loop run for MS milliseconds
//   shift=H         sets the offset to +H hours and the picker H hours on
//   place=TEXT      opens the location page, types TEXT into its location
//                   editor, selects every row of its grid and applies it
//   target=FOLDER   sets the target folder of the processing tab and fills
//                   its list anew, as the folder button does
//   go              clicks Go
//   row=N           clicks row N (1 the first file) of the file grid of the
//                   shown page (sgMain, sgDates or sgGeotag, whichever is
//                   visible), as a user picks another file; ctrlrow=N
//                   Ctrl-clicks it, adding the file to the selection
//   sort=N          clicks the title of column N of that grid (again: the
//                   other direction)
//   delete          presses and releases Delete on that grid
//   shot=FILE.png   saves what the screen shows of the window (the window
//                   system's picture, not a fresh rendering)
//   size=WxH        resizes the window
//   info            prints the window's size and its smallest size
//
//   window_screenshot [--seconds N] [--size WxH] FILE... [-- STEP...]
//
// Without steps the window stays on screen for N seconds (default 5).
#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <cstdio>
#include <string>

#include "ui/shell/Dialogs.h"
#include "ui/shell/DisclaimerWindow.h"
#include "ui/MainWindow.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/dates/DatesPage.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {

void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Types the text into the field key by key, as a user would.
void Type(QWidget* field, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(field, &release);
  }
}

QSize ParseSize(const QString& s) {
  const QStringList wh = s.split(QLatin1Char('x'));
  return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
}

// The file grid of the shown page: sgMain, sgDates or sgGeotag, whichever
// is visible.
TStringGrid* ShownFileGrid(TForm1& form) {
  for (const char* name : {"sgMain", "sgDates", "sgGeotag"}) {
    auto* grid = form.findChild<TStringGrid*>(QString::fromLatin1(name));
    if (grid && grid->isVisible()) return grid;
  }
  return nullptr;
}

// A left click at `at` of the widget, with the keys held.
void Click(QWidget* widget, const QPoint& at, Qt::KeyboardModifiers keys) {
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, keys);
    QApplication::sendEvent(widget, &click);
  }
}

void RunStep(TForm1& form, const QString& step) {
  const QString key = step.section(QLatin1Char('='), 0, 0);
  const QString value = step.section(QLatin1Char('='), 1);
  QToolButton* tabs[6] = {};
  for (int i = 0; i < 6; ++i) tabs[i] = form.findChild<QToolButton*>(QStringLiteral("TabButton%1").arg(i));
  if (key == QLatin1String("tab")) {
    const int n = value.toInt();
    if (n >= 0 && n < 6) tabs[n]->click();
  } else if (key == QLatin1String("wait")) {
    Wait(value.toInt());
  } else if (key == QLatin1String("shift")) {
    form.DatesPage()->SetOffsetEdit(value.toDouble());
    auto* picker = form.findChild<QDateTimeEdit*>(QStringLiteral("dtPicker"));
    picker->setDateTime(picker->dateTime().addSecs(static_cast<int>(value.toDouble() * 3600)));
  } else if (key == QLatin1String("place")) {
    tabs[1]->click();  // the location page, where its grid and editor are
    auto* input = form.findChild<QLineEdit*>(QStringLiteral("edtGeoTagInput"));
    input->clear();
    Type(input, value);
    form.findChild<TStringGrid*>(QStringLiteral("sgGeotag"))->selectAll();
    form.findChild<QToolButton*>(QStringLiteral("btnUseSelectedGeotagPreset"))->click();
  } else if (key == QLatin1String("target")) {
    form.ProcessingPage()->SetTargetFolder(value);
    form.ProcessingPage()->PrepareProcessList();
  } else if (key == QLatin1String("row") || key == QLatin1String("ctrlrow")) {
    if (TStringGrid* grid = ShownFileGrid(form)) {
      const QModelIndex cell = grid->model()->index(value.toInt() - 1, 1);
      Click(grid->viewport(), grid->visualRect(cell).center(),
            key == QLatin1String("ctrlrow") ? Qt::ControlModifier : Qt::NoModifier);
    }
  } else if (key == QLatin1String("sort")) {
    if (TStringGrid* grid = ShownFileGrid(form)) {
      QHeaderView* header = grid->horizontalHeader();
      const int column = value.toInt();
      Click(header->viewport(), QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                       header->height() / 2), Qt::NoModifier);
    }
  } else if (key == QLatin1String("delete")) {
    if (TStringGrid* grid = ShownFileGrid(form)) {
      for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent press(type, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(grid, &press);
      }
    }
  } else if (key == QLatin1String("go")) {
    form.findChild<QToolButton*>(QStringLiteral("btnGoProcess"))->click();
  } else if (key == QLatin1String("shot")) {
    const QPixmap shot = form.screen()->grabWindow(form.winId());
    if (!shot.save(value)) std::fprintf(stderr, "could not save %s\n", qPrintable(value));
  } else if (key == QLatin1String("info")) {
    std::printf("window %dx%d, smallest %dx%d, screen area %dx%d\n", form.width(), form.height(),
                form.minimumSizeHint().width(), form.minimumSizeHint().height(),
                form.screen()->availableGeometry().width(), form.screen()->availableGeometry().height());
  } else if (key == QLatin1String("size")) {
    form.resize(ParseSize(value));
  } else {
    std::fprintf(stderr, "unknown step %s\n", qPrintable(step));
  }
  Wait(50);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const Dialogs::TScopedDialogResponder quiet([](const Dialogs::TRequest&) { return Dialogs::TAnswer{}; });
  int seconds = 5;
  QSize size;
  QStringList files, steps;
  bool inSteps = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (inSteps)
      steps << QString::fromLocal8Bit(argv[i]);
    else if (a == "--")
      inSteps = true;
    else if (a == "--seconds" && i + 1 < argc)
      seconds = std::atoi(argv[++i]);
    else if (a == "--size" && i + 1 < argc)
      size = ParseSize(QString::fromLocal8Bit(argv[++i]));
    else
      files << QString::fromLocal8Bit(argv[i]);
  }
  // The disclaimer is agreed to, as a user would.
  DisclaimerExecHook = [](TForm2& f) {
    f.optrbDisclaimerAgreed->click();
    f.SpeedButton1->click();
  };
  const char* config = std::getenv("VELTRANO_SCREENSHOT_CONFIG");
  TForm1 form(QString::fromLocal8Bit(config ? config : ""));
  form.SplashMilliseconds = 0;
  form.show();
  if (size.isValid()) form.resize(size);
  // The script starts once the window's first show has done its work (it
  // lets the queue run meanwhile, and on a loaded machine a timer of its own
  // would come in the middle of it), and half a second later, as a user's
  // first click comes.
  QElapsedTimer started;
  started.start();
  while (!form.FormShowDone() && started.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QTimer::singleShot(500, &form, [&] {
    if (!files.isEmpty()) form.LoadFiles(files);
    if (steps.isEmpty()) {
      QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
      return;
    }
    for (const QString& s : steps) RunStep(form, s);
    QApplication::quit();
  });
  return QApplication::exec();
}
