/*
 * Serves one file's boxes to Qt views as a sortable table and as a tree, and opens a chosen set of
 * tree nodes in one go. Both models look the boxes up through the file pointer when asked and keep
 * only index arrays: the table a row order with its inverse, the tree its links between numbered
 * nodes. SetFile replaces or empties these arrays inside a model reset. They are sized by the box
 * count of that moment (in the table, of the last sort), so a box list that changes length needs
 * SetFile again. For expansion, NodesToExpand picks the nodes and ExpandOnly applies them.
 */
#include "ui/boxes/BoxModels.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <numeric>

#include "model/MediaFile.h"
#include "platform/PathNames.h"
#include "ui/widgets/GridSortCompare.h"
#include "ui/boxes/BoxInspectorLogic.h"
#include "ui/widgets/ModelTexts.h"

namespace {

// Also the bound for indexing kAtomListColumnTags, which has 7 entries, so the two must change
// together.
constexpr int kListColumns = 7;
constexpr const char* kListTitles[kListColumns] = {"#", "Path + Type", "Start", "End", "Size", "Type", "LTNA"};

// The seven tree images: plain, decoded rows, sound, video, time code, meta, panorama.
const std::vector<QIcon>& TreeImages() {
  // Drawn at the first call and then kept: a QPixmap needs the QGuiApplication to exist, which a
  // global built at program start could not count on.
  static const std::vector<QIcon> images = [] {
    // Colours and letters stand in the order of AtomImageIndex, whose result indexes the finished
    // list directly.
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
      // The one-pixel outline is centred on the edge, so an edge at 1.5 covers 1 to 2, exactly one
      // pixel; a whole number would smear it over two.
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

// ---- the box list ----

TBoxListModel::TBoxListModel(QObject* parent) : QAbstractTableModel(parent) {}

void TBoxListModel::SetFile(const TMP4File* file) {
  beginResetModel();
  FFile = file;
  // Empty arrays mean list order. An order kept from the previous file would index the new one's
  // boxes wrongly.
  FOrder.clear();
  FRowOf.clear();
  endResetModel();
}

int TBoxListModel::rowCount(const QModelIndex& parent) const {
  // A table row has no child rows, hence 0 under a valid parent.
  return parent.isValid() || !FFile ? 0 : static_cast<int>(FFile->Atoms.Count());
}

int TBoxListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kListColumns; }

int64_t TBoxListModel::BoxAt(int row) const {
  if (!FFile || row < 0 || static_cast<size_t>(row) >= FFile->Atoms.Count()) return -1;
  return FOrder.empty() ? row : FOrder[static_cast<size_t>(row)];
}

int TBoxListModel::RowOf(size_t box) const {
  if (!FFile || box >= FFile->Atoms.Count()) return -1;
  return static_cast<int>(FRowOf.empty() ? box : FRowOf[box]);
}

QVariant TBoxListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  const int64_t box = BoxAt(index.row());
  if (box < 0) return {};
  return Text(AtomListCell(FFile->Atoms[static_cast<size_t>(box)], index.column()));
}

QVariant TBoxListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kListColumns) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(kListTitles[section]);
  if (role == Qt::UserRole) return kAtomListColumnTags[static_cast<size_t>(section)];
  return {};
}

