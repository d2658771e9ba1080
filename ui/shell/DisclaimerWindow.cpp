/*
 * Builds the disclaimer window and runs it until it closes, passing the user's choice back through
 * a reference. A switch of the radio buttons ends in DisclaimerAgreedChanged, and ShowDisclaimer
 * connects that signal to the caller's variable. The dialog's own result code plays no part, so
 * "Continue" and the title bar's close button have the same effect. DisclaimerExecHook, when set,
 * replaces the modal loop.
 */
#include "ui/shell/DisclaimerWindow.h"

#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextBrowser>
#include <QTextDocument>
#include <QVBoxLayout>

#include "ui/shell/About.h"

// A QPointer turns null by itself when the window is destroyed, so test it before use.
QPointer<TForm2> Form2;
std::function<void(TForm2&)> DisclaimerExecHook;

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Form2"));
  resize(640, 480);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  KMemo1 = new QTextBrowser(this);
  KMemo1->setObjectName(QStringLiteral("KMemo1"));
  KMemo1->document()->setDocumentMargin(5);
  KMemo1->setOpenLinks(false);
  layout->addWidget(KMemo1, 1);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* bottom = new QHBoxLayout(Panel1);
  RadioGroup1 = new QGroupBox(QStringLiteral("Acceptation"), Panel1);
  RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
  auto* radios = new QVBoxLayout(RadioGroup1);
  optrbDisclaimerAgreed = new QRadioButton(QStringLiteral("Confirmed, I have read and agree"), RadioGroup1);
  optrbDisclaimerAgreed->setObjectName(QStringLiteral("optrbDisclaimerAgreed"));
  optrbDisclaimerNOTAgreed = new QRadioButton(QStringLiteral("No, I do not confirm..."), RadioGroup1);
  optrbDisclaimerNOTAgreed->setObjectName(QStringLiteral("optrbDisclaimerNOTAgreed"));
  // Selected before the signals are connected, so this start value is not reported: until the user
  // switches the choice, the caller's variable keeps the value it came with.
  optrbDisclaimerNOTAgreed->setChecked(true);
  radios->addWidget(optrbDisclaimerAgreed);
  radios->addWidget(optrbDisclaimerNOTAgreed);
  bottom->addWidget(RadioGroup1);
  bottom->addStretch(1);
  SpeedButton1 = new QPushButton(QStringLiteral("Continue"), Panel1);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  // Keeps Enter from pressing "Continue", as QDialog would do with an auto-default button.
  SpeedButton1->setAutoDefault(false);
  bottom->addWidget(SpeedButton1, 0, Qt::AlignBottom);
  layout->addWidget(Panel1);

  // One connection covers both buttons: they share a parent and exclude each other, so choosing
  // either one toggles this one.
  connect(optrbDisclaimerAgreed, &QRadioButton::toggled, this, [this] { optrbDisclaimerAgreedChange(); });
  connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });
}

bool TForm2::Agreed() const { return optrbDisclaimerAgreed->isChecked(); }

void TForm2::optrbDisclaimerAgreedChange() { emit DisclaimerAgreedChanged(Agreed()); }

void TForm2::SpeedButton1Click() { close(); }

bool ShowDisclaimer(QWidget* owner, const QString& versionText, bool& optDisclaimerAgreed) {
  // A new window for each showing; it stays owned by `owner`.
  auto* form = new TForm2(owner);
  if (!owner) form->setAttribute(Qt::WA_DeleteOnClose);  // nobody else would free it
  Form2 = form;
  form->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  form->setSizeGripEnabled(true);
  form->setWindowTitle(QStringLiteral("Disclaimer ") + versionText);
  form->KMemo1->setFrameShape(QFrame::NoFrame);
  form->KMemo1->setReadOnly(true);
  form->KMemo1->setHtml(EmbeddedHtml("texts/DISCLAIMER.html"));
  // The lambda holds a reference to the caller's variable, so this connection must not outlive the
  // call.
  QObject::connect(form, &TForm2::DisclaimerAgreedChanged,
                   [&optDisclaimerAgreed](bool agreed) { optDisclaimerAgreed = agreed; });
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r(QPoint(0, 0), form->size());
    r.moveCenter(screen->availableGeometry().center());
    form->move(r.topLeft());
  }
  if (DisclaimerExecHook) {
    // The hook runs with the window shown but without a modal loop, so its choices must be made
    // before it returns.
    form->show();
    DisclaimerExecHook(*form);
    form->close();
  } else {
    form->exec();
  }
  // The reference is not used once the window is closed.
  QObject::disconnect(form, &TForm2::DisclaimerAgreedChanged, nullptr, nullptr);
  return optDisclaimerAgreed;
}
