// The boxes page: its building, the box tree, the box list, the rows of the
// selected box, the search over all loaded files and the sorting of its grids.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include "model/MediaFile.h"
#include "platform/RuntimeText.h"
#include "ui/boxes/BoxesPage.h"
#include "ui/boxes/BoxInspectorLogic.h"
#include "ui/boxes/BoxModels.h"
#include "ui/widgets/GridSortCompare.h"
#include "ui/widgets/HexView.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/Panels.h"
#include "ui/widgets/StringGridAdapter.h"
#include "ui/widgets/ModelTexts.h"

namespace {

void SetTitles(TStringGrid* grid, std::initializer_list<const char*> titles, const int* tags = nullptr) {
  grid->SetColCount(static_cast<int>(titles.size()));
  grid->SetRowCount(1);
  int c = 0;
  for (const char* t : titles) {
    grid->SetCells(c, 0, QString::fromUtf8(t));
    if (tags) grid->SetCellData(c, 0, Qt::UserRole, tags[c]);
    ++c;
  }
}

}  // namespace

TBoxesPage::TBoxesPage(std::unique_ptr<THost> host, QWidget* parent) : QWidget(parent), FHost(std::move(host)) {
  setObjectName(QStringLiteral("BoxesPage"));
  BuildControls();
  SetUpAtomGrids();
  ConnectAtomHandlers();
}

