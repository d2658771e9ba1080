#pragma once
// A fresh main window per test, in a temporary configuration folder, with
// every dialog answered by the test (recorded, never shown).
#include <gtest/gtest.h>

#include <QAction>
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "ui/shell/Dialogs.h"
#include "ui/MainWindow.h"
#include "ui/shell/DisclaimerWindow.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/StringGridAdapter.h"

// The times, on the given clock, at which one object gets events of one
// type while `when` holds (always, without it), for as long as it lives.
// Watched on the object itself, it sees only what the application's event
// filters let through: the update requests that reach the main window are
// the starts of its paints.
class TEventTimes : public QObject {
 public:
  TEventTimes(QObject* target, QEvent::Type type, const QElapsedTimer& clock, std::function<bool()> when = {})
      : FTarget(target), FType(type), FClock(clock), FWhen(std::move(when)) {
    target->installEventFilter(this);
  }
  ~TEventTimes() override {
    if (FTarget) FTarget->removeEventFilter(this);
  }
  const std::vector<qint64>& Times() const { return FTimes; }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == FType && watched == FTarget && (!FWhen || FWhen())) FTimes.push_back(FClock.elapsed());
    return false;
  }

 private:
  QPointer<QObject> FTarget;
  QEvent::Type FType;
  const QElapsedTimer& FClock;
  std::function<bool()> FWhen;
  std::vector<qint64> FTimes;
};

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QtTestApp();
    ASSERT_TRUE(FDir.isValid());
    FResponder = std::make_unique<Dialogs::TScopedDialogResponder>([this](const Dialogs::TRequest& r) {
      Requests.push_back(r);
      if (r.Kind == Dialogs::TKind::Modal && OnModal) return OnModal(r);
      return Answer;
    });
    // The disclaimer window is handed to the test instead of being run modally.
    DisclaimerExecHook = [this](TForm2& form) {
      ++DisclaimerShown;
      if (OnDisclaimer) OnDisclaimer(form);
      form.SpeedButton1->click();  // "Continue"
    };
  }
  void TearDown() override {
    Form.reset();
    DisclaimerExecHook = nullptr;
    FResponder.reset();
  }

  QString Folder() const { return FDir.path() + QLatin1Char('/'); }
  QString PathOf(const QString& name) const { return Folder() + name; }

  TForm1& Open() {
    Form = std::make_unique<TForm1>(FDir.path());
    Form->SplashMilliseconds = 0;
    return *Form;
  }
  void Close() { Form.reset(); }
  // A click on a cell (grid row 1 is the first row under the titles).
  static void ClickCell(TStringGrid* g, int col, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QRect r = g->visualRect(g->model()->index(row - 1, col));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, modifiers, r.center());
  }
  // A click on a column's title.
  static void ClickTitle(TStringGrid* g, int col) {
    QHeaderView* h = g->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(col) + 5, h->height() / 2));
  }
  // Opens the window at a user's size and shows it, its start done.
  void OpenShownAt(int width, int height) {
    Open();
    Form->resize(width, height);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
    ASSERT_TRUE(QtTestWaitFor([&] { return Form->FormShowDone(); }, 10000));
  }

  void WriteFile(const QString& name, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(PathOf(name)).path());
    QFile f(PathOf(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  QByteArray ReadFile(const QString& name) const {
    QFile f(PathOf(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Texts of the plain messages shown so far.
  std::vector<QString> Messages(Dialogs::TKind kind = Dialogs::TKind::Plain) const {
    std::vector<QString> out;
    for (const auto& r : Requests)
      if (r.Kind == kind) out.push_back(r.Text);
    return out;
  }
  QString MessageLine() const { return Child<QPlainTextEdit>("memWarning")->toPlainText(); }
  // The debug log's rows as the view shows them: column 0 the time stamp, 1 the line.
  int DebugLogRows() const { return Child<QTreeView>("DebugLogTreeView")->model()->rowCount(); }
  QString DebugLogText(int row, int column) const {
    const QAbstractItemModel* lines = Child<QTreeView>("DebugLogTreeView")->model();
    return lines->data(lines->index(row, column)).toString();
  }
  // A control of the window by its object name (the pages' controls too).
  template <class T = QWidget>
  T* Child(const char* name) const {
    T* child = Form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  // A menu item of the window by its object name.
  QAction* Action(const char* name) const { return Child<QAction>(name); }
  // What the window system holds of the window (its backing store).
  QImage OnScreen() const {
    QWidget* w = Form.get();
    return w->screen()->grabWindow(w->winId()).toImage().convertToFormat(QImage::Format_RGB32);
  }
  // The window painted afresh from its widgets as they are now.
  QImage Fresh() const { return Form->grab().toImage().convertToFormat(QImage::Format_RGB32); }

  std::vector<Dialogs::TRequest> Requests;
  Dialogs::TAnswer Answer;
  std::function<Dialogs::TAnswer(const Dialogs::TRequest&)> OnModal;
  std::function<void(TForm2&)> OnDisclaimer;  // works on the disclaimer before "Continue"
  int DisclaimerShown = 0;
  std::unique_ptr<TForm1> Form;

 private:
  QTemporaryDir FDir;
  std::unique_ptr<Dialogs::TScopedDialogResponder> FResponder;
};

// A window shown at 1280 x 800 for each test, its start done.
class ShownWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (HasFatalFailure()) return;
    OpenShownAt(1280, 800);
  }
};
