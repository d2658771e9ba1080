/*
 * Draws two small widgets: a frame with either a vertical gradient or a plain palette colour
 * behind it, whichever was set last, and a fixed-size rounded shape filled with a brush colour.
 * Setting a look only stores it and leaves the drawing to the next paint event. The frame also
 * reports its resizes by a signal.
 */
#include "ui/MainWindowWidgets.h"

#include <QLinearGradient>
#include <QPainter>
#include <QResizeEvent>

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
    painter.fillRect(rect(), g);
  }
  // The frame comes last, since the gradient fills the whole rectangle and would cover it.
  QFrame::paintEvent(event);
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
  // The half-pixel inset keeps the 1-pixel outline whole inside the widget: it runs from 0.5 to
  // 13.5 of the 14 pixels.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}
