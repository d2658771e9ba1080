// The window's hold on the loaded files: choosing and loading them, the
// current file, the selection kept in step across the file grids, removal
// with renumbering, the order that follows a sorted grid, and the watch
// for files deleted on disk.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cfenv>
#include <map>
#include <unordered_set>

#include "model/MediaFile.h"
#include "platform/RuntimeText.h"
#include "ui/widgets/CheckBoxHeader.h"
#include "ui/shell/ColumnConfigurator.h"
#include "ui/shell/Dialogs.h"
#include "ui/shell/WindowHost.h"
#include "ui/FileListLogic.h"
#include "ui/widgets/GridSortCompare.h"
#include "ui/MainWindow.h"
#include "ui/shell/MainMenu.h"
#include "ui/boxes/BoxesPage.h"
#include "ui/locations/LocationsPage.h"
#include "ui/metadata/MetadataPage.h"
#include "ui/processing/ProcessingPage.h"
#include "ui/dates/DatesPage.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/viewer/GeneralInfoGrid.h"
#include "ui/viewer/Preview.h"
#include "ui/widgets/ModelTexts.h"

namespace {

// The least time between two pumps of the message queue while files load:
// often enough that an Esc or a close stops the load soon, seldom enough that
// a small file's load does not wait for the queue.
constexpr int kLoadPumpInterval = 10;  // ms

}  // namespace

// Key releases of a file grid go to the window's grid key handler; a close
// of the window during a load stops the load first and closes after it.
class TForm1::TFileListWatch : public QObject {
 public:
  explicit TFileListWatch(TForm1* form) : QObject(form), FForm(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close && watched == FForm && FForm->FLoadingFiles) {
      FForm->FCloseAfterLoad = true;
      FForm->FormKeyUp(Qt::Key_Escape);  // the load stops before its next file
      event->ignore();
      return true;
    }
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      auto* grid = qobject_cast<TStringGrid*>(watched);
      if (grid) {
        // A grid without focus drops its selection down to the row of its
        // cursor, shown in a dull colour: the current file stays marked, and
        // what acts on the selected rows (a location applied from the editor
        // the user went to) acts on that file.
        QPalette p = grid->palette();
        if (event->type() == QEvent::FocusIn) {
          p.setColor(QPalette::Highlight, QApplication::palette().color(QPalette::Highlight));
        } else {
          const QModelIndex cursor = grid->currentIndex();
          if (cursor.isValid())
            grid->selectionModel()->select(cursor, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
          else
            grid->clearSelection();
          p.setColor(QPalette::Highlight, QColor(0x55, 0x66, 0x77));
        }
        grid->setPalette(p);
      }
    }
    if (event->type() == QEvent::KeyRelease) {
      auto* key = static_cast<QKeyEvent*>(event);
      auto* grid = qobject_cast<TStringGrid*>(watched);
      if (grid && !key->isAutoRepeat()) FForm->WorkGridKeyUp(grid, key->key(), key->modifiers());
    }
    return false;
  }

 private:
  TForm1* FForm;
};

// Column tags of the file grids other than sgMain (whose tags come from its column table).
int TForm1::FileGridColumnTag(const TStringGrid* grid, int column) const {
  static constexpr int kDates[] = {1, 0, 2, 2, 3, 2, 0, 0};
  static constexpr int kGeotag[] = {1, 0, 0, 1, 1, 0};
  static constexpr int kProcess[] = {1, 0, 2, 2, 0, 0};
  auto pick = [column](const auto& tags) {
    return column >= 0 && column < static_cast<int>(std::size(tags)) ? tags[column] : -1;
  };
  if (grid == sgMain) return TMainGridConfigurator::ColumnTag(*grid, column);
  if (grid == DatesPage()->DatesGrid()) return pick(kDates);
  if (grid == LocationsPage()->FileGrid()) return pick(kGeotag);
  if (grid == ProcessingPage()->ProcessGrid()) return pick(kProcess);
  return -1;
}

