/*
 * Shows the window's message boxes and modal dialogs, or lets an installed responder answer in
 * their place. A dialog function packs its content into a TRequest; if Responder() holds a
 * function, that function's TAnswer supplies the result, otherwise RunBox shows a QMessageBox, or
 * ExecModal runs the caller's own dialog. The responder is one value shared by the whole process,
 * so a change through SetResponder affects every later call.
 */
#include "ui/shell/Dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>

namespace Dialogs {
namespace {

TResponder& Responder() {
  static TResponder responder;
  return responder;
}

const char* const kDoNotShowAgain = "Do not show again.";

// One message box for the one call; the box belongs to this function and is
// gone before it returns.
struct TBoxResult {
  QMessageBox::StandardButton Button = QMessageBox::NoButton;
  bool Checked = false;
};

// Blocks until the user answers. An empty caption or footer is left out, and the check state is
// copied before the box, which owns the check box, is destroyed at the return.
TBoxResult RunBox(QWidget* parent, const TRequest& r, QMessageBox::StandardButtons buttons) {
  QMessageBox box(parent);
  box.setIcon(QMessageBox::Information);
  if (!r.Caption.isEmpty()) box.setWindowTitle(r.Caption);
  box.setText(r.Text);
  if (!r.Footer.isEmpty()) box.setInformativeText(r.Footer);
  box.setStandardButtons(buttons);
  QCheckBox* check = nullptr;
  if (r.ShowCheck) {
    check = new QCheckBox(QString::fromLatin1(kDoNotShowAgain), &box);  // owned by the box
    box.setCheckBox(check);
  }
  TBoxResult result;
  result.Button = static_cast<QMessageBox::StandardButton>(box.exec());
  result.Checked = check && check->isChecked();
  return result;
}

}  // namespace

TResponder SetResponder(TResponder responder) {
  TResponder prev = std::move(Responder());
  Responder() = std::move(responder);
  return prev;
}

// A checked answer counts only when the check box was offered: with showCheck false the result is
// false even if the responder reports Checked.
bool InfoDialog(QWidget* parent, const QString& text, bool showCheck) {
  TRequest r{TKind::Info, QStringLiteral("Info"), text, {}, showCheck, nullptr};
  if (Responder()) {
    const bool checked = Responder()(r).Checked;
    return showCheck && checked;
  }
  return RunBox(parent, r, QMessageBox::Ok).Checked;
}

bool YesNoDialog(QWidget* parent, const QString& text) { return YesNoDialog(parent, QStringLiteral("Info"), text); }

// Only the Yes button gives true. QMessageBox answers Escape with No here, so a dismissed question
// counts as a refusal.
bool YesNoDialog(QWidget* parent, const QString& caption, const QString& text) {
  TRequest r{TKind::YesNo, caption, text, {}, false, nullptr};
  if (Responder()) return Responder()(r).Yes;
  return RunBox(parent, r, QMessageBox::Yes | QMessageBox::No).Button == QMessageBox::Yes;
}

bool ShowProcessFinishedDialog(QWidget* parent) {
  TRequest r{TKind::ProcessFinished, QStringLiteral("Status"), QStringLiteral("Processing finished"),
             QStringLiteral("Process status is also under Status in the grid. When all files are "
                            "processed a message appears in the top left corner of the form as well."),
             true, nullptr};
  if (Responder()) return Responder()(r).Checked;
  return RunBox(parent, r, QMessageBox::Ok).Checked;
}

void ShowMessage(QWidget* parent, const QString& text) {
  TRequest r{TKind::Plain, {}, text, {}, false, nullptr};
  if (Responder()) {
    Responder()(r);
    return;
  }
  RunBox(parent, r, QMessageBox::Ok);
}

void ShowInformation(QWidget* parent, const QString& caption, const QString& text) {
  TRequest r{TKind::Information, caption, text, {}, false, nullptr};
  if (Responder()) {
    Responder()(r);
    return;
  }
  RunBox(parent, r, QMessageBox::Ok);
}

// With a responder the dialog is not executed here; its address travels in the request, and Result
// stands in for the exec() code.
int ExecModal(QDialog& dialog) {
  if (Responder()) {
    TRequest r{TKind::Modal, dialog.windowTitle(), {}, {}, false, &dialog};
    return Responder()(r).Result;
  }
  return dialog.exec();
}

}  // namespace Dialogs
