// The boxes page: its building, the box tree, the box list, the rows of the
// selected box, the search over all loaded files and the sorting of its grids.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QToolButton>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>

#include "model/MyTypes.h"
#include "platform/RuntimeText.h"
#include "ui/boxes/BoxesPage.h"
#include "ui/boxes/BoxInspectorRows.h"
#include "ui/GridSortCompare.h"
#include "ui/widgets/HexView.h"
#include "ui/MainWindowBuild.h"
#include "ui/MainWindowWidgets.h"
#include "ui/StringGridAdapter.h"

namespace {

constexpr int kImageRole = Qt::UserRole + 1;

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

void SetTitles(TStringGrid* grid, std::initializer_list<const char*> titles, const int* tags = nullptr) {
  grid->SetColCount(static_cast<int>(titles.size()));
  grid->SetRowCount(1);
  int c = 0;
  for (const char* t : titles) {
    grid->SetCells(c, 0, QString::fromUtf8(t));
    if (tags) grid->horizontalHeaderItem(c)->setData(Qt::UserRole, tags[c]);
    ++c;
  }
}

// The seven tree images: plain, decoded rows, sound, video, time code, meta, panorama.
const std::vector<QIcon>& TreeImages() {
  static const std::vector<QIcon> images = [] {
    const QColor colours[] = {QColor(0xB0, 0xB0, 0xB0), QColor(0x40, 0x90, 0xE0), QColor(0x30, 0xB0, 0x50),
                              QColor(0xE0, 0x70, 0x20), QColor(0x90, 0x60, 0xC0), QColor(0xD0, 0xB0, 0x20),
                              QColor(0x20, 0xB0, 0xB0)};
    const char* letters[] = {"", "", "S", "V", "T", "M", "P"};
    std::vector<QIcon> out;
    for (int i = 0; i < 7; ++i) {
      QPixmap pm(16, 16);
      pm.fill(Qt::transparent);
      QPainter p(&pm);
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(colours[i]);
      p.setPen(colours[i].darker(140));
      p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
      QFont f = p.font();
      f.setPixelSize(10);
      f.setBold(true);
      p.setFont(f);
      p.setPen(Qt::white);
      p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(letters[i]));
      out.emplace_back(pm);
    }
    return out;
  }();
  return images;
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
  auto* right = Named(new QSplitter(Qt::Horizontal, this), "SplitterT4Right");
  l->addWidget(right);

