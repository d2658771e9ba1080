/*
 * Shows a hint text on a gradient panel that takes neither focus nor mouse input. It starts as a
 * tool window of its own, and AttachToMainWindow can turn it into a child in the main window's
 * bottom right corner. SetAlpha and PlaceBesideMenu work in both states: they test isWindow to
 * choose the way of fading and the coordinates to move in.
 */
#include "ui/MenuHintWindow.h"

#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

QPointer<TForm3> Form3;

namespace {

// Light grey $F0F0F0 at the top to the button-shadow colour at the bottom.
class TGradientPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0xF0, 0xF0, 0xF0));
    g.setColorAt(1, palette().color(QPalette::Dark));
    p.fillRect(rect(), g);
  }
};

}  // namespace

TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("Form3"));
  // Clicks and moves pass through to what lies below, so the hint cannot get in the way of the
  // pointer.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  resize(217, 115);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  outer->addWidget(Panel1);
  auto* panelLayout = new QVBoxLayout(Panel1);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  GradientPanel = new TGradientPanel(Panel1);
  GradientPanel->setObjectName(QStringLiteral("cyPanel1"));
  panelLayout->addWidget(GradientPanel);
  auto* inner = new QVBoxLayout(GradientPanel);
  inner->setContentsMargins(2, 2, 2, 2);

  memMenuHint = new QPlainTextEdit(GradientPanel);
  memMenuHint->setObjectName(QStringLiteral("memMenuHint"));
  memMenuHint->setReadOnly(true);
  memMenuHint->setFrameShape(QFrame::NoFrame);
  memMenuHint->setFocusPolicy(Qt::NoFocus);
  memMenuHint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memMenuHint->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memMenuHint->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont f = memMenuHint->font();
  f.setPixelSize(15);
  memMenuHint->setFont(f);
  QPalette pal = memMenuHint->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));  // the info colour
  pal.setColor(QPalette::Text, Qt::black);
  memMenuHint->setPalette(pal);
  inner->addWidget(memMenuHint);
}

void TForm3::ShowHint(const QString& text) { memMenuHint->setPlainText(text); }

QString TForm3::HintText() const { return memMenuHint->toPlainText(); }

void TForm3::SetAlpha(int alpha) {
  // The clamped value is also kept for AttachToMainWindow, which applies it again after the change
  // of state.
  FAlpha = std::clamp(alpha, 0, 255);
  // Window opacity works on top-level windows only, so a child is faded by a graphics effect
  // instead. An alpha of 128 gives 128 / 255, about 0.5, either way.
  if (isWindow()) {
    setGraphicsEffect(nullptr);
    setWindowOpacity(FAlpha / 255.0);
  } else {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
      effect = new QGraphicsOpacityEffect(this);
      setGraphicsEffect(effect);
    }
    effect->setOpacity(FAlpha / 255.0);
  }
  update();
}

void TForm3::AttachToMainWindow(QWidget* mainWindow) {
  if (!mainWindow) return;
  // Qt::Widget drops the tool window flags and makes this a plain child. Changing the parent also
  // hides it, hence the show below.
  setParent(mainWindow, Qt::Widget);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  move(mainWindow->width() - width(), mainWindow->height() - height());
  // isWindow is now false, so this moves the stored alpha from window opacity to the effect.
  SetAlpha(FAlpha);
  show();
  raise();
}

void TForm3::PlaceBesideMenu(const QRect& menuScreenRect, const QPoint& pointerScreenPos) {
  // QRect::right is the last column inside the rectangle, so 1 steps past it and 3 is the gap. A
  // menu at x 100 with a width of 200 has right 299, and the hint starts at 303.
  QPoint at(menuScreenRect.right() + 1 + 3, pointerScreenPos.y());
  // A child is moved in its parent's coordinates, a top-level window in those of the screen.
  if (QWidget* p = parentWidget(); p && !isWindow()) at = p->mapFromGlobal(at);
  move(at);
  raise();
}
