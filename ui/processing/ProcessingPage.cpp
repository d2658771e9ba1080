// The processing page's work: the target folder and its check, destination
// names, notes and warnings, the queue in sgProcessList, Go, the reload after
// a run, revert.
#include "ui/processing/ProcessingPage.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>

#include "model/MP4Writing_Main.h"
#include "model/MediaFile.h"
#include "model/ModelHost.h"
#include "platform/DurableFile.h"
#include "platform/FileIdentity.h"
#include "platform/PathNames.h"
#include "ui/processing/FolderPicker.h"
#include "ui/processing/ProcessingLogic.h"
#include "ui/shell/Dialogs.h"
#include "ui/widgets/ModelTexts.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/widgets/TextFader.h"

// ---- target folder ----

QString TProcessingPage::ChooseTargetFolder() {
  QString result = QString::fromLatin1(kInvalidFolder);
  if (!FUseCustomSelectDirectoryDialog) {
    QFileDialog SelectDirectoryDialog1(window());
    SelectDirectoryDialog1.setObjectName(QStringLiteral("SelectDirectoryDialog1"));
    SelectDirectoryDialog1.setFileMode(QFileDialog::Directory);
    SelectDirectoryDialog1.setOption(QFileDialog::ShowDirsOnly, true);
    SelectDirectoryDialog1.setDirectory(FTargetFolder);
    if (Dialogs::ExecModal(SelectDirectoryDialog1) == QDialog::Accepted) {
      const QStringList chosen = SelectDirectoryDialog1.selectedFiles();
      QString folder = chosen.isEmpty() ? QString() : chosen.first();
      if (folder.isEmpty()) folder = SelectDirectoryDialog1.directory().absolutePath();
      if (!folder.isEmpty()) result = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    }
    return result;
  }
  TTamskSelectDirectory picker(window());
  QCoreApplication::processEvents();
  picker.setDirectory(FTargetFolder);
  picker.ShowSelectedPath(picker.directory().absolutePath());
  if (Dialogs::ExecModal(picker) == QDialog::Accepted && !picker.SelectedPath().isEmpty())
    result = picker.SelectedPath();
  return result;
}

void TProcessingPage::OnSelectTargetFolderClick() {
  if (FHost->RunBusy()) return;  // a run writes to the folder it started with
  SetTargetFolder(ChooseTargetFolder());
  PrepareProcessList();
}

void TProcessingPage::SetTargetFolder(const QString& folder) {
  FTargetFolder = folder;
  // The destination names are the folder text and a file name: a folder
  // given without its closing delimiter (a settings file edited by hand)
  // would put the copies beside it under longer names.
  if (!FTargetFolder.endsWith(QLatin1Char('/')) && QFileInfo(FTargetFolder).isDir())
    FTargetFolder += QLatin1Char('/');
  FTargetFolderValid = PrecheckTargetFolder();
}

void TProcessingPage::LoadTargetFolder(const QString& folder) {
  SetTargetFolder(folder);
  edtTargetFolder->setText(FTargetFolder);
}

// The edit's text and hint; a text as it stands is not set again (a line
// edit lays its text out anew at every setText, and the check runs several
// times a run).
void TProcessingPage::ShowTargetFolderText(const QString& text) {
  if (edtTargetFolder->text() != text) edtTargetFolder->setText(text);
  if (edtTargetFolder->toolTip() != text) edtTargetFolder->setToolTip(text);
}

bool TProcessingPage::PrecheckTargetFolder() {
  FHost->DebugLog("Prechecking folder: " + FTargetFolder.toStdString());
  const TMP4List* files = FHost->LoadedFiles();
  const std::vector<std::string> sources = files ? SourceFoldersOf(*files) : std::vector<std::string>();
  FTargetFolderValid = TargetFolderValid(FTargetFolder.toStdString(), sources);
  if (FTargetFolderValid) {
    ShowTargetFolderText(FTargetFolder);
    SetGoButtonState(true, "");
  } else if (FHost->PageShown()) {
    ShowTargetFolderText(QStringLiteral("Invalid folder"));
    FHost->ShowMessageLine(QStringLiteral("Target same as (one) of source, or other error"), 0, false);
    SetGoButtonState(false, "Button disabled, target folder not valid. Probably same as source folder.");
  }
  return FTargetFolderValid;
}

