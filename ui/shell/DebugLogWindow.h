#pragma once
// The floating debug log (window cyFlyingDebugLog): the lines the program
// logs, each stamped with its time, a "Clear" button, and a save of the lines
// as "log.txt" in the configuration folder at a click on the list.
#include <QString>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QPushButton;
class QTime;
class QTreeView;
class TDebugLogLines;
class TPanel;

// The local time of day of a UTC instant (milliseconds since the epoch), as
// the log stamps its lines. A zone changes its offset only at a quarter hour
// of UTC: an offset looked up is used again for the instants of its quarter
// hour within a second after it (the zone's rules are the costly part of a
// clock reading, and a run logs many lines a millisecond).
QTime LocalTimeOfDay(qint64 utcMs);

class TDebugLogWindow : public QWidget {
  Q_OBJECT

 public:
  // What the log asks of the window.
  class THost {
   public:
    virtual ~THost() = default;
    virtual void ShowMessageLine(const QString& text, int level) = 0;
    virtual QString ConfigFolder() = 0;  // with a trailing '/', or empty
  };

  TDebugLogWindow(std::unique_ptr<THost> host, QWidget* parent);
  ~TDebugLogWindow() override;

  // Lines (UTF-8) stamped with the times they were logged at, appended in
  // one go. The lines are moved out; the caller's vector keeps its buffer.
  void AddLines(std::vector<std::pair<QTime, std::string>>&& lines);
  // Shown at the left edge of the given frame (the main window's), a little lower.
  void ShowBeside(const QRect& frame);
  // Saves the lines as text ("hh:mm:ss:zzz line" and CR LF each); false
  // (and a message line) when the file cannot be written.
  bool SaveDebugLog(const QString& fileName);

 signals:
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SaveToConfigFolder();

  std::unique_ptr<THost> FHost;
  TPanel* FPanel = nullptr;                  // pnlDebugLog
  TDebugLogLines* FLines = nullptr;          // the lines, shown by FLinesView
  QTreeView* FLinesView = nullptr;           // DebugLogTreeView
  QPushButton* FClearButton = nullptr;       // btnDebugLogClear
};
