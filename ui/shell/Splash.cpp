/*
 * Paints the start picture in code and shows it, scaled, in a frameless window until its time is
 * up. The picture is layered: background, then ornaments, then text, each drawn over what came
 * before. ShowSplash puts it in a label, arms a single-shot timer and pumps events; the timer's
 * callback fades and closes the window, then sets the local flag that ends the loop. Other
 * handlers can therefore run inside the call.
 */
#include "ui/shell/Splash.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The drawing below uses fixed pixel positions within this size, so a change here means moving
// those too.
constexpr int kWidth = 595;
constexpr int kHeight = 435;

void DrawFilmStrip(QPainter& p, const QRectF& r) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(20, 24, 32, 220));
  p.drawRoundedRect(r, 6, 6);
  p.setBrush(QColor(235, 235, 225));
  // Holes scale with the strip: at height 120 a hole is 14.4 high and 18.72 wide, and a new one
  // starts every 31.68 pixels, which gives 11 along each edge of a strip 360 wide.
  const double hole = r.height() * 0.12;
  for (double x = r.left() + 10; x + hole < r.right() - 6; x += hole * 2.2) {
    p.drawRoundedRect(QRectF(x, r.top() + hole * 0.6, hole * 1.3, hole), 2, 2);
    p.drawRoundedRect(QRectF(x, r.bottom() - hole * 1.6, hole * 1.3, hole), 2, 2);
  }
  // Three frames with a sunset each.
  const double fw = (r.width() - 40) / 3.0;
  // The 40 pixels taken off the width are two margins and two gaps of 10. For a strip from x 40 to
  // 400 each frame is about 106.7 wide, and the last ends at 390.
  for (int i = 0; i < 3; ++i) {
    QRectF f(r.left() + 10 + i * (fw + 10), r.top() + hole * 2.2, fw, r.height() - hole * 4.4);
    QLinearGradient sky(f.topLeft(), f.bottomLeft());
    sky.setColorAt(0, QColor(255, 170 - i * 25, 80));
    sky.setColorAt(1, QColor(120, 60 + i * 20, 140));
    p.setBrush(sky);
    p.drawRect(f);
    p.setBrush(QColor(255, 235, 150));
    p.drawEllipse(QPointF(f.center().x(), f.bottom() - f.height() * 0.35), f.height() * 0.16,
                  f.height() * 0.16);
  }
}