void TBoxesPage::BuildControls() {
  auto* l = HBox(this, 0, 0);
  NEW_CONTROL(SplitterT4Right, "SplitterT4Right", QSplitter, Qt::Horizontal, this);
  QSplitter* right = SplitterT4Right;
  l->addWidget(right);

  // Box tree with its depth and search.
  NEW_CONTROL(pnlTreeMaster, "pnlTreeMaster", TPanel, right);
  auto* tv = VBox(pnlTreeMaster, 0, 2);
  tv->addWidget(Named(new QLabel(QStringLiteral("Tree"), pnlTreeMaster), "lblTreeTitle"));
  auto* treeBar = new QHBoxLayout;
  treeBar->addWidget(Named(new QLabel(QStringLiteral("  Depth"), pnlTreeMaster), "lblTreeDepth"));
  NEW_CONTROL(spinTreeDepth, "spinTreeDepth", QSpinBox, pnlTreeMaster);
  spinTreeDepth->setRange(0, 8);
  spinTreeDepth->setValue(2);
  NEW_CONTROL(optcbAutoCollapseFreeAtom, "optcbAutoCollapseFreeAtom", QCheckBox, QStringLiteral("AutoCollapse Free Atom"), pnlTreeMaster);
  treeBar->addWidget(spinTreeDepth);
  treeBar->addWidget(optcbAutoCollapseFreeAtom);
  treeBar->addStretch(1);
  tv->addLayout(treeBar);
  NEW_CONTROL(TV, "TV", TBoxTreeView, pnlTreeMaster);
  TV->setHeaderHidden(true);
  TV->setSelectionBehavior(QAbstractItemView::SelectRows);
  TV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TV->setUniformRowHeights(true);
  TV->setIconSize(QSize(16, 16));
  tv->addWidget(TV, 3);
  tv->addWidget(Named(new QLabel(QStringLiteral("Search atom in all files"), pnlTreeMaster), "lblSearchAtom"));
  auto* search = new QHBoxLayout;
  NEW_CONTROL(edtSearchText, "edtSearchText", QLineEdit, pnlTreeMaster);
  edtSearchText->setPlaceholderText(QStringLiteral("Atom type to find.."));
  edtSearchText->setToolTip(QStringLiteral("Atom type to find.."));
  NEW_CONTROL(bntSearchCopyRightSymbol, "bntSearchCopyRightSymbol", QToolButton, pnlTreeMaster);
  SpeedButton(bntSearchCopyRightSymbol, QString::fromUtf8("\xC2\xA9"));
  NEW_CONTROL(btnGoSearch, "btnGoSearch", QToolButton, pnlTreeMaster);
  SpeedButton(btnGoSearch, QStringLiteral("Go"));
  search->addWidget(edtSearchText, 1);
  search->addWidget(bntSearchCopyRightSymbol);
  search->addWidget(btnGoSearch);
  tv->addLayout(search);
  auto* searchOptions = new QHBoxLayout;
  NEW_CONTROL(cbMatchOnlyEnd, "cbMatchOnlyEnd", QCheckBox, QStringLiteral("Match only the end"), pnlTreeMaster);
  NEW_CONTROL(cbNOTMatch, "cbNOTMatch", QCheckBox, QStringLiteral("NOT"), pnlTreeMaster);
  searchOptions->addWidget(cbMatchOnlyEnd);
  searchOptions->addWidget(cbNOTMatch);
  searchOptions->addStretch(1);
  tv->addLayout(searchOptions);
  NEW_CONTROL(stgSearchResults, "stgSearchResults", TStringGrid, pnlTreeMaster);
  tv->addWidget(stgSearchResults, 1);

  // Box list, the box's own rows, the hex view and the value interpretation,
  // one above the other: each gets the window's whole width beside the tree
  // (the interpretation grid needs more than half of it at 1280 pixels), and
  // the splitter between them lets the user give the list more rows.
  NEW_CONTROL(pnlAtomValues, "pnlAtomValues", TPanel, right);
  auto* av = VBox(pnlAtomValues, 0, 2);
  NEW_CONTROL(pnlAtomNotMuchAtomForJPG, "pnlAtomNotMuchAtomForJPG", TPanel, pnlAtomValues);
  auto* jp = HBox(pnlAtomNotMuchAtomForJPG, 4, 0);
  jp->addWidget(Named(new QLabel(QStringLiteral("For .jpg files there is no atom info to show..."),
                                 pnlAtomNotMuchAtomForJPG),
                      "lblNotMuchAtomForJPG"));
  pnlAtomNotMuchAtomForJPG->hide();
  av->addWidget(pnlAtomNotMuchAtomForJPG);
  NEW_CONTROL(SplitterAtomValues, "SplitterAtomValues", QSplitter, Qt::Vertical, pnlAtomValues);
  SplitterAtomValues->setChildrenCollapsible(false);
  av->addWidget(SplitterAtomValues, 1);

  NEW_CONTROL(Panel114, "Panel114", TPanel, SplitterAtomValues);
  auto* p114 = VBox(Panel114, 0, 0);
  p114->addWidget(Named(new QLabel(QStringLiteral("  Atom info as list"), Panel114), "lblAtomInfoList"));
  NEW_CONTROL(SGAtomInfoListT2, "SGAtomInfoListT2", QTableView, Panel114);
  p114->addWidget(SGAtomInfoListT2);

  NEW_CONTROL(Panel113, "Panel113", TPanel, SplitterAtomValues);
  auto* p113 = VBox(Panel113, 0, 0);
  p113->addWidget(Named(new QLabel(QStringLiteral("Atom Values"), Panel113), "lblAtomValues"));
  NEW_CONTROL(SG_AtomSpecific, "SG_AtomSpecific", TStringGrid, Panel113);
  p113->addWidget(SG_AtomSpecific);

  NEW_CONTROL(pnlHexDisplay, "pnlHexDisplay", TPanel, SplitterAtomValues);
  auto* hx = VBox(pnlHexDisplay, 0, 0);
  auto* hexBar = new QHBoxLayout;
  hexBar->addWidget(Named(new QLabel(QStringLiteral("Hex Display"), pnlHexDisplay), "lblHexDisplay"));
  NEW_CONTROL(cbShowOnlyTheAtom, "cbShowOnlyTheAtom", QCheckBox, QStringLiteral("Only atom"), pnlHexDisplay);
  cbShowOnlyTheAtom->setObjectName(QStringLiteral("plCheckBox2"));  // its design name
  cbShowOnlyTheAtom->setChecked(true);
  NEW_CONTROL(cbHexDecOffset, "cbHexDecOffset", QCheckBox, QStringLiteral("Dec. offset"), pnlHexDisplay);
  NEW_CONTROL(bntSelectionHexToClipboard, "bntSelectionHexToClipboard", QToolButton, pnlHexDisplay);
  SpeedButton(bntSelectionHexToClipboard, QStringLiteral(" Hex copy "), QStringLiteral("Only copies selection"));
  NEW_CONTROL(tbHexCopyTabbed, "tbHexCopyTabbed", QToolButton, pnlHexDisplay);
  NEW_CONTROL(bntSelectionTextToClipboard, "bntSelectionTextToClipboard", QToolButton, pnlHexDisplay);
  SpeedButton(bntSelectionTextToClipboard, QStringLiteral(" Text copy "), QStringLiteral("Only copies selection"));
  NEW_CONTROL(tbTextCopyTabbed, "tbTextCopyTabbed", QToolButton, pnlHexDisplay);
  for (QToolButton* t : {tbHexCopyTabbed, tbTextCopyTabbed}) {
    SpeedButton(t, QStringLiteral("T"), QStringLiteral("A tab between each byte. Handy for pasting in Excel.."));
    t->setCheckable(true);
    t->setChecked(true);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{cbShowOnlyTheAtom, cbHexDecOffset, bntSelectionHexToClipboard,
                                                    tbHexCopyTabbed, bntSelectionTextToClipboard, tbTextCopyTabbed})
    hexBar->addWidget(w);
  hexBar->addStretch(1);
  hx->addLayout(hexBar);
  NEW_CONTROL(MPHex, "MPHex", THexView, pnlHexDisplay);
  hx->addWidget(MPHex, 1);

  // Value interpretation of the bytes at the caret: the caret's offset and
  // its first bytes in the title bar, the grid below at its full size.
  NEW_CONTROL(pnlRightT4b, "pnlRightT4b", TPanel, SplitterAtomValues);
  auto* rb = VBox(pnlRightT4b, 0, 0);
  NEW_CONTROL(pnlInterpretedValues, "pnlInterpretedValues", TPanel, pnlRightT4b);
  auto* iv = VBox(pnlInterpretedValues, 0, 2);
  NEW_CONTROL(pnlBAR_InterpretValues, "pnlBAR_InterpretValues", TPanel, pnlInterpretedValues);
  pnlBAR_InterpretValues->SetGradient(QColor(0x4A, 0x6F, 0x9C), QColor(0x2A, 0x48, 0x70));
  auto* ib = HBox(pnlBAR_InterpretValues, 2, 6);
  ib->addWidget(Named(new QLabel(QStringLiteral("Interpreted Values"), pnlBAR_InterpretValues),
                      "lblInterpretedcaplabel"));
  ib->addWidget(Named(new QLabel(QStringLiteral("Offset"), pnlBAR_InterpretValues), "lblHexOffset"));
  NEW_CONTROL(edtHexOffset, "edtHexOffset", QLineEdit, pnlBAR_InterpretValues);
  edtHexOffset->setObjectName(QStringLiteral("edtOffset"));  // its design name
  edtHexOffset->setReadOnly(true);
  edtHexOffset->setMaximumWidth(90);
  ib->addWidget(edtHexOffset);
  NEW_CONTROL(MPHexSub, "MPHexSub", THexView, pnlBAR_InterpretValues);
  MPHexSub->SetBytesPerRow(8);
  MPHexSub->setEnabled(false);
  MPHexSub->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MPHexSub->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MPHexSub->setFixedSize(MPHexSub->sizeHint().width(),
                         MPHexSub->fontMetrics().height() + 2 * MPHexSub->frameWidth() + 2);
  ib->addWidget(MPHexSub);
  ib->addStretch(1);
  NEW_CONTROL(SGInterpretedValues, "SGInterpretedValues", TStringGrid, pnlInterpretedValues);
  SGInterpretedValues->setToolTip(QStringLiteral("LE: Little Endian, BE: Big Endian"));
  iv->addWidget(pnlBAR_InterpretValues);
  iv->addWidget(SGInterpretedValues);
  iv->addStretch(1);
  rb->addWidget(pnlInterpretedValues);

  // Every view keeps a few rows. The list keeps the height the user gives
  // it when the window changes size; the box rows and the hex view share
  // the rest.
  const int line = fontMetrics().height() + 4;
  Panel114->setMinimumHeight(5 * line);
  Panel113->setMinimumHeight(4 * line);
  pnlHexDisplay->setMinimumHeight(4 * line);
  const int stretch[] = {0, 1, 1, 0};
  for (int i = 0; i < 4; ++i) SplitterAtomValues->setStretchFactor(i, stretch[i]);
  SplitterAtomValues->setSizes({10 * line, 6 * line, 7 * line, 11 * line});

  right->addWidget(pnlTreeMaster);
  right->addWidget(pnlAtomValues);
  right->setChildrenCollapsible(false);
  right->setStretchFactor(0, 0);
  right->setStretchFactor(1, 1);
  pnlTreeMaster->setMinimumWidth(200);
  right->setSizes({260, 700});
}

