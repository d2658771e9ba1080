#include "ui/shell/MessageLine.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

#include "ui/widgets/ControlBuilding.h"

namespace {
constexpr int kSmallestPixelSize = 9;  // below this a message is no longer readable

// The lines the texts take in a font when wrapped at width, as the memo wraps them.
int WrappedLineCount(const QStringList& texts, const QFont& font, int width) {
  int count = 0;
  for (const QString& text : texts) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      ++lines;
    }
    layout.endLayout();
    count += std::max(1, lines);
  }
  return count;
}

}  // namespace

TMessageLine::TMessageLine(QWidget* parent, QStatusBar* statusBar) : TPanel(parent) {
  setObjectName(QStringLiteral("pnlMemoWarning"));
  setFrameShape(QFrame::StyledPanel);
  auto* row = HBox(this, 1, 4);
  NEW_CONTROL(FLamp, "Shape1", TShape, this);
  NEW_CONTROL(FMemo, "memWarning", QPlainTextEdit, this);
  FMemo->setReadOnly(true);
  FMemo->setFrameShape(QFrame::NoFrame);
  FMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  FMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  FMemo->document()->setDocumentMargin(1);
  const QFont f = FMemo->font();
  FBasePixelSize = f.pixelSize() > 0 ? f.pixelSize() : QFontMetrics(f).height() - QFontMetrics(f).leading();
  FBasePixelSize = std::max(FBasePixelSize, kSmallestPixelSize);
  row->addWidget(FLamp, 0, Qt::AlignTop);
  row->addWidget(FMemo, 1);
  hide();
  FLamp->hide();

  NEW_CONTROL(FStatusLamp, "Shape2", TShape, statusBar);
  FStatusLamp->hide();
  NEW_CONTROL(FStatusText, "StatusBar2Panel0", QLabel, statusBar);
  statusBar->addWidget(FStatusLamp);
  statusBar->addWidget(FStatusText, 1);

  NEW_CONTROL(FDurationTimer, "wrnDurationTimer", QTimer, this);
  FDurationTimer->setInterval(4200);
  NEW_CONTROL(FBlinkTimer, "wrnIntervalTimer", QTimer, this);
  FBlinkTimer->setInterval(300);
  connect(FDurationTimer, &QTimer::timeout, this, &TMessageLine::DurationEnded);
  connect(FBlinkTimer, &QTimer::timeout, this, &TMessageLine::BlinkTick);
}

void TMessageLine::ShowMessage(const QString& text, int level, bool flash) {
  const QColor color = level == 0 ? QColor(0xFF, 0x00, 0x00) : level == 2 ? QColor(0x00, 0xFF, 0x00)
                                                                           : QColor(0xFF, 0xFF, 0x00);
  // The same text again keeps its laid-out document; another replaces it.
  if (FMemo->toPlainText() != text) FMemo->setPlainText(text);
  SetStatusText(text);
  if (QWidget* holder = parentWidget()) holder->setToolTip(QStringLiteral("Last message was: ") + text);
  FLamp->SetBrushColor(color);
  FStatusLamp->SetBrushColor(color);
  if (!FDurationTimer->isActive()) {
    FDurationTimer->start();
    show();
    FLamp->show();
    FStatusLamp->show();
  }
  if (flash && !FBlinkTimer->isActive()) FBlinkTimer->start();
  FitTextToLines();
}

// A message of more lines makes the status bar higher, and an empty one
// lower again. The status bar takes its height from its labels only when it
// lays itself out, and the layouts around it do not hear of the change: the
// window took the new height only at some later change elsewhere (often in
// the middle of the next write run, laid out and painted anew there). Asked
// and told here, the window is laid out with the message. The same text
// again changes nothing there.
void TMessageLine::SetStatusText(const QString& text) {
  if (FStatusText->text() == text) return;
  FStatusText->setText(text);
  QWidget* bar = FStatusText->parentWidget();
  if (!bar) return;
  const int height = bar->sizeHint().height();
  QEvent relayout(QEvent::LayoutRequest);
  QCoreApplication::sendEvent(bar, &relayout);
  if (bar->sizeHint().height() == height) return;
  for (QWidget* w = bar->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
    if (QLayout* layout = w->layout()) {
      layout->invalidate();
      layout->activate();
    }
}

QString TMessageLine::Text() const { return FMemo->toPlainText(); }

void TMessageLine::BlinkTick() {
  FLamp->setHidden(!FLamp->isHidden());
  FStatusLamp->setHidden(!FStatusLamp->isHidden());
}

void TMessageLine::DurationEnded() {
  hide();
  SetStatusText(QString());
  QCoreApplication::processEvents();
  FLamp->hide();
  FStatusLamp->hide();
  FDurationTimer->stop();
  FBlinkTimer->stop();
}

void TMessageLine::resizeEvent(QResizeEvent* event) {
  TPanel::resizeEvent(event);
  FitTextToLines();
}

void TMessageLine::showEvent(QShowEvent* event) {
  TPanel::showEvent(event);
  if (FFitDue) FitTextToLines();
}

void TMessageLine::FitTextToLines() {
  // The largest font size (not above the memo's own) at which the lines of
  // the message, wrapped at the memo's width, fit its height. A line that is
  // not on screen (its window hidden) has no sizes of its own yet: it is
  // fitted when it shows.
  const int margin = static_cast<int>(FMemo->document()->documentMargin());
  const int room = FMemo->viewport()->height() - 2 * margin;
  const int width = FMemo->viewport()->width() - 2 * margin;
  FFitDue = !isVisible();
  // The same lines in the same room keep the size they were fitted to (a
  // second run's message is often the first one's).
  const QSize fittedRoom(width, room);
  if (!FFitDue && room > 0 && width > 0) {
    const QString text = Text();  // the memo's document made into one text, once a fit can be made
    if (FFittedText != text || FFittedRoom != fittedRoom) {
      FFittedText = text;
      FFittedRoom = fittedRoom;
      QFont f = FMemo->font();
      const QStringList lines = text.split(QLatin1Char('\n'));
      for (int size = FBasePixelSize; size >= kSmallestPixelSize; --size) {
        f.setPixelSize(size);
        if (WrappedLineCount(lines, f, width) * QFontMetrics(f).lineSpacing() <= room) break;
      }
      FMemo->setFont(f);
    }
  }
  QTextCursor c = FMemo->textCursor();
  c.movePosition(QTextCursor::Start);
  FMemo->setTextCursor(c);
}
