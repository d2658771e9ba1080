// The side windows the main window opens: splash, About and disclaimer.
#include "ui/Unit1.h"

void TForm1::DoShowSplash() {}

void TForm1::DoShowDisclaimer() {}

void TForm1::miAboutClick() {}
