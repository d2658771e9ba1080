// The boxes tab: the box tree, the box list, the rows of the selected box,
// the search over all loaded files and the sorting of the sortable grids.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>

#include "model/MyTypes.h"
#include "platform/RuntimeText.h"
#include "ui/BoxInspectorRows.h"
#include "ui/GridSortCompare.h"
#include "ui/HexView.h"
#include "ui/MainWindow.h"
#include "ui/MainWindowWidgets.h"
#include "ui/StringGridAdapter.h"

namespace {

// Shows the boxes of the current file as a tree and as a list, with the rows and bytes of the
// selected box, and searches the boxes of the loaded files. ShowAtomTab clears the views, fills
// the list, builds the tree and selects box 0. A choice in the tree or the list ends in
// SelectAtom, which marks the box in both and fills the details; FSelectingAtom stops a call from
// within. FAtomTreeNodes holds the nodes in box order and is valid only as long as their tree.
// Title clicks sort by moving cell texts between rows.
constexpr int kImageRole = Qt::UserRole + 1;

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// The number of titles sets the number of columns, and a row count of 1 leaves the title row
// alone. tags, when given, needs an entry for each title; it goes on the header item, where
// SGAtomInfoListT2CompareCells reads it back.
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
  // Drawn at the first call and kept from then on. Pixmaps need a running QApplication, so that
  // call must not come from a static initialiser.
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
      // The half pixels put the one-pixel outline on whole pixels: the box runs from 1.5 to 14.5,
      // the line covers pixels 1 and 14, and one clear pixel stays around it.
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

void TForm1::SetUpAtomGrids() {
  SetTitles(SGAtomInfoListT2, {"#", "Path + Type", "Start", "End", "Size", "Type", "LTNA"},
            kAtomListColumnTags.data());
  SGAtomInfoListT2->setSelectionBehavior(QAbstractItemView::SelectRows);
  SGAtomInfoListT2->setSelectionMode(QAbstractItemView::SingleSelection);
  SetTitles(SG_AtomSpecific, {"Parameter", "Value", "Hex", "Offset"});
  SetTitles(stgSearchResults, {"#", "File Name", "Found atom path", "LTNA", "Atom#"});
  stgSearchResults->setSelectionBehavior(QAbstractItemView::SelectRows);
  SetTitles(SGInterpretedValues, {"B", "LE Signed", "LE Unsigned", "BE Signed", "BE Unsigned"});
  // The title row and the eight value rows that ClearAtomTab empties.
  SGInterpretedValues->SetRowCount(9);
  for (TStringGrid* g : {SGAtomInfoListT2, stgSearchResults})
    g->horizontalHeader()->setSectionsClickable(true);
}

// To be called once: these are plain connections, so a second call would make each handler run
// twice per signal.
void TForm1::ConnectAtomHandlers() {
  connect(TV, &QTreeWidget::itemSelectionChanged, this, &TForm1::TVSelectionChanged);
  connect(SGAtomInfoListT2, &QTableWidget::currentCellChanged, this, [this] { SGAtomInfoListT2AfterSelection(); });
  connect(spinTreeDepth, &QSpinBox::valueChanged, this, [this] { spinTreeDepthChange(); });
  connect(btnGoSearch, &QToolButton::clicked, this, &TForm1::btnGoSearchClickv2);
  connect(edtSearchText, &QLineEdit::returnPressed, this, [this] { edtSearchTextKeyUp(Qt::Key_Return); });
  connect(bntSearchCopyRightSymbol, &QToolButton::clicked, this, &TForm1::bntCopyRightSymbolClick);
  connect(actCopyTreeview, &QAction::triggered, this, &TForm1::actCopyTreeviewExecute);
  connect(cbHexDecOffset, &QCheckBox::toggled, this, &TForm1::cbHexDecOffsetClick);
  connect(cbShowOnlyTheAtom, &QCheckBox::toggled, this, &TForm1::cbShowOnlyTheAtomChange);
  // The cast is not checked at run time, so both widgets must really be THexView objects.
  for (QWidget* hex : {MPHex, MPHexSub})
    connect(static_cast<THexView*>(hex), &THexView::SelectionChanged, this, &TForm1::MPHexSelectionChanged);
  connect(bntSelectionHexToClipboard, &QToolButton::clicked, this, &TForm1::bntSelectionHexToClipboardClick);
  connect(bntSelectionTextToClipboard, &QToolButton::clicked, this, &TForm1::bntSelectionTextToClipboardClick);
  for (TStringGrid* g : {SGAtomInfoListT2, stgSearchResults})
    connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, g](int col) { SortGridByTitleClick(g, col); });
}

