// The metadata tab: the four item lists of a video (\moov\meta, \moov\udta,
// \moov\udta\meta, \moov\udta\Xtra) and a photo's location. Every change goes
// into the current file's edited lists; the lists as read stay untouched.
// The rules without widgets are in MetadataEditorLogic.h.
#include <QAbstractItemDelegate>
#include <QApplication>
#include <QClipboard>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QSet>
#include <QToolButton>

#include "ui/MainWindow.h"
#include "ui/widgets/MainWindowWidgets.h"
#include "ui/metadata/MetadataEditorLogic.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/shell/WindowHost.h"

using MetaEditor::TSection;

namespace {

constexpr int kOriginalTextRole = Qt::UserRole;  // the value text as filled (value cells)
const QColor kEditableColor(0xEF, 0xFB, 0xEA);   // $EAFBEF
const QColor kLockedColor(0xFF, 0xF9, 0xF9);     // $F9F9FF
const QString kMovedHint = QStringLiteral(
    "Moved to here from udta. On very rare occasions with ffmpeg edited files\n\rwhen present, \"location\" is "
    "renamed to \"com.apple.quicktime.location.ISO6709\"");

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Delete in an item grid, as a key-up.
class TKeyUpFilter : public QObject {
 public:
  TKeyUpFilter(QObject* parent, std::function<void(int)> onKeyUp) : QObject(parent), FOnKeyUp(std::move(onKeyUp)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease) FOnKeyUp(static_cast<QKeyEvent*>(event)->key());
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(int)> FOnKeyUp;
};

// A grid without a title row (the planned additions), filled with rows of cells.
void SetPlannedRows(TStringGrid* grid, const MetaEditor::TPlannedRows& rows) {
  grid->clear();
  grid->SetRowCount(0);
  size_t cols = 0;
  for (const auto& r : rows) cols = std::max(cols, r.size());
  grid->setColumnCount(static_cast<int>(cols));
  grid->setRowCount(static_cast<int>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      grid->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(Q(rows[r][c])));
  grid->resizeColumnsToContents();
}

void BlankCells(QTableWidget* grid) {
  for (int r = 0; r < grid->rowCount(); ++r)
    for (int c = 0; c < grid->columnCount(); ++c)
      if (auto* it = grid->item(r, c)) it->setText(QString());
}

// Empties a grid down to its title row.
void EmptyToTitleRow(TStringGrid* grid) {
  if (grid->RowCount() > 1) grid->SetRowCount(1);
}

}  // namespace

TStringGrid* TForm1::SectionGrid(int section) const {
  switch (section) {
    case MetaEditor::secMeta2: return sgMD_Meta2;
    case MetaEditor::secMeta1: return sgMD_Meta1;
    case MetaEditor::secUdta: return sgMD_UDTA;
    default: return sgMD_Xtra;
  }
}

QComboBox* TForm1::SectionCombo(int section) const {
  switch (section) {
    case MetaEditor::secMeta2: return cboxMeta2Items;
    case MetaEditor::secMeta1: return cboxMeta1Items;
    case MetaEditor::secUdta: return cboxUdtaItems;
    default: return cboxXtraItems;
  }
}

