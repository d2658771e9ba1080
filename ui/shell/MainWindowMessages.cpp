// The window's small services: the message line with its lamps, the dialogs,
// the stop key, the menu hints and the floating debug log.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "ui/shell/Dialogs.h"
#include "ui/MainWindow.h"
#include "ui/widgets/Panels.h"
#include "ui/shell/MenuHintWindow.h"
#include "ui/shell/MessageLine.h"
#include "ui/shell/DebugLogWindow.h"
#include "ui/widgets/TextFader.h"

// ---- message line ----

void TForm1::ShowMessageLine(const QString& text, int level, bool flash) {
  FMessageLine->ShowMessage(text, level, flash);
}

// ---- dialogs ----

bool TForm1::InfoDialog(const QString& text, bool showCheck) { return Dialogs::InfoDialog(this, text, showCheck); }

bool TForm1::YesNoDialog(const QString& text) { return Dialogs::YesNoDialog(this, text); }

bool TForm1::ShowProcessFinishedDialog() { return Dialogs::ShowProcessFinishedDialog(this); }

// ---- stop key ----

void TForm1::FormKeyUp(int key) {
  if (key == Qt::Key_Escape) {
    FEscPending = true;
    ShowMessageLine(QStringLiteral("Esc pressed. Stopping action."), 2, true);
  }
}

bool TForm1::EscPressed() {
  if (!FEscPending) return false;
  FStopRequested = true;
  FEscPending = false;
  return true;
}

// Asked before each file of a run. The message queue is pumped once first,
// as long loops do before each item, so that an Esc pressed meanwhile is
// seen: a run of photos pumps nowhere else.
bool TForm1::StopRequested() {
  QCoreApplication::processEvents();
  EscPressed();
  return FStopRequested;
}

void TForm1::ClearStopRequested() {
  FStopRequested = false;
  FEscPending = false;
}

namespace {

bool IsUserInputEvent(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Drop:
    case QEvent::InputMethod:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The window sees keys before its controls (key preview): the application's
// key events for this window and its children pass here first.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::UpdateRequest && watched == this && (FBusyProcessing || FLoadingFiles)) return HoldPaint();
  // Until the disclaimer is answered the window takes no input: nothing the
  // user does there reaches a file before it. The program's other windows
  // (the disclaimer, the dialogs of the start) take theirs.
  if (FAwaitingDisclaimer && IsUserInputEvent(type)) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->window() == this) return true;
  }
  // While a run writes, the window takes no input but Esc: the files and
  // settings the run reads stay as they were at Go. A dialog the run shows
  // is answered as usual.
  if (FBusyProcessing && IsUserInputEvent(type)) {
    auto* w = qobject_cast<QWidget*>(watched);
    QWidget* modal = QApplication::activeModalWidget();
    if (w && !(modal && (w == modal || modal->isAncestorOf(w)))) {
      if (type == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat() && (w == this || isAncestorOf(w)))
          FormKeyUp(Qt::Key_Escape);
      }
      return true;
    }
  }
  if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && (w == this || isAncestorOf(w))) {
      if (FRemovingFiles) return true;  // keys are swallowed meanwhile
      // A key the focused control leaves unused passes here again on its
      // way up to the window; handling the same release twice changes nothing.
      auto* key = static_cast<QKeyEvent*>(event);
      if (type == QEvent::KeyRelease && !key->isAutoRepeat()) FormKeyUp(key->key());
    }
    return false;
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- paints during long work ----

void TForm1::SetRunBusy(bool busy) {
  if (busy && !FBusyProcessing) StartPacedPaints();
  FBusyProcessing = busy;
  if (!busy) ReleaseHeldPaint();
}

void TForm1::StartPacedPaints() { FSincePaint.start(); }

// An update request that comes within the paint interval of the work's start
// or its last paint is held: one request is sent again when the interval is
// over (the window's dirty regions wait for it; Qt sends no other while one
// is pending).
bool TForm1::HoldPaint() {
  const qint64 since = FSincePaint.elapsed();
  if (since >= kPaintInterval) {
    FSincePaint.start();
    return false;
  }
  if (!FPaintHeld) {
    FPaintHeld = true;
    QTimer::singleShot(int(kPaintInterval - since), this, &TForm1::ReleaseHeldPaint);
  }
  return true;
}

void TForm1::ReleaseHeldPaint() {
  if (!FPaintHeld) return;
  FPaintHeld = false;
  QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}

// ---- menu hints ----

void TForm1::ShowMenuHint(const QString& text) {
  if (!FMenuHintWindow) return;
  FMenuHintWindow->FadeHint(text);
  // Beside the open menu, at the pointer's height.
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
    FMenuHintWindow->PlaceBesideMenu(menu->geometry(), QCursor::pos());
}

// ---- debug log ----

// The window's side of the debug log.
class TForm1::TDebugLogHost : public TDebugLogWindow::THost {
 public:
  explicit TDebugLogHost(TForm1& form) : FForm(form) {}
  void ShowMessageLine(const QString& text, int level) override { FForm.ShowMessageLine(text, level, true); }
  QString ConfigFolder() override { return FForm.FConfigFolder; }

 private:
  TForm1& FForm;
};

void TForm1::BuildDebugLogWindow() {
  FDebugLogWindow = new TDebugLogWindow(std::make_unique<TDebugLogHost>(*this), this);
  connect(FDebugLogWindow, &TDebugLogWindow::Closed, this, [this] { SetOption("miViewDebugLog", false); });
}

void TForm1::DebugLog(const std::string& line) {
  DebugLogLines({{LocalTimeOfDay(QDateTime::currentMSecsSinceEpoch()), line}});
}

void TForm1::DebugLogLines(std::vector<std::pair<QTime, std::string>>&& lines) {
  FDebugLogWindow->AddLines(std::move(lines));
}

void TForm1::actViewDebugLogExecute() {
  if (Option("miViewDebugLog"))
    FDebugLogWindow->ShowBeside(frameGeometry());
  else
    FDebugLogWindow->close();
}

bool TForm1::OpenInTextEditor(const QString& fileName) {
  // The desktop's own handler for text files; never a shell command.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}
