// The side windows the main window opens: splash, About and disclaimer.
#include "ui/About.h"
#include "ui/Splash.h"
#include "ui/MainWindow.h"
#include "ui/DisclaimerWindow.h"

void TForm1::DoShowSplash() { ShowSplash(this, SplashMilliseconds, 1.0); }

void TForm1::DoShowDisclaimer() { ShowDisclaimer(this, FVersionText, optDisclaimerAgreed); }

void TForm1::miAboutClick() { ShowAbout(this, 1.0, 300, FVersionText, FConfigFolder); }
