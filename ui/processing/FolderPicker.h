#pragma once
// TTamskSelectDirectory: the folder picker. It browses like an open-file
// dialog: the folder that will be chosen stands in the title bar ("Selected
// Folder:       /path/"), the OK button reads "Select Folder" and the name
// field "Folder:". Qt's own (non-native) file dialog in directory mode, so it
// looks the same on every desktop.
#include <QFileDialog>
#include <QString>

class TTamskSelectDirectory : public QFileDialog {
  Q_OBJECT

 public:
  explicit TTamskSelectDirectory(QWidget* owner);

  QString OKButtonLabel() const { return FOKButtonLabel; }
  void SetOKButtonLabel(const QString& label);
  // The folder last entered in the dialog.
  QString PeekFileName() const { return FPeekFileName; }
  // The folder the picker returns, with a trailing '/'; never empty once the
  // dialog has shown a folder.
  QString SelectedPath() const { return FSelectedPath; }
  // Makes path the selected folder (an empty path is ignored).
  void ShowSelectedPath(const QString& path);

 signals:
  void OnPathChanged();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void HandleFolderChange(const QString& folder);
  void HandleSelectionChange(const QString& path);

  QString FOKButtonLabel;
  QString FPeekFileName;
  QString FSelectedPath;
  bool FFolderChangeHandled = false;
  bool FFollowsSelection = false;  // the list's highlight is followed (from the first show)
};