  // Box tree with its depth and search.
  NEW_CONTROL(pnlTreeMaster, TPanel, right);
  auto* tv = VBox(pnlTreeMaster, 0, 2);
  tv->addWidget(Named(new QLabel(QStringLiteral("Tree"), pnlTreeMaster), "lblTreeTitle"));
  auto* treeBar = new QHBoxLayout;
  treeBar->addWidget(Named(new QLabel(QStringLiteral("  Depth"), pnlTreeMaster), "lblTreeDepth"));
  NEW_CONTROL(spinTreeDepth, QSpinBox, pnlTreeMaster);
  spinTreeDepth->setRange(0, 8);
  spinTreeDepth->setValue(2);
  NEW_CONTROL(optcbAutoCollapseFreeAtom, QCheckBox, QStringLiteral("AutoCollapse Free Atom"), pnlTreeMaster);
  treeBar->addWidget(spinTreeDepth);
  treeBar->addWidget(optcbAutoCollapseFreeAtom);
  treeBar->addStretch(1);
  tv->addLayout(treeBar);
  NEW_CONTROL(TV, QTreeWidget, pnlTreeMaster);
  TV->setHeaderHidden(true);
  TV->setSelectionBehavior(QAbstractItemView::SelectRows);
  TV->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TV->setUniformRowHeights(true);
  TV->setIconSize(QSize(16, 16));
  tv->addWidget(TV, 3);
  tv->addWidget(Named(new QLabel(QStringLiteral("Search atom in all files"), pnlTreeMaster), "lblSearchAtom"));
  auto* search = new QHBoxLayout;
  NEW_CONTROL(edtSearchText, QLineEdit, pnlTreeMaster);
  edtSearchText->setPlaceholderText(QStringLiteral("Atom type to find.."));
  edtSearchText->setToolTip(QStringLiteral("Atom type to find.."));
  NEW_CONTROL(bntSearchCopyRightSymbol, QToolButton, pnlTreeMaster);
  SpeedButton(bntSearchCopyRightSymbol, QString::fromUtf8("\xC2\xA9"));
  NEW_CONTROL(btnGoSearch, QToolButton, pnlTreeMaster);
  SpeedButton(btnGoSearch, QStringLiteral("Go"));
  search->addWidget(edtSearchText, 1);
  search->addWidget(bntSearchCopyRightSymbol);
  search->addWidget(btnGoSearch);
  tv->addLayout(search);
  auto* searchOptions = new QHBoxLayout;
  NEW_CONTROL(cbMatchOnlyEnd, QCheckBox, QStringLiteral("Match only the end"), pnlTreeMaster);
  NEW_CONTROL(cbNOTMatch, QCheckBox, QStringLiteral("NOT"), pnlTreeMaster);
  searchOptions->addWidget(cbMatchOnlyEnd);
  searchOptions->addWidget(cbNOTMatch);
  searchOptions->addStretch(1);
  tv->addLayout(searchOptions);
  NEW_CONTROL(stgSearchResults, TStringGrid, pnlTreeMaster);
  tv->addWidget(stgSearchResults, 1);

  // Box list, the box's own rows and the hex views.
  NEW_CONTROL(pnlAtomValues, TPanel, right);
  auto* av = VBox(pnlAtomValues, 0, 2);
  NEW_CONTROL(pnlAtomNotMuchAtomForJPG, TPanel, pnlAtomValues);
  auto* jp = HBox(pnlAtomNotMuchAtomForJPG, 4, 0);
  jp->addWidget(Named(new QLabel(QStringLiteral("For .jpg files there is no atom info to show..."),
                                 pnlAtomNotMuchAtomForJPG),
                      "lblNotMuchAtomForJPG"));
  pnlAtomNotMuchAtomForJPG->hide();
  av->addWidget(pnlAtomNotMuchAtomForJPG);
  NEW_CONTROL(Panel113, TPanel, pnlAtomValues);
  auto* p113 = VBox(Panel113, 0, 2);
  NEW_CONTROL(Panel114, TPanel, Panel113);
  auto* p114 = VBox(Panel114, 0, 0);
  p114->addWidget(Named(new QLabel(QStringLiteral("  Atom info as list"), Panel114), "lblAtomInfoList"));
  NEW_CONTROL(SGAtomInfoListT2, TStringGrid, Panel114);
  p114->addWidget(SGAtomInfoListT2);
  p113->addWidget(Panel114, 3);
  p113->addWidget(Named(new QLabel(QStringLiteral("Atom Values"), Panel113), "lblAtomValues"));
  NEW_CONTROL(SG_AtomSpecific, TStringGrid, Panel113);
  p113->addWidget(SG_AtomSpecific, 2);
  av->addWidget(Panel113, 3);
  auto* hexBar = new QHBoxLayout;
  hexBar->addWidget(Named(new QLabel(QStringLiteral("Hex Display"), pnlAtomValues), "lblHexDisplay"));
  NEW_CONTROL(cbShowOnlyTheAtom, QCheckBox, QStringLiteral("Only atom"), pnlAtomValues);
  cbShowOnlyTheAtom->setChecked(true);
  NEW_CONTROL(cbHexDecOffset, QCheckBox, QStringLiteral("Dec. offset"), pnlAtomValues);
  NEW_CONTROL(bntSelectionHexToClipboard, QToolButton, pnlAtomValues);
  SpeedButton(bntSelectionHexToClipboard, QStringLiteral(" Hex copy "), QStringLiteral("Only copies selection"));
  NEW_CONTROL(tbHexCopyTabbed, QToolButton, pnlAtomValues);
  NEW_CONTROL(bntSelectionTextToClipboard, QToolButton, pnlAtomValues);
  SpeedButton(bntSelectionTextToClipboard, QStringLiteral(" Text copy "), QStringLiteral("Only copies selection"));
  NEW_CONTROL(tbTextCopyTabbed, QToolButton, pnlAtomValues);
  for (QToolButton* t : {tbHexCopyTabbed, tbTextCopyTabbed}) {
    SpeedButton(t, QStringLiteral("T"), QStringLiteral("A tab between each byte. Handy for pasting in Excel.."));
    t->setCheckable(true);
    t->setChecked(true);
  }
  for (QWidget* w : std::initializer_list<QWidget*>{cbShowOnlyTheAtom, cbHexDecOffset, bntSelectionHexToClipboard,
                                                    tbHexCopyTabbed, bntSelectionTextToClipboard, tbTextCopyTabbed})
    hexBar->addWidget(w);
  hexBar->addStretch(1);
  av->addLayout(hexBar);
  NEW_CONTROL(MPHex, THexView, pnlAtomValues);
  MPHex->setMinimumHeight(120);
  av->addWidget(MPHex, 2);

