#pragma once
// The special options (dialog cySpecialOptionsModal): the write options of the
// copy writer and the run options, as check boxes named "optcb..." on the
// panel pnlSpecialOptions. The panel stands on a parked page of the window;
// ShowModal takes it into the dialog while it is shown and puts it back after.
// The window's option look-up finds the boxes by their object names.
#include <QDialog>

#include <vector>

class QCheckBox;
class TPanel;

class TSpecialOptionsDialog : public QDialog {
  Q_OBJECT

 public:
  // The panel is built on home (the parked page's column, whose layout it
  // joins first); the dialog is a window of parent.
  TSpecialOptionsDialog(QWidget* home, QWidget* parent);

  void ShowModal();
  TPanel* OptionsPanel() const { return FPanel; }

 private:
  void BuildOptions();

  TPanel* FPanel = nullptr;  // pnlSpecialOptions
};