void TBoxesPage::SetUpAtomGrids() {
  FListModel = new TBoxListModel(this);
  FTreeModel = new TBoxTreeModel(this);
  SGAtomInfoListT2->setModel(FListModel);
  TV->setModel(FTreeModel);
  SGAtomInfoListT2->setSelectionBehavior(QAbstractItemView::SelectRows);
  SGAtomInfoListT2->setSelectionMode(QAbstractItemView::SingleSelection);
  SGAtomInfoListT2->setEditTriggers(QAbstractItemView::NoEditTriggers);
  SGAtomInfoListT2->setTabKeyNavigation(false);
  SGAtomInfoListT2->verticalHeader()->hide();
  SGAtomInfoListT2->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // Rows one line high (the window's font step sets them again).
  for (QTableView* v : std::initializer_list<QTableView*>{SGAtomInfoListT2, SG_AtomSpecific})
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 4);
  SGAtomInfoListT2->horizontalHeader()->setHighlightSections(false);
  SGAtomInfoListT2->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  SGAtomInfoListT2->horizontalHeader()->setSectionsClickable(true);
  SetTitles(SG_AtomSpecific, {"Parameter", "Value", "Hex", "Offset"});
  SetTitles(stgSearchResults, {"#", "File Name", "Found atom path", "LTNA", "Atom#"});
  stgSearchResults->setSelectionBehavior(QAbstractItemView::SelectRows);
  SetTitles(SGInterpretedValues, {"B", "LE Signed", "LE Unsigned", "BE Signed", "BE Unsigned"});
  SGInterpretedValues->SetRowCount(9);
  stgSearchResults->horizontalHeader()->setSectionsClickable(true);
}