void TForm1::ClearAtomTree() {
  // The node list points into the tree: both go together, so that nothing
  // (a depth change, a search click) reaches a node of a tree that is gone.
  FAtomTreeNodes.clear();
  if (TV) TV->clear();
}

void TForm1::ClearAtomTab() {
  ClearAtomTree();
  SGAtomInfoListT2->SetRowCount(1);
  SG_AtomSpecific->SetRowCount(1);
  static_cast<THexView*>(MPHex)->Clear();
  static_cast<THexView*>(MPHexSub)->Clear();
  // Column 0 is left alone in the loop below, so the row labels survive while the values go.
  if (SGInterpretedValues->RowCount() < 9) SGInterpretedValues->SetRowCount(9);
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 4; ++c) SGInterpretedValues->SetCells(c, r, QString());
}

// Without a file the panels stay visible but empty; a file that is not IsMP4 hides them and shows
// the note instead. SelectAtom works on FCurrentFile, not on the argument, so the file passed here
// must already be the current one.
void TForm1::ShowAtomTab(TMP4File* file) {
  ClearAtomTab();
  const bool boxes = file && file->IsMP4;
  for (QWidget* w : std::initializer_list<QWidget*>{pnlTreeMaster, Panel113, MPHex, pnlRightT4b})
    w->setVisible(!file || boxes);
  pnlAtomNotMuchAtomForJPG->setVisible(file && !file->IsMP4);
  if (!boxes) return;
  FillAtomList(*file);
  BuildAtomTree(*file);
  if (TV->topLevelItemCount() > 0) {
    {
      // Blocked so that marking the top node does not run TVSelectionChanged; the one call of
      // SelectAtom below fills the details and moves the mark on to the node of box 0.
      const QSignalBlocker block(TV);
      TV->setCurrentItem(TV->topLevelItem(0));
    }
    SelectAtom(0);
  }
}

void TForm1::FillAtomList(TMP4File& file) {
  TStringGrid* g = SGAtomInfoListT2;
  const QSignalBlocker block(g);
  g->setUpdatesEnabled(false);
  g->SetRowCount(1);
  // The rows are made before the model's signals are blocked, because the view and its header must
  // hear of inserted rows. Three boxes need four rows, the first being the titles.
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
  // Waiting events are handled here, so other handlers can run before the widths are measured. The
  // grid's own signals are still blocked at this point.
  QCoreApplication::processEvents();
  g->resizeColumnsToContents();
  for (int c = 0; c < g->ColCount(); ++c) g->setColumnWidth(c, g->columnWidth(c) + 10);
}