  // Value interpretation of the bytes at the caret.
  NEW_CONTROL(pnlRightT4b, TPanel, right);
  auto* rb = VBox(pnlRightT4b, 0, 0);
  NEW_CONTROL(pnlInterpretedValues, TPanel, pnlRightT4b);
  auto* iv = VBox(pnlInterpretedValues, 0, 2);
  NEW_CONTROL(pnlBAR_InterpretValues, TPanel, pnlInterpretedValues);
  pnlBAR_InterpretValues->SetGradient(QColor(0x4A, 0x6F, 0x9C), QColor(0x2A, 0x48, 0x70));
  auto* ib = HBox(pnlBAR_InterpretValues, 2, 0);
  ib->addWidget(Named(new QLabel(QStringLiteral("Interpreted Values"), pnlBAR_InterpretValues),
                      "lblInterpretedcaplabel"));
  auto* offsetBar = new QHBoxLayout;
  offsetBar->addWidget(Named(new QLabel(QStringLiteral("Offset"), pnlInterpretedValues), "lblHexOffset"));
  NEW_CONTROL(edtHexOffset, QLineEdit, pnlInterpretedValues);
  edtHexOffset->setReadOnly(true);
  edtHexOffset->setMaximumWidth(90);
  offsetBar->addWidget(edtHexOffset);
  offsetBar->addStretch(1);
  NEW_CONTROL(MPHexSub, THexView, pnlInterpretedValues);
  MPHexSub->SetBytesPerRow(8);
  MPHexSub->setEnabled(false);
  MPHexSub->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MPHexSub->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MPHexSub->setFixedSize(MPHexSub->sizeHint().width(),
                         MPHexSub->fontMetrics().height() + 2 * MPHexSub->frameWidth() + 2);
  NEW_CONTROL(SGInterpretedValues, TStringGrid, pnlInterpretedValues);
  SGInterpretedValues->setToolTip(QStringLiteral("LE: Little Endian, BE: Big Endian"));
  iv->addWidget(pnlBAR_InterpretValues);
  iv->addLayout(offsetBar);
  iv->addWidget(MPHexSub, 0, Qt::AlignLeft);
  iv->addWidget(SGInterpretedValues);
  iv->addStretch(1);
  rb->addWidget(pnlInterpretedValues);
  pnlRightT4b->setMinimumWidth(160);

  right->addWidget(pnlTreeMaster);
  right->addWidget(pnlAtomValues);
  right->addWidget(pnlRightT4b);
  right->setSizes({260, 460, 380});
}

