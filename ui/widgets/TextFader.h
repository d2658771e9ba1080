#pragma once
// TTextFader: the text and background of a label or memo fade in when the
// mouse enters it and out when it leaves.
//
// Every 50 ms the level moves by 5 (a full fade: 20 steps, 1 s). At each step
// the text colour is the parent's background reduced toward black by the
// level (invisible at 0, black at 100) and the background is the parent's
// background blended toward the target colour by the level. A new fade of
// the same control reuses its fader and restarts from its starting end.
//
// Colours here are the program's colour numbers: $00BBGGRR (red in the low
// byte).
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>

using TColor = uint32_t;

// Each channel: A + ((B - A) x Percent) div 100, truncated toward zero.
TColor BlendColor(TColor a, TColor b, int32_t percent);
// Each channel: channel - round(channel x Percent / 100), halves upward.
TColor ReduceColor(TColor c, int32_t percent);

inline QColor ColorToQColor(TColor c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}
inline TColor QColorToColor(const QColor& q) {
  return static_cast<TColor>(q.red()) | static_cast<TColor>(q.green()) << 8 |
         static_cast<TColor>(q.blue()) << 16;
}

class TTextFader : public QObject {
  Q_OBJECT

 public:
  // Owned by (a child of) the faded control.
  explicit TTextFader(QWidget* control);

  // The text fade step (the timer's tick).
  void EachTimerTick();

  // The fader running on a control, or nullptr.
  static TTextFader* Of(QWidget* control);

  int32_t Level() const { return FLevel; }
  bool FadingIn() const { return FFadeIn; }
  TColor TargetColor() const { return FTargetColor; }
  TColor BaseColor() const { return FBaseColor; }
  QTimer* Timer() { return &FTimer; }

 private:
  friend void FadeMemoText(QWidget* control, bool fadeIn, TColor target);
  void Start(bool fadeIn, TColor target);

  QPointer<QWidget> FMemo;
  QTimer FTimer;
  int32_t FLevel = 0;
  bool FFadeIn = true;
  bool FFinished = false;
  TColor FTargetColor = 0;
  TColor FBaseColor = 0;
};

// Starts or restarts a text fade of the control toward the target colour.
void FadeMemoText(QWidget* control, bool fadeIn, TColor target);