void TForm1::BuildAtomTree(TMP4File& file) {
  const QSignalBlocker block(TV);
  ClearAtomTree();
  const size_t n = file.Atoms.Count();
  auto* top = new QTreeWidgetItem(QStringList(QStringLiteral("File: ") +
                                              Utf8(std::filesystem::path(file.FileName).filename().string())));
  // The file node carries index 0 like the first box, so a click on it shows that box.
  top->setData(0, Qt::UserRole, 0);
  // One pass: parents come before their children in the box list, so each
  // box finds its parent's node by index. A parent index that does not point
  // back into the list puts the box under the top node.
  FAtomTreeNodes.assign(n, nullptr);
  const std::vector<QIcon>& images = TreeImages();
  for (size_t i = 0; i < n; ++i) {
    const TAtom& atom = file.Atoms[i];
    QTreeWidgetItem* parent = top;
    // The test against i makes sure the parent's node exists already. Box 5 with parent 2 goes
    // under node 2; with parent -1, 5 or 9 it goes under the top node.
    if (atom.ParentIndex >= 0 && static_cast<size_t>(atom.ParentIndex) < i)
      parent = FAtomTreeNodes[static_cast<size_t>(atom.ParentIndex)];
    auto* node = new QTreeWidgetItem(parent, QStringList(Utf8(AtomNodeText(atom))));
    const int image = AtomImageIndex(atom);
    // SelectAtom uses this number as an index into Atoms, so OriginalIndex has to be the box's
    // position in that list.
    node->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(atom.OriginalIndex));
    node->setData(0, kImageRole, image);
    node->setIcon(0, images[static_cast<size_t>(image)]);
    FAtomTreeNodes[i] = node;
  }
  // The finished branch is attached in one step, so the view learns of one insertion. Expanding
  // must wait until then, as an item outside a tree has no expanded state to set.
  TV->addTopLevelItem(top);
  ExpandTreeToDepth(spinTreeDepth->value());
}

