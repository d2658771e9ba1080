#include "ui/shell/DebugLogWindow.h"

#include <QAbstractTableModel>
#include <QCloseEvent>
#include <QDateTime>
#include <QHeaderView>
#include <QPushButton>
#include <QTime>
#include <QTreeView>

#include <deque>
#include <optional>
#include <string_view>

#include "platform/AtomicWrite.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/ModelTexts.h"
#include "ui/widgets/Panels.h"

namespace {
// "hh:mm:ss:zzz", written digit by digit: a line of the log costs no locale look-up.
QString TimeStamp(const QTime& time) {
  if (!time.isValid()) return QString();
  const int parts[] = {time.hour(), time.minute(), time.second()};
  QChar text[12];
  int at = 0;
  for (int part : parts) {
    text[at++] = QLatin1Char(char('0' + part / 10));
    text[at++] = QLatin1Char(char('0' + part % 10));
    text[at++] = QLatin1Char(':');
  }
  const int ms = time.msec();
  text[at++] = QLatin1Char(char('0' + ms / 100));
  text[at++] = QLatin1Char(char('0' + ms / 10 % 10));
  text[at++] = QLatin1Char(char('0' + ms % 10));
  return QString(text, at);
}
}  // namespace

// The logged lines, each with its time, as rows of two columns ("Time",
// "Text"). A line is kept as it came (its time and its UTF-8 text); the
// stamp is written, and the text turned into a QString, only when a row is
// shown or saved: most lines of a long log are never looked at. The lines
// stand in a deque, so that an append never moves the lines before it (a
// session's log grows to many thousands of lines, a run's adds hundreds).
class TDebugLogLines : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  void Append(std::vector<std::pair<QTime, std::string>>&& lines) {
    if (lines.empty()) return;
    const int first = int(FLines.size());
    beginInsertRows(QModelIndex(), first, first + int(lines.size()) - 1);
    FLines.insert(FLines.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    endInsertRows();
  }
  void Clear() {
    beginResetModel();
    std::deque<std::pair<QTime, std::string>>().swap(FLines);  // the memory goes too
    endResetModel();
  }
  // The lines as text, "hh:mm:ss:zzz line" and CR LF each.
  QString Text() const {
    qsizetype size = 0;
    for (const auto& line : FLines) size += 15 + line.second.size();  // stamp, space, CR LF
    QString text;
    text.reserve(size);
    for (const auto& [time, line] : FLines) {
      text += TimeStamp(time);
      text += QLatin1Char(' ');
      text += ::Text(line);
      text += QLatin1String("\r\n");
    }
    return text;
  }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : int(FLines.size());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 2; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) return QVariant();
    const auto& [time, line] = FLines[size_t(index.row())];
    return index.column() == 0 ? TimeStamp(time) : ::Text(line);
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    return section == 0 ? QStringLiteral("Time") : QStringLiteral("Text");
  }

 private:
  std::deque<std::pair<QTime, std::string>> FLines;
};

TDebugLogWindow::TDebugLogWindow(std::unique_ptr<THost> host, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint), FHost(std::move(host)) {
  setObjectName(QStringLiteral("cyFlyingDebugLog"));
  setWindowTitle(QStringLiteral("Veltrano debug log"));
  resize(520, 360);
  auto* outer = VBox(this, 0, 0);
  NEW_CONTROL(FPanel, "pnlDebugLog", TPanel, this);
  auto* v = VBox(FPanel, 2, 2);
  FLines = new TDebugLogLines(this);
  NEW_CONTROL(FLinesView, "DebugLogTreeView", QTreeView, FPanel);
  FLinesView->setModel(FLines);
  FLinesView->setRootIsDecorated(false);
  FLinesView->setUniformRowHeights(true);
  FLinesView->header()->setSectionsClickable(false);
  NEW_CONTROL(FClearButton, "btnDebugLogClear", QPushButton, QStringLiteral("Clear"), FPanel);
  v->addWidget(FLinesView, 1);
  v->addWidget(FClearButton, 0, Qt::AlignLeft);
  outer->addWidget(FPanel);
  connect(FClearButton, &QPushButton::clicked, this, [this] { FLines->Clear(); });
  FLinesView->viewport()->installEventFilter(this);  // mouse releases over the lines
}

TDebugLogWindow::~TDebugLogWindow() = default;

QTime LocalTimeOfDay(qint64 utcMs) {
  constexpr qint64 kQuarterHour = 15 * 60 * 1000, kDay = 86400000;
  constexpr qint64 kReused = 1000;  // a change of the system's zone shows within a second
  const auto quarter = [](qint64 ms) { return ms >= 0 ? ms / kQuarterHour : (ms - kQuarterHour + 1) / kQuarterHour; };
  static std::optional<qint64> lookedUpAt;
  static qint64 offset = 0;
  if (!lookedUpAt || utcMs < *lookedUpAt || utcMs - *lookedUpAt >= kReused || quarter(utcMs) != quarter(*lookedUpAt)) {
    lookedUpAt = utcMs;
    offset = qint64(QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc()) * 1000;
  }
  return QTime::fromMSecsSinceStartOfDay(int(((utcMs + offset) % kDay + kDay) % kDay));
}

void TDebugLogWindow::AddLines(std::vector<std::pair<QTime, std::string>>&& lines) {
  FLines->Append(std::move(lines));
}

void TDebugLogWindow::ShowBeside(const QRect& frame) {
  move(frame.left() - 20, frame.top() + 50);
  show();
  raise();
}

void TDebugLogWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit Closed();
}

bool TDebugLogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FLinesView->viewport() && event->type() == QEvent::MouseButtonRelease) SaveToConfigFolder();
  return QWidget::eventFilter(watched, event);
}

void TDebugLogWindow::SaveToConfigFolder() {
  const QString folder = FHost->ConfigFolder();
  if (folder.isEmpty()) {
    FHost->ShowMessageLine(QStringLiteral("Could not save the debug log: no configuration folder."), 0);
    return;
  }
  SaveDebugLog(folder + QStringLiteral("log.txt"));
}

bool TDebugLogWindow::SaveDebugLog(const QString& fileName) {
  const QByteArray bytes = FLines->Text().toUtf8();
  const bool ok = AtomicWriteFile(fileName.toStdString(), std::string_view(bytes.constData(), size_t(bytes.size())));
  if (!ok) FHost->ShowMessageLine(QStringLiteral("Could not save the debug log to ") + fileName, 0);
  return ok;
}