void TBoxesPage::ConnectAtomHandlers() {
  connect(TV->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TBoxesPage::TVSelectionChanged);
  connect(SGAtomInfoListT2->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { SGAtomInfoListT2AfterSelection(); });
  connect(spinTreeDepth, &QSpinBox::valueChanged, this, [this] { spinTreeDepthChange(); });
  connect(btnGoSearch, &QToolButton::clicked, this, &TBoxesPage::btnGoSearchClickv2);
  connect(edtSearchText, &QLineEdit::returnPressed, this, [this] { edtSearchTextKeyUp(Qt::Key_Return); });
  connect(bntSearchCopyRightSymbol, &QToolButton::clicked, this, &TBoxesPage::bntCopyRightSymbolClick);
  connect(cbHexDecOffset, &QCheckBox::toggled, this, &TBoxesPage::cbHexDecOffsetClick);
  connect(cbShowOnlyTheAtom, &QCheckBox::toggled, this, &TBoxesPage::cbShowOnlyTheAtomChange);
  for (THexView* hex : {MPHex, MPHexSub})
    connect(hex, &THexView::SelectionChanged, this, &TBoxesPage::MPHexSelectionChanged);
  connect(bntSelectionHexToClipboard, &QToolButton::clicked, this, &TBoxesPage::bntSelectionHexToClipboardClick);
  connect(bntSelectionTextToClipboard, &QToolButton::clicked, this, &TBoxesPage::bntSelectionTextToClipboardClick);
  connect(SGAtomInfoListT2->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &TBoxesPage::SGAtomInfoListT2TitleClick);
  connect(stgSearchResults->horizontalHeader(), &QHeaderView::sectionClicked, this,
          [this](int col) { SortGridByTitleClick(stgSearchResults, col); });
  connect(stgSearchResults, &TStringGrid::cellClicked, this,
          [this] { stgSearchResultsClick(stgSearchResults->currentRow() + 1); });
  stgSearchResults->installEventFilter(this);
}

