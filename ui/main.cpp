// The program's entry: the application, the main window, the disclaimer and
// menu-hint windows, and the event loop.
#include <QApplication>
#include <QPointer>

#include <clocale>

#include "ui/MainWindow.h"
#include "ui/shell/DisclaimerWindow.h"
#include "ui/shell/MenuHintWindow.h"

int main(int argc, char* argv[]) {
  std::setlocale(LC_ALL, "");
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Veltrano"));
  QApplication::setApplicationDisplayName(QStringLiteral("Veltrano"));
  int result = 0;
  {
    TForm1 form;
    Form2 = new TForm2(&form);  // owned by the main window
    Form3 = new TForm3;         // becomes a child of the main window when it is shown
    QPointer<TForm3> hint = Form3.data();
    form.SetMenuHintWindow(Form3);
    form.show();
    result = QApplication::exec();
    if (hint && !hint->parent()) delete hint.data();
  }
  return result;
}
