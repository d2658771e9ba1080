#pragma once
// The message line at the top left of the window (panel pnlMemoWarning): the
// last message in its memo (memWarning) with a lamp beside it (Shape1), and
// the same text with a second lamp (Shape2) in the lower status bar. A
// message stands for 4.2 s (wrnDurationTimer) counted from the first of a
// series; a flashing one blinks both lamps every 0.3 s (wrnIntervalTimer).
// The hint of the panel it stands on keeps the last message.
//
// The memo shows every line of a message: the text takes the font size at
// which its lines fit the memo's height, down to a smallest readable size;
// a longer message scrolls.
#include <QSize>
#include <QString>

#include "ui/widgets/Panels.h"

class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QTimer;

class TMessageLine : public TPanel {
  Q_OBJECT

 public:
  // Built on parent (whose hint keeps the last message); its status-bar part
  // goes into statusBar.
  TMessageLine(QWidget* parent, QStatusBar* statusBar);

  // Level 0 red, 2 green, any other yellow. A timer that already runs is not
  // restarted: the first message's time counts.
  void ShowMessage(const QString& text, int level, bool flash);
  QString Text() const;

  // What the timers do at their ticks.
  void BlinkTick();      // both lamps on or off
  void DurationEnded();  // the line and its lamps go

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FitTextToLines();
  void SetStatusText(const QString& text);

  QPlainTextEdit* FMemo = nullptr;          // memWarning
  TShape* FLamp = nullptr;                  // Shape1, beside the memo
  TShape* FStatusLamp = nullptr;            // Shape2, in the status bar
  QLabel* FStatusText = nullptr;            // StatusBar2Panel0
  QTimer* FDurationTimer = nullptr;         // wrnDurationTimer
  QTimer* FBlinkTimer = nullptr;            // wrnIntervalTimer
  int FBasePixelSize = 0;                   // the memo's own font size
  bool FFitDue = false;                     // the text came while the line was not on screen
  QString FFittedText;                      // what the memo's font size was last fitted to,
  QSize FFittedRoom;                        // and in which room
};