bool TBoxesPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == stgSearchResults && event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->isAutoRepeat()) {
      FHost->FileGridKeyUp(stgSearchResults, key->key(), key->modifiers());
      stgSearchResultsClick(stgSearchResults->currentRow() + 1);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TBoxesPage::ClearAtomTree() {
  // Both views read the file's boxes through their models: they let go of
  // the file together, so that nothing (a depth change, a search click)
  // reaches the boxes of a file that is gone.
  FTreeModel->SetFile(nullptr);
  FListModel->SetFile(nullptr);
  FFile = nullptr;
}

void TBoxesPage::FollowRenumberedFiles(const std::map<int32_t, int32_t>& newIDs) {
  stgSearchResults->FollowRenumberedRows(newIDs);
}

void TBoxesPage::ClearAtomTab() {
  ClearAtomTree();
  SG_AtomSpecific->SetRowCount(1);
  MPHex->Clear();
  MPHexSub->Clear();
  edtHexOffset->clear();  // the caret's offset was one in the bytes just cleared
  if (SGInterpretedValues->RowCount() < 9) SGInterpretedValues->SetRowCount(9);
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 4; ++c) SGInterpretedValues->SetCells(c, r, QString());
}

void TBoxesPage::ShowAtomTab(TMP4File* file) {
  ClearAtomTab();
  FFile = file;
  const bool boxes = file && file->IsMP4;
  for (QWidget* w : std::initializer_list<QWidget*>{pnlTreeMaster, SplitterAtomValues}) w->setVisible(!file || boxes);
  pnlAtomNotMuchAtomForJPG->setVisible(file && !file->IsMP4);
  if (!boxes) return;
  FillAtomList(*file);
  // The fill lets the queue run: the file may have left the list meanwhile
  // (the views let go of it then), and its boxes are not read again.
  if (FFile != file) return;
  BuildAtomTree(*file);
  {
    const QSignalBlocker block(TV->selectionModel());
    TV->setCurrentIndex(FTreeModel->TopIndex());
  }
  SelectAtom(0);
}

void TBoxesPage::FillAtomList(TMP4File& file) {
  FListModel->SetFile(&file);
  QTableView* g = SGAtomInfoListT2;
  g->setProperty("sortColumn", QVariant());
  QCoreApplication::processEvents();
  // The widths come from the rows the view samples, not from every box.
  g->resizeColumnsToContents();
  for (int c = 0; c < FListModel->columnCount(); ++c) g->setColumnWidth(c, g->columnWidth(c) + 10);
}

void TBoxesPage::BuildAtomTree(TMP4File& file) {
  FTreeModel->SetFile(&file);
  ExpandTreeToDepth(spinTreeDepth->value());
}

void TBoxesPage::ExpandTreeToDepth(int depth) {
  // A node of level 0 to depth is expanded, a deeper one collapsed; with
  // "AutoCollapse Free Atom" a "free" box and all below it stay collapsed.
  TV->ExpandOnly(FTreeModel->NodesToExpand(depth, optcbAutoCollapseFreeAtom->isChecked()));
  TV->viewport()->update();
}

void TBoxesPage::spinTreeDepthChange() { ExpandTreeToDepth(spinTreeDepth->value()); }

int64_t TBoxesPage::BoxOfOriginalIndex(int64_t index) const {
  if (!FFile || index < 0) return -1;
  const size_t n = FFile->Atoms.Count();
  // The box list stays in its first order, so a box's original index is
  // normally its place in the list.
  if (static_cast<uint64_t>(index) < n && FFile->Atoms[static_cast<size_t>(index)].OriginalIndex == index)
    return index;
  for (size_t i = 0; i < n; ++i)
    if (FFile->Atoms[i].OriginalIndex == index) return static_cast<int64_t>(i);
  return -1;
}