void TProcessingPage::SetGoButtonState(bool enabled, const std::string& reason) {
  btnGoProcess->setEnabled(enabled);
  pnlShowDisabledGoButtonInfo->setVisible(!enabled);
  // The reason shows while Go is disabled; the panel gone, the last reason
  // stays in its memo (no one sees it), so that a run, which disables Go for
  // the same reason each time, does not lay the memo out anew twice. Nor is
  // a text as it stands set again.
  if (enabled) return;
  const QString text = Text(reason);
  if (memDisabledGoButtonInfo2->toPlainText() != text) memDisabledGoButtonInfo2->setPlainText(text);
}

// ---- destination names, notes and warnings ----

int TProcessingPage::ApplyDateToFileNames() {
  int replacedCount = 0;
  const bool replace = optcbReplaceExistingDateInFileName->isChecked();
  const std::string target = FTargetFolder.toStdString();
  for (const auto& f : *FHost->LoadedFiles()) {
    if (!f->TimeChanged) continue;
    bool replaced = false;
    f->DestName = target + DateFileName(BaseName(f->FileName), f->NewTime, replace, &replaced);
    if (replaced) {
      f->ProcessNotes += kNoteTextDateReplaced;
      ++replacedCount;
    }
  }
  return replacedCount;
}

int TProcessingPage::ApplyGPExtensionWorkaround() {
  if (!optcbCircumventGPbug->isChecked()) return 0;
  int count = 0;
  for (const auto& f : *FHost->LoadedFiles()) {
    if (f->HasGeotag) continue;
    bool renamed = false;
    f->DestName = GPExtensionName(f->DestName, optcbCircumventGPbugRemMP4->isChecked(), &renamed);
    if (renamed) {
      f->ProcessNotes += kNoteTextGPRenamed;
      ++count;
    }
  }
  return count;
}

namespace {
// The names of the files directly in a folder: every entry that is not a
// folder (hidden files, links, also broken ones, and other kinds: a copy
// replaces any of them), but the temporaries of copies in the making.
std::vector<std::string> FolderFileNames(const QString& folder) {
  std::vector<std::string> out;
  if (folder.isEmpty() || folder == QLatin1String(kInvalidFolder)) return out;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    std::string n = name.toStdString();
    if (!TDurableFile::IsTempName(n)) out.push_back(std::move(n));
  }
  return out;
}
}  // namespace

int TProcessingPage::CountTargetFolderFiles() { return static_cast<int>(FolderFileNames(FTargetFolder).size()); }

void TProcessingPage::AddProcessWarning(int count, const QString& text) {
  if (count == 0) return;
  const int row = sgProcessWarnings->RowCount();
  sgProcessWarnings->InsertRowAt(row);
  sgProcessWarnings->SetCellText(0, row, ProcessWarningCountText(count));
  sgProcessWarnings->SetCells(1, row, text);
}

