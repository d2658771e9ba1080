#pragma once
// The one QApplication of a window test program. The test programs link
// GoogleTest's own main(), so each test that needs widgets calls QtTestApp()
// first; the application is created on the first call and destroyed when
// the test run ends (before the program's static objects go, which Qt
// needs). Without a display the offscreen platform is used.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace QtTestAppDetail {
class TAppEnvironment : public ::testing::Environment {
 public:
  QApplication& App() {
    if (!FApp) {
      if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
      FApp = std::make_unique<QApplication>(FArgc, FArgv);
    }
    return *FApp;
  }
  void TearDown() override { FApp.reset(); }

 private:
  int FArgc = 1;
  char FName[18] = "veltrano_ui_tests";
  char* FArgv[2] = {FName, nullptr};
  std::unique_ptr<QApplication> FApp;
};

inline TAppEnvironment& Environment() {
  // GoogleTest owns the environment and calls its TearDown at the end of the run.
  static TAppEnvironment* env = static_cast<TAppEnvironment*>(
      ::testing::AddGlobalTestEnvironment(new TAppEnvironment));
  return *env;
}
}  // namespace QtTestAppDetail

inline QApplication& QtTestApp() { return QtTestAppDetail::Environment().App(); }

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