void DrawClock(QPainter& p, const QPointF& c, double radius) {
  p.setPen(QPen(QColor(250, 250, 245), 4));
  p.setBrush(QColor(255, 255, 255, 40));
  p.drawEllipse(c, radius, radius);
  for (int h = 0; h < 12; ++h) {
    // The angle runs clockwise from twelve: sine gives x, and cosine is subtracted because y grows
    // downwards. Hour 3 gives sine 1 and cosine 0, a mark straight to the right.
    double a = h * M_PI / 6;
    p.drawLine(QPointF(c.x() + std::sin(a) * radius * 0.82, c.y() - std::cos(a) * radius * 0.82),
               QPointF(c.x() + std::sin(a) * radius * 0.95, c.y() - std::cos(a) * radius * 0.95));
  }
  p.setPen(QPen(QColor(250, 250, 245), 6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, QPointF(c.x() + radius * 0.45, c.y() - radius * 0.2));
  p.setPen(QPen(QColor(255, 200, 90), 4, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(c, QPointF(c.x() - radius * 0.1, c.y() - radius * 0.75));
}

// Two mirrored curves run from the tip up to the top and back, so the given point is the spot the
// pin marks. With the tip at y 300 and size 26 the top lies at 242.8.
void DrawPin(QPainter& p, const QPointF& tip, double size) {
  QPainterPath pin;
  pin.moveTo(tip);
  pin.cubicTo(tip.x() - size, tip.y() - size * 1.2, tip.x() - size * 0.8, tip.y() - size * 2.2,
              tip.x(), tip.y() - size * 2.2);
  pin.cubicTo(tip.x() + size * 0.8, tip.y() - size * 2.2, tip.x() + size, tip.y() - size * 1.2,
              tip.x(), tip.y());
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(230, 70, 60));
  p.drawPath(pin);
  p.setBrush(QColor(255, 255, 255));
  p.drawEllipse(QPointF(tip.x(), tip.y() - size * 1.5), size * 0.32, size * 0.32);
}

}  // namespace

QPixmap SplashPicture() {
  QPixmap pic(kWidth, kHeight);
  QPainter p(&pic);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(0, 0, 0, kHeight);
  bg.setColorAt(0.0, QColor(22, 48, 92));
  bg.setColorAt(0.7, QColor(34, 104, 128));
  bg.setColorAt(1.0, QColor(222, 232, 236));  // the About text stands on this colour
  // A new pixmap starts with undefined content, so this fill has to cover all of it before
  // anything else is drawn.
  p.fillRect(pic.rect(), bg);

  DrawFilmStrip(p, QRectF(40, 190, 360, 120));
  DrawClock(p, QPointF(480, 130), 62);
  DrawPin(p, QPointF(470, 300), 26);

  QFont title(QStringLiteral("Sans Serif"));
  title.setPixelSize(64);
  title.setBold(true);
  p.setFont(title);
  p.setPen(QColor(250, 250, 245));
  p.drawText(QRect(40, 40, 380, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Veltrano"));
  QFont sub(QStringLiteral("Sans Serif"));
  sub.setPixelSize(18);
  p.setFont(sub);
  p.setPen(QColor(210, 225, 235));
  p.drawText(QRect(42, 120, 400, 50), Qt::AlignLeft | Qt::TextWordWrap,
             QStringLiteral("The dates, times and places of your videos and photos"));
  p.setPen(QColor(60, 80, 96));
  QFont small(QStringLiteral("Sans Serif"));
  small.setPixelSize(13);
  p.setFont(small);
  p.drawText(QRect(40, 380, 515, 30), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Source files are never changed: corrected copies go to a folder of your choice."));
  // The painter must let go of the pixmap before it is handed out.
  p.end();
  return pic;
}

void ShowSplash(QWidget* owner, int milliseconds, double scale) {
  auto splash = std::make_unique<QWidget>(
      owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  splash->setObjectName(QStringLiteral("Splash"));
  auto* picture = new QLabel(splash.get());
  picture->setObjectName(QStringLiteral("SplashPicture"));
  const QPixmap pic = SplashPicture();
  // Each side is rounded by itself: a scale of 1.5 turns 595 x 435 into 893 x 653.
  const QSize size(static_cast<int>(std::lround(pic.width() * scale)),
                   static_cast<int>(std::lround(pic.height() * scale)));
  picture->setScaledContents(true);
  picture->setPixmap(pic);
  picture->setGeometry(QRect(QPoint(0, 0), size));
  splash->resize(size);
  QRect around;
  if (owner && owner->isVisible())
    around = owner->frameGeometry();
  else if (QScreen* screen = QGuiApplication::primaryScreen())
    around = screen->availableGeometry();
  // With neither a visible owner nor a screen the rectangle stays invalid, and the window is left
  // where the system puts it.
  if (around.isValid()) {
    QRect r(QPoint(0, 0), size);
    r.moveCenter(around.center());
    splash->move(r.topLeft());
  }
  // The splash goes by its own timer, fading out (opacity 255, 250, ..., 55).
  // It does not wait for this function: work that runs an event loop of its
  // own meanwhile (a step of a script, a dialog) does not keep it on screen.
  // The timer runs before the splash is shown: the showing itself may pump
  // the queue, and such work may start in there.
  bool gone = false;
  // A negative time counts as 0, so the delay is at least 1 ms. The flag is captured by reference,
  // which holds because the loop at the end keeps this function's frame alive until the flag is
  // set.
  QTimer::singleShot(std::max(0, milliseconds) + 1, splash.get(), [&gone, shown = splash.get(), picture] {
    for (int alpha = 255; alpha > 50; alpha -= 5) {
      shown->setWindowOpacity(alpha / 255.0);
      // The fade runs within one callback, without going back to the event loop, so each of its 41
      // steps paints at once instead of queuing an update.
      picture->repaint();
    }
    shown->close();
    gone = true;
  });
  splash->show();
  splash->raise();

  // The event loop runs while the splash stands (also after the application
  // was asked to quit, when a new event loop would not run).
  while (!gone) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