void TBoxesPage::SetUpAtomGrids() {
  SetTitles(SGAtomInfoListT2, {"#", "Path + Type", "Start", "End", "Size", "Type", "LTNA"},
            kAtomListColumnTags.data());
  SGAtomInfoListT2->setSelectionBehavior(QAbstractItemView::SelectRows);
  SGAtomInfoListT2->setSelectionMode(QAbstractItemView::SingleSelection);
  SetTitles(SG_AtomSpecific, {"Parameter", "Value", "Hex", "Offset"});
  SetTitles(stgSearchResults, {"#", "File Name", "Found atom path", "LTNA", "Atom#"});
  stgSearchResults->setSelectionBehavior(QAbstractItemView::SelectRows);
  SetTitles(SGInterpretedValues, {"B", "LE Signed", "LE Unsigned", "BE Signed", "BE Unsigned"});
  SGInterpretedValues->SetRowCount(9);
  for (TStringGrid* g : {SGAtomInfoListT2, stgSearchResults})
    g->horizontalHeader()->setSectionsClickable(true);
}

void TBoxesPage::ConnectAtomHandlers() {
  connect(TV, &QTreeWidget::itemSelectionChanged, this, &TBoxesPage::TVSelectionChanged);
  connect(SGAtomInfoListT2, &QTableWidget::currentCellChanged, this, [this] { SGAtomInfoListT2AfterSelection(); });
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
  for (TStringGrid* g : {SGAtomInfoListT2, stgSearchResults})
    connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, g](int col) { SortGridByTitleClick(g, col); });
  connect(stgSearchResults, &QTableWidget::cellClicked, this,
          [this] { stgSearchResultsClick(stgSearchResults->currentRow() + 1); });
  connect(Panel113, &TPanel::Resized, this, &TBoxesPage::Panel113Resize);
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
  // The node list points into the tree and both into the file's boxes: all
  // go together, so that nothing (a depth change, a search click) reaches a
  // node of a tree that is gone, or the boxes of a file that is gone.
  FAtomTreeNodes.clear();
  TV->clear();
  SGAtomInfoListT2->SetRowCount(1);
  FFile = nullptr;
}

void TBoxesPage::ClearAtomTab() {
  ClearAtomTree();
  SGAtomInfoListT2->SetRowCount(1);
  SG_AtomSpecific->SetRowCount(1);
  MPHex->Clear();
  MPHexSub->Clear();
  if (SGInterpretedValues->RowCount() < 9) SGInterpretedValues->SetRowCount(9);
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 4; ++c) SGInterpretedValues->SetCells(c, r, QString());
}

void TBoxesPage::ShowAtomTab(TMP4File* file) {
  ClearAtomTab();
  FFile = file;
  const bool boxes = file && file->IsMP4;
  for (QWidget* w : std::initializer_list<QWidget*>{pnlTreeMaster, Panel113, MPHex, pnlRightT4b})
    w->setVisible(!file || boxes);
  pnlAtomNotMuchAtomForJPG->setVisible(file && !file->IsMP4);
  if (!boxes) return;
  FillAtomList(*file);
  BuildAtomTree(*file);
  if (TV->topLevelItemCount() > 0) {
    {
      const QSignalBlocker block(TV);
      TV->setCurrentItem(TV->topLevelItem(0));
    }
    SelectAtom(0);
  }
}

void TBoxesPage::FillAtomList(TMP4File& file) {
  TStringGrid* g = SGAtomInfoListT2;
  const QSignalBlocker block(g);
  g->setUpdatesEnabled(false);
  g->SetRowCount(1);
  g->SetRowCount(static_cast<int>(file.Atoms.Count()) + 1);
  {
    // The view learns of the new cells once, below, not cell by cell.
    const QSignalBlocker quiet(g->model());
    int row = 1;
    for (const auto& atom : file.Atoms) {
      const auto cells = AtomListCells(*atom);
      for (int c = 0; c < 7; ++c) g->SetCells(c, row, Utf8(cells[static_cast<size_t>(c)]));
      ++row;
    }
  }
  g->setUpdatesEnabled(true);
  g->viewport()->update();
  QCoreApplication::processEvents();
  g->resizeColumnsToContents();
  for (int c = 0; c < g->ColCount(); ++c) g->setColumnWidth(c, g->columnWidth(c) + 10);
}