void TForm1::ConnectFileList() {
  auto* watch = new TFileListWatch(this);
  installEventFilter(watch);
  connect(FMainMenu, &TMainMenu::OpenFilesChosen, this, &TForm1::OpenFilesFromMenu);
  connect(ttCheckDeletedFiles, &QTimer::timeout, this, &TForm1::ttCheckDeletedFilesTimer);
  connect(this, &TForm1::FileListChanged, this, [this] { ++FFileListChanges; });
  for (TStringGrid* g : {sgMain, FDatesPage->DatesGrid(), FLocationsPage->FileGrid(), FProcessingPage->ProcessGrid()}) {
    if (!g) continue;
    g->installEventFilter(watch);
    // Mouse up, not a click: a drag over rows ends on the file it makes current.
    connect(g, &TStringGrid::mouseReleased, this,
            [this, g](Qt::KeyboardModifiers modifiers) { GeneralGridMouseUp(g, modifiers); });
  }
  // On the pages past the locations the main grid stays at its first column.
  connect(sgMain->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    const int page = CurrentPage();
    if (value != 0 && page >= 2 && page <= 5) sgMain->horizontalScrollBar()->setValue(0);
  });
  for (TStringGrid* g : {sgMain, FDatesPage->DatesGrid(), FLocationsPage->FileGrid(), FProcessingPage->ProcessGrid()}) {
    if (!g) continue;
    g->horizontalHeader()->setSectionsClickable(true);
    connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, g](int column) { GeneralSGHeaderClickToResortG_MP4List(g, column); });
  }
}

// ---- choosing and loading ----

void TForm1::OpenFilesFromMenu() {
  if (FileListBusy()) return;
  QStringList list;
  if (QApplication::keyboardModifiers() & Qt::ShiftModifier)
    CollectExeFolderFiles(list);
  else
    CollectDialogFiles(list);
  if (!list.isEmpty()) LoadFiles(list);
}

void TForm1::CollectExeFolderFiles(QStringList& list) {
  QString folder = QStringLiteral("e:/manual-example/");
  if (!QFileInfo(folder).isDir()) folder = QCoreApplication::applicationDirPath() + QLatin1Char('/');
  // Name order, not the order the directory happens to hold its entries in.
  QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  for (const QString& name : names)
    if (FileListNames::IsMediaName(name.toStdString())) list << folder + name;
  if (list.isEmpty())
    Dialogs::ShowMessage(this, QStringLiteral("You have pressed Shift while pressing the Open Files function.A debug "
                                              "gimmick to fast open readible files in the exe directory"));
}

void TForm1::CollectDialogFiles(QStringList& list) {
  // Floating-point exceptions stay masked while the dialog runs.
  std::fenv_t env;
  std::feholdexcept(&env);
  QFileDialog dialog(this);
  dialog.setObjectName(QStringLiteral("OpenDialog1"));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setNameFilter(Text(FileListNames::OpenDialogFilter()));
  const bool ok = Dialogs::ExecModal(dialog) == QDialog::Accepted;
  std::fesetenv(&env);
  if (!ok) return;
  for (const QString& name : dialog.selectedFiles()) {
    if (QFileInfo::exists(name))
      list << name;
    else
      DebugLog("file no exist " + name.toStdString());
  }
}

void TForm1::LoadFiles(const QStringList& names) {
  if (!FFileList) return;
  if (FileListBusy()) return;  // one run at a time
  // A stop request lives only while the work it stops runs: an Esc from
  // before (one that closed a dialog, say) is not meant for this load, and
  // the one that stops it is spent when it ends.
  ClearStopRequested();
  FLoadingFiles = true;
  StartPacedPaints();
  emit FileListChanged();
  ProgressBar1->setMaximum(static_cast<int>(names.size()));
  QStringList leftOut;  // files that could not be read, with the reason
  // The names in the list, looked up in one step per file (the list itself
  // is searched from its start).
  std::unordered_set<std::string> loaded;
  for (const auto& f : *FFileList) loaded.insert(f->FileName);
  // The status bar and the progress bar show the file being loaded whenever
  // the queue is pumped (nothing can see them in between).
  FLoadSincePump.invalidate();
  QStringList uncopyable;  // box files loaded without what a copy is made of
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    const std::string name = names[i].toStdString();
    if (loaded.count(name) != 0) continue;
    if (EscPressed()) break;
    if (LoadPumpDue()) {
      StatusBar1Panel1->setText(QStringLiteral("Filename: ") + QFileInfo(names[i]).fileName());
      StatusBar1Panel0->setText(QStringLiteral("Count: ") + QString::number(i));
      ProgressBar1->setValue(i);
      PumpLoad();
    }
    auto file = std::make_unique<TMP4File>();
    std::string failure;
    if (!file->LoadFile(name, &failure)) {
      leftOut << Text(failure);
      continue;
    }
    if (file->IsMP4 && (!file->HasMoovAndMdat || !file->SizeMatches))
      uncopyable << QFileInfo(names[i]).fileName();
    const auto index = static_cast<int32_t>(FFileList->Count());
    loaded.insert(file->FileName);
    FFileList->Add(std::move(file)).FileID = index;
  }
  FLoadingFiles = false;
  ReleaseHeldPaint();
  if (FHost) FHost->Flush();  // the model's debug-log lines held during the load
  ClearStopRequested();
  QStringList notes;
  if (!leftOut.isEmpty()) notes << QStringLiteral("Not loaded: ") + leftOut.join(QStringLiteral("\nNot loaded: "));
  // Said now, not first at Go: such a file is shown but no copy of it can be written.
  if (!uncopyable.isEmpty())
    notes << QStringLiteral("Loaded, but no copy can be written (no moov and mdat box, or the file size does not "
                            "match its boxes): ") +
                 uncopyable.join(QStringLiteral(", "));
  if (!notes.isEmpty()) ShowMessageLine(notes.join(QLatin1Char('\n')), 0, true);
  ProgressBar1->setValue(0);
  StatusBar1Panel1->clear();
  StatusBar1Panel0->clear();
  if (FTimeSourceHeader) FTimeSourceHeader->SetChecked(3);
  FHoldRefresh = true;  // the header change's refresh is the one that follows
  FDatesPage->RestartAtRootSource(kTimeHeader);
  FHoldRefresh = false;
  RefreshCurrentTab();
  SetCurrentFile(0);
  // The grids were filled for the file current before; they go to the new one.
  SyncGridSelections(nullptr);
  QCoreApplication::processEvents();
  if (FCloseAfterLoad) {
    FCloseAfterLoad = false;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  }
}

