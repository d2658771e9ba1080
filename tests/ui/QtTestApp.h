#pragma once
// The one QApplication of a window test program. The test programs link
// GoogleTest's own main(), so each test that needs widgets calls QtTestApp()
// first; the application is created on the first call and lives until the
// program ends. Without a display the offscreen platform is used.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdlib>

inline QApplication& QtTestApp() {
  static int argc = 1;
  static char name[] = "veltrano_ui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication instance(argc, argv);
    return &instance;
  }();
  return *app;
}

// Runs the event loop for about `ms` milliseconds (timers fire meanwhile).
inline void QtTestWait(int ms) {
  QtTestApp();
  QTest::qWait(ms);
}

// Runs the event loop until `done()` holds or `timeoutMs` passed; the result
// is done() at the end.
template <class F>
bool QtTestWaitFor(F done, int timeoutMs = 5000) {
  QtTestApp();
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < timeoutMs) QTest::qWait(5);
  return done();
}