// Orders box numbers, not boxes: the file's list stays as it is and only FOrder and its inverse
// FRowOf change.
void TBoxListModel::sort(int column, Qt::SortOrder order) {
  if (!FFile || column < 0 || column >= kListColumns) return;
  const size_t n = FFile->Atoms.Count();
  if (n < 2) return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // The persistent rows (the views' current row and selection) follow their boxes.
  const QModelIndexList persistent = persistentIndexList();
  // Noted as boxes while the old order still holds; once FOrder is replaced, the same row numbers
  // lead to other boxes.
  std::vector<int64_t> persistentBoxes;
  for (const QModelIndex& i : persistent) persistentBoxes.push_back(BoxAt(i.row()));

  std::vector<QString> cells(n);
  // Indexed by box, not by row, because the comparisons below receive box numbers.
  for (size_t i = 0; i < n; ++i) cells[i] = Text(AtomListCell(FFile->Atoms[i], column));
  std::vector<uint32_t> rows(n);
  // Starting from the rows as shown lets sorts build on each other: after sorting by Size and then
  // by Type, boxes of one type stay in Size order.
  for (size_t r = 0; r < n; ++r) rows[r] = static_cast<uint32_t>(BoxAt(static_cast<int>(r)));
  const int tag = kAtomListColumnTags[static_cast<size_t>(column)];
  const bool descending = order == Qt::DescendingOrder;
  if (tag == 1) {
    // Numbers are read once per cell, not once per comparison.
    std::vector<double> numbers(n);
    for (size_t i = 0; i < n; ++i) numbers[i] = GridSortNumber(cells[i]);
    std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
      // Descending swaps the comparison instead of reversing the result, so equal numbers keep
      // their order in both directions.
      return descending ? numbers[a] > numbers[b] : numbers[a] < numbers[b];
    });
  } else {
    std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
      return GridCompareCells(tag, cells[a], cells[b], descending) < 0;
    });
  }
  FOrder = std::move(rows);
  FRowOf.assign(n, 0);
  // The inverse of FOrder: {2, 0, 1} gives FRowOf {1, 2, 0}, so box 2 is found in row 0.
  for (size_t r = 0; r < n; ++r) FRowOf[FOrder[r]] = static_cast<uint32_t>(r);

  QModelIndexList moved;
  for (qsizetype i = 0; i < persistent.size(); ++i)
    moved << (persistentBoxes[static_cast<size_t>(i)] < 0
                  ? QModelIndex()
                  : index(RowOf(static_cast<size_t>(persistentBoxes[static_cast<size_t>(i)])),
                          persistent[i].column()));
  changePersistentIndexList(persistent, moved);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- the box tree ----

TBoxTreeModel::TBoxTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void TBoxTreeModel::SetFile(const TMP4File* file) {
  beginResetModel();
  FFile = file;
  FParent.clear();
  FRow.clear();
  FFirstChild.clear();
  FChildren.clear();
  FNodeCount = 0;
  if (file) {
    // Parents come before their children in the box list, so each box finds
    // its parent by index; a parent index that does not point back into the
    // list puts the box under the top node. The children of each node are
    // gathered by counting first, so that every node's children stand
    // together in one array.
    const size_t n = file->Atoms.Count();
    FNodeCount = n + 1;
    FParent.assign(FNodeCount, 0);
    FRow.assign(FNodeCount, 0);
    // One entry more than there are nodes, so that the end of the last node's children can be read
    // at node + 1.
    FFirstChild.assign(FNodeCount + 1, 0);
    for (size_t i = 0; i < n; ++i) {
      const int64_t p = file->Atoms[i].ParentIndex;
      // Requiring the parent to be an earlier box also rules out a box being its own ancestor, so
      // walks up the tree end at node 0. The + 1 turns a box number into a node number.
      const uint32_t parent = p >= 0 && static_cast<size_t>(p) < i ? static_cast<uint32_t>(p + 1) : 0;
      FParent[i + 1] = parent;
      FRow[i + 1] = FFirstChild[parent + 1]++;  // the count so far is the row
    }
    // Counts sit one slot above their node, so the running sum turns them into starts. Boxes with
    // parents -1, 0, 0, -1 count to {0, 2, 2, 0, 0, 0} and sum to {0, 2, 4, 4, 4, 4}; FChildren
    // becomes {1, 4, 2, 3}, where node 1 owns places 2 and 3.
    std::partial_sum(FFirstChild.begin(), FFirstChild.end(), FFirstChild.begin());
    FChildren.assign(n, 0);
    for (uint32_t node = 1; node < FNodeCount; ++node)
      FChildren[FFirstChild[FParent[node]] + FRow[node]] = node;
  }
  endResetModel();
}

// The node number travels in the index's internal id. Row and id must match what index() gives for
// the same node, since Qt compares them to tell whether two indexes are equal.
QModelIndex TBoxTreeModel::NodeIndex(uint32_t node) const {
  return createIndex(static_cast<int>(FRow[node]), 0, static_cast<quintptr>(node));
}

QModelIndex TBoxTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (!FFile || row < 0 || column != 0) return {};
  // The invisible root has a single child, the top node, so only row 0 exists there.
  if (!parent.isValid()) return row == 0 ? createIndex(0, 0, quintptr(0)) : QModelIndex();
  const auto node = static_cast<uint32_t>(parent.internalId());
  if (node >= FNodeCount) return {};
  const uint32_t first = FFirstChild[node];
  if (static_cast<uint32_t>(row) >= FFirstChild[node + 1] - first) return {};
  return createIndex(row, 0, static_cast<quintptr>(FChildren[first + static_cast<uint32_t>(row)]));
}