bool TForm1::LoadPumpDue() const {
  return FLoadingFiles && (!FLoadSincePump.isValid() || FLoadSincePump.elapsed() >= kLoadPumpInterval);
}

void TForm1::PumpLoad() {
  QCoreApplication::processEvents();
  FLoadSincePump.start();
}

// ---- the current file and the id helpers ----

TMP4File* TForm1::FindFileByID(int32_t id) const { return FFileList ? FFileList->FindByID(id) : nullptr; }

void TForm1::SetCurrentFile(int32_t id) {
  TMP4File* file = FindFileByID(id);
  if (!file) {
    // No file of that id: none is current, and every view lets go of the one it showed.
    if (!FCurrentFile) return;
    FCurrentFile = nullptr;
    RefreshFileViews();
    setWindowTitle(FVersionText);
    return;
  }
  FCurrentFile = file;
  RefreshFileViews();
  QCoreApplication::processEvents();
  if (!FCurrentFile) return;  // removed meanwhile
  FPreview->StartPreviewDelayed();
  setWindowTitle(FVersionText + QStringLiteral("   --  ") + Text(FCurrentFile->FileName));
}

int32_t TForm1::CurrentFileID() const { return FCurrentFile ? FCurrentFile->FileID : -1; }

bool TForm1::FileListBusy() const {
  return FLoadingFiles || FRemovingFiles || FBusyProcessing || FWritingAll ||
         (FProcessingPage && FProcessingPage->HoldsRunMarks());
}

void TForm1::SelectCurrentFileRow(TStringGrid* grid, int column) {
  if (grid) grid->SelectRowOfID(CurrentFileID(), column);
}

// ---- selection ----

void TForm1::GeneralGridMouseUp(TStringGrid* grid, Qt::KeyboardModifiers modifiers) {
  if ((modifiers & Qt::ControlModifier) && grid == FDatesPage->DatesGrid()) {
    // The new reference fills the grids anew, which puts the cursor back on
    // the file current before: the grid gets back the rows the click left,
    // so that the clicked file becomes current as at any click.
    const TStringGrid::TRowChoice clicked = grid->RowChoice();
    FDatesPage->UseSelectedRowAsReference();
    if (clicked.CurrentID >= 0 && grid->CurrentRowID() != clicked.CurrentID) grid->RestoreRowChoice(clicked);
  }
  HandleFileGridClick(grid->currentColumn(), grid->currentRow() + 1, grid);
}