void TProcessingPage::PrepareProcessList() {
  // The names of a running write stay as they are (the watch and the naming
  // options can fire while it pumps the queue), and so do the marks of a run
  // until Go has completed them: the run's end shows the current file again,
  // and the player's first start shows the page again from within that pump.
  if (FHost->RunBusy() || FMarkingRun) return;
  std::vector<TProcessNote> notes = InitialProcessNotes();
  PrecheckTargetFolder();
  sgProcessWarnings->SetColCount(2);
  sgProcessWarnings->SetRowCount(1);
  sgProcessWarnings->SetCells(0, 0, QStringLiteral("Count"));
  sgProcessWarnings->SetCells(1, 0, QStringLiteral("Notes and warnings"));
  FDuplicateDestNames = false;
  TMP4List* files = FHost->LoadedFiles();
  if (!files) {
    FillProcessGrid();
    return;
  }
  const std::string target = FTargetFolder.toStdString();
  for (const auto& f : *files) {
    f->ProcessNotes.clear();
    f->DestName = target + BaseName(f->FileName);
  }
  if (optcbAddDateToFileName->isChecked()) notes[kNoteDateReplaced].Count = ApplyDateToFileNames();
  notes[kNoteGPRenamed].Count = ApplyGPExtensionWorkaround();
  for (const auto& f : *files) {
    if (!f->TimeTub.GetTime(kTimeQtCreation).Valid && !f->TimeChanged) f->ProcessNotes += kNoteTextOnlyUTC;
    if (f->IsMP4 && !f->SizeMatches) f->ProcessNotes += kNoteTextTruncated;
    if (!f->Geotag.Valid && f->GeotagTub.Chosen.Valid) f->ProcessNotes += kNoteTextGeotagRemoved;
  }
  // Two copies of one run never meet under one name.
  std::vector<std::string> destNames;
  for (const auto& f : *files) destNames.push_back(BaseName(f->DestName));
  const std::vector<bool> duplicate = DuplicateNames(destNames);
  for (size_t i = 0; i < duplicate.size(); ++i)
    if (duplicate[i]) (*files)[i].ProcessNotes += kNoteTextDuplicateName;
  for (size_t n : {kNoteOnlyUTC, kNoteGeotagRemoved, kNoteTruncated, kNoteDuplicateNames})
    for (const auto& f : *files)
      if (ContainsIgnoringAsciiCase(f->ProcessNotes, notes[n].Note)) ++notes[n].Count;
  // The folder is read once for both of its notes (and for Go's question).
  const std::vector<std::string> present = FolderFileNames(FTargetFolder);
  notes[kNoteConflicts].Count = FConflictingTargetFiles = CountConflictingNames(present, destNames);

  AddProcessWarning(-1, (FTargetFolderValid ? QStringLiteral("Target folder is: ")
                                            : QStringLiteral("NON-VALID target folder: ")) + FTargetFolder);
  if (FTargetFolderValid && !present.empty())
    AddProcessWarning(-1, notes[kNoteConflicts].Count == 0
                              ? QStringLiteral("Target folder is not empty, but there are no conflicting file names..")
                              : QStringLiteral("Target folder is not empty, and some files have same name."));
  for (size_t n : ProcessNoteOrder()) AddProcessWarning(notes[n].Count, Text(notes[n].Explanation));
  for (int c = 0; c < sgProcessWarnings->ColCount(); ++c) sgProcessWarnings->AutoSizeColumn(c);
  FillProcessGrid();
  FDuplicateDestNames = notes[kNoteDuplicateNames].Count > 0;
  if (FDuplicateDestNames && FTargetFolderValid)
    SetGoButtonState(false, "Button disabled, two or more files would get the same name in the target folder.");
}

void TProcessingPage::FillProcessGrid() {
  const TMP4List* files = FHost->LoadedFiles();
  sgProcessList->SetColCount(6);
  sgProcessList->RefillRows(files ? static_cast<int>(files->Count()) + 1 : 1);
  const char* titles[] = {"#", "Destination File Name", "New Time", "Auto-or-New Geotag", "Process note",
                          "Write Status"};
  for (int c = 0; c < 6; ++c) sgProcessList->SetCells(c, 0, QString::fromLatin1(titles[c]));
  if (!files) return;
  const bool separators = FHost->ViewOptions().DateSeparators;
  const int32_t current = FHost->CurrentFileID();
  int currentRow = -1;
  int row = 0;
  for (const auto& f : *files) {
    ++row;
    sgProcessList->SetCells(0, row, QString::number(f->FileID));
    sgProcessList->SetCellText(1, row, BaseName(f->DestName));
    sgProcessList->SetCellText(2, row, VideoTimeToText(f->NewTime, separators, true));
    sgProcessList->SetCellText(3, row, GeotagToISO6709(f->Geotag, false));
    sgProcessList->SetCellText(4, row, f->ProcessNotes);
    sgProcessList->SetCells(5, row, QString::fromLatin1(kWriteStatusQueued));
    if (f->FileID == current) currentRow = row;
  }
  for (int c = 1; c < 6; ++c) sgProcessList->AutoSizeColumn(c);
  if (currentRow > 0) sgProcessList->selectRow(currentRow - 1);  // table row of grid row
}

// ---- watch of the target folder ----

void TProcessingPage::StartTargetFolderWatch() { FTargetFolderWatch->start(); }

void TProcessingPage::TargetFolderWatchTick() {
  // A run's copies fill the folder and its list is not prepared while it
  // runs: the watch rests, and the first tick after the run compares with
  // the count from before it.
  if (FHost->RunBusy() || !QFileInfo(FTargetFolder).isDir()) return;
  const int n = CountTargetFolderFiles();
  if (FTargetFileCount > n) {
    PrepareProcessList();
    FHost->DebugLog("deleted in ttCheckDeletedFilesTargetFolderTimer");
  }
  FTargetFileCount = n;
}

