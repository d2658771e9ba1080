// The side windows the main window opens: splash, About and disclaimer.
#include "ui/shell/About.h"
#include "ui/shell/Splash.h"
#include "ui/MainWindow.h"
#include "ui/shell/DisclaimerWindow.h"

void TForm1::DoShowSplash() {
  // The start runs on while the splash stands and after it; while the
  // disclaimer is still to come, the window takes none of the user's input.
  if (!optDisclaimerAgreed) FAwaitingDisclaimer = true;
  ShowSplash(this, SplashMilliseconds, 1.0);
}

// Answered, the window takes input again (after a "No" the program ends).
void TForm1::DoShowDisclaimer() {
  ShowDisclaimer(this, FVersionText, optDisclaimerAgreed);
  FAwaitingDisclaimer = false;
}

void TForm1::DoShowAbout() { ShowAbout(this, 1.0, 300, FVersionText, FConfigFolder); }