void TForm1::ShowMetaPanel(TPanel* shown, TPanel* parked) {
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

void TForm1::FillMetadataTab() {
  if (!FCurrentFile) return;
  ShowSavedInfoBanner(*FCurrentFile);
  if (FCurrentFile->IsMP4) {
    ShowMetaPanel(pnlRightT2_FillMeta, pnlRightT2_FillEXIF);
    FillMeta2Grid();
    FillMeta1Grid();
    FillUdtaGrid();
    FillXtraGrid();
  } else {
    ShowMetaPanel(pnlRightT2_FillEXIF, pnlRightT2_FillMeta);
    FillExifGrid();
  }
}

void TForm1::ClearMetadataGrids() {
  for (TStringGrid* g : {sgMD_Meta2, sgMD_UDTA, sgMD_Meta1, sgMD_Xtra, sgMD_EXIF}) EmptyToTitleRow(g);
  sgMD_Meta2_addit->clear();
  sgMD_Meta2_addit->setRowCount(0);
  BlankCells(sgMD_udta_addit);
  BlankCells(sgMD_EXIF_addit);
}

void TForm1::FillItemGrid(int section) {
  TStringGrid* grid = SectionGrid(section);
  const auto sec = static_cast<TSection>(section);
  std::vector<std::vector<std::string>> rows;
  const bool hex = optmiNonPrintAsHex->isChecked();
  if (FCurrentFile) {
    switch (sec) {
      case MetaEditor::secMeta2:
        for (const auto& m : FCurrentFile->MetaItemsEdited) rows.push_back(MetaEditor::ItemRowCells(*m, true, hex));
        break;
      case MetaEditor::secMeta1:
        for (const auto& m : FCurrentFile->UdtaMetaItemsEdited)
          rows.push_back(MetaEditor::ItemRowCells(*m, false, hex));
        break;
      case MetaEditor::secUdta:
        for (const auto& u : FCurrentFile->UdtaItemsEdited) rows.push_back(MetaEditor::ItemRowCells(*u, hex));
        break;
      case MetaEditor::secXtra:
        for (const auto& x : FCurrentFile->XtraItemsEdited) rows.push_back(MetaEditor::ItemRowCells(*x, hex));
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
      QTableWidgetItem* it = grid->item(r - 1, c);
      it->setFlags(it->flags() & ~Qt::ItemIsEditable);
      it->setBackground(white);
    }
    const bool editable = MetaEditor::IsEditableRow(sec, rows[i][4], rows[i][1]);
    QTableWidgetItem* value = grid->item(r - 1, 2);
    value->setData(kOriginalTextRole, value->text());
    value->setBackground(editable ? kEditableColor : kLockedColor);
    if (editable) value->setFlags(value->flags() | Qt::ItemIsEditable);
    if (sec == MetaEditor::secMeta2) grid->item(r - 1, 5)->setToolTip(kMovedHint);
  }
  grid->viewport()->update();
}

void TForm1::FillMeta2Grid() {
  SetPlannedRows(sgMD_Meta2_addit, MetaEditor::PlannedMeta2Additions(*FCurrentFile, ReadWriteOptions(*FHost)));
  FillItemGrid(MetaEditor::secMeta2);
}

void TForm1::FillMeta1Grid() { FillItemGrid(MetaEditor::secMeta1); }

void TForm1::FillUdtaGrid() {
  SetPlannedRows(sgMD_udta_addit, MetaEditor::PlannedUdtaAdditions(*FCurrentFile, ReadWriteOptions(*FHost)));
  FillItemGrid(MetaEditor::secUdta);
}

void TForm1::FillXtraGrid() { FillItemGrid(MetaEditor::secXtra); }

void TForm1::FillExifGrid() {
  SetPlannedRows(sgMD_EXIF_addit, MetaEditor::PlannedExifAdditions(*FCurrentFile));
  EmptyToTitleRow(sgMD_EXIF);
  const TGeotag* exif = FCurrentFile->GeotagTub.Source(kPlaceExifGps);
  if (exif && exif->Valid) {
    sgMD_EXIF->SetRowCount(2);
    sgMD_EXIF->SetCellText(0, 1, "0");
    sgMD_EXIF->SetCellText(1, 1, "xyz");
    sgMD_EXIF->SetCellText(2, 1, GeotagToISO6709(*exif, false));
  }
}

// ---- adding ----

void TForm1::AddSectionItem(int section, int entry, bool force) {
  if (!FCurrentFile) {
    ShowMessageLine(QStringLiteral("This only works when a file is selected..."), 1, true);
    return;
  }
  QComboBox* combo = SectionCombo(section);
  if (entry < 0 || entry >= combo->count()) return;
  MetaEditor::TKeyToAdd key;
  key.Caption = combo->itemText(entry).toStdString();
  key.Type = combo->itemData(entry, Qt::UserRole).toInt();
  key.Extended = combo->itemData(entry, Qt::UserRole + 1).toInt();
  key.Default = sgAvailableMetaItems->CellText(4, combo->itemData(entry, Qt::UserRole + 2).toInt());
  const auto result = MetaEditor::AddItem(*FCurrentFile, static_cast<TSection>(section), key, force,
                                          optcbAllowDuplicateKeysInMeta->isChecked());
  if (result == MetaEditor::TAddResult::Duplicate)
    ShowMessageLine(QStringLiteral("Key already present. Cannot add duplicate..."), 1, true);
}

void TForm1::AddMeta2Item(int entry, bool force) { AddSectionItem(MetaEditor::secMeta2, entry, force); }
void TForm1::AddMeta1Item(int entry, bool force) { AddSectionItem(MetaEditor::secMeta1, entry, force); }
void TForm1::AddUdtaItem(int entry, bool force) { AddSectionItem(MetaEditor::secUdta, entry, force); }
void TForm1::AddXtraItem(int entry, bool force) { AddSectionItem(MetaEditor::secXtra, entry, force); }

void TForm1::cboxMeta2ItemsSelect() {
  if (cboxMeta2Items->currentIndex() == -1) return;
  AddMeta2Item(cboxMeta2Items->currentIndex(), true);
  if (FCurrentFile) FillMeta2Grid();
}

void TForm1::cboxMeta1ItemsSelect() {
  if (cboxMeta1Items->currentIndex() == -1) return;
  AddMeta1Item(cboxMeta1Items->currentIndex(), true);
  if (FCurrentFile) FillMeta1Grid();
}

void TForm1::cboxUdtaItemsSelect() {
  if (cboxUdtaItems->currentIndex() == -1) return;
  AddUdtaItem(cboxUdtaItems->currentIndex(), true);
  if (FCurrentFile) FillUdtaGrid();
}

void TForm1::cboxXtraItemsSelect() {
  if (cboxXtraItems->currentIndex() == -1) return;
  AddXtraItem(cboxXtraItems->currentIndex(), true);
  if (FCurrentFile) FillXtraGrid();
}

void TForm1::btnFillAllMetaVariablesClick() {
  if (!FCurrentFile) {
    ShowMessageLine(QStringLiteral("This only works when a file is selected..."), 1, true);
    return;
  }
  for (int section : {MetaEditor::secMeta2, MetaEditor::secMeta1, MetaEditor::secUdta, MetaEditor::secXtra})
    for (int e = 0; e < SectionCombo(section)->count(); ++e) AddSectionItem(section, e, false);
  FillMetadataTab();
}

// ---- editing ----

void TForm1::SectionSelectCell(int section, int col, int row) {
  TStringGrid* grid = SectionGrid(section);
  const bool editable = col == 2 && row >= 1 &&
                        MetaEditor::IsEditableRow(static_cast<TSection>(section), grid->CellText(4, row),
                                                  grid->CellText(1, row));
  grid->SetEditing(editable);
}

void TForm1::sgMD_Meta2SelectCell(int col, int row) { SectionSelectCell(MetaEditor::secMeta2, col, row); }
void TForm1::sgMD_Meta1SelectCell(int col, int row) { SectionSelectCell(MetaEditor::secMeta1, col, row); }
void TForm1::sgMD_UDTASelectCell(int col, int row) { SectionSelectCell(MetaEditor::secUdta, col, row); }
void TForm1::sgMD_XtraSelectCell(int col, int row) { SectionSelectCell(MetaEditor::secXtra, col, row); }

void TForm1::SectionEditingDone(int section) {
  if (!FCurrentFile) return;
  TStringGrid* grid = SectionGrid(section);
  const auto sec = static_cast<TSection>(section);
  // Only the rows whose text was changed are written back: the others keep
  // their bytes exactly (texts that are not UTF-8, values with inner zeros).
  for (int r = 1; r < grid->RowCount(); ++r) {
    if (grid->CellText(4, r) != MetaEditor::TextTypeCell(sec)) continue;
    QTableWidgetItem* value = grid->item(r - 1, 2);
    if (!value || value->text() == value->data(kOriginalTextRole).toString()) continue;
    bool ok = false;
    const uint32_t index = grid->Cells(0, r).toUInt(&ok);
    if (ok && MetaEditor::WriteItemText(*FCurrentFile, sec, index, value->text().toStdString()))
      value->setData(kOriginalTextRole, value->text());
  }
}

void TForm1::sgMD_Meta2EditingDone() { SectionEditingDone(MetaEditor::secMeta2); }
void TForm1::sgMD_Meta1EditingDone() { SectionEditingDone(MetaEditor::secMeta1); }
void TForm1::sgMD_UDTAEditingDone() { SectionEditingDone(MetaEditor::secUdta); }
void TForm1::sgMD_XtraEditingDone() { SectionEditingDone(MetaEditor::secXtra); }

// ---- deleting ----

void TForm1::SectionKeyUp(int section, int key) {
  if (!FCurrentFile || key != Qt::Key_Delete) return;
  TStringGrid* grid = SectionGrid(section);
  std::vector<uint32_t> indexes;
  QSet<int> rows;
  for (const QTableWidgetItem* it : grid->selectedItems()) rows.insert(it->row() + 1);
  for (int r : rows) {
    bool ok = false;
    const uint32_t index = grid->Cells(0, r).toUInt(&ok);
    if (ok) indexes.push_back(index);
  }
  MetaEditor::DeleteItems(*FCurrentFile, static_cast<TSection>(section), indexes);
  switch (section) {
    case MetaEditor::secMeta2: FillMeta2Grid(); break;
    case MetaEditor::secMeta1: FillMeta1Grid(); break;
    case MetaEditor::secUdta: FillUdtaGrid(); break;
    default: FillXtraGrid(); break;
  }
}

void TForm1::sgMD_Meta2KeyUp(int key) { SectionKeyUp(MetaEditor::secMeta2, key); }
void TForm1::sgMD_Meta1KeyUp(int key) { SectionKeyUp(MetaEditor::secMeta1, key); }
void TForm1::sgMD_UDTAKeyUp(int key) { SectionKeyUp(MetaEditor::secUdta, key); }
void TForm1::sgMD_XtraKeyUp(int key) { SectionKeyUp(MetaEditor::secXtra, key); }

void TForm1::optmiNonPrintAsHexClick() { FillMetadataTab(); }

void TForm1::ConnectMetadataHandlers() {
  struct TWiring {
    QComboBox* Combo;
    QComboBox* PhotoCombo;
    void (TForm1::*Select)();
    TStringGrid* Grid;
    void (TForm1::*SelectCell)(int, int);
    void (TForm1::*EditingDone)();
    void (TForm1::*KeyUp)(int);
  };
  const TWiring wiring[] = {
      {cboxMeta2Items, cboxMeta2Items1, &TForm1::cboxMeta2ItemsSelect, sgMD_Meta2, &TForm1::sgMD_Meta2SelectCell,
       &TForm1::sgMD_Meta2EditingDone, &TForm1::sgMD_Meta2KeyUp},
      {cboxMeta1Items, cboxMeta1Items1, &TForm1::cboxMeta1ItemsSelect, sgMD_Meta1, &TForm1::sgMD_Meta1SelectCell,
       &TForm1::sgMD_Meta1EditingDone, &TForm1::sgMD_Meta1KeyUp},
      {cboxUdtaItems, cboxUdtaItems1, &TForm1::cboxUdtaItemsSelect, sgMD_UDTA, &TForm1::sgMD_UDTASelectCell,
       &TForm1::sgMD_UDTAEditingDone, &TForm1::sgMD_UDTAKeyUp},
      {cboxXtraItems, cboxXtraItems1, &TForm1::cboxXtraItemsSelect, sgMD_Xtra, &TForm1::sgMD_XtraSelectCell,
       &TForm1::sgMD_XtraEditingDone, &TForm1::sgMD_XtraKeyUp},
  };
  for (const TWiring& w : wiring) {
    // The photo panel's lists are never filled; their handlers read the video panel's lists.
    for (QComboBox* c : {w.Combo, w.PhotoCombo})
      connect(c, &QComboBox::activated, this, [this, s = w.Select](int) { (this->*s)(); });
    connect(w.Grid, &QTableWidget::currentCellChanged, this,
            [this, s = w.SelectCell](int row, int col, int, int) { (this->*s)(col, row + 1); });
    connect(w.Grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this, s = w.EditingDone] { (this->*s)(); });
    w.Grid->installEventFilter(new TKeyUpFilter(w.Grid, [this, s = w.KeyUp](int key) { (this->*s)(key); }));
  }
  connect(btnFillMetaVariables, &QToolButton::clicked, this, &TForm1::btnFillAllMetaVariablesClick);
  connect(bntCopyRightSymbol, &QToolButton::clicked, this,
          [] { QApplication::clipboard()->setText(QString::fromUtf8("\xC2\xA9")); });
  connect(optcbUseExtendedTagList, &QCheckBox::clicked, this, &TForm1::optcbUseExtendedTagListClick);
  connect(optmiNonPrintAsHex, &QAction::triggered, this, &TForm1::optmiNonPrintAsHexClick);
}
