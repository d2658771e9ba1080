#pragma once
// The mouse handling of the preview's control bar: the volume knob is
// dragged up and down (not turned), and the position slider notes when the
// user holds it.
class TForm1;

void InstallPreviewMouseHandlers(TForm1& form);
