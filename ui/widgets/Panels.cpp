/*
 * Implements the window's small building blocks: a panel with a gradient or plain fill, a holder
 * that sizes its one child by hand, a coloured lamp, and a page control that skips needless
 * layouts. The page control records its size after each layout, resize or show, and event()
 * compares later layout requests against that record.
 */
#include "ui/widgets/Panels.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTabBar>

TPanel::TPanel(QWidget* parent) : QFrame(parent) {}

void TPanel::SetGradient(const QColor& from, const QColor& to) {
  FFrom = from;
  FTo = to;
  FGradient = true;
  update();
}

void TPanel::SetColor(const QColor& color) {
  FGradient = false;
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, color);
  setPalette(p);
}

void TPanel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  emit Resized();
}

void TPanel::paintEvent(QPaintEvent* event) {
  if (FGradient) {
    QPainter painter(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, FFrom);
    g.setColorAt(1, FTo);
    // Painted before the base class so that the frame is drawn on top of it.
    painter.fillRect(rect(), g);
  }
  QFrame::paintEvent(event);
}

// The held widget must not be null and becomes this one's child. Its size policy and least size
// are copied once; later changes to them do not follow.
THintFence::THintFence(QWidget* held, QWidget* parent) : QWidget(parent), FHeld(held) {
  setSizePolicy(held->sizePolicy());
  setMinimumSize(held->minimumSize());
  held->setParent(this);
  held->setGeometry(rect());
}

void THintFence::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  FHeld->setGeometry(rect());
}

TShape::TShape(QWidget* parent) : QWidget(parent) { setFixedSize(14, 14); }

void TShape::SetBrushColor(const QColor& color) {
  FBrush = color;
  update();
}

void TShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(FBrush);
  // The half-pixel inset keeps the one-pixel outline, centred on the path, inside the widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent) {}

bool TPageControl::ShownWithoutBar() const { return isVisible() && tabBar()->isHidden(); }

void TPageControl::NoteLaidOut() {
  if (ShownWithoutBar())
    FLaidOutWithoutBar = size();
  else
    FLaidOutWithoutBar.reset();
}

bool TPageControl::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    // An empty record equals no size, so the first request gets a full layout.
    if (FLaidOutWithoutBar == size() && ShownWithoutBar()) {
      // Still passes the changed size hint on to the parent's layout.
      updateGeometry();
      return true;
    }
    const bool handled = QTabWidget::event(event);
    NoteLaidOut();
    return handled;
  }
  return QTabWidget::event(event);
}

void TPageControl::keyPressEvent(QKeyEvent* event) { event->ignore(); }

void TPageControl::resizeEvent(QResizeEvent* event) {
  QTabWidget::resizeEvent(event);
  NoteLaidOut();
}

void TPageControl::showEvent(QShowEvent* event) {
  QTabWidget::showEvent(event);
  NoteLaidOut();
}

// A new style, font or direction changes where the bar and the stack go.
void TPageControl::changeEvent(QEvent* event) {
  FLaidOutWithoutBar.reset();
  QTabWidget::changeEvent(event);
}