void TBoxesPage::BuildAtomTree(TMP4File& file) {
  const QSignalBlocker block(TV);
  FAtomTreeNodes.clear();
  TV->clear();
  const size_t n = file.Atoms.Count();
  auto* top = new QTreeWidgetItem(QStringList(QStringLiteral("File: ") +
                                              Utf8(std::filesystem::path(file.FileName).filename().string())));
  top->setData(0, Qt::UserRole, 0);
  // One pass: parents come before their children in the box list, so each
  // box finds its parent's node by index. A parent index that does not point
  // back into the list puts the box under the top node.
  FAtomTreeNodes.assign(n, nullptr);
  const std::vector<QIcon>& images = TreeImages();
  for (size_t i = 0; i < n; ++i) {
    const TAtom& atom = file.Atoms[i];
    QTreeWidgetItem* parent = top;
    if (atom.ParentIndex >= 0 && static_cast<size_t>(atom.ParentIndex) < i)
      parent = FAtomTreeNodes[static_cast<size_t>(atom.ParentIndex)];
    auto* node = new QTreeWidgetItem(parent, QStringList(Utf8(AtomNodeText(atom))));
    const int image = AtomImageIndex(atom);
    node->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(atom.OriginalIndex));
    node->setData(0, kImageRole, image);
    node->setIcon(0, images[static_cast<size_t>(image)]);
    FAtomTreeNodes[i] = node;
  }
  TV->addTopLevelItem(top);
  ExpandTreeToDepth(spinTreeDepth->value());
}

void TBoxesPage::ExpandTreeToDepth(int depth) {
  TV->setUpdatesEnabled(false);
  TV->collapseAll();
  TV->expandToDepth(depth);  // the top node is level 0
  if (optcbAutoCollapseFreeAtom->isChecked()) {
    std::vector<QTreeWidgetItem*> stack;
    for (QTreeWidgetItem* node : FAtomTreeNodes)
      if (node->text(0) == QLatin1String("free")) stack.push_back(node);
    while (!stack.empty()) {
      QTreeWidgetItem* node = stack.back();
      stack.pop_back();
      node->setExpanded(false);
      for (int c = 0; c < node->childCount(); ++c) stack.push_back(node->child(c));
    }
  }
  TV->setUpdatesEnabled(true);
  TV->viewport()->update();
}

void TBoxesPage::spinTreeDepthChange() { ExpandTreeToDepth(spinTreeDepth->value()); }

void TBoxesPage::SelectAtom(int64_t index) {
  if (!FFile || FSelectingAtom) return;
  FSelectingAtom = true;
  const QString key = QString::number(index);
  {
    const QSignalBlocker block(SGAtomInfoListT2);
    for (int r = 1; r < SGAtomInfoListT2->RowCount(); ++r)
      if (SGAtomInfoListT2->Cells(0, r) == key) SGAtomInfoListT2->setCurrentCell(r - 1, 0);
  }
  {
    const QSignalBlocker block(TV);
    for (QTreeWidgetItem* node : FAtomTreeNodes)
      if (node->data(0, Qt::UserRole).toLongLong() == index) {
        TV->setCurrentItem(node);
        TV->scrollToItem(node);
      }
  }
  if (index >= 0 && static_cast<uint64_t>(index) < FFile->Atoms.Count()) {
    FillAtomSpecificGrid(static_cast<size_t>(index), *FFile);
    ShowAtomBytes(static_cast<size_t>(index), *FFile);
  }
  FSelectingAtom = false;
}