void TBoxesPage::SelectAtom(int64_t index) {
  if (!FFile || FSelectingAtom) return;
  FSelectingAtom = true;  // the views' selection handlers come back here
  const int64_t box = BoxOfOriginalIndex(index);
  if (box >= 0) {
    const int row = FListModel->RowOf(static_cast<size_t>(box));
    const QModelIndex cell = FListModel->index(row, std::max(0, SGAtomInfoListT2->currentIndex().column()));
    SGAtomInfoListT2->setCurrentIndex(cell);
    const QModelIndex node = FTreeModel->IndexOfBox(static_cast<size_t>(box));
    TV->setCurrentIndex(node);
    TV->scrollTo(node);
  }
  if (index >= 0 && static_cast<uint64_t>(index) < FFile->Atoms.Count()) {
    FillAtomSpecificGrid(static_cast<size_t>(index), *FFile);
    ShowAtomBytes(static_cast<size_t>(index), *FFile);
  }
  FSelectingAtom = false;
}

void TBoxesPage::TVSelectionChanged() {
  const QModelIndex node = TV->currentIndex();
  if (!node.isValid() || !TV->selectionModel()->isSelected(node)) return;
  SelectAtom(node.data(Qt::UserRole).toLongLong());
}

void TBoxesPage::SGAtomInfoListT2AfterSelection() {
  const int64_t box = FListModel->BoxAt(SGAtomInfoListT2->currentIndex().row());
  if (box >= 0) SelectAtom(FFile->Atoms[static_cast<size_t>(box)].OriginalIndex);
}

void TBoxesPage::SGAtomInfoListT2TitleClick(int col) {
  // The first click on a title sorts ascending, the next on the same title turns the order.
  QTableView* g = SGAtomInfoListT2;
  if (col < 0 || col >= FListModel->columnCount() || FListModel->rowCount() < 2) return;
  const bool descending = g->property("sortColumn").isValid() && g->property("sortColumn").toInt() == col &&
                          !g->property("sortDescending").toBool();
  g->setProperty("sortColumn", col);
  g->setProperty("sortDescending", descending);
  FListModel->sort(col, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TBoxesPage::FillAtomSpecificGrid(size_t index, TMP4File& file) {
  SG_AtomSpecific->SetRowCount(1);
  const bool hex = FHost->ViewOptions().NonPrintAsHex;
  for (const auto& cells : AtomSpecificRows(file.Atoms[index], file, hex)) {
    const int row = SG_AtomSpecific->RowCount();
    SG_AtomSpecific->SetRowCount(row + 1);
    for (int c = 0; c < 4; ++c) SG_AtomSpecific->SetCells(c, row, Text(cells[static_cast<size_t>(c)]));
  }
}

void TBoxesPage::btnGoSearchClickv2() {
  stgSearchResults->SetRowCount(1);
  const TMP4List* files = FHost->LoadedFiles();
  if (!files) return;
  const auto rows = SearchAtoms(*files, edtSearchText->text().toStdString(), cbMatchOnlyEnd->isChecked(),
                                cbNOTMatch->isChecked());
  stgSearchResults->SetRowCount(static_cast<int>(rows.size()) + 1);
  int r = 1;
  for (const auto& cells : rows) {
    for (int c = 0; c < 5; ++c) stgSearchResults->SetCells(c, r, Text(cells[static_cast<size_t>(c)]));
    ++r;
  }
  stgSearchResults->resizeColumnsToContents();
}

void TBoxesPage::edtSearchTextKeyUp(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) btnGoSearchClickv2();
}

void TBoxesPage::stgSearchResultsClick(int row) {
  // A result names a file and one of its boxes: the file becomes current
  // (the window shows it on this page), then the box is selected, also
  // when the file was current already.
  // Both cells are read before the file is made current: that runs the
  // queue, and a removal meanwhile takes rows out of the grid and numbers
  // the files anew, so the row may then hold another result.
  if (row < 1 || row >= stgSearchResults->RowCount()) return;
  bool ok = false;
  const int id = stgSearchResults->Cells(0, row).toInt(&ok);
  if (!ok || id < 0) return;
  bool hasAtom = false;
  const qlonglong atom = stgSearchResults->Cells(4, row).toLongLong(&hasAtom);
  FHost->MakeFileCurrent(id);
  if (hasAtom && FFile && FFile->FileID == id) SelectAtom(atom);
}

int TBoxesPage::ListHeight() const {
  return FPendingListHeight > 0 ? FPendingListHeight : SplitterAtomValues->sizes().value(0);
}

void TBoxesPage::SetListHeight(int height) {
  if (height <= 0) return;
  if (!SplitterAtomValues->isVisible()) {
    FPendingListHeight = height;  // a splitter not yet laid out has no sizes to share
    return;
  }
  // The list takes its height from the values grid and the hex view, in their proportions.
  QList<int> sizes = SplitterAtomValues->sizes();
  const int change = height - sizes[0];
  const int shared = sizes[1] + sizes[2];
  if (shared <= 0) return;
  sizes[0] = height;
  const int fromValues = change * sizes[1] / shared;
  sizes[1] -= fromValues;
  sizes[2] -= change - fromValues;
  SplitterAtomValues->setSizes(sizes);
}

void TBoxesPage::GiveTheValuesTheirWidth() {
  // The tree yields width, down to its minimum, until the interpretation
  // grid has its whole width beside it.
  QList<int> sizes = SplitterT4Right->sizes();
  if (sizes.size() < 2) return;
  const int need = SGInterpretedValues->maximumWidth() - sizes[1];
  const int spare = sizes[0] - pnlTreeMaster->minimumWidth();
  if (need <= 0 || spare <= 0 || SGInterpretedValues->maximumWidth() >= QWIDGETSIZE_MAX) return;
  const int move = std::min(need, spare);
  sizes[0] -= move;
  sizes[1] += move;
  SplitterT4Right->setSizes(sizes);
}

void TBoxesPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  GiveTheValuesTheirWidth();
}

void TBoxesPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (FPendingListHeight > 0) {
    const int height = FPendingListHeight;
    FPendingListHeight = 0;
    QTimer::singleShot(0, this, [this, height] { SetListHeight(height); });
  }
}

void TBoxesPage::ApplyFontSize(int pointSize) {
  QFont f = MPHex->font();
  f.setPointSize(pointSize);
  MPHex->setFont(f);
  // The box list as the window's string grids: rows one line high, titles a point smaller.
  QFont list = SGAtomInfoListT2->font();
  list.setPointSize(pointSize);
  SGAtomInfoListT2->setFont(list);
  SGAtomInfoListT2->verticalHeader()->setDefaultSectionSize(QFontMetrics(list).height() + 4);
  list.setPointSize(std::max(1, pointSize - 1));
  SGAtomInfoListT2->horizontalHeader()->setFont(list);
}

void TBoxesPage::bntCopyRightSymbolClick() { edtSearchText->setText(edtSearchText->text() + QString::fromUtf8("\xC2\xA9")); }

void TBoxesPage::actCopyTreeviewExecute() {
  // The panel's client area with the title and the depth bar, down to the
  // tree's last row: the search below the tree shares the panel, not the picture.
  QRect tree = pnlTreeMaster->contentsRect();
  tree.setBottom(TV->mapTo(pnlTreeMaster, QPoint(0, TV->height())).y() - 1);
  QApplication::clipboard()->setPixmap(pnlTreeMaster->grab(tree));
}

void TBoxesPage::SortGridByTitleClick(TStringGrid* grid, int col) {
  if (col < 0 || col >= grid->ColCount() || grid->RowCount() < 3) return;
  const bool descending =
      grid->property("sortColumn").isValid() && grid->property("sortColumn").toInt() == col &&
      !grid->property("sortDescending").toBool();
  grid->setProperty("sortColumn", col);
  grid->setProperty("sortDescending", descending);
  // The search results sort by their plain texts; every other grid by its
  // column tags (title item data Qt::UserRole). The selected rows and the
  // cursor go with their rows: a result's row still names its file for
  // Delete and the keys.
  const bool plain = grid == stgSearchResults;
  const int tag = grid->CellData(col, 0, Qt::UserRole).toInt();
  grid->SortRows([&](int a, int b) {
    const QString x = grid->Cells(col, a), y = grid->Cells(col, b);
    const int result = plain ? (descending ? -1 : 1) * QString::compare(x, y) : GridCompareCells(tag, x, y, descending);
    return result < 0;
  });
}

size_t TBoxesPage::ShownBoxCount() const { return FTreeModel->BoxCount(); }
