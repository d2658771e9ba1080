#pragma once
// TForm3: the menu-hint window. A small borderless window that stays on
// top; the main window puts the hint of the highlighted main-menu entry into
// it and places it beside the open menu; the window fades itself in and out
// (tmrMenuHintFader: a step of 17 of 255 every 20 ms).
//
// Design size 217 x 115. It starts fully opaque. Once it is a child of the
// main window (AttachToMainWindow) its parts paint with its opacity, and it
// is hidden while that is 0 or it has no hint; before, the opacity is that
// of its own window. It never takes mouse clicks.
#include <QPointer>
#include <QWidget>

class QPlainTextEdit;
class QTimer;

class TForm3 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm3(QWidget* parent = nullptr);

  QWidget* Panel1;
  QWidget* GradientPanel;
  QPlainTextEdit* memMenuHint;

  // The hint text shown.
  void ShowHint(const QString& text);
  QString HintText() const;

  // Opacity 0..255 (as the window's alpha blend value); repaints.
  void SetAlpha(int alpha);
  int Alpha() const { return FAlpha; }

  // Shows the hint and fades it in from nothing; an empty text fades the
  // shown hint out from where the fade stands.
  void FadeHint(const QString& text);
  // One step of the fade (the fader's tick); the fade stops at 0 and 255.
  void FadeTick();

  // Makes the window a child of the main window at its bottom-right corner
  // (left := main width - own width, top := main height - own height), shown
  // when it has a hint.
  void AttachToMainWindow(QWidget* mainWindow);

  // Places the window beside an open menu: its left edge 3 pixels right of
  // the menu's right edge, its top at the pointer's height; both given in
  // screen coordinates and turned into those of the window's parent.
  void PlaceBesideMenu(const QRect& menuScreenRect, const QPoint& pointerScreenPos);

 private:
  void FollowAlpha();
  int FAlpha = 255;
  int FFadeAlpha = 0;   // where the fade stands
  int FFadeStep = 17;   // up while fading in, down while fading out
  QTimer* FFader = nullptr;  // tmrMenuHintFader
};

// The menu-hint window of the program (created at start).
extern QPointer<TForm3> Form3;