void TBoxesPage::TVSelectionChanged() {
  QTreeWidgetItem* node = TV->currentItem();
  if (!node || !node->isSelected()) return;
  SelectAtom(node->data(0, Qt::UserRole).toLongLong());
}

void TBoxesPage::SGAtomInfoListT2AfterSelection() {
  const int row = SGAtomInfoListT2->currentRow() + 1;
  if (row < 1) return;
  int64_t index = 0;
  if (TryStrToInt64(SGAtomInfoListT2->CellText(0, row), index)) SelectAtom(index);
}

void TBoxesPage::FillAtomSpecificGrid(size_t index, TMP4File& file) {
  SG_AtomSpecific->SetRowCount(1);
  const bool hex = FHost->NonPrintAsHex();
  for (const auto& cells : AtomSpecificRows(file.Atoms[index], file, hex)) {
    const int row = SG_AtomSpecific->RowCount();
    SG_AtomSpecific->SetRowCount(row + 1);
    for (int c = 0; c < 4; ++c) SG_AtomSpecific->SetCells(c, row, Utf8(cells[static_cast<size_t>(c)]));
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
    for (int c = 0; c < 5; ++c) stgSearchResults->SetCells(c, r, Utf8(cells[static_cast<size_t>(c)]));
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
  if (row < 1 || row >= stgSearchResults->RowCount()) return;
  bool ok = false;
  const int id = stgSearchResults->Cells(0, row).toInt(&ok);
  if (!ok || id < 0) return;
  FHost->MakeFileCurrent(id);
  const qlonglong atom = stgSearchResults->Cells(4, row).toLongLong(&ok);
  if (ok && FFile && FFile->FileID == id) SelectAtom(atom);
}

void TBoxesPage::Panel113Resize() { Panel114->setFixedHeight(Panel113->contentsRect().height() / 2); }

void TBoxesPage::SetHexFontSize(int pointSize) {
  QFont f = MPHex->font();
  f.setPointSize(pointSize);
  MPHex->setFont(f);
}

void TBoxesPage::bntCopyRightSymbolClick() { edtSearchText->setText(edtSearchText->text() + QString::fromUtf8("\xC2\xA9")); }

void TBoxesPage::actCopyTreeviewExecute() {
  QApplication::clipboard()->setPixmap(pnlTreeMaster->grab(pnlTreeMaster->contentsRect()));
}

void TBoxesPage::SortGridByTitleClick(TStringGrid* grid, int col) {
  if (col < 0 || col >= grid->ColCount() || grid->RowCount() < 3) return;
  const bool descending =
      grid->property("sortColumn").isValid() && grid->property("sortColumn").toInt() == col &&
      !grid->property("sortDescending").toBool();
  grid->setProperty("sortColumn", col);
  grid->setProperty("sortDescending", descending);
  std::vector<QStringList> rows;
  rows.reserve(static_cast<size_t>(grid->RowCount() - 1));
  for (int r = 1; r < grid->RowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < grid->ColCount(); ++c) cells << grid->Cells(c, r);
    rows.push_back(std::move(cells));
  }
  // The search results sort by their plain texts; every other grid by its
  // column tags (title item data Qt::UserRole).
  const bool plain = grid == stgSearchResults;
  const QTableWidgetItem* title = grid->horizontalHeaderItem(col);
  const int tag = title ? title->data(Qt::UserRole).toInt() : 0;
  std::stable_sort(rows.begin(), rows.end(), [&](const QStringList& x, const QStringList& y) {
    const int result = plain ? (descending ? -1 : 1) * QString::compare(x[col], y[col])
                             : GridCompareCells(tag, x[col], y[col], descending);
    return result < 0;
  });
  const QSignalBlocker block(grid);
  for (int r = 1; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) grid->SetCells(c, r, rows[static_cast<size_t>(r - 1)][c]);
}
