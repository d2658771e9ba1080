#include "ui/shell/DebugLogWindow.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QTime>
#include <QTreeWidget>

#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/Panels.h"

TDebugLogWindow::TDebugLogWindow(std::unique_ptr<THost> host, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint), FHost(std::move(host)) {
  setObjectName(QStringLiteral("cyFlyingDebugLog"));
  setWindowTitle(QStringLiteral("Veltrano debug log"));
  resize(520, 360);
  auto* outer = VBox(this, 0, 0);
  NEW_CONTROL(FPanel, "pnlDebugLog", TPanel, this);
  auto* v = VBox(FPanel, 2, 2);
  NEW_CONTROL(FLines, "DebugLogTreeView", QTreeWidget, FPanel);
  FLines->setColumnCount(2);
  FLines->setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Text")});
  FLines->setRootIsDecorated(false);
  FLines->setUniformRowHeights(true);
  NEW_CONTROL(FClearButton, "btnDebugLogClear", QPushButton, QStringLiteral("Clear"), FPanel);
  v->addWidget(FLines, 1);
  v->addWidget(FClearButton, 0, Qt::AlignLeft);
  outer->addWidget(FPanel);
  connect(FClearButton, &QPushButton::clicked, FLines, &QTreeWidget::clear);
  FLines->viewport()->installEventFilter(this);  // mouse releases over the lines
}

TDebugLogWindow::~TDebugLogWindow() = default;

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

void TDebugLogWindow::AddLines(const std::vector<std::pair<QTime, QString>>& lines) {
  QList<QTreeWidgetItem*> items;
  items.reserve(static_cast<qsizetype>(lines.size()));
  for (const auto& [time, line] : lines) items.append(new QTreeWidgetItem(QStringList{TimeStamp(time), line}));
  FLines->addTopLevelItems(items);  // owned by the tree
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
  if (watched == FLines->viewport() && event->type() == QEvent::MouseButtonRelease) SaveToConfigFolder();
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
  QString text;
  for (int i = 0; i < FLines->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = FLines->topLevelItem(i);
    text += item->text(0) + QLatin1Char(' ') + item->text(1) + QStringLiteral("\r\n");
  }
  QSaveFile file(fileName);
  const QByteArray bytes = text.toUtf8();
  const bool ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
  if (!ok) FHost->ShowMessageLine(QStringLiteral("Could not save the debug log to ") + fileName, 0);
  return ok;
}
