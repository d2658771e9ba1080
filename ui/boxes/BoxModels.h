#pragma once
// The boxes page's views of one file's box list, as item models: the box
// list as a table and the box tree. Neither copies the boxes: a view asks
// for the rows it shows and the texts are made then (BoxInspectorLogic.h).
// Both hold a pointer to the file; SetFile(nullptr) lets go of it, and must
// come before the file goes.
#include <QAbstractItemModel>
#include <QAbstractTableModel>

#include <cstdint>
#include <vector>

class TMP4File;

// The box list ("#", "Path + Type", "Start", "End", "Size", "Type", "LTNA"),
// in list order until sorted. The title of a column carries its sort tag
// (headerData, Qt::UserRole; see GridSortCompare.h).
class TBoxListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TBoxListModel(QObject* parent = nullptr);

  void SetFile(const TMP4File* file);
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // Sorts the rows by the column's texts through the shared cell comparison
  // of its tag; stable, so equal cells keep their order.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // The list index of the box in `row`, and the row of a box; -1 for none.
  int64_t BoxAt(int row) const;
  int RowOf(size_t box) const;

 private:
  const TMP4File* FFile = nullptr;
  std::vector<uint32_t> FOrder;  // row -> box, empty while in list order
  std::vector<uint32_t> FRowOf;  // box -> row, empty while in list order
};

// The box tree: one top node "File: " + the file's name, under it the
// boxes nested as in the file. Display: the node text; decoration: the
// node's image; Qt::UserRole: the box's OriginalIndex (0 for the top node);
// Qt::UserRole + 1: the image index (AtomImageIndex).
class TBoxTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  static constexpr int kImageRole = Qt::UserRole + 1;

  explicit TBoxTreeModel(QObject* parent = nullptr);

  void SetFile(const TMP4File* file);
  size_t BoxCount() const { return FNodeCount ? FNodeCount - 1 : 0; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  QModelIndex TopIndex() const;
  QModelIndex IndexOfBox(size_t box) const;
  // The box of a node; -1 for the top node or an invalid index.
  int64_t BoxOf(const QModelIndex& index) const;
  // The nodes to expand for a depth (the top node is level 0): every node
  // with children of level 0 to depth, in tree order; with skipFree, none
  // whose text is "free" and none below one.
  std::vector<QModelIndex> NodesToExpand(int depth, bool skipFree) const;

 private:
  // Node 0 is the top node, node i + 1 box i.
  QModelIndex NodeIndex(uint32_t node) const;
  const TMP4File* FFile = nullptr;
  size_t FNodeCount = 0;
  std::vector<uint32_t> FParent;      // node -> parent node
  std::vector<uint32_t> FRow;         // node -> row under its parent
  std::vector<uint32_t> FFirstChild;  // node -> start of its children in FChildren (FNodeCount + 1 entries)
  std::vector<uint32_t> FChildren;    // the children of every node, node by node
};

#include <QTreeView>

// The tree view of the boxes page. Expanding many nodes one by one lays
// the tree out again after each; ExpandOnly collapses everything and
// expands the given nodes with a single layout after them.
class TBoxTreeView : public QTreeView {
  Q_OBJECT

 public:
  using QTreeView::QTreeView;
  void ExpandOnly(const std::vector<QModelIndex>& nodes);
};
