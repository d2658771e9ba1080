// The program's entry: the application, the main window, the disclaimer and
// menu-hint windows, and the event loop.
#include <QApplication>

#include <clocale>

#include "ui/Unit1.h"

int main(int argc, char* argv[]) {
  std::setlocale(LC_ALL, "");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Veltrano"));
  QApplication::setApplicationDisplayName(QStringLiteral("Veltrano"));
  int result = 0;
  {
    TForm1 form;
    form.show();
    result = QApplication::exec();
  }
  return result;
}
