#pragma once
// The splash picture shown once at start, and the picture itself (also the
// top of the About window).
#include <QPixmap>

class QWidget;

// The splash picture, 595 x 435 pixels, drawn in code.
QPixmap SplashPicture();

// Shows the splash centred on `owner` (on the screen when null) for
// `milliseconds`, running the event loop meanwhile, then fades it out and
// frees it. Its size is the picture's times `scale` (each side rounded).
// The splash goes at its time even while other work runs an event loop of
// its own inside this one; the call returns once it is gone.
void ShowSplash(QWidget* owner, int milliseconds, double scale);
