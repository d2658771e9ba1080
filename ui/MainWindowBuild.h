#pragma once
// Helpers for building the main window's controls in code. Used only by the
// MainWindow*.cpp files. NEW_CONTROL(member, Type, args...) creates the control,
// stores it in the member and gives it the member's name as objectName.
#include <QBoxLayout>
#include <QString>
#include <QToolButton>
#include <QWidget>

template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

#define NEW_CONTROL(member, Type, ...) (member = Named(new Type(__VA_ARGS__), #member))

inline QVBoxLayout* VBox(QWidget* w, int margin = 2, int spacing = 2) {
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(margin, margin, margin, margin);
  l->setSpacing(spacing);
  return l;
}

inline QHBoxLayout* HBox(QWidget* w, int margin = 2, int spacing = 4) {
  auto* l = new QHBoxLayout(w);
  l->setContentsMargins(margin, margin, margin, margin);
  l->setSpacing(spacing);
  return l;
}

// A flat button with a caption and a hover text (the window's "speed buttons").
inline QToolButton* SpeedButton(QToolButton* b, const QString& caption, const QString& hint = {}) {
  b->setText(caption);
  b->setAutoRaise(true);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}
