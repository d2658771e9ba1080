#pragma once
// Helpers for building the window's and the pages' controls in code.
// NEW_CONTROL(member, "Name", Type, args...) creates the control, stores it in
// the member and gives it the object name "Name": the name the settings
// files, the option look-ups and the tests know the control by, which need
// not be the member's.
#include <QBoxLayout>
#include <QString>
#include <QToolButton>
#include <QWidget>

template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

#define NEW_CONTROL(member, name, Type, ...) (member = Named(new Type(__VA_ARGS__), name))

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