// ---- Go ----

void TProcessingPage::Go() {
  if (FHost->FileListBusy()) return;  // the list a load or a removal is changing
  // Go's end (the run's end, the finished dialog, the marks, the reload)
  // lets the queue run: a click then starts no second run inside this one.
  if (FGoing) return;
  const QScopedValueRollback<bool> going(FGoing, true);
  TMP4List* files = FHost->LoadedFiles();
  if (!files || !PrecheckTargetFolder()) return;
  if (files->Empty()) {
    FHost->ShowMessageLine(QStringLiteral("No files to process.."), 1, true);
    return;
  }
  // The names from the files as they stand now, and the conflicts of them.
  PrepareProcessList();
  if (FDuplicateDestNames || !FTargetFolderValid) return;
  const int conflicts = FConflictingTargetFiles;
  if (conflicts > 0 &&
      !Dialogs::YesNoDialog(window(), QStringLiteral("Overwriting files in target folder"),
                            QString::number(conflicts) +
                                QStringLiteral(" file(s) will be overwritten in the target folder...\r\n Continue?")))
    return;
  for (const auto& f : *files) f->CopyValidated = false;
  std::vector<std::string> written;
  std::vector<int32_t> provenSources;
  int validated = 0;
  {
    // The names stay those the run wrote until they are taken: a click held
    // in the queue during the run's last copy comes in the pump below, and a
    // naming option changed there would name other files.
    const QScopedValueRollback<bool> marking(FMarkingRun, true);
    FHost->WriteAllFiles();
    MarkUnreachedRowsNotWritten();
    QCoreApplication::processEvents();
    for (const auto& f : *files)
      if (f->CopyValidated) {
        written.push_back(f->DestName);
        provenSources.push_back(f->FileID);
        ++validated;
      }
  }
  const int failed = static_cast<int>(files->Count()) - validated;
  const bool autoOpen = FHost->Option("optcbAutoOpenProcessedFiles");
  const bool removeSources = autoOpen && FHost->Option("optcbRemoveSourceFiles");
  if (autoOpen) {
    ReloadWrittenFiles(written, removeSources ? provenSources : std::vector<int32_t>());
    MarkTargetFolderUsed();
  }
  // The check first: its line would hide what the run did.
  PrecheckTargetFolder();
  FHost->ShowMessageLine(Text(ProcessFinishedText(autoOpen, removeSources, validated, failed)), 2, false);
}

void TProcessingPage::ReloadWrittenFiles(const std::vector<std::string>& names,
                                         const std::vector<int32_t>& removedSources) {
  // Only a source whose copy was proven leaves the list; the others stay
  // with their new time and place for another try.
  FHost->RemoveFiles(removedSources);
  QStringList list;
  for (const std::string& name : names) list << Text(name);
  FHost->LoadFiles(list);
}

void TProcessingPage::MarkTargetFolderUsed() {
  FBannerText->setText(QStringLiteral(
      "Just info, you can continue work.\r\nAs selected, the processed files were automatically loaded. Target "
      "folder is now invalid because source files are from the currently selected target folder.\r\nYou can view "
      "properties of the processed files in the other tabs now."));
  // A hover that faded the text out left it in the banner's colour: each
  // banner starts with its text readable, in the colours it first had.
  delete TTextFader::Of(FBannerText);
  FBannerText->setPalette(QPalette());
  FBannerText->setAutoFillBackground(false);
  FBannerCountdown->setText(QStringLiteral("40"));
  pnlNoValidTargetFolderOrange->show();
  FBannerTimer->start();
}

void TProcessingPage::CountDownBanner() {
  const int left = FBannerCountdown->text().toInt() - 1;
  FBannerCountdown->setText(QString::number(left));
  if (left < 1) {
    pnlNoValidTargetFolderOrange->hide();
    FBannerTimer->stop();
    FBannerCountdown->clear();  // the banner shows other notices without a count
  }
}

// ---- naming options ----

void TProcessingPage::optcbCircumventGPbugChange() {
  PrepareProcessList();
  optcbCircumventGPbugRemMP4->setEnabled(optcbCircumventGPbug->isChecked());
}

