// The processing tab: the target folder and its check, destination names,
// notes and warnings, the queue in sgProcessList, Go, the reload after a
// run, revert; and what the write-all run's host asks of the window.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

#include "model/MP4Writing_Main.h"
#include "model/MediaFile.h"
#include "platform/PathNames.h"
#include "ui/shell/Dialogs.h"
#include "ui/processing/FolderPicker.h"
#include "ui/MainWindow.h"
#include "ui/widgets/MainWindowWidgets.h"
#include "ui/processing/ProcessingLogic.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/shell/WindowHost.h"

namespace {
// CurrentPage() is compared with this index, so that a failed folder check rewrites the folder box
// and blocks Go only while that page is showing.
const int kProcessPage = 3;
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// ---- what the write-all run's host asks of the window ----

void TForm1::SetGoButtonState(bool enabled, const std::string& reason) {
  // The button and the panel with the reason are opposites: enabling Go hides the panel, and the
  // empty reason passed then clears the old text.
  btnGoProcess->setEnabled(enabled);
  pnlShowDisabledGoButtonInfo->setVisible(!enabled);
  memDisabledGoButtonInfo2->setPlainText(Q(reason));
}

void TForm1::ProcessLogSuccess(const std::string& line) { memProcessLogSuccess->appendPlainText(Q(line)); }

void TForm1::ProcessLogError(const std::string& line) {
  memProcessLogErrors->appendPlainText(Q(line));
  // Counts calls, not lines of text. ClearProcessLogs() resets it together with the two logs, so
  // the count and the visible errors start over as one.
  ++FProcessLogErrors;
}

void TForm1::ClearProcessLogs() {
  memProcessLogSuccess->clear();
  memProcessLogErrors->clear();
  FProcessLogErrors = 0;
}

// Row 0 holds the titles, so the walk starts at 1. The status text itself is the marker: a row
// that already shows some other result is left alone, which is why the results of a run must be in
// the grid before this is called.
void TForm1::MarkUnreachedRowsNotWritten() {
  for (int r = 1; r < sgProcessList->RowCount(); ++r)
    if (sgProcessList->Cells(5, r) == QLatin1String(kWriteStatusQueued))
      sgProcessList->SetCells(5, r, QString::fromLatin1(kWriteStatusNotWritten));
}

void TForm1::ClearPhotoView() { Image2->clear(); }

void TForm1::ShowPhotoView(int32_t width, int32_t height, const std::vector<uint8_t>& rgb) {
  // The buffer must hold exactly three bytes per pixel, so 640 by 480 needs 921600. The factors
  // are widened to size_t before multiplying, so that a large picture does not overflow 32 bits.
  // Anything else is dropped and the old picture stays.
  if (width <= 0 || height <= 0 || rgb.size() != size_t(width) * size_t(height) * 3) return;
  // The line length is given because QImage otherwise expects lines padded to four bytes: at width
  // 5 a line here has 15 bytes, not 16. The QImage only borrows the caller's buffer, so it must
  // not be kept beyond this call.
  ShowPhotoView(QImage(rgb.data(), width, height, width * 3, QImage::Format_RGB888));
}

void TForm1::ShowPhotoView(const QImage& image) {
  if (image.isNull()) return;
  // A hidden widget may not have its laid-out size yet. Showing it and activating the layout comes
  // first, because the size read below decides the scaling.
  if (Image2->isHidden()) {
    Image2->show();
    if (QLayout* column = Image2->parentWidget()->layout()) column->activate();
  }
  // Fitted into the view, never enlarged past its own size.
  QPixmap picture = QPixmap::fromImage(image);  // a copy: the bytes are the caller's
  const QSize room = Image2->size();
  // With a view of 800 by 500, a picture of 4000 by 2000 becomes 800 by 400, while one of 300 by
  // 200 is shown as it is. An empty view size skips the scaling, which would otherwise leave no
  // picture.
  if (!room.isEmpty() && (picture.width() > room.width() || picture.height() > room.height()))
    picture = picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  Image2->setPixmap(picture);
  // Paints at once instead of waiting for the event loop, which a long run may not get back to
  // before the next picture.
  Image2->repaint();
}

// Asked before each file of a run. The message queue is pumped once first,
// as long loops do before each item, so that an Esc pressed meanwhile is
// seen: a run of photos pumps nowhere else.
bool TForm1::StopRequested() {
  QCoreApplication::processEvents();
  EscPressed();
  // Reading the flag does not lower it; that is left to ClearStopRequested().
  return FStopRequested;
}

void TForm1::ClearStopRequested() {
  // A request left over from an earlier run would end the next one at its first StopRequested().
  FStopRequested = false;
  FEscPending = false;
}

// Finds the control by its registered name. An unknown name changes nothing, and a control that is
// neither a check box nor an action is passed over.
void TForm1::SetOption(std::string_view controlName, bool value) {
  // A string_view need not end in a zero byte, so its length is passed along.
  const QString name = QString::fromUtf8(controlName.data(), static_cast<qsizetype>(controlName.size()));
  for (const auto& [key, control] : FOptionControls) {
    if (key != name) continue;
    // Qt emits toggled only when the state really changes, so setting a naming option to the value
    // it already has does not rebuild the list.
    if (auto* box = qobject_cast<QCheckBox*>(control)) box->setChecked(value);  // its handler runs
    if (auto* action = qobject_cast<QAction*>(control)) {
      const QSignalBlocker quiet(action);  // menu items set by code run no handler
      action->setChecked(value);
    }
  }
}

// ---- target folder ----

QString TForm1::ChooseTargetFolder() {
  // Stays the result when the dialog is cancelled or yields no path. The caller then sets this
  // text as the target folder; the earlier folder is not kept.
  QString result = QString::fromLatin1(kInvalidFolder);
  if (!FUseCustomSelectDirectoryDialog) {
    QFileDialog SelectDirectoryDialog1(this);
    SelectDirectoryDialog1.setObjectName(QStringLiteral("SelectDirectoryDialog1"));
    SelectDirectoryDialog1.setFileMode(QFileDialog::Directory);
    SelectDirectoryDialog1.setOption(QFileDialog::ShowDirsOnly, true);
    SelectDirectoryDialog1.setDirectory(FTargetFolder);
    if (Dialogs::ExecModal(SelectDirectoryDialog1) == QDialog::Accepted) {
      const QStringList chosen = SelectDirectoryDialog1.selectedFiles();
      QString folder = chosen.isEmpty() ? QString() : chosen.first();
      if (folder.isEmpty()) folder = SelectDirectoryDialog1.directory().absolutePath();
      // Destination names are made by appending a file name directly, so "/media/out" is returned
      // as "/media/out/".
      if (!folder.isEmpty()) result = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    }
    return result;
  }
  TTamskSelectDirectory picker(this);
  QCoreApplication::processEvents();
  picker.setDirectory(FTargetFolder);
  picker.ShowSelectedPath(picker.directory().absolutePath());
  if (Dialogs::ExecModal(picker) == QDialog::Accepted && !picker.SelectedPath().isEmpty())
    result = picker.SelectedPath();
  return result;
}

void TForm1::OnSelectTargetFolderClick() {
  if (FBusyProcessing) return;  // a run writes to the folder it started with
  // The folder has to be set before the list is prepared, as each destination name begins with it.
  SetTargetFolder(ChooseTargetFolder());
  PrepareProcessList();
}

void TForm1::SetTargetFolder(const QString& folder) {
  FTargetFolder = folder;
  // The destination names are the folder text and a file name: a folder
  // given without its closing delimiter (a settings file edited by hand)
  // would put the copies beside it under longer names.
  if (!FTargetFolder.endsWith(QLatin1Char('/')) && QFileInfo(FTargetFolder).isDir())
    FTargetFolder += QLatin1Char('/');
  // The check comes after the delimiter is added, because the source folders it is compared with
  // are written with one too. Text that names no existing folder is left without it.
  FTargetFolderValid = PrecheckTargetFolder();
}

// Besides answering, this stores the result in FTargetFolderValid and updates the folder box and
// the Go button. It is run again before each use, since loading files can turn a good target into
// a source folder.
bool TForm1::PrecheckTargetFolder() {
  DebugLog("Prechecking folder: " + FTargetFolder.toStdString());
  std::vector<std::string> sources;
  // Without a file list there are no source folders to compare with, and the folder is judged by
  // itself.
  if (FFileList)
    for (const auto& f : *FFileList) sources.push_back(FolderOf(f->FileName) + "/");  // as the target folder is written
  FTargetFolderValid = TargetFolderValid(FTargetFolder.toStdString(), sources);
  if (FTargetFolderValid) {
    edtTargetFolder->setText(FTargetFolder);
    edtTargetFolder->setToolTip(FTargetFolder);
    // This also lifts a block set for duplicate names, so PrepareProcessList() has to set that
    // block again after calling here.
    SetGoButtonState(true, "");
  } else if (CurrentPage() == kProcessPage) {
    edtTargetFolder->setText(QStringLiteral("Invalid folder"));
    edtTargetFolder->setToolTip(QStringLiteral("Invalid folder"));
    ShowMessageLine(QStringLiteral("Target same as (one) of source, or other error"), 0, false);
    SetGoButtonState(false, "Button disabled, target folder not valid. Probably same as source folder.");
  }
  return FTargetFolderValid;
}

// ---- destination names, notes and warnings ----

int TForm1::ApplyDateToFileNames() {
  int replacedCount = 0;
  const bool replace = optcbReplaceExistingDateInFileName->isChecked();
  const std::string target = FTargetFolder.toStdString();
  for (const auto& f : *FFileList) {
    // A file whose time was not changed keeps the plain name that PrepareProcessList() gave it.
    if (!f->TimeChanged) continue;
    bool replaced = false;
    // Builds the name anew from the source name and overwrites DestName, so it must run before the
    // GP step, whose renaming would be lost otherwise.
    f->DestName = target + DateFileName(BaseName(f->FileName), f->NewTime, replace, &replaced);
    if (replaced) {
      f->ProcessNotes += kNoteTextDateReplaced;
      // Counts the files where DateFileName() reports a replacement, not all files that were given
      // a dated name.
      ++replacedCount;
    }
  }
  return replacedCount;
}

int TForm1::ApplyGPExtensionWorkaround() {
  if (!optcbCircumventGPbug->isChecked()) return 0;
  int count = 0;
  for (const auto& f : *FFileList) {
    if (f->HasGeotag) continue;
    bool renamed = false;
    // Works on DestName as it stands, so a date added before is kept in the renamed file.
    f->DestName = GPExtensionName(f->DestName, optcbCircumventGPbugRemMP4->isChecked(), &renamed);
    if (renamed) {
      f->ProcessNotes += kNoteTextGPRenamed;
      ++count;
    }
  }
  return count;
}

namespace {
// The names of the files directly in a folder (no hidden files: the copies
// in the making are hidden).
std::vector<std::string> FolderFileNames(const QString& folder) {
  std::vector<std::string> out;
  // QDir treats an empty path as the working directory, whose files would then be taken for those
  // of the target.
  if (folder.isEmpty() || folder == QLatin1String(kInvalidFolder)) return out;
  for (const QString& name : QDir(folder).entryList(QDir::Files)) out.push_back(name.toStdString());
  return out;
}
}  // namespace

// The folder listing has bare names, so the folder part is cut off each DestName before comparing.
// DestName must be final by then, which means after the date and GP steps.
int TForm1::CountConflictingTargetFiles() {
  std::vector<std::string> dest;
  if (FFileList)
    for (const auto& f : *FFileList) dest.push_back(BaseName(f->DestName));
  return CountConflictingNames(FolderFileNames(FTargetFolder), dest);
}

int TForm1::CountTargetFolderFiles() { return static_cast<int>(FolderFileNames(FTargetFolder).size()); }

void TForm1::AddProcessWarning(int count, const QString& text) {
  // Zero means there is nothing to report and adds no row. Plain information, such as the line
  // with the target folder, passes -1 to get through.
  if (count == 0) return;
  const int row = sgProcessWarnings->RowCount();
  sgProcessWarnings->InsertRowAt(row);
  sgProcessWarnings->SetCellText(0, row, ProcessWarningCountText(count));
  sgProcessWarnings->SetCells(1, row, text);
}

void TForm1::PrepareProcessList() {
  // The names of a running write stay as they are (the watch and the naming
  // options can fire while it pumps the queue).
  if (FBusyProcessing) return;
  std::vector<TProcessNote> notes = InitialProcessNotes();
  PrecheckTargetFolder();
  sgProcessWarnings->SetColCount(2);
  // Shrinking the grid to its title row drops the warnings of the previous call.
  sgProcessWarnings->SetRowCount(1);
  sgProcessWarnings->SetCells(0, 0, QStringLiteral("Count"));
  sgProcessWarnings->SetCells(1, 0, QStringLiteral("Notes and warnings"));
  // Lowered before the early return below, so that an emptied list does not keep the block of an
  // earlier one.
  FDuplicateDestNames = false;
  if (!FFileList) {
    FillProcessGrid();
    return;
  }
  const std::string target = FTargetFolder.toStdString();
  for (const auto& f : *FFileList) {
    // The steps below append to the notes, so without this a second call would show each note
    // twice.
    f->ProcessNotes.clear();
    f->DestName = target + BaseName(f->FileName);
  }
  // The order is plain name, then date, then GP renaming, each starting from what the one before
  // left in DestName. These two counts come from the return values.
  if (optcbAddDateToFileName->isChecked()) notes[kNoteDateReplaced].Count = ApplyDateToFileNames();
  notes[kNoteGPRenamed].Count = ApplyGPExtensionWorkaround();
  for (const auto& f : *FFileList) {
    if (!f->TimeTub.GetTime(5).Valid && !f->TimeChanged) f->ProcessNotes += kNoteTextOnlyUTC;
    if (f->IsMP4 && !f->SizeMatches) f->ProcessNotes += kNoteTextTruncated;
    if (!f->Geotag.Valid && f->GeotagTub.Chosen.Valid) f->ProcessNotes += kNoteTextGeotagRemoved;
  }
  // Two copies of one run never meet under one name.
  std::vector<std::string> destNames;
  for (const auto& f : *FFileList) destNames.push_back(BaseName(f->DestName));
  // The names were collected in list order, so entry i of the answer belongs to file i.
  const std::vector<bool> duplicate = DuplicateNames(destNames);
  for (size_t i = 0; i < duplicate.size(); ++i)
    if (duplicate[i]) (*FFileList)[i].ProcessNotes += kNoteTextDuplicateName;
  // These four are counted by searching the notes for the text in the table, so a note text and
  // its table entry must change together. The date and GP notes were counted above; adding them
  // here would count them twice. The loop has to follow the marking of duplicates.
  for (size_t n : {kNoteOnlyUTC, kNoteGeotagRemoved, kNoteTruncated, kNoteDuplicateNames})
    for (const auto& f : *FFileList)
      if (ContainsIgnoringAsciiCase(f->ProcessNotes, notes[n].Note)) ++notes[n].Count;
  // Taken last, from the finished names: a date or a new extension can create a conflict or remove
  // one.
  notes[kNoteConflicts].Count = CountConflictingTargetFiles();

  AddProcessWarning(-1, (FTargetFolderValid ? QStringLiteral("Target folder is: ")
                                            : QStringLiteral("NON-VALID target folder: ")) + FTargetFolder);
  if (FTargetFolderValid && CountTargetFolderFiles() > 0)
    AddProcessWarning(-1, notes[kNoteConflicts].Count == 0
                              ? QStringLiteral("Target folder is not empty, but there are no conflicting file names..")
                              : QStringLiteral("Target folder is not empty, and some files have same name."));
  for (size_t n : ProcessNoteOrder()) AddProcessWarning(notes[n].Count, Q(notes[n].Explanation));
  sgProcessWarnings->resizeColumnsToContents();
  FillProcessGrid();
  FDuplicateDestNames = notes[kNoteDuplicateNames].Count > 0;
  // Has to come after PrecheckTargetFolder(), which enables Go for a valid folder. With an invalid
  // folder the reason shown there is left in place.
  if (FDuplicateDestNames && FTargetFolderValid)
    SetGoButtonState(false, "Button disabled, two or more files would get the same name in the target folder.");
}

void TForm1::FillProcessGrid() {
  sgProcessList->SetColCount(6);
  // One row more than there are files, for the titles: three files give four rows.
  sgProcessList->RefillRows(FFileList ? static_cast<int>(FFileList->Count()) + 1 : 1);
  const char* titles[] = {"#", "Destination File Name", "New Time", "Auto-or-New Geotag", "Process note",
                          "Write Status"};
  for (int c = 0; c < 6; ++c) sgProcessList->SetCells(c, 0, QString::fromLatin1(titles[c]));
  if (!FFileList) return;
  // The menu action may be absent, in which case the times are written without separators.
  const bool separators = optmiDatesSeparators && optmiDatesSeparators->isChecked();
  int currentRow = -1;
  int row = 0;
  for (const auto& f : *FFileList) {
    ++row;
    sgProcessList->SetCells(0, row, QString::number(f->FileID));
    sgProcessList->SetCellText(1, row, BaseName(f->DestName));
    sgProcessList->SetCellText(2, row, VideoTimeToText(f->NewTime, separators, true));
    sgProcessList->SetCellText(3, row, GeotagToISO6709(f->Geotag, false));
    sgProcessList->SetCellText(4, row, f->ProcessNotes);
    // Each refill sets all rows back to queued and wipes the results of an earlier run.
    // MarkUnreachedRowsNotWritten() relies on this exact text.
    sgProcessList->SetCells(5, row, QString::fromLatin1(kWriteStatusQueued));
    if (f.get() == FCurrentFile) currentRow = row;
  }
  for (int c = 1; c < 6; ++c) sgProcessList->AutoSizeColumn(c);
  // The grid counts its title row and the table does not, so the file in grid row 3 is selected as
  // table row 2. If the current file is not in the list, nothing is selected.
  if (currentRow > 0) sgProcessList->selectRow(currentRow - 1);  // table row of grid row
}

// ---- watch of the target folder ----

void TForm1::ttCheckDeletedFilesTargetFolderTimer() {
  if (!QFileInfo(FTargetFolder).isDir()) return;
  const int n = CountTargetFolderFiles();
  // Only a falling count rebuilds the list: from 5 files to 3 does, from 3 to 5 merely updates the
  // stored number. One file deleted and another added between two ticks leave the count equal and
  // go unnoticed.
  if (FTargetFileCount > n && !FBusyProcessing) {
    PrepareProcessList();
    DebugLog("deleted in ttCheckDeletedFilesTargetFolderTimer");
  }
  FTargetFileCount = n;
}

// ---- Go ----

void TForm1::btnGoProcessDeltaTClick() {
  // The folder is checked again at the click, because on other pages a failed check does not
  // disable the button.
  if (!FFileList || !PrecheckTargetFolder()) return;
  if (FFileList->Empty()) {
    ShowMessageLine(QStringLiteral("No files to process.."), 1, true);
    return;
  }
  // The names from the files as they stand now.
  PrepareProcessList();
  // Preparing the list has just set both flags anew, so they speak for the names that are about to
  // be written.
  if (FDuplicateDestNames || !FTargetFolderValid) return;
  const int conflicts = CountConflictingTargetFiles();
  if (conflicts > 0 &&
      !Dialogs::YesNoDialog(this, QStringLiteral("Overwriting files in target folder"),
                            QString::number(conflicts) +
                                QStringLiteral(" file(s) will be overwritten in the target folder...\r\n Continue?")))
    return;
  // Clears the proofs of an earlier run; otherwise a file not reached this time would count as
  // written and its source could leave the list.
  for (const auto& f : *FFileList) f->CopyValidated = false;
  ProcessAllFiles();
  FHost->Flush();  // what the run's host still holds, before the rows it did not reach are marked
  MarkUnreachedRowsNotWritten();
  QCoreApplication::processEvents();
  // Names and IDs are copied out before the reload, which changes the file list they come from.
  std::vector<std::string> written;
  std::vector<int32_t> provenSources;
  int validated = 0;
  for (const auto& f : *FFileList)
    if (f->CopyValidated) {
      written.push_back(f->DestName);
      provenSources.push_back(f->FileID);
      ++validated;
    }
  // Everything not validated counts as failed, also files a stopped run never reached: with 10
  // files and 6 validated this is 4. It must be computed before the reload changes the number of
  // files.
  const int failed = static_cast<int>(FFileList->Count()) - validated;
  const bool autoOpen = Option("optcbAutoOpenProcessedFiles");
  // Sources leave the list only when the copies are opened in their place; without automatic
  // opening the second option has no effect.
  const bool removeSources = autoOpen && Option("optcbRemoveSourceFiles");
  if (autoOpen) {
    ReloadWrittenFiles(written, removeSources ? provenSources : std::vector<int32_t>());
    MarkTargetFolderUsed();
  }
  // The check first: its line would hide what the run did.
  PrecheckTargetFolder();
  ShowMessageLine(Q(ProcessFinishedText(autoOpen, removeSources, validated, failed)), 2, false);
}

void TForm1::ReloadWrittenFiles(const std::vector<std::string>& names, const std::vector<int32_t>& removedSources) {
  // Only a source whose copy was proven leaves the list; the others stay
  // with their new time and place for another try.
  RemoveFilesByID(removedSources);
  QStringList list;
  for (const std::string& name : names) list << QString::fromStdString(name);
  LoadFiles(list);
}

void TForm1::MarkTargetFolderUsed() {
  Label3->setText(QStringLiteral(
      "Just info, you can continue work.\r\nAs selected, the processed files were automatically loaded. Target "
      "folder is now invalid because source files are from the currently selected target folder.\r\nYou can view "
      "properties of the processed files in the other tabs now."));
  // The label is the counter itself, read back and lowered at each tick, so the banner closes on
  // the fortieth.
  Label10->setText(QStringLiteral("40"));
  pnlNoValidTargetFolderOrange->show();
  tmrOpenProcessedFilesTimer->start();
}

void TForm1::tmrOpenProcessedFilesTimerTimer() {
  // Text that is not a number reads as 0, which gives -1 here and closes the banner at this tick.
  const int left = Label10->text().toInt() - 1;
  Label10->setText(QString::number(left));
  if (left < 1) {
    pnlNoValidTargetFolderOrange->hide();
    tmrOpenProcessedFilesTimer->stop();
    Label10->clear();  // the banner shows other notices without a count
  }
}

void TForm1::ShowSavedInfoBanner(const TMP4File& file) {
  for (TPanel* banner : {Panel104, Panel105, Panel106, Panel107}) banner->setVisible(file.CopyValidated);
}

// ---- naming options ----

void TForm1::optcbCircumventGPbugChange() {
  // During a run this call returns at once and the names stay; the dependent box below is still
  // switched to match.
  PrepareProcessList();
  optcbCircumventGPbugRemMP4->setEnabled(optcbCircumventGPbug->isChecked());
}

void TForm1::optcbAddDateToFileNameChange() {
  PrepareProcessList();
  optcbReplaceExistingDateInFileName->setEnabled(optcbAddDateToFileName->isChecked());
}

void TForm1::optcbReplaceExistingDateInFileNameChange() { PrepareProcessList(); }

// ---- revert ----

int TForm1::CountRevertibleFiles() {
  int n = 0;
  if (FFileList)
    for (const auto& f : *FFileList)
      if (f->HasPRIM && f->MoovIsLast) ++n;
  return n;
}

void TForm1::Button4aClick() {
  if (FBusyProcessing) return;
  const int n = CountRevertibleFiles();
  // Also covers a missing file list, for which the count is 0; the code below uses the list
  // without asking again.
  if (n == 0) return;
  // Never into a source folder.
  if (!PrecheckTargetFolder()) return;
  if (!Dialogs::YesNoDialog(this, QStringLiteral("There are "),
                            QString::number(n) +
                                QStringLiteral(" file(s) that can be reverted to original...\r\n Perform this action?")))
    return;
  // The conflicts of the names the revert writes.
  std::vector<std::string> names;
  // A revert writes under the plain source names, so DestName, which may carry a date or a changed
  // extension, would give the wrong conflicts.
  for (const auto& f : *FFileList) names.push_back(BaseName(f->FileName));
  const int conflicts = CountConflictingNames(FolderFileNames(FTargetFolder), names);
  if (conflicts > 0 &&
      !Dialogs::YesNoDialog(this, QStringLiteral("Overwriting files in target folder"),
                            QString::number(conflicts) +
                                QStringLiteral(" file(s) will be overwritten in the target folder...\r\n Continue?")))
    return;
  RevertFiles();
}

void TForm1::RevertFiles() {
  ClearProcessLogs();
  const std::string target = FTargetFolder.toStdString();
  int reverted = 0, failed = 0;
  // Raises the busy flag and lowers it on every way out, including the early return and an
  // exception. While it is up, the folder watch and the naming options cannot rebuild the names
  // when events are pumped below.
  struct TBusy {
    bool& Flag;
    explicit TBusy(bool& flag) : Flag(flag) { Flag = true; }
    ~TBusy() { Flag = false; }
  } busy(FBusyProcessing);
  for (const auto& f : *FFileList) {
    // Replaces the name prepared for a normal run, since the reverted copy goes by the source's
    // own name.
    f->DestName = target + BaseName(f->FileName);
    std::string reason;
    if (!CheckBeforeWrite(*f, &reason)) {
      ProcessLogError(BaseName(f->FileName) + "     ERROR: not reverted: " + reason);
      // Leaves without the closing summary; the files reverted before this one stay reverted.
      return;  // the files after it are not touched either
    }
    if (!f->HasPRIM || !f->MoovIsLast) continue;
    ProcessLogSuccess("Reverting file: " + f->FileName);
    std::string error;
    bool ok = false;
    // An exception is turned into an ordinary failure of this one file, so the loop goes on to the
    // next.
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
    // Lets the window show the new log lines between files; handlers that run here find the busy
    // flag raised.
    QCoreApplication::processEvents();
  }
  // Files that could not be reverted by their structure were skipped and appear in neither number.
  ProcessLogSuccess(RevertFinishedText(reverted, failed));
}

// ---- wiring ----

void TForm1::ConnectProcessingHandlers() {
  // To be called once: Qt keeps repeated connections, and each click would then run its handler
  // twice.
  connect(btnSelectTargetFolder, &QToolButton::clicked, this, &TForm1::OnSelectTargetFolderClick);
  connect(btnGoProcess, &QToolButton::clicked, this, &TForm1::btnGoProcessDeltaTClick);
  connect(btnRevertFiles, &QToolButton::clicked, this, &TForm1::Button4aClick);
  connect(optcbCircumventGPbug, &QCheckBox::toggled, this, &TForm1::optcbCircumventGPbugChange);
  // Shares the handler of the main GP option, as both change the resulting names. The signal is
  // toggled rather than clicked, so a change made through SetOption() rebuilds the list as well.
  connect(optcbCircumventGPbugRemMP4, &QCheckBox::toggled, this, &TForm1::optcbCircumventGPbugChange);
  connect(optcbAddDateToFileName, &QCheckBox::toggled, this, &TForm1::optcbAddDateToFileNameChange);
  connect(optcbReplaceExistingDateInFileName, &QCheckBox::toggled, this,
          &TForm1::optcbReplaceExistingDateInFileNameChange);
  connect(ttCheckDeletedFilesTargetFolder, &QTimer::timeout, this, &TForm1::ttCheckDeletedFilesTargetFolderTimer);
  connect(tmrOpenProcessedFilesTimer, &QTimer::timeout, this, &TForm1::tmrOpenProcessedFilesTimerTimer);
}
