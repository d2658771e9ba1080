// The metadata page's item editor: the four item lists of a video
// (\moov\meta, \moov\udta, \moov\udta\meta, \moov\udta\Xtra) and a photo's
// location. Every change goes into the page file's edited lists; the lists
// as read stay untouched. The rules without widgets are in MetadataEditorLogic.h.
#include <QCheckBox>
#include <QComboBox>
#include <QBoxLayout>
#include <QToolButton>

#include <algorithm>

#include "model/CopyOrder.h"
#include "model/MediaFile.h"
#include "ui/metadata/MetadataEditorLogic.h"
#include "ui/metadata/MetadataPage.h"
#include "ui/widgets/ModelTexts.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/StringGridAdapter.h"

using MetaEditor::TSection;

namespace {

constexpr int kOriginalTextRole = Qt::UserRole;  // the value text as filled (value cells)
const QColor kEditableColor(0xEF, 0xFB, 0xEA);   // $EAFBEF
const QColor kLockedColor(0xFF, 0xF9, 0xF9);     // $F9F9FF
const QString kMovedHint = QStringLiteral(
    "Moved to here from udta. On very rare occasions with ffmpeg edited files\n\rwhen present, \"location\" is "
    "renamed to \"com.apple.quicktime.location.ISO6709\"");

// A grid without a title row (the planned additions), filled with rows of cells.
void SetPlannedRows(TStringGrid* grid, const MetaEditor::TPlannedRows& rows) {
  grid->clear();
  grid->SetRowCount(0);
  size_t cols = 0;
  for (const auto& r : rows) cols = std::max(cols, r.size());
  grid->setColumnCount(static_cast<int>(cols));
  grid->setRowCount(static_cast<int>(rows.size()));
  QAbstractItemModel* cells = grid->model();
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      cells->setData(cells->index(static_cast<int>(r), static_cast<int>(c)), Text(rows[r][c]));
  grid->resizeColumnsToContents();
}

// The grids without a title row keep their cells, emptied.
void BlankCells(TStringGrid* grid) {
  QAbstractItemModel* cells = grid->model();
  for (int r = 0; r < grid->rowCount(); ++r)
    for (int c = 0; c < grid->columnCount(); ++c) {
      const QModelIndex cell = cells->index(r, c);
      if (cell.data().isValid()) cells->setData(cell, QString());
    }
}

// Empties a grid down to its title row.
void EmptyToTitleRow(TStringGrid* grid) {
  if (grid->RowCount() > 1) grid->SetRowCount(1);
}

}  // namespace

TStringGrid* TMetadataPage::SectionGrid(int section) const {
  switch (section) {
    case MetaEditor::secMeta2: return sgMD_Meta2;
    case MetaEditor::secMeta1: return sgMD_Meta1;
    case MetaEditor::secUdta: return sgMD_UDTA;
    default: return sgMD_Xtra;
  }
}

QComboBox* TMetadataPage::SectionCombo(int section) const {
  switch (section) {
    case MetaEditor::secMeta2: return cboxMeta2Items;
    case MetaEditor::secMeta1: return cboxMeta1Items;
    case MetaEditor::secUdta: return cboxUdtaItems;
    default: return cboxXtraItems;
  }
}

void TMetadataPage::ShowMetaPanel(TPanel* shown, TPanel* parked) {
  if (parked->parentWidget() != ParkingpnlRightT2) {
    parked->setParent(ParkingpnlRightT2);
    ParkingpnlRightT2->layout()->addWidget(parked);
    parked->hide();
  }
  if (shown->parentWidget() != pnlRightT2_HOLDER) {
    shown->setParent(pnlRightT2_HOLDER);
    if (auto* box = qobject_cast<QBoxLayout*>(pnlRightT2_HOLDER->layout())) box->insertWidget(1, shown, 1);
  }
  shown->show();
}

void TMetadataPage::ShowMetadataTab(TMP4File* file) {
  CommitOpenEditors();  // for the file it was typed for
  FFile = file;
  FillMetadataTab();
}

void TMetadataPage::FillMetadataTab() {
  if (!FFile) return;
  CommitOpenEditors();
  ShowSavedInfoBanner(*FFile);
  // A photo has none of the four lists "Fill" fills.
  btnFillMetaVariables->setEnabled(FFile->IsMP4);
  if (FFile->IsMP4) {
    ShowMetaPanel(pnlRightT2_FillMeta, pnlRightT2_FillEXIF);
    for (int section : {MetaEditor::secMeta2, MetaEditor::secMeta1, MetaEditor::secUdta, MetaEditor::secXtra})
      FillSection(section);
  } else {
    ShowMetaPanel(pnlRightT2_FillEXIF, pnlRightT2_FillMeta);
    FillExifGrid();
  }
}