void TProcessingPage::optcbAddDateToFileNameChange() {
  PrepareProcessList();
  optcbReplaceExistingDateInFileName->setEnabled(optcbAddDateToFileName->isChecked());
}

void TProcessingPage::optcbReplaceExistingDateInFileNameChange() { PrepareProcessList(); }

// ---- revert ----

int TProcessingPage::CountRevertibleFiles() {
  int n = 0;
  if (const TMP4List* files = FHost->LoadedFiles())
    for (const auto& f : *files)
      if (f->HasPRIM && f->MoovIsLast) ++n;
  return n;
}

void TProcessingPage::Revert() {
  if (FHost->FileListBusy() || FGoing) return;  // nor over the copies of a Go not yet done
  const int n = CountRevertibleFiles();
  if (n == 0) return;
  // Never into a source folder.
  if (!PrecheckTargetFolder()) return;
  // Each reverted file gets its own name in the target folder: two of one
  // name (from two folders) would meet in one file, the second over the first.
  std::vector<std::string> revertNames;
  for (const auto& f : *FHost->LoadedFiles())
    if (f->HasPRIM && f->MoovIsLast) revertNames.push_back(BaseName(f->FileName));
  for (bool duplicate : DuplicateNames(revertNames))
    if (duplicate) {
      FHost->ShowMessageLine(QStringLiteral("Two or more files to revert have the same name: nothing reverted."), 1,
                             true);
      return;
    }
  if (!Dialogs::YesNoDialog(window(), QStringLiteral("There are "),
                            QString::number(n) +
                                QStringLiteral(" file(s) that can be reverted to original...\r\n Perform this action?")))
    return;
  // The conflicts of the names the revert writes.
  std::vector<std::string> names;
  for (const auto& f : *FHost->LoadedFiles()) names.push_back(BaseName(f->FileName));
  const int conflicts = CountConflictingNames(FolderFileNames(FTargetFolder), names);
  if (conflicts > 0 &&
      !Dialogs::YesNoDialog(window(), QStringLiteral("Overwriting files in target folder"),
                            QString::number(conflicts) +
                                QStringLiteral(" file(s) will be overwritten in the target folder...\r\n Continue?")))
    return;
  RevertFiles();
}

void TProcessingPage::RevertFiles() {
  ClearProcessLogs();
  IModelHost& model = ModelHost();
  model.ClearStopRequested();  // a stop asked for before the revert does not stop it
  const std::string target = FTargetFolder.toStdString();
  int reverted = 0, failed = 0;
  struct TBusy {
    THost& Host;
    explicit TBusy(THost& host) : Host(host) { Host.SetRevertBusy(true); }
    ~TBusy() { Host.SetRevertBusy(false); }
  } busy(*FHost);
  // No reverted file takes the name of a loaded source's file (one reached
  // through a symbolic link may stand in the target folder).
  TFileIdentitySet sources;
  for (const auto& f : *FHost->LoadedFiles()) sources.Add(f->FileName);
  for (const auto& f : *FHost->LoadedFiles()) {
    f->DestName = target + BaseName(f->FileName);
    std::string reason;
    if (!CheckBeforeWrite(*f, &reason)) {
      ProcessLogError(BaseName(f->FileName) + "     ERROR: not reverted: " + reason);
      return;  // the files after it are not touched either
    }
    if (!f->HasPRIM || !f->MoovIsLast) continue;
    // Esc stops the revert before its next file (the one being copied when
    // it came was stopped and is not written).
    if (model.StopRequested()) {
      ProcessLogSuccess("Reverting stopped by Esc...");
      model.ClearStopRequested();
      break;
    }
    if (sources.Contains(f->DestName)) {
      ProcessLogError(BaseName(f->FileName) + "     ERROR: not reverted: " + kDestinationIsAnotherSource);
      ++failed;
      continue;
    }
    ProcessLogSuccess("Reverting file: " + f->FileName);
    std::string error;
    bool ok = false;
    try {
      ok = WriteBackMP4Copy(*f, &error);  // a failed copy is removed there
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (ok) {
      ++reverted;
    } else {
      ProcessLogError(BaseName(f->FileName) + "     ERROR: not reverted: " + error);
      ++failed;
    }
    QCoreApplication::processEvents();
  }
  ProcessLogSuccess(RevertFinishedText(reverted, failed));
}
