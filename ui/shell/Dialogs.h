#pragma once
// Every dialog of the window goes through here, so that a test can answer it.
//
// Without a responder the dialogs are shown as usual (QMessageBox, or the
// dialog's own exec()). A test installs a responder (TScopedDialogResponder)
// that is asked instead; it sees what would have been shown and gives the
// answer, or, for a window of our own run modally, works on that window
// (ticks its buttons) and returns.
#include <QString>
#include <functional>

class QDialog;
class QWidget;

namespace Dialogs {

enum class TKind {
  Info,            // caption "Info", OK, optional "Do not show again." box
  YesNo,           // caption "Info", Yes and No
  ProcessFinished, // caption "Status", OK, "Do not show again." box
  Plain,           // a plain message with OK (no caption of its own)
  Information,     // an information message with its own caption and OK
  Modal            // a window of our own shown modally (Dialog is set)
};

struct TRequest {
  TKind Kind = TKind::Plain;
  QString Caption;
  QString Text;       // main instruction or message
  QString Footer;
  bool ShowCheck = false;
  QDialog* Dialog = nullptr;  // TKind::Modal only
};

struct TAnswer {
  bool Yes = false;      // YesNo: the user chose Yes
  bool Checked = false;  // state of the "Do not show again." box
  int Result = 0;        // Modal: the exec() result to report
};

using TResponder = std::function<TAnswer(const TRequest&)>;

// Installs a responder (an empty one restores real dialogs); returns the old one.
TResponder SetResponder(TResponder responder);

// The dialogs. `parent` places the dialog relative to that window.
bool InfoDialog(QWidget* parent, const QString& text, bool showCheck);
bool YesNoDialog(QWidget* parent, const QString& text);
bool YesNoDialog(QWidget* parent, const QString& caption, const QString& text);
bool ShowProcessFinishedDialog(QWidget* parent);
void ShowMessage(QWidget* parent, const QString& text);
void ShowInformation(QWidget* parent, const QString& caption, const QString& text);
// Runs a dialog of our own modally; its exec() result.
int ExecModal(QDialog& dialog);

// Installs a responder for a scope (a test), restoring the previous one after.
class TScopedDialogResponder {
 public:
  explicit TScopedDialogResponder(TResponder responder) : prev_(SetResponder(std::move(responder))) {}
  ~TScopedDialogResponder() { SetResponder(std::move(prev_)); }
  TScopedDialogResponder(const TScopedDialogResponder&) = delete;
  TScopedDialogResponder& operator=(const TScopedDialogResponder&) = delete;

 private:
  TResponder prev_;
};

}  // namespace Dialogs
