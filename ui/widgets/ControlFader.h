#pragma once
// TWinControlFader: shows or hides a widget by cross-fading a picture of it.
//
// While a fade runs the widget itself is hidden and an overlay in its
// parent, at its place, paints the picture taken when the fade started with
// an opacity of round(level x 2.5) (0..250 of 255) over what lies beneath.
// Every 25 ms the level moves by 5 (a full fade: 20 steps, 500 ms); at the
// end the widget is shown (fade in) or stays hidden (fade out) and the fader
// frees itself. A new fade of the same widget reuses its running fader and
// turns round at the level reached. A widget in a layout keeps its place in
// the layout during the fade.
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class TWinControlFader : public QObject {
  Q_OBJECT

 public:
  // Owned by (a child of) the faded widget.
  explicit TWinControlFader(QWidget* control);
  ~TWinControlFader() override;

  // The fade step (the timer's tick): level +-5, repaint, finish at 0 or 100.
  void EachTimerTick();

  // The fader running on a widget, or nullptr.
  static TWinControlFader* Of(QWidget* control);

  int32_t Level() const { return FLevel; }
  bool FadingIn() const { return FFadeIn; }
  // The opacity the overlay paints with, 0..250.
  int Opacity() const;
  QWidget* Overlay() const { return FBGC; }
  QTimer* Timer() { return &FTimer; }

 private:
  friend void FadeWinControl(QWidget* control, bool fadeIn);
  void Start(bool fadeIn);
  void Finish();

  QPointer<QWidget> FControl;
  QTimer FTimer;
  QPointer<QWidget> FBGC;  // the overlay, in the control's parent
  QPixmap FPicture;
  int32_t FLevel = 0;
  bool FFadeIn = true;
  bool FFinished = false;
  bool FRetainSet = false;       // the control's size policy retains its place
  bool FRetainedBefore = false;  // and what it said before
};

void FadeWinControl(QWidget* control, bool fadeIn);
inline void FadeInWinControl(QWidget* control) { FadeWinControl(control, true); }
inline void FadeOutWinControl(QWidget* control) { FadeWinControl(control, false); }
