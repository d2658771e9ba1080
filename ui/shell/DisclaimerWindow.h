#pragma once
// TForm2: the disclaimer window. Its licence text above, and below the
// choice "Acceptation" ("No, I do not confirm..." selected at start) and the
// button "Continue". The last choice made before the window closes decides.
#include <QDialog>
#include <QPointer>

#include <functional>

class QFrame;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTextBrowser;

class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);

  QTextBrowser* KMemo1;
  QFrame* Panel1;
  QGroupBox* RadioGroup1;
  QRadioButton* optrbDisclaimerAgreed;
  QRadioButton* optrbDisclaimerNOTAgreed;
  QPushButton* SpeedButton1;

  // Whether "Confirmed, I have read and agree" is selected now.
  bool Agreed() const;

  void optrbDisclaimerAgreedChange();
  void SpeedButton1Click();

 signals:
  // After each change of the choice: whether the user agrees now.
  void DisclaimerAgreedChanged(bool agreed);
};

// The disclaimer window shown last (a new one for each showing).
extern QPointer<TForm2> Form2;

// Creates a new disclaimer window owned by `owner` (kept in Form2), with the
// caption "Disclaimer " + versionText, centred on the screen, and shows it
// modally. Each change of the choice is written to `optDisclaimerAgreed`;
// the result is its value when the window has closed.
bool ShowDisclaimer(QWidget* owner, const QString& versionText, bool& optDisclaimerAgreed);

// When set, ShowDisclaimer hands the window to this instead of running it
// modally (window tests choose and press "Continue" in it).
extern std::function<void(TForm2&)> DisclaimerExecHook;