void TMetadataPage::ClearMetadataGrids() {
  for (TStringGrid* g : {sgMD_Meta2, sgMD_UDTA, sgMD_Meta1, sgMD_Xtra, sgMD_EXIF}) EmptyToTitleRow(g);
  // The file they spoke of is gone: its "just written" banners go too.
  for (TPanel* banner : {FMeta2SavedBanner, FMeta1SavedBanner, FUdtaSavedBanner, FXtraSavedBanner}) banner->hide();
  btnFillMetaVariables->setEnabled(true);  // without a file it says that it needs one
  sgMD_Meta2_addit->clear();
  sgMD_Meta2_addit->setRowCount(0);
  BlankCells(sgMD_udta_addit);
  BlankCells(sgMD_EXIF_addit);
}

void TMetadataPage::FillItemGrid(int section) {
  TStringGrid* grid = SectionGrid(section);
  const auto sec = static_cast<TSection>(section);
  std::vector<std::vector<std::string>> rows;
  const bool hex = FHost->ViewOptions().NonPrintAsHex;
  if (FFile) {
    switch (sec) {
      case MetaEditor::secMeta2:
        for (const auto& m : FFile->MetaItemsEdited) rows.push_back(MetaEditor::ItemRowCells(*m, true, hex));
        break;
      case MetaEditor::secMeta1:
        for (const auto& m : FFile->UdtaMetaItemsEdited) rows.push_back(MetaEditor::ItemRowCells(*m, false, hex));
        break;
      case MetaEditor::secUdta:
        for (const auto& u : FFile->UdtaItemsEdited) rows.push_back(MetaEditor::ItemRowCells(*u, hex));
        break;
      case MetaEditor::secXtra:
        for (const auto& x : FFile->XtraItemsEdited) rows.push_back(MetaEditor::ItemRowCells(*x, hex));
        break;
    }
  }
  grid->SetEditing(false);
  grid->SetRowCount(static_cast<int>(rows.size()) + 1);
  const QColor white(0xFF, 0xFF, 0xFF);
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    for (int c = 0; c < grid->ColCount(); ++c) {
      grid->SetCellText(c, r, c < static_cast<int>(rows[i].size()) ? rows[i][static_cast<size_t>(c)] : "");
      grid->SetCellEditable(c, r, false);
      grid->SetCellData(c, r, Qt::BackgroundRole, QBrush(white));
    }
    const bool editable = MetaEditor::IsEditableRow(sec, rows[i][4], rows[i][1]);
    grid->SetCellData(2, r, kOriginalTextRole, grid->Cells(2, r));
    grid->SetCellData(2, r, Qt::BackgroundRole, QBrush(editable ? kEditableColor : kLockedColor));
    if (editable) grid->SetCellEditable(2, r, true);
    if (sec == MetaEditor::secMeta2) grid->SetCellData(5, r, Qt::ToolTipRole, kMovedHint);
  }
  // A current cell that stays where it was (the list of another file, or
  // refilled) moves no current cell: its editing is set here as a move would.
  SectionSelectCell(section, grid->currentColumn(), grid->currentRow() + 1);
  grid->viewport()->update();
}

void TMetadataPage::FillSection(int section) {
  // \moov\meta and \moov\udta show what a copy adds to them.
  if (section == MetaEditor::secMeta2)
    SetPlannedRows(sgMD_Meta2_addit, MetaEditor::PlannedMeta2Additions(*FFile, FHost->WriteOptions()));
  else if (section == MetaEditor::secUdta)
    SetPlannedRows(sgMD_udta_addit, MetaEditor::PlannedUdtaAdditions(*FFile, FHost->WriteOptions()));
  FillItemGrid(section);
}

void TMetadataPage::FillExifGrid() {
  SetPlannedRows(sgMD_EXIF_addit, MetaEditor::PlannedExifAdditions(*FFile));
  EmptyToTitleRow(sgMD_EXIF);
  const TGeotag* exif = FFile->GeotagTub.Source(kPlaceExifGps);
  if (exif && exif->Valid) {
    sgMD_EXIF->SetRowCount(2);
    sgMD_EXIF->SetCellText(0, 1, "0");
    sgMD_EXIF->SetCellText(1, 1, "xyz");
    sgMD_EXIF->SetCellText(2, 1, GeotagToISO6709(*exif, false));
  }
}