QModelIndex TBoxTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || !FFile) return {};
  const auto node = static_cast<uint32_t>(child.internalId());
  if (node == 0 || node >= FNodeCount) return {};
  return NodeIndex(FParent[node]);
}

int TBoxTreeModel::rowCount(const QModelIndex& parent) const {
  if (!FFile) return 0;
  if (!parent.isValid()) return 1;
  const auto node = static_cast<uint32_t>(parent.internalId());
  return node < FNodeCount ? static_cast<int>(FFirstChild[node + 1] - FFirstChild[node]) : 0;
}

int TBoxTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool TBoxTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

Qt::ItemFlags TBoxTreeModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // Spares the view from asking leaves for children.
  if (!hasChildren(index)) f |= Qt::ItemNeverHasChildren;
  return f;
}

QVariant TBoxTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !FFile) return {};
  const auto node = static_cast<uint32_t>(index.internalId());
  if (node >= FNodeCount) return {};
  if (node == 0) {
    if (role == Qt::DisplayRole)
      return QStringLiteral("File: ") + Text(BaseName(FFile->FileName));
    // The page passes this value to SelectAtom, so choosing the top node shows the box whose
    // original index is 0.
    if (role == Qt::UserRole) return qlonglong(0);
    return {};
  }
  const TAtom& atom = FFile->Atoms[node - 1];
  switch (role) {
    case Qt::DisplayRole: return Text(AtomNodeText(atom));
    case Qt::DecorationRole: return TreeImages()[static_cast<size_t>(AtomImageIndex(atom))];
    case Qt::UserRole: return qlonglong(atom.OriginalIndex);
    case kImageRole: return AtomImageIndex(atom);
    default: return {};
  }
}

QModelIndex TBoxTreeModel::TopIndex() const { return FFile ? createIndex(0, 0, quintptr(0)) : QModelIndex(); }

QModelIndex TBoxTreeModel::IndexOfBox(size_t box) const {
  // Box i is node i + 1, so the last valid box is FNodeCount - 2; with no nodes nothing passes.
  return FFile && box + 1 < FNodeCount ? NodeIndex(static_cast<uint32_t>(box + 1)) : QModelIndex();
}

int64_t TBoxTreeModel::BoxOf(const QModelIndex& index) const {
  if (!index.isValid() || !FFile) return -1;
  const auto node = static_cast<uint32_t>(index.internalId());
  return node >= 1 && node < FNodeCount ? int64_t(node) - 1 : -1;
}

std::vector<QModelIndex> TBoxTreeModel::NodesToExpand(int depth, bool skipFree) const {
  std::vector<QModelIndex> out;
  if (!FFile) return out;
  // Depth first from the top node; a node below the depth, a leaf or (with
  // skipFree) a "free" box is not expanded and not entered.
  std::vector<std::pair<uint32_t, int>> stack = {{0u, 0}};
  while (!stack.empty()) {
    const auto [node, level] = stack.back();
    stack.pop_back();
    // Depth 0 gives just the top node: its children are pushed with level 1 and dropped here.
    if (level > depth || FFirstChild[node + 1] == FFirstChild[node]) continue;
    if (skipFree && node > 0 && AtomNodeText(FFile->Atoms[node - 1]) == "free") continue;
    out.push_back(NodeIndex(node));
    // Pushed last to first, so the first child is popped first and the result keeps tree order.
    // The test compares before it decrements, which keeps the unsigned counter from wrapping when
    // the start is 0.
    for (uint32_t c = FFirstChild[node + 1]; c-- > FFirstChild[node];) stack.push_back({FChildren[c], level + 1});
  }
  return out;
}

// ---- the tree view ----

void TBoxTreeView::ExpandOnly(const std::vector<QModelIndex>& nodes) {
  // Closes what an earlier, deeper choice left open, since the loop below only opens nodes.
  collapseAll();
  // With a layout pending, expand() only notes the node; the one layout
  // runs when the view next needs it (a paint, a scroll to a node).
  scheduleDelayedItemsLayout();
  for (const QModelIndex& node : nodes) expand(node);
}
