#pragma once
// Small widget kinds the main window is built from: panels that report their
// resizes and may paint a gradient, and the rounded lamps of the message line.
#include <QColor>
#include <QFrame>
#include <QWidget>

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

// Whether a widget is one a user works with (it shows something or takes
// input), as opposed to a container of such widgets.
bool IsWorkingControl(const QWidget* w);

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