// ---- adding ----

void TMetadataPage::AddSectionItem(int section, int entry, bool force) {
  if (!FFile) {
    FHost->ShowMessageLine(QStringLiteral("This only works when a file is selected..."), 1, true);
    return;
  }
  QComboBox* combo = SectionCombo(section);
  if (entry < 0 || entry >= combo->count()) return;
  MetaEditor::TKeyToAdd key;
  key.Caption = combo->itemText(entry).toStdString();
  key.Type = combo->itemData(entry, kTypeRole).toInt();
  key.Extended = combo->itemData(entry, kExtendedRole).toInt();
  key.Default = FHost->MetadataKeyTable().CellText(4, combo->itemData(entry, kRowRole).toInt());
  const auto result = MetaEditor::AddItem(*FFile, static_cast<TSection>(section), key, force,
                                          optcbAllowDuplicateKeysInMeta->isChecked());
  if (result == MetaEditor::TAddResult::Duplicate)
    FHost->ShowMessageLine(QStringLiteral("Key already present. Cannot add duplicate..."), 1, true);
}

// An entry picked in a section's key list: its key added, forced.
void TMetadataPage::SectionItemsSelect(int section) {
  QComboBox* combo = SectionCombo(section);
  if (combo->currentIndex() == -1) return;
  AddSectionItem(section, combo->currentIndex(), true);
  if (FFile) FillSection(section);
}

void TMetadataPage::btnFillAllMetaVariablesClick() {
  if (!FFile) {
    FHost->ShowMessageLine(QStringLiteral("This only works when a file is selected..."), 1, true);
    return;
  }
  if (!FFile->IsMP4) return;
  for (int section : {MetaEditor::secMeta2, MetaEditor::secMeta1, MetaEditor::secUdta, MetaEditor::secXtra})
    for (int e = 0; e < SectionCombo(section)->count(); ++e) AddSectionItem(section, e, false);
  FillMetadataTab();
}

// ---- editing ----

void TMetadataPage::SectionSelectCell(int section, int col, int row) {
  TStringGrid* grid = SectionGrid(section);
  const bool editable = col == 2 && row >= 1 &&
                        MetaEditor::IsEditableRow(static_cast<TSection>(section), grid->CellText(4, row),
                                                  grid->CellText(1, row));
  grid->SetEditing(editable);
}

void TMetadataPage::SectionEditingDone(int section) {
  if (!FFile) return;
  TStringGrid* grid = SectionGrid(section);
  const auto sec = static_cast<TSection>(section);
  // Only the rows whose text was changed are written back: the others keep
  // their bytes exactly (texts that are not UTF-8, values with inner zeros).
  for (int r = 1; r < grid->RowCount(); ++r) {
    if (grid->CellText(4, r) != MetaEditor::TextTypeCell(sec)) continue;
    const QString value = grid->Cells(2, r);
    if (value == grid->CellData(2, r, kOriginalTextRole).toString()) continue;
    bool ok = false;
    const uint32_t index = grid->Cells(0, r).toUInt(&ok);
    if (ok && MetaEditor::WriteItemText(*FFile, sec, index, value.toStdString()))
      grid->SetCellData(2, r, kOriginalTextRole, value);
  }
}

// The window fills the page anew while the user may be typing into a value
// cell (a file that vanished from disk leaves the list, the page is shown
// again): a fill would put the stored value back into the open editor, and
// the text typed so far would be gone. It is taken as when the focus leaves
// the editor.
void TMetadataPage::CommitOpenEditors() {
  for (int section : {MetaEditor::secMeta2, MetaEditor::secMeta1, MetaEditor::secUdta, MetaEditor::secXtra})
    if (SectionGrid(section)->CommitEditor()) SectionEditingDone(section);
}

// ---- deleting ----

void TMetadataPage::SectionKeyUp(int section, int key) {
  if (!FFile || key != Qt::Key_Delete) return;
  TStringGrid* grid = SectionGrid(section);
  std::vector<uint32_t> indexes;
  for (int r : grid->SelectedRows()) {
    bool ok = false;
    const uint32_t index = grid->Cells(0, r).toUInt(&ok);
    if (ok) indexes.push_back(index);
  }
  MetaEditor::DeleteItems(*FFile, static_cast<TSection>(section), indexes);
  FillSection(section);
}
