#pragma once
// Small widget kinds the main window is built from: panels that report their
// resizes and may paint a gradient, the rounded lamps of the message line,
// and the page control that holds the window's pages.
#include <QColor>
#include <QFrame>
#include <QSize>
#include <QTabWidget>
#include <QWidget>

#include <optional>

// A plain container. Emits Resized() after every size change, so that the
// window's layout rules can follow it; paints a vertical gradient when one is set.
class TPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TPanel(QWidget* parent = nullptr);
  void SetGradient(const QColor& from, const QColor& to);
  void SetColor(const QColor& color);  // a plain fill ("Color" of the panel)

 signals:
  void Resized();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor FFrom, FTo;
  bool FGradient = false;
};

// Holds one widget whose size hint no layout uses (it takes the room it is
// given, as a picture fitted into its view does). Every layout passes a
// change of its widgets' hints on up to the window, which is then laid out
// whole again: a new picture in a view that stood in a layout did that at
// each photo of a write run. The holder has no layout, so the change stops
// here; it keeps the widget at its own size, and stands in the layout for it
// with the widget's size policy and least size.
class THintFence : public QWidget {
  Q_OBJECT
 public:
  THintFence(QWidget* held, QWidget* parent);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* FHeld;
};

// A rounded rectangle filled with one colour (the lamps beside the message).
class TShape : public QWidget {
  Q_OBJECT
 public:
  explicit TShape(QWidget* parent = nullptr);
  void SetBrushColor(const QColor& color);
  QColor BrushColor() const { return FBrush; }
  QSize sizeHint() const override { return {14, 14}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor FBrush = Qt::white;
};

// The window's pages: a tab widget whose tab bar is hidden (the top bar's
// buttons choose the page). QTabWidget answers every layout request that
// comes up from its pages (a panel shown or hidden, a label's new text) by
// laying out its bar and page stack again and repainting itself whole, every
// page's control included. With the bar hidden and its own size the same as
// at its last layout, that places nothing anew: such a request only passes
// the pages' size hints on, and what changed on a page repaints by itself.
class TPageControl : public QTabWidget {
  Q_OBJECT
 public:
  explicit TPageControl(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  // The pages are chosen by the window's tab buttons only: the tab widget's
  // own Ctrl+Tab stepping would bring a page up without what the window does
  // on a switch (its shared controls, its fill), the parking pages as well.
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  bool ShownWithoutBar() const;
  // Notes the size a layout with the bar hidden was made for.
  void NoteLaidOut();
  std::optional<QSize> FLaidOutWithoutBar;
};
