#pragma once
// The mouse handling of the preview's control bar: the volume knob is
// dragged up and down (not turned), and the position slider notes when the
// user holds it.
class TForm1;

void InstallPreviewMouseHandlers(TForm1& form);

#include <QString>

// The notice shown once when the VLC library cannot be opened: the library
// file that was tried and the Debian packages that provide it.
QString MissingLibVlcNotice(const QString& libraryFile);
