/*
 * Fades a control by rewriting its palette on a timer. FadeMemoText finds the control's running
 * fader or makes one, and Start sets the level and takes the base colour from the parent. Each
 * tick then moves the level, derives both colours from that base and applies them. At either end
 * the fader stops and deletes itself, leaving the last colours in place.
 */
#include "ui/widgets/TextFader.h"

#include <QAbstractScrollArea>
#include <QPalette>

#include <algorithm>

namespace {

int32_t Channel(TColor c, int shift) { return static_cast<int32_t>((c >> shift) & 0xFF); }

TColor Join(int32_t r, int32_t g, int32_t b) {
  // A percent outside 0..100 can push a channel out of range; unclamped, its bits would spill into
  // the neighbouring channels.
  auto clamp = [](int32_t v) { return static_cast<TColor>(std::clamp(v, 0, 255)); };
  return clamp(r) | clamp(g) << 8 | clamp(b) << 16;
}

void SetColours(QWidget* w, const QColor& text, const QColor& background) {
  QPalette pal = w->palette();
  for (auto role : {QPalette::WindowText, QPalette::Text}) pal.setColor(role, text);
  for (auto role : {QPalette::Window, QPalette::Base}) pal.setColor(role, background);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
  // A memo paints its text area in its viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
    area->viewport()->setPalette(pal);
    area->viewport()->setAutoFillBackground(true);
  }
  w->update();
}

}  // namespace

TColor BlendColor(TColor a, TColor b, int32_t percent) {
  auto mix = [&](int shift) {
    int32_t ca = Channel(a, shift);
    // From 255 to 0 at 5 percent: -1275 / 100 gives -12, so 243.
    return ca + ((Channel(b, shift) - ca) * percent) / 100;  // C++ division truncates toward zero
  };
  return Join(mix(0), mix(8), mix(16));
}

TColor ReduceColor(TColor c, int32_t percent) {
  auto reduce = [&](int shift) {
    int32_t ch = Channel(c, shift);
    // round(ch x percent / 100) with halves upward, in integers.
    int64_t num = static_cast<int64_t>(ch) * percent;
    // Channel 250 at 5 percent: 12.5 is cut as 13, leaving 237. The negative branch takes -12.5 to
    // -12, also upward.
    int64_t cut = num >= 0 ? (num * 2 + 100) / 200 : -((-num * 2 + 99) / 200);
    return static_cast<int32_t>(ch - cut);
  };
  return Join(reduce(0), reduce(8), reduce(16));
}

TTextFader::TTextFader(QWidget* control) : QObject(control), FMemo(control) {
  setObjectName(QStringLiteral("TextFader"));
  FTimer.setInterval(50);
  connect(&FTimer, &QTimer::timeout, this, &TTextFader::EachTimerTick);
}

TTextFader* TTextFader::Of(QWidget* control) {
  if (!control) return nullptr;
  // A finished fader stays a child until deleteLater takes effect; reusing it would lose the new
  // fade, since its ticks return at once.
  for (auto* f : control->findChildren<TTextFader*>(QString(), Qt::FindDirectChildrenOnly))
    if (!f->FFinished) return f;
  return nullptr;
}

void TTextFader::Start(bool fadeIn, TColor target) {
  FFadeIn = fadeIn;
  FLevel = fadeIn ? 0 : 100;
  FTargetColor = target;
  // The parent's background as painted (its resolved palette colour).
  QWidget* parent = FMemo ? FMemo->parentWidget() : nullptr;
  const QWidget* from = parent ? parent : FMemo.data();
  FBaseColor = from ? QColorToColor(from->palette().color(from->backgroundRole())) : 0xFFFFFF;
  FTimer.start();
}

void TTextFader::EachTimerTick() {
  if (FFinished) return;
  FLevel += FFadeIn ? 5 : -5;
  FLevel = std::clamp(FLevel, 0, 100);
  if (FMemo)
    SetColours(FMemo, ColorToQColor(ReduceColor(FBaseColor, FLevel)),
               ColorToQColor(BlendColor(FBaseColor, FTargetColor, FLevel)));
  // Tested after the step, so a fade starting at 0 or 100 does not end on its first tick.
  if (FLevel > 0 && FLevel < 100) return;
  FFinished = true;
  FTimer.stop();
  deleteLater();
}

void FadeMemoText(QWidget* control, bool fadeIn, TColor target) {
  if (!control) return;
  TTextFader* fader = TTextFader::Of(control);
  if (!fader) fader = new TTextFader(control);  // owned by the control
  fader->Start(fadeIn, target);
}