void TForm1::ExpandTreeToDepth(int depth) {
  TV->setUpdatesEnabled(false);
  TV->collapseAll();
  TV->expandToDepth(depth);  // the top node is level 0
  if (optcbAutoCollapseFreeAtom->isChecked()) {
    // Closes each node whose whole text is "free", and all nodes below it, so that opening one by
    // hand shows just one further level. The explicit stack does the work of a recursion. After
    // ClearAtomTree the node list is empty and nothing happens.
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

void TForm1::spinTreeDepthChange() { ExpandTreeToDepth(spinTreeDepth->value()); }

// Brings tree, list and details to one box, whichever of them the choice came from. The flag makes
// a call that arrives while this one runs return at once; it is lowered at the end, so a new early
// return in between would have to lower it too.
void TForm1::SelectAtom(int64_t index) {
  if (!FCurrentFile || FSelectingAtom) return;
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
  // An index outside the list leaves the details of the box shown before.
  if (index >= 0 && static_cast<uint64_t>(index) < FCurrentFile->Atoms.Count()) {
    FillAtomSpecificGrid(static_cast<size_t>(index), *FCurrentFile);
    ShowAtomBytes(static_cast<size_t>(index), *FCurrentFile);
  }
  FSelectingAtom = false;
}

void TForm1::TVSelectionChanged() {
  QTreeWidgetItem* node = TV->currentItem();
  // Clearing the selection sends the signal as well; the current item is then missing or not
  // selected, and the details stay.
  if (!node || !node->isSelected()) return;
  SelectAtom(node->data(0, Qt::UserRole).toLongLong());
}

void TForm1::SGAtomInfoListT2AfterSelection() {
  // currentRow is -1 without a current cell, which gives 0 here, the title row, and ends the call.
  const int row = SGAtomInfoListT2->currentRow() + 1;
  if (row < 1) return;
  int64_t index = 0;
  if (TryStrToInt64(SGAtomInfoListT2->CellText(0, row), index)) SelectAtom(index);
}

void TForm1::FillAtomSpecificGrid(size_t index, TMP4File& file) {
  SG_AtomSpecific->SetRowCount(1);
  const bool hex = optmiNonPrintAsHex && optmiNonPrintAsHex->isChecked();
  for (const auto& cells : AtomSpecificRows(file.Atoms[index], file, hex)) {
    // The old row count is the index of the new row: with the titles alone it is 1, and the grid
    // grows to 2.
    const int row = SG_AtomSpecific->RowCount();
    SG_AtomSpecific->SetRowCount(row + 1);
    for (int c = 0; c < 4; ++c) SG_AtomSpecific->SetCells(c, row, Utf8(cells[static_cast<size_t>(c)]));
  }
}

void TForm1::btnGoSearchClickv2() {
  // Old results go before the list is looked at, so they vanish even when there is nothing to
  // search.
  stgSearchResults->SetRowCount(1);
  if (!FFileList) return;
  const auto rows = SearchAtoms(*FFileList, edtSearchText->text().toStdString(), cbMatchOnlyEnd->isChecked(),
                                cbNOTMatch->isChecked());
  stgSearchResults->SetRowCount(static_cast<int>(rows.size()) + 1);
  int r = 1;
  for (const auto& cells : rows) {
    for (int c = 0; c < 5; ++c) stgSearchResults->SetCells(c, r, Utf8(cells[static_cast<size_t>(c)]));
    ++r;
  }
  stgSearchResults->resizeColumnsToContents();
}

void TForm1::edtSearchTextKeyUp(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) btnGoSearchClickv2();
}

void TForm1::bntCopyRightSymbolClick() { edtSearchText->setText(edtSearchText->text() + QString::fromUtf8("\xC2\xA9")); }

void TForm1::actCopyTreeviewExecute() {
  // grab draws the panel as it is on screen, so nodes scrolled out of view are not in the picture.
  QApplication::clipboard()->setPixmap(pnlTreeMaster->grab(pnlTreeMaster->contentsRect()));
}

// The direction is handed on to GridCompareCells, so the result is already turned round for a
// descending sort and the caller only tests for below zero. A title without a tag counts as tag 0.
int TForm1::SGAtomInfoListT2CompareCells(const TStringGrid* grid, int col, const QString& a, const QString& b) const {
  const QTableWidgetItem* title = grid->horizontalHeaderItem(col);
  const int tag = title ? title->data(Qt::UserRole).toInt() : 0;
  return GridCompareCells(tag, a, b, grid->property("sortDescending").toBool());
}

void TForm1::SortGridByTitleClick(TStringGrid* grid, int col) {
  if (col < 0 || col >= grid->ColCount() || grid->RowCount() < 3) return;
  // The first click on a column sorts ascending, the next one on the same column descending, the
  // third ascending again. Another column starts ascending.
  const bool descending =
      grid->property("sortColumn").isValid() && grid->property("sortColumn").toInt() == col &&
      !grid->property("sortDescending").toBool();
  grid->setProperty("sortColumn", col);
  // Must be set before the sort, as SGAtomInfoListT2CompareCells reads the direction from this
  // property.
  grid->setProperty("sortDescending", descending);
  std::vector<QStringList> rows;
  rows.reserve(static_cast<size_t>(grid->RowCount() - 1));
  for (int r = 1; r < grid->RowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < grid->ColCount(); ++c) cells << grid->Cells(c, r);
    rows.push_back(std::move(cells));
  }
  // The search results sort by their plain texts; every other grid by its column tags.
  const bool plain = grid == stgSearchResults;
  // Stable, so rows with equal cells keep the order of the sort before. The sign is turned rather
  // than the answer: equal texts give 0 in both directions, and neither row comes before the
  // other, as the sort requires.
  std::stable_sort(rows.begin(), rows.end(), [&](const QStringList& x, const QStringList& y) {
    const int result = plain ? (descending ? -1 : 1) * QString::compare(x[col], y[col])
                             : SGAtomInfoListT2CompareCells(grid, col, x[col], y[col]);
    return result < 0;
  });
  const QSignalBlocker block(grid);
  for (int r = 1; r < grid->RowCount(); ++r)
    for (int c = 0; c < grid->ColCount(); ++c) grid->SetCells(c, r, rows[static_cast<size_t>(r - 1)][c]);
}