void TForm1::WorkGridKeyUp(TStringGrid* grid, int key, Qt::KeyboardModifiers modifiers) {
  if (FRemovingFiles) return;
  // The pump may fill the grids anew (the first preview takes the player
  // through the parking page and back), and a fill puts the cursor back on
  // the current file, which would undo the key. While the list and the
  // current file stay as they were, the grid gets back the rows the key left.
  const TStringGrid::TRowChoice keyed = grid->RowChoice();
  const unsigned listChanges = FFileListChanges;
  const TMP4File* current = FCurrentFile;
  QCoreApplication::processEvents();
  if (listChanges == FFileListChanges && current == FCurrentFile && keyed.CurrentID >= 0 &&
      grid->CurrentRowID() != keyed.CurrentID)
    grid->RestoreRowChoice(keyed);
  if (key == Qt::Key_Delete) RemoveSelectedFilesKeepingCursorRow(grid);
  if (key == Qt::Key_A && (modifiers & Qt::ControlModifier)) SelectAllGridRows(grid);
  HandleFileGridClick(grid->currentColumn(), grid->currentRow() + 1, grid);
  QCoreApplication::processEvents();
}

// The cursor keeps its row as far as the shorter list reaches: the file that
// moved up into it (or the last one) becomes current, as a click on it makes
// it, in every grid.
void TForm1::RemoveSelectedFilesKeepingCursorRow(TStringGrid* grid) {
  const int row = grid->currentRow() + 1;  // grid row
  RemoveSelectedFiles(grid);
  if (FCurrentFile || row < 1 || grid->RowCount() < 2) return;
  const int id = grid->RowID(std::min(row, grid->RowCount() - 1));
  if (id < 0) return;
  SetCurrentFile(id);
  SyncGridSelections(nullptr);
}

void TForm1::SelectAllGridRows(TStringGrid* grid) {
  if (grid->RowCount() < 2 || grid->ColCount() < 1) return;
  const QAbstractItemModel* cells = grid->model();
  grid->selectionModel()->select(
      QItemSelection(cells->index(0, 0), cells->index(grid->RowCount() - 2, grid->ColCount() - 1)),
      QItemSelectionModel::Select);
}

void TForm1::HandleFileGridClick(int col, int row, TStringGrid* grid) {
  if (grid == FLocationsPage->FileGrid()) FLocationsPage->TakeClickedLocation(col, row);
  SelectFileByGridRow(grid, row);
}

void TForm1::SelectFileByGridRow(TStringGrid* grid, int row) {
  if (!grid || row < 1) return;
  const int id = grid->RowID(row);
  if (id < 0) return;
  if (FCurrentFile && FCurrentFile->FileID == id) return;
  SetCurrentFile(id);
  SyncGridSelections(grid);
  QCoreApplication::processEvents();
}

void TForm1::SyncGridSelections(TStringGrid* sender) {
  if (!FCurrentFile) return;
  for (TStringGrid* g : {sgMain, FDatesPage->DatesGrid(), FLocationsPage->FileGrid(), FProcessingPage->ProcessGrid()})
    if (g && g != sender) SelectCurrentFileRow(g);
}

// ---- removal ----

void TForm1::RemoveSelectedFiles(TStringGrid* grid) {
  if (FileListBusy()) return;
  FRemovingFiles = true;
  std::vector<int32_t> ids;
  for (int32_t id : grid->SelectedRowIDs())
    if (id >= 0) ids.push_back(id);
  RemoveFilesByID(ids);
  FRemovingFiles = false;
}

void TForm1::RemoveAllFiles() {
  if (!FFileList) return;
  std::vector<int32_t> ids;
  for (const auto& f : *FFileList) ids.push_back(f->FileID);
  const bool was = FRemovingFiles;
  FRemovingFiles = true;
  try {
    StopPreviewForRemovedFile();
    RemoveFilesByID(ids);
  } catch (...) {
    FRemovingFiles = was;
    throw;
  }
  FRemovingFiles = was;
}

void TForm1::RemoveMissingFiles() {
  if (!FFileList) return;
  std::vector<int32_t> ids;
  for (const auto& f : *FFileList)
    if (!QFileInfo::exists(Text(f->FileName))) ids.push_back(f->FileID);
  RemoveFilesByID(ids);
}

