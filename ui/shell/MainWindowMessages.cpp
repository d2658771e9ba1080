// The window's small services: the message line with its lamps, the dialogs,
// the stop key, the menu hints and the floating debug log.
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "ui/shell/Dialogs.h"
#include "ui/MainWindow.h"
#include "ui/widgets/MainWindowWidgets.h"
#include "ui/shell/MenuHintWindow.h"

// ---- message line ----

void TForm1::ShowMessageLine(const QString& text, int level, bool flash) {
  // Level 0 red, 2 green, any other yellow.
  const QColor color = level == 0 ? QColor(0xFF, 0x00, 0x00) : level == 2 ? QColor(0x00, 0xFF, 0x00)
                                                                           : QColor(0xFF, 0xFF, 0x00);
  memWarning->clear();
  memWarning->setPlainText(text);
  QTextCursor c = memWarning->textCursor();
  c.movePosition(QTextCursor::Start);
  memWarning->setTextCursor(c);
  StatusBar2Panel0->setText(text);
  pnlTopLeftFill->setToolTip(QStringLiteral("Last message was: ") + text);
  Shape1->SetBrushColor(color);
  Shape2->SetBrushColor(color);
  // A timer that already runs is not restarted: the first message's time counts.
  if (!wrnDurationTimer->isActive()) {
    wrnDurationTimer->start();
    wrnDurationTimerStartTimer();
  }
  if (flash && !wrnIntervalTimer->isActive()) wrnIntervalTimer->start();
}

void TForm1::wrnDurationTimerStartTimer() {
  pnlMemoWarning->show();
  Shape1->show();
  Shape2->show();
}

void TForm1::wrnIntervalTimerElapsed() {
  Shape1->setHidden(!Shape1->isHidden());
  Shape2->setHidden(!Shape2->isHidden());
}

void TForm1::wrnDurationTimerElapsed() {
  pnlMemoWarning->hide();
  StatusBar2Panel0->clear();
  QCoreApplication::processEvents();
  Shape1->hide();
  Shape2->hide();
  wrnDurationTimer->stop();
  wrnIntervalTimer->stop();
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
  if (watched == cyFlyingDebugLog && type == QEvent::Close) {
    cyFlyingDebugLogClose();
    return false;
  }
  if (DebugLogTreeView && watched == DebugLogTreeView->viewport() && type == QEvent::MouseButtonRelease) {
    DebugLogTreeViewMouseUp();
    return false;
  }
  return QMainWindow::eventFilter(watched, event);
}

// ---- menu hints ----

void TForm1::ShowMenuHint(const QString& text) {
  if (!text.isEmpty()) {
    FMenuHintAlpha = 0;
    if (FMenuHintWindow) FMenuHintWindow->ShowHint(text);
    FMenuHintStep = 17;
  } else {
    FMenuHintStep = -17;
  }
  tmrMenuHintFader->start();
  // Beside the open menu, at the pointer's height.
  if (FMenuHintWindow)
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
      FMenuHintWindow->PlaceBesideMenu(menu->geometry(), QCursor::pos());
}

void TForm1::tmrMenuHintFaderOnEachTick() {
  FMenuHintAlpha += FMenuHintStep;
  if (FMenuHintAlpha >= 255) {
    FMenuHintAlpha = 255;
    tmrMenuHintFader->stop();
  } else if (FMenuHintAlpha < 1) {
    FMenuHintAlpha = 0;
    tmrMenuHintFader->stop();
  }
  if (FMenuHintWindow) FMenuHintWindow->SetAlpha(FMenuHintAlpha);
}

// ---- debug log ----

void TForm1::DebugLog(const std::string& line) {
  DebugLogLines({{QTime::currentTime(), QString::fromStdString(line)}});
}

void TForm1::DebugLogLines(const std::vector<std::pair<QTime, QString>>& lines) {
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(lines.size()));
  for (const auto& [time, line] : lines) {
    auto* item = new QTreeWidgetItem;
    item->setText(0, time.toString(QStringLiteral("hh:mm:ss:zzz")));
    item->setText(1, line);
    items.append(item);
  }
  DebugLogTreeView->addTopLevelItems(items);  // owned by the tree
}

void TForm1::actViewDebugLogExecute() {
  if (miViewDebugLog->isChecked()) {
    cyFlyingDebugLog->move(frameGeometry().left() - 20, frameGeometry().top() + 50);
    cyFlyingDebugLog->show();
    cyFlyingDebugLog->raise();
  } else {
    cyFlyingDebugLog->close();
  }
}

void TForm1::cyFlyingDebugLogClose() { miViewDebugLog->setChecked(false); }

void TForm1::btnDebugLogClearClick() { DebugLogTreeView->clear(); }

void TForm1::DebugLogTreeViewMouseUp() {
  if (FConfigFolder.isEmpty()) {
    ShowMessageLine(QStringLiteral("Could not save the debug log: no configuration folder."), 0, true);
    return;
  }
  SaveDebugLog(FConfigFolder + QStringLiteral("log.txt"));
}

bool TForm1::SaveDebugLog(const QString& fileName) {
  QString text;
  for (int i = 0; i < DebugLogTreeView->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = DebugLogTreeView->topLevelItem(i);
    text += item->text(0) + QLatin1Char(' ') + item->text(1) + QStringLiteral("\r\n");
  }
  QSaveFile file(fileName);
  const QByteArray bytes = text.toUtf8();
  const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
  if (!ok) ShowMessageLine(QStringLiteral("Could not save the debug log to ") + fileName, 0, true);
  return ok;
}

bool TForm1::OpenInTextEditor(const QString& fileName) {
  // The desktop's own handler for text files; never a shell command.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}
