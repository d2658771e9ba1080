#include "ui/processing/FolderPicker.h"

#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>
#include <QTimer>

namespace {
const char* const kSelectedFolderCaption = "Selected Folder:       ";

QString WithTrailingSlash(const QString& path) {
  return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}
}  // namespace

TTamskSelectDirectory::TTamskSelectDirectory(QWidget* owner) : QFileDialog(owner) {
  setObjectName(QStringLiteral("TamskSelectDirectory"));
  setOption(QFileDialog::DontUseNativeDialog, true);
  setFileMode(QFileDialog::Directory);
  setOption(QFileDialog::ShowDirsOnly, true);
  SetOKButtonLabel(QStringLiteral("Select Folder"));
  setLabelText(QFileDialog::FileName, QStringLiteral("Folder:"));
  connect(this, &QFileDialog::directoryEntered, this, &TTamskSelectDirectory::HandleFolderChange);
  connect(this, &QFileDialog::currentChanged, this, &TTamskSelectDirectory::HandleSelectionChange);
  // A folder typed into the name field and confirmed is the one chosen, not
  // the folder the dialog was browsing.
  connect(this, &QFileDialog::fileSelected, this, [this](const QString& path) {
    const QFileInfo info(path);
    if (info.isDir()) ShowSelectedPath(info.absoluteFilePath());
  });
}

void TTamskSelectDirectory::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  if (FFollowsSelection) return;
  // A click beside the entries takes the highlight away without a change of
  // the current entry; "Select Folder" then picks the name in the name field
  // (the one last highlighted while the field had no focus), or else the
  // folder shown: the first of the dialog's selected files. The title says so.
  auto* list = findChild<QListView*>(QStringLiteral("listView"));
  if (!list || !list->selectionModel()) return;
  FFollowsSelection = true;
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, list] {
    if (list->selectionModel()->hasSelection()) return;
    const QFileInfo info(selectedFiles().value(0));
    if (info.isDir()) ShowSelectedPath(info.absoluteFilePath());
  });
}

void TTamskSelectDirectory::SetOKButtonLabel(const QString& label) {
  FOKButtonLabel = label;
  setLabelText(QFileDialog::Accept, label);
}

void TTamskSelectDirectory::ShowSelectedPath(const QString& path) {
  if (path.trimmed().isEmpty()) return;  // never "no folder" (nor the root by accident)
  FSelectedPath = WithTrailingSlash(path);
  setWindowTitle(QString::fromLatin1(kSelectedFolderCaption) + FSelectedPath);
  emit OnPathChanged();
}

void TTamskSelectDirectory::HandleFolderChange(const QString& folder) {
  FPeekFileName = folder.trimmed();
  // The flag stands for the selection change the folder change itself sets
  // off, which comes (if at all) while this event is handled; the user's
  // next highlight, after it, is shown again.
  FFolderChangeHandled = true;
  QTimer::singleShot(0, this, [this] { FFolderChangeHandled = false; });
  ShowSelectedPath(FPeekFileName);
}

void TTamskSelectDirectory::HandleSelectionChange(const QString& path) {
  const QFileInfo info(path);
  if (info.isDir()) {
    if (!FFolderChangeHandled) ShowSelectedPath(info.absoluteFilePath());
  } else if (!path.isEmpty()) {
    ShowSelectedPath(info.absolutePath());
  }
  FFolderChangeHandled = false;
}