void TForm1::RemoveFilesByID(const std::vector<int32_t>& ids) {
  if (ids.empty() || !FFileList) return;
  // The ids name the files as they are numbered now: while the queue runs
  // within (the player's stop, the refresh) the list is busy, so that no
  // other removal numbers it anew under them. Every road here holds it: the
  // grids' Delete, the watch and the reload of a run's copies.
  const QScopedValueRollback<bool> removing(FRemovingFiles, true);
  if (FCurrentFile && std::find(ids.begin(), ids.end(), FCurrentFile->FileID) != ids.end())
    StopPreviewForRemovedFile();
  // The box views let go of the list before any file goes: the file they
  // show need not be the current one.
  emit FileListChanged();
  // The list is changed without pumping the queue in between, so that no
  // handler sees it half done. One pass over it keeps the files that stay in
  // their order: a Delete of thousands of rows costs no walk over the list
  // per row.
  const TMP4File* reference = FindFileByID(FDatesPage->ReferenceFileID());
  bool referenceRemoved = !reference;
  const std::unordered_set<int32_t> removed(ids.begin(), ids.end());
  std::vector<std::unique_ptr<TMP4File>> kept;
  kept.reserve(FFileList->Count());
  for (auto& f : FFileList->Items) {
    if (removed.count(f->FileID) == 0) {
      kept.push_back(std::move(f));
      continue;
    }
    if (f.get() == reference) {
      referenceRemoved = true;
      reference = nullptr;
    }
    if (f.get() == FCurrentFile) FCurrentFile = nullptr;
  }
  FFileList->Items = std::move(kept);  // the removed files go with the old list
  std::map<int32_t, int32_t> newIDs;  // of the files that stay
  for (size_t i = 0; i < FFileList->Count(); ++i) {
    TMP4File& f = (*FFileList)[i];
    if (&f == reference) FDatesPage->RenumberReference(static_cast<int32_t>(i));
    newIDs[f.FileID] = static_cast<int32_t>(i);
    f.FileID = static_cast<int32_t>(i);
  }
  // The grids' rows name their files by the numbers: they follow, so that
  // what stays selected (or is clicked before the refill) is the same file.
  for (TStringGrid* g : {sgMain, FDatesPage->DatesGrid(), FLocationsPage->FileGrid(), FProcessingPage->ProcessGrid()})
    if (g) g->FollowRenumberedRows(newIDs);
  // The box search results name files by their numbers too.
  FBoxesPage->FollowRenumberedFiles(newIDs);
  if (referenceRemoved) FDatesPage->OnReferenceRemoved();
  QCoreApplication::processEvents();
  RefreshCurrentTab();
}

void TForm1::StopPreviewForRemovedFile() {
  if (!FCurrentFile) return;
  FPreview->StopForRemoval();
  QCoreApplication::processEvents();
  FCurrentFile = nullptr;
  setWindowTitle(FVersionText + QStringLiteral("   --  "));
  FMetadataPage->ClearMetadataGrids();
  FGeneralInfo->Clear();
  RefreshFileViews();
}

void TForm1::ttCheckDeletedFilesTimer() {
  if (FileListBusy()) return;  // waits for the next tick
  RemoveMissingFiles();
}

// ---- order ----

void TForm1::GeneralSGHeaderClickToResortG_MP4List(TStringGrid* grid, int column) {
  if (FileListBusy() || !grid || grid->RowCount() < 3) return;
  QHeaderView* header = grid->horizontalHeader();
  const bool descending = grid->property("veltranoSortColumn").toInt() == column + 1 &&
                          !grid->property("veltranoSortDescending").toBool();
  grid->setProperty("veltranoSortColumn", column + 1);
  grid->setProperty("veltranoSortDescending", descending);
  header->setSortIndicatorShown(true);
  header->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
  const int tag = FileGridColumnTag(grid, column);
  // The selected rows go with their files: the fills that follow keep the
  // selection by the ids in it.
  grid->SortRows([grid, tag, column, descending](int a, int b) {
    return GridCompareCells(tag, grid->Cells(column, a), grid->Cells(column, b), descending) < 0;
  });
  ResortFileList(grid);
  RefreshCurrentTab();
}

void TForm1::ResortFileList(TStringGrid* grid) {
  if (!FFileList || !grid || grid->RowCount() <= 1) return;
  std::vector<int32_t> listIds, rowIds;
  listIds.reserve(FFileList->Count());
  for (const auto& f : *FFileList) listIds.push_back(f->FileID);
  rowIds.reserve(static_cast<size_t>(grid->RowCount() - 1));
  for (int r = 1; r < grid->RowCount(); ++r) rowIds.push_back(grid->RowID(r));
  const std::vector<size_t> order = FileListOrder::OrderOfRows(listIds, rowIds);
  std::vector<std::unique_ptr<TMP4File>> sorted;
  sorted.reserve(order.size());
  for (size_t i : order) sorted.push_back(std::move(FFileList->Items[i]));
  FFileList->Items = std::move(sorted);
}
