#include "ui/widgets/ControlFader.h"

#include <QLayout>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace {

// Stands in for the faded widget: paints its picture with the fader's opacity.
class TFadeOverlay : public QWidget {
 public:
  TFadeOverlay(QWidget* parent, const TWinControlFader* fader) : QWidget(parent), FFader(fader) {
    setObjectName(QStringLiteral("WinControlFaderOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
  }
  QPixmap Picture;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setOpacity(FFader->Opacity() / 255.0);
    p.drawPixmap(0, 0, Picture);
  }

 private:
  const TWinControlFader* FFader;
};

}  // namespace

TWinControlFader::TWinControlFader(QWidget* control) : QObject(control), FControl(control) {
  setObjectName(QStringLiteral("WinControlFader"));
  FTimer.setInterval(25);
  connect(&FTimer, &QTimer::timeout, this, &TWinControlFader::EachTimerTick);
}

TWinControlFader::~TWinControlFader() {
  FTimer.stop();
  if (FBGC) delete FBGC.data();  // a child of the control's parent, owned here
}

TWinControlFader* TWinControlFader::Of(QWidget* control) {
  if (!control) return nullptr;
  for (auto* f : control->findChildren<TWinControlFader*>(QString(), Qt::FindDirectChildrenOnly))
    if (!f->FFinished) return f;
  return nullptr;
}

int TWinControlFader::Opacity() const { return static_cast<int>(std::lround(FLevel * 2.5)); }

void TWinControlFader::Start(bool fadeIn) {
  QWidget* c = FControl;
  if (!c) return;
  // In a layout the control keeps its place while the overlay stands in
  // for it; the place is given up (or kept) when the fade ends.
  if (!FRetainSet) {
    QSizePolicy sp = c->sizePolicy();
    FRetainedBefore = sp.retainSizeWhenHidden();
    sp.setRetainSizeWhenHidden(true);
    c->setSizePolicy(sp);
    FRetainSet = true;
  }
  // The control's picture, painted as it is now (shown for the moment, and
  // laid out when it was hidden).
  c->setVisible(true);
  QWidget* parent = c->parentWidget();
  if (parent && parent->layout()) parent->layout()->activate();
  FPicture = c->grab(QRect(QPoint(0, 0), c->size()));

  FFadeIn = fadeIn;
  if (!parent) {  // a window of its own: nothing to lay an overlay into
    Finish();
    return;
  }
  if (!FBGC) FBGC = new TFadeOverlay(parent, this);
  auto* overlay = static_cast<TFadeOverlay*>(FBGC.data());
  overlay->Picture = FPicture;
  overlay->setFixedSize(c->size());
  c->setVisible(false);
  overlay->move(c->pos());
  overlay->show();
  overlay->raise();

  if (!(FLevel > 0 && FLevel < 100)) FLevel = fadeIn ? 0 : 100;
  overlay->update();
  FTimer.start();
}

void TWinControlFader::EachTimerTick() {
  if (FFinished) return;
  FLevel += FFadeIn ? 5 : -5;
  if (FBGC) {
    FBGC->raise();
    FBGC->update();
  }
  if (FLevel > 0 && FLevel < 100) return;
  Finish();
}

void TWinControlFader::Finish() {
  FFinished = true;
  FTimer.stop();
  if (FBGC) {
    FBGC->hide();
    FBGC->deleteLater();
    FBGC = nullptr;
  }
  if (FControl) {
    if (FRetainSet) {
      QSizePolicy sp = FControl->sizePolicy();
      sp.setRetainSizeWhenHidden(FRetainedBefore);
      FControl->setSizePolicy(sp);
    }
    FControl->setVisible(FFadeIn);
  }
  deleteLater();
}

void FadeWinControl(QWidget* control, bool fadeIn) {
  if (!control) return;
  TWinControlFader* fader = TWinControlFader::Of(control);
  if (!fader) fader = new TWinControlFader(control);  // owned by the control
  fader->Start(fadeIn);
}
