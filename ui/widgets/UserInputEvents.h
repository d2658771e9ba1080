#pragma once
// The events a user makes with keys, mouse, wheel, touch or a drop: what a
// window that takes no input for a while swallows.
#include <QEvent>

bool IsUserInputEvent(QEvent::Type type);
