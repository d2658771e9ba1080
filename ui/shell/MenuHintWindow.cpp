#include "ui/shell/MenuHintWindow.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

QPointer<TForm3> Form3;

namespace {

// Light grey $F0F0F0 at the top to the button-shadow colour at the bottom,
// with the window's opacity.
class TGradientPanel : public QWidget {
 public:
  using QWidget::QWidget;
  int Alpha = 255;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    QColor top(0xF0, 0xF0, 0xF0), bottom = palette().color(QPalette::Dark);
    top.setAlpha(Alpha);
    bottom.setAlpha(Alpha);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(rect(), g);
  }
};

QColor WithAlpha(QColor c, int alpha) {
  c.setAlpha(alpha);
  return c;
}

}  // namespace

TForm3::TForm3(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("Form3"));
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

  FFader = new QTimer(this);
  FFader->setObjectName(QStringLiteral("tmrMenuHintFader"));
  FFader->setInterval(20);
  connect(FFader, &QTimer::timeout, this, &TForm3::FadeTick);
}

void TForm3::FadeHint(const QString& text) {
  if (!text.isEmpty()) {
    FFadeAlpha = 0;
    ShowHint(text);
    FFadeStep = 17;
  } else {
    FFadeStep = -17;
  }
  FFader->start();
}

void TForm3::FadeTick() {
  FFadeAlpha += FFadeStep;
  if (FFadeAlpha >= 255) {
    FFadeAlpha = 255;
    FFader->stop();
  } else if (FFadeAlpha < 1) {
    FFadeAlpha = 0;
    FFader->stop();
  }
  SetAlpha(FFadeAlpha);
}

void TForm3::ShowHint(const QString& text) {
  memMenuHint->setPlainText(text);
  FollowAlpha();
}

QString TForm3::HintText() const { return memMenuHint->toPlainText(); }

void TForm3::SetAlpha(int alpha) {
  FAlpha = std::clamp(alpha, 0, 255);
  FollowAlpha();
}

void TForm3::FollowAlpha() {
  if (isWindow()) {
    setWindowOpacity(FAlpha / 255.0);
    update();
    return;
  }
  // As a child, every part paints its own colours with the opacity, and an
  // invisible or empty hint is not shown at all. (A graphics effect would
  // leave the window system's picture under the memo unpainted: the memo
  // counts as opaque, so the pages beneath are not redrawn there, while the
  // effect draws nothing at opacity 0.)
  static_cast<TGradientPanel*>(GradientPanel)->Alpha = FAlpha;
  QPalette pal = memMenuHint->palette();
  pal.setColor(QPalette::Base, WithAlpha(QApplication::palette().color(QPalette::ToolTipBase), FAlpha));
  pal.setColor(QPalette::Text, WithAlpha(Qt::black, FAlpha));
  memMenuHint->setPalette(pal);
  const bool shown = FAlpha > 0 && !memMenuHint->toPlainText().isEmpty();
  if (shown != isVisible()) setVisible(shown);
  if (shown) update();
}

void TForm3::AttachToMainWindow(QWidget* mainWindow) {
  if (!mainWindow) return;
  setParent(mainWindow, Qt::Widget);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  move(mainWindow->width() - width(), mainWindow->height() - height());
  FollowAlpha();  // shown as soon as it has a hint to show
  raise();
}

void TForm3::PlaceBesideMenu(const QRect& menuScreenRect, const QPoint& pointerScreenPos) {
  QPoint at(menuScreenRect.right() + 1 + 3, pointerScreenPos.y());
  if (QWidget* p = parentWidget(); p && !isWindow()) at = p->mapFromGlobal(at);
  move(at);
  raise();
}
