#include "ui/widgets/StringGridAdapter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>

#include "platform/RuntimeText.h"

// The grid's cells: per row a vector of cells, each a text and, for the few
// that have any, its other roles and flags. It answers as Qt's own table
// widget model does: a cell never set has no text (an invalid display
// value), every column's title is a text (so no column numbers show), and a
// cell's flags are the table widget's item flags unless set.
class TStringGrid::TCells final : public QAbstractTableModel {
 public:
  struct TExtra {
    std::vector<std::pair<int, QVariant>> Roles;
    bool HasFlags = false;
    Qt::ItemFlags Flags;
  };
  struct TCell {
    QString Text;
    bool Present = false;  // a text was set (an empty one too)
    std::unique_ptr<TExtra> Extra;
  };
  static constexpr Qt::ItemFlags kDefaultFlags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled |
                                                 Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEditable;

  explicit TCells(QObject* parent) : QAbstractTableModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(FRows.size()); }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : FColumns; }

  // No bounds checks: the callers check.
  TCell& At(int row, int col) { return FRows[size_t(row)][size_t(col)]; }
  const TCell& At(int row, int col) const { return FRows[size_t(row)][size_t(col)]; }
  TCell& Title(int col) { return FTitles[size_t(col)]; }
  const TCell& Title(int col) const { return FTitles[size_t(col)]; }

  static QVariant Role(const TCell& cell, int role) {
    if (role == Qt::DisplayRole || role == Qt::EditRole) return cell.Present ? QVariant(cell.Text) : QVariant();
    if (cell.Extra)
      for (const auto& [r, v] : cell.Extra->Roles)
        if (r == role) return v;
    return {};
  }
  // False when the cell already held that text (nothing changed).
  static bool SetText(TCell& cell, const QString& text) {
    if (cell.Present && cell.Text == text) return false;
    cell.Text = text;
    cell.Present = true;
    return true;
  }
  // False when the cell already held that value (nothing changed).
  static bool SetRole(TCell& cell, int role, const QVariant& value) {
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
      if (value.isValid()) return SetText(cell, value.toString());
      if (!cell.Present) return false;
      cell.Present = false;
      cell.Text.clear();
      return true;
    }
    if (!cell.Extra) {
      if (!value.isValid()) return false;
      cell.Extra = std::make_unique<TExtra>();
    }
    auto& roles = cell.Extra->Roles;
    for (auto it = roles.begin(); it != roles.end(); ++it) {
      if (it->first != role) continue;
      if (!value.isValid()) {
        roles.erase(it);
        return true;
      }
      if (it->second == value) return false;
      it->second = value;
      return true;
    }
    if (!value.isValid()) return false;
    roles.emplace_back(role, value);
    return true;
  }
  // A cell that holds only a text: no font, icon, check box or size of its own.
  static bool Plain(const TCell& cell) {
    if (!cell.Present) return false;
    if (cell.Extra)
      for (const auto& [role, value] : cell.Extra->Roles)
        if (role == Qt::FontRole || role == Qt::DecorationRole || role == Qt::CheckStateRole ||
            role == Qt::SizeHintRole)
          return false;
    return true;
  }
  static Qt::ItemFlags Flags(const TCell& cell) {
    return cell.Extra && cell.Extra->HasFlags ? cell.Extra->Flags : kDefaultFlags;
  }
  static bool SetFlags(TCell& cell, Qt::ItemFlags flags) {
    if (Flags(cell) == flags) return false;
    if (!cell.Extra) cell.Extra = std::make_unique<TExtra>();
    cell.Extra->HasFlags = true;
    cell.Extra->Flags = flags;
    return true;
  }
  static QList<int> Roles(int role) {
    if (role == Qt::DisplayRole || role == Qt::EditRole) return {Qt::DisplayRole, Qt::EditRole};
    return {role};
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!Holds(index)) return {};
    return Role(At(index.row(), index.column()), role);
  }
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!Holds(index)) return false;
    if (SetRole(At(index.row(), index.column()), role, value)) emit dataChanged(index, index, Roles(role));
    return true;
  }
  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::ItemIsDropEnabled;  // the table itself, as Qt's table widget answers
    return Holds(index) ? Flags(At(index.row(), index.column())) : Qt::NoItemFlags;
  }
  void SetCellFlags(int row, int col, Qt::ItemFlags flags) {
    if (SetFlags(At(row, col), flags)) emit dataChanged(index(row, col), index(row, col));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || section < 0 || section >= FColumns) return {};
    const TCell& title = Title(section);
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && !title.Present) return QString();
    return Role(title, role);
  }
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override {
    if (orientation != Qt::Horizontal || section < 0 || section >= FColumns) return false;
    if (SetRole(Title(section), role, value)) emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
  }
  void SetTitleFlags(int col, Qt::ItemFlags flags) {
    if (SetFlags(Title(col), flags)) emit headerDataChanged(Qt::Horizontal, col, col);
  }

  void SetRowCount(int rows) {
    const int now = int(FRows.size());
    if (rows > now) {
      beginInsertRows({}, now, rows - 1);
      FRows.resize(size_t(rows));
      for (size_t r = size_t(now); r < FRows.size(); ++r) FRows[r].resize(size_t(FColumns));
      endInsertRows();
    } else if (rows < now) {
      beginRemoveRows({}, rows, now - 1);
      FRows.resize(size_t(rows));
      endRemoveRows();
    }
  }
  void SetColumnCount(int columns) {
    if (columns > FColumns) {
      beginInsertColumns({}, FColumns, columns - 1);
      FColumns = columns;
      Resize();
      endInsertColumns();
    } else if (columns < FColumns) {
      beginRemoveColumns({}, columns, FColumns - 1);
      FColumns = columns;
      Resize();
      endRemoveColumns();
    }
  }
  void InsertRow(int row) {
    beginInsertRows({}, row, row);
    FRows.emplace(FRows.begin() + row, size_t(FColumns));
    endInsertRows();
  }
  void RemoveRows(int row, int count) {
    beginRemoveRows({}, row, row + count - 1);
    FRows.erase(FRows.begin() + row, FRows.begin() + row + count);
    endRemoveRows();
  }
  // Row r gets the cells of row order[r]; the model indexes the view keeps
  // (selection, current cell, anchor) go with their rows.
  void ReorderRows(const std::vector<int>& order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::vector<TCell>> rows;
    rows.reserve(order.size());
    std::vector<int> rowNow(order.size());
    for (size_t r = 0; r < order.size(); ++r) {
      rows.push_back(std::move(FRows[size_t(order[r])]));
      rowNow[size_t(order[r])] = int(r);
    }
    FRows = std::move(rows);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) after << index(rowNow[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
  }
  void ClearCells(bool titles) {
    for (auto& row : FRows)
      for (TCell& cell : row) cell = TCell();
    if (FRows.size() > 0 && FColumns > 0) emit dataChanged(index(0, 0), index(int(FRows.size()) - 1, FColumns - 1));
    if (titles) {
      for (TCell& title : FTitles) title = TCell();
      if (FColumns > 0) emit headerDataChanged(Qt::Horizontal, 0, FColumns - 1);
    }
  }

 private:
  bool Holds(const QModelIndex& index) const {
    return index.isValid() && index.row() < int(FRows.size()) && index.column() < FColumns;
  }
  void Resize() {
    for (auto& row : FRows) row.resize(size_t(FColumns));
    FTitles.resize(size_t(FColumns));
  }

  std::vector<std::vector<TCell>> FRows;
  std::vector<TCell> FTitles;
  int FColumns = 0;
};

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent), FCells(new TCells(this)) {
  setModel(FCells);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  verticalHeader()->setVisible(false);
  horizontalHeader()->setVisible(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Tab moves the focus on to the next control; the arrow keys move within the grid.
  setTabKeyNavigation(false);
  // The table widget's signals, in its terms.
  connect(this, &QAbstractItemView::clicked, this,
          [this](const QModelIndex& i) { emit cellClicked(i.row(), i.column()); });
  connect(this, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex& i) { emit cellDoubleClicked(i.row(), i.column()); });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& now, const QModelIndex& before) {
            emit currentCellChanged(now.row(), now.column(), before.row(), before.column());
          });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit itemSelectionChanged(); });
  // Whatever changes a column (through this class or the table's own calls)
  // makes its next AutoSizeColumn measure again.
  // The same for the look-up of the rows by the number in column 0.
  QAbstractItemModel* m = FCells;
  connect(m, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& a, const QModelIndex& b, const QList<int>& roles) {
            ColumnsChanged(a.column(), b.column());
            // A colour of a cell of column 0 leaves its number as it was.
            const bool text = roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole);
            if (text && a.column() <= 0 && b.column() >= 0) RowsChanged();
            // As the table widget tells of a change of the first cell that holds anything.
            const TCells::TCell& first = Store().At(a.row(), a.column());
            if (first.Present || first.Extra) emit cellChanged(a.row(), a.column());
          });
  connect(m, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
    if (o != Qt::Horizontal) return;
    ColumnsChanged(first, last);
    TitlesChanged(first, last);
  });
  const auto everyColumn = [this] {
    ColumnsChanged(0, columnCount() - 1);
    RowsChanged();
  };
  // Rows come and go under the same titles; columns take theirs along.
  const auto everyTitle = [this, everyColumn] {
    everyColumn();
    TitlesChanged(0, columnCount() - 1);
  };
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(m, signal, this, everyColumn);
  connect(m, &QAbstractItemModel::rowsMoved, this, everyColumn);
  for (auto signal : {&QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
    connect(m, signal, this, everyTitle);
  connect(m, &QAbstractItemModel::columnsMoved, this, everyTitle);
  connect(m, &QAbstractItemModel::modelReset, this, everyTitle);
  // A sort of the rows (SortRows) leaves the titles as they were.
  connect(m, &QAbstractItemModel::layoutChanged, this,
          [everyColumn, everyTitle](const QList<QPersistentModelIndex>&, QAbstractItemModel::LayoutChangeHint hint) {
            if (hint == QAbstractItemModel::VerticalSortHint)
              everyColumn();
            else
              everyTitle();
          });
}

// The view lets go of the cells before they go with this grid's children.
TStringGrid::~TStringGrid() { disconnect(FCells, nullptr, this, nullptr); }

int TStringGrid::rowCount() const { return Store().rowCount(); }
int TStringGrid::columnCount() const { return Store().columnCount(); }

void TStringGrid::setRowCount(int rows) {
  EndFill();
  Store().SetRowCount(std::max(0, rows));
}

void TStringGrid::setColumnCount(int columns) {
  EndFill();
  Store().SetColumnCount(std::max(0, columns));
}

int TStringGrid::currentRow() const { return currentIndex().row(); }
int TStringGrid::currentColumn() const { return currentIndex().column(); }

void TStringGrid::setCurrentCell(int row, int column, QItemSelectionModel::SelectionFlags command) {
  EndFill();
  if (QItemSelectionModel* selection = selectionModel()) selection->setCurrentIndex(Store().index(row, column), command);
}

void TStringGrid::insertRow(int row) {
  EndFill();
  if (row >= 0 && row <= rowCount()) Store().InsertRow(row);
}

void TStringGrid::removeRow(int row) {
  EndFill();
  if (row >= 0 && row < rowCount()) Store().RemoveRows(row, 1);
}

void TStringGrid::clearContents() {
  EndFill();
  if (QItemSelectionModel* selection = selectionModel()) selection->clear();
  Store().ClearCells(false);
}

void TStringGrid::clear() {
  EndFill();
  if (QItemSelectionModel* selection = selectionModel()) selection->clear();
  Store().ClearCells(true);
}

namespace {
// Forgets the kept widths of columns first..last (-1: measure again).
void ForgetWidths(std::vector<int>& widths, int first, int last) {
  for (int c = std::max(first, 0); c <= last && c < static_cast<int>(widths.size()); ++c) widths[size_t(c)] = -1;
}
}  // namespace

void TStringGrid::ColumnsChanged(int first, int last) { ForgetWidths(FSizedWidth, first, last); }

void TStringGrid::TitlesChanged(int first, int last) { ForgetWidths(FTitleWidth, first, last); }

const QString& TStringGrid::FontKey(const QFont& font) const {
  if (FFontKey.isEmpty() || font != FKeyedFont) {
    FKeyedFont = font;
    FFontKey = font.key();
  }
  return FFontKey;
}

namespace {
// The widths of plain cells' texts, by what they were measured with (font,
// style, options, kind of delegate), then by text.
QHash<QString, QHash<QString, int>>& TextWidths() {
  static QHash<QString, QHash<QString, int>> widths;
  return widths;
}
constexpr qsizetype kMostTextWidths = 200000;  // a bound on what is kept
// A width's rounding up to whole pixels, with room for the sums' own rounding.
constexpr double kRounding = 1.0 + 1.0 / 64;

}  // namespace

int TStringGrid::CellWidth(int row, int col, const QStyleOptionViewItem& option, const QString& measuredFor) const {
  const QModelIndex index = Store().index(row, col);
  QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
  if (!delegate) return 0;
  const TCells::TCell& cell = Store().At(row, col);
  if (!TCells::Plain(cell)) return delegate->sizeHint(option, index).width();
  QHash<QString, int>& widths = TextWidths()[measuredFor + QLatin1String(typeid(*delegate).name())];
  const QString& text = cell.Text;
  const auto known = widths.constFind(text);
  if (known != widths.cend()) return *known;
  const int width = delegate->sizeHint(option, index).width();
  widths.insert(text, width);
  return width;
}

namespace {
// A cheap estimate of a text's width in one font, used to pick the cells of
// a column that may be its widest: the sum of the characters' advances. The
// shaped text differs from that sum by its pairs' kerning (and ligatures,
// which shape as a pair does), so |width - estimate| is at most the sum of
// |kerning| over the text's neighbouring pairs; each advance and each pair
// is measured once per font. Only texts of Latin-1 characters without
// controls, soft hyphens or blanks at either end are estimated: the others
// (other scripts, combining marks, tabs, new lines) are measured.
class TTextEstimates {
 public:
  explicit TTextEstimates(const QFont& font)
      : FMetrics(font), FAdvance(256, std::nan("")), FKerning(256 * 256, std::nanf("")) {}
  // The sum of the advances, the most the shaped width may differ from it,
  // and the sum with the pairs' kerning (texts with the same one shape to
  // the same width); false for a text that is not estimated.
  bool Estimate(const QString& text, double& sum, double& slack, double& kerned) {
    const qsizetype n = text.size();
    if (n == 0) return false;
    const QChar* chars = text.constData();
    const auto blank = [](char16_t u) { return u == 0x20 || u == 0xA0; };
    if (blank(chars[0].unicode()) || blank(chars[n - 1].unicode())) return false;
    sum = 0.0;
    slack = 0.0;
    kerned = 0.0;
    char16_t before = 0;
    for (qsizetype i = 0; i < n; ++i) {
      const char16_t u = chars[i].unicode();
      if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xAD || u > 0xFF) return false;
      sum += Advance(u);
      if (i > 0) {
        const double k = Kerning(before, u);
        kerned += k;
        slack += std::abs(k);
      }
      before = u;
    }
    kerned += sum;
    return true;
  }

 private:
  double Advance(char16_t u) {
    double& a = FAdvance[u];
    if (std::isnan(a)) [[unlikely]]
      a = FMetrics.horizontalAdvance(QChar(u));
    return a;
  }
  double Kerning(char16_t a, char16_t b) {
    float& k = FKerning[size_t(a) * 256 + b];
    if (std::isnan(k)) [[unlikely]]
      k = float(FMetrics.horizontalAdvance(QString(QChar(a)) + QChar(b)) - Advance(a) - Advance(b));
    return k;
  }
  QFontMetricsF FMetrics;
  std::vector<double> FAdvance;
  std::vector<float> FKerning;
};

// The estimates by what they were measured with (font, style, options).
TTextEstimates& EstimatesFor(const QString& measuredFor, const QFont& font) {
  static QHash<QString, std::shared_ptr<TTextEstimates>> estimates;
  auto found = estimates.find(measuredFor);
  if (found == estimates.end()) found = estimates.insert(measuredFor, std::make_shared<TTextEstimates>(font));
  return **found;
}
}  // namespace

std::vector<int> TStringGrid::SampledRows(int most) const {
  // As QTableView::sizeHintForColumn chooses them (Qt 6): the rows in view
  // from the top one, then one below and one above in turn. The row just
  // below the view is passed over there (its walk down starts past it), and
  // so it is here.
  const QHeaderView* v = verticalHeader();
  const int count = rowCount();
  std::vector<int> rows;
  const int top = std::max(0, v->visualIndexAt(0));
  int bottom = v->visualIndexAt(viewport()->height());
  if (!isVisible() || bottom == -1) bottom = count - 1;
  int processed = 0;
  int row = top;
  for (; row <= bottom; ++row) {
    const int logical = v->logicalIndex(row);
    if (v->isSectionHidden(logical)) continue;
    rows.push_back(logical);
    if (++processed == most) break;
  }
  int below = row, above = top;
  while (processed != most && (above > 0 || below < count - 1)) {
    int logical = -1;
    if ((processed % 2 && above > 0) || below >= count - 1) {
      while (above > 0) {
        logical = v->logicalIndex(--above);
        if (!v->isSectionHidden(logical)) break;
      }
    } else {
      while (below < count - 1) {
        logical = v->logicalIndex(++below);
        if (!v->isSectionHidden(logical)) break;
      }
    }
    if (logical < 0) continue;
    rows.push_back(logical);
    ++processed;
  }
  return rows;
}

int TStringGrid::sizeHintForColumn(int column) const {
  const int most = horizontalHeader()->resizeContentsPrecision();
  const int rows = rowCount();
  if (column < 0 || column >= columnCount() || most <= 0) return QTableView::sizeHintForColumn(column);
  // Every row shown, or past the header's precision the table's own sample of them.
  const bool sampled = rows > most;
  const std::vector<int> sample = sampled ? SampledRows(most) : std::vector<int>();
  const int considered = sampled ? int(sample.size()) : rows;
  ensurePolished();
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // What a text's width depends on besides the text and the delegate.
  const QString measuredFor = FontKey(option.font) + QLatin1Char('|') +
                              QString::number(reinterpret_cast<quintptr>(style())) + QLatin1Char('|') +
                              QString::number(int(option.features)) + QLatin1Char('|') +
                              QString::number(int(option.direction)) + QLatin1Char('|') +
                              QString::number(int(option.textElideMode)) + QLatin1Char('|');
  qsizetype kept = 0;
  for (const auto& w : TextWidths()) kept += w.size();
  if (kept > kMostTextWidths) TextWidths().clear();
  TTextEstimates& estimates = EstimatesFor(measuredFor, option.font);
  // A plain cell's width is its shaped text's width rounded up plus what the
  // delegate and style add, the same for every plain cell of the column. So
  // a cell whose estimate, even at its most, stays below the least that
  // another cell's may be by more than the rounding is narrower than that
  // cell: only the others are measured, one per kerned sum.
  struct TEstimate {
    double Kerned;
    double Most;
    int Row;
  };
  std::vector<TEstimate> estimated;
  estimated.reserve(size_t(considered));
  double least = -1.0;
  const QHeaderView* vertical = verticalHeader();
  const bool someHidden = vertical->hiddenSectionCount() > 0;
  int hint = 0;
  const QString* lastEstimated = nullptr;  // a repeat of the text before adds nothing
  for (int i = 0; i < considered; ++i) {
    const int r = sampled ? sample[size_t(i)] : i;
    if (!sampled && someHidden && vertical->isSectionHidden(r)) continue;
    const TCells::TCell& cell = Store().At(r, column);
    const bool plain = TCells::Plain(cell);
    if (plain && lastEstimated && cell.Text == *lastEstimated) continue;
    double sum = 0.0, slack = 0.0, kerned = 0.0;
    if (plain && estimates.Estimate(cell.Text, sum, slack, kerned)) {
      estimated.push_back({kerned, sum + slack + kRounding, r});
      least = std::max(least, sum - slack - kRounding);
      lastEstimated = &cell.Text;
      continue;
    }
    hint = std::max(hint, CellWidth(r, column, option, measuredFor));
  }
  std::vector<double> measured;
  for (const TEstimate& e : estimated) {
    if (e.Most < least || std::find(measured.begin(), measured.end(), e.Kerned) != measured.end()) continue;
    measured.push_back(e.Kerned);
    hint = std::max(hint, CellWidth(e.Row, column, option, measuredFor));
  }
  return showGrid() ? hint + 1 : hint;
}

void TStringGrid::AutoSizeColumn(int col, int extra) {
  EndFill();
  if (col < 0 || col >= columnCount()) return;
  const auto columns = static_cast<size_t>(columnCount());
  if (FSizedWidth.size() < columns) {
    FSizedWidth.resize(columns, -1);
    FSizedExtra.resize(columns, 0);
  }
  if (FTitleWidth.size() < columns) FTitleWidth.resize(columns, -1);
  QHeaderView* header = horizontalHeader();
  TMeasure now{font(),
               header->font(),
               style(),
               header->style(),
               header->isSortIndicatorShown(),
               header->minimumSectionSize(),
               header->maximumSectionSize()};
  if (!(now == FMeasure)) {
    ColumnsChanged(0, columnCount() - 1);
    TitlesChanged(0, columnCount() - 1);
    FMeasure = std::move(now);
  }
  const auto c = static_cast<size_t>(col);
  if (FSizedWidth[c] >= 0 && FSizedExtra[c] == extra && columnWidth(col) == FSizedWidth[c]) return;
  // As QTableView::resizeColumnToContents: the cells' width or the title's,
  // whichever is more (a hidden column's title counts nothing). The title's
  // is measured again only when it changed: the cells change at every fill,
  // the titles hardly ever.
  int title = 0;
  if (!header->isSectionHidden(col)) {
    if (FTitleWidth[c] < 0) FTitleWidth[c] = header->sectionSizeHint(col);
    title = FTitleWidth[c];
  }
  header->resizeSection(col, std::max(sizeHintForColumn(col), title));
  if (extra != 0) setColumnWidth(col, columnWidth(col) + extra);
  FSizedWidth[c] = columnWidth(col);
  FSizedExtra[c] = extra;
}

int TStringGrid::RowCount() const { return FHasTitleRow ? rowCount() + 1 : 0; }

void TStringGrid::SetRowCount(int rows) {
  EndFill();
  if (rows < 0) rows = 0;
  FHasTitleRow = rows > 0;
  setRowCount(rows > 0 ? rows - 1 : 0);
  horizontalHeader()->setVisible(FHasTitleRow && columnCount() > 0);
  if (!FHasTitleRow)
    for (int c = 0; c < columnCount(); ++c) Store().setHeaderData(c, Qt::Horizontal, QString(), Qt::DisplayRole);
}

void TStringGrid::SetColCount(int cols) {
  EndFill();
  if (cols < 0) cols = 0;
  setColumnCount(cols);  // a new column's title is an empty text, so that Qt shows no column numbers
  horizontalHeader()->setVisible(FHasTitleRow && cols > 0);
}

bool TStringGrid::InGrid(int col, int row) const {
  return col >= 0 && col < columnCount() && row >= 0 && row < RowCount();
}

QString TStringGrid::Cells(int col, int row) const {
  if (!InGrid(col, row)) return {};
  const TCells::TCell& cell = row == 0 ? Store().Title(col) : Store().At(row - 1, col);
  return cell.Present ? cell.Text : QString();
}

void TStringGrid::SetCells(int col, int row, const QString& text) {
  if (!InGrid(col, row)) return;
  if (FFilling && row > 0) {
    if (TCells::SetText(Store().At(row - 1, col), text)) Filled(col, true);
    return;
  }
  SetCellData(col, row, Qt::DisplayRole, text);
}

void TStringGrid::Filled(int col, bool text) {
  // What the change's signal would do here; the view hears of it at the fill's end.
  if (FFilledColumns.size() < size_t(columnCount())) FFilledColumns.resize(size_t(columnCount()), false);
  FFilledColumns[size_t(col)] = true;
  ColumnsChanged(col, col);
  if (text && col == 0) RowsChanged();
}

QVariant TStringGrid::CellData(int col, int row, int role) const {
  if (!InGrid(col, row)) return {};
  if (row == 0) return Store().headerData(col, Qt::Horizontal, role);
  return TCells::Role(Store().At(row - 1, col), role);
}

void TStringGrid::SetCellData(int col, int row, int role, const QVariant& value) {
  if (!InGrid(col, row)) return;
  if (FFilling && row > 0) {
    const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
    if (TCells::SetRole(Store().At(row - 1, col), role, value)) Filled(col, text);
    return;
  }
  if (row == 0)
    Store().setHeaderData(col, Qt::Horizontal, value, role);
  else
    Store().setData(Store().index(row - 1, col), value, role);
}

Qt::ItemFlags TStringGrid::CellFlags(int col, int row) const {
  if (!InGrid(col, row)) return {};
  return TCells::Flags(row == 0 ? Store().Title(col) : Store().At(row - 1, col));
}

void TStringGrid::SetCellFlags(int col, int row, Qt::ItemFlags flags) {
  if (!InGrid(col, row)) return;
  if (FFilling && row > 0) {
    if (TCells::SetFlags(Store().At(row - 1, col), flags)) Filled(col, false);
    return;
  }
  if (row == 0)
    Store().SetTitleFlags(col, flags);
  else
    Store().SetCellFlags(row - 1, col, flags);
}

void TStringGrid::SetCellEditable(int col, int row, bool editable) {
  const Qt::ItemFlags flags = CellFlags(col, row);
  SetCellFlags(col, row, editable ? flags | Qt::ItemIsEditable : flags & ~Qt::ItemIsEditable);
}

std::vector<int> TStringGrid::SelectedRows() const {
  std::vector<int> rows;
  const QItemSelectionModel* selection = selectionModel();
  if (!selection) return rows;
  for (const QModelIndex& i : selection->selectedIndexes()) rows.push_back(i.row() + 1);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void TStringGrid::SortRows(const std::function<bool(int, int)>& less) {
  EndFill();
  std::vector<int> order(size_t(std::max(0, rowCount())));
  for (size_t r = 0; r < order.size(); ++r) order[r] = int(r);
  std::stable_sort(order.begin(), order.end(), [&less](int a, int b) { return less(a + 1, b + 1); });
  Store().ReorderRows(order);
}

void TStringGrid::EditCell(int col, int row) {
  if (col < 0 || col >= columnCount() || row < 1 || row >= RowCount()) return;
  EndFill();
  const QModelIndex index = Store().index(row - 1, col);
  setCurrentIndex(index);
  edit(index);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  QTableView::mouseReleaseEvent(event);
  emit mouseReleased(modifiers);
}

bool TStringGrid::CommitEditor() {
  if (state() != QAbstractItemView::EditingState) return false;
  QWidget* editor = indexWidget(currentIndex());
  if (!editor) return false;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
  return true;
}

int32_t TStringGrid::RowID(int row) const {
  int32_t id = -1;
  if (row < 1 || !TryStrToInt(CellText(0, row), id)) return -1;
  return id;
}

int32_t TStringGrid::CurrentRowID() const {
  if (RowCount() <= 1) return -1;
  const int row = currentRow() + 1;
  return row < 1 ? -1 : RowID(row);
}

std::vector<int32_t> TStringGrid::SelectedRowIDs() const {
  std::vector<int32_t> ids;
  const QItemSelectionModel* selection = selectionModel();
  if (!selection) return ids;
  // The rows whose first cell a range of the selection holds, marked range
  // by range: a selection of thousands of separate rows (picked one by one,
  // or scattered by a sort) costs no walk over its ranges per row. A first
  // cell that cannot be selected stays out, as isSelected leaves it out.
  const int rows = rowCount();
  std::vector<bool> marked(size_t(std::max(0, rows)), false);
  for (const QItemSelectionRange& range : selection->selection()) {
    if (range.model() != &Store() || range.parent().isValid() || range.left() > 0 || range.right() < 0) continue;
    for (int r = std::max(0, range.top()); r <= std::min(range.bottom(), rows - 1); ++r) marked[size_t(r)] = true;
  }
  for (int row = 1; row < RowCount(); ++row) {
    // Grid row r is table row r - 1 (the title row is the header).
    if (marked[size_t(row - 1)] && (Store().flags(Store().index(row - 1, 0)) & Qt::ItemIsSelectable))
      ids.push_back(RowID(row));
  }
  return ids;
}

void TStringGrid::SelectRowOfID(int32_t id, int column) {
  EndFill();
  const int row = FindRowByID(id);
  if (row < 1) return;
  const QAbstractItemView::SelectionMode mode = selectionMode();
  setSelectionMode(QAbstractItemView::SingleSelection);
  const int keep = std::max(0, column >= 0 ? column : currentColumn());
  selectRow(row - 1);  // which moves the current cell to the row's first column
  setCurrentCell(row - 1, keep, QItemSelectionModel::NoUpdate);
  setSelectionMode(mode);
}

void TStringGrid::FollowRenumberedRows(const std::map<int32_t, int32_t>& newIDs) {
  EndFill();
  // From the bottom up; the rows of removed files go run by run (a Delete of
  // thousands of files removes thousands of rows).
  int gone = 0;  // the rows just below r whose file left
  for (int r = RowCount() - 1; r >= 1; --r) {
    const auto moved = newIDs.find(RowID(r));
    if (moved == newIDs.end()) {
      ++gone;
      continue;
    }
    if (gone > 0) DeleteRows(r + 1, gone);
    gone = 0;
    SetCells(0, r, QString::number(moved->second));
  }
  if (gone > 0) DeleteRows(1, gone);
}

TStringGrid::TRowChoice TStringGrid::RowChoice() const { return {SelectedRowIDs(), CurrentRowID(), currentColumn()}; }

void TStringGrid::RestoreRowChoice(const TRowChoice& choice) {
  ReselectRows(choice.Selected, choice.CurrentID, choice.Column);
}

void TStringGrid::ReselectRows(const std::vector<int32_t>& ids, int32_t currentID, int column) {
  EndFill();
  if (ids.size() < 2) {
    SelectRowOfID(currentID, column);
    return;
  }
  clearSelection();
  // The rows, as runs of neighbouring table rows, selected in one step.
  std::vector<int> rows;
  rows.reserve(ids.size());
  for (int32_t id : ids) {
    const int row = FindRowByID(id);
    if (row >= 1) rows.push_back(row - 1);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // Each run is given as whole rows: asked to widen them to rows itself, the
  // selection model merges each run into all the runs before it, and
  // thousands of separate rows took seconds.
  const int lastColumn = std::max(0, columnCount() - 1);
  QItemSelection selection;
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    selection.select(Store().index(rows[i], 0), Store().index(rows[j], lastColumn));
    i = j + 1;
  }
  if (!selection.isEmpty()) selectionModel()->select(selection, QItemSelectionModel::Select);
  // The cursor goes back too, onto the row of `currentID`: the refill took
  // it away, and a key would then move on from the first row.
  const int row = FindRowByID(currentID);
  if (row >= 1) setCurrentCell(row - 1, std::max(0, column), QItemSelectionModel::NoUpdate);
}

int TStringGrid::FindRowByID(int32_t id) const {
  if (!FRowOfIDValid) {
    FRowOfID.clear();
    FRowOfID.reserve(static_cast<std::size_t>(rowCount()));
    for (int r = 1; r < RowCount(); ++r) {
      const TCells::TCell& cell = Store().At(r - 1, 0);
      if (!cell.Present) continue;
      const QString& text = cell.Text;
      // Plain digits, as the grids write the numbers, are read here; any other text as TryStrToInt reads it.
      int32_t v = 0;
      bool read = !text.isEmpty() && text.size() <= 9;
      for (QChar c : text) {
        if (!read) break;
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) read = false;
        else v = v * 10 + (c.unicode() - '0');
      }
      if (!read) read = TryStrToInt(text.toStdString(), v);
      if (read) FRowOfID.emplace(v, r);  // the first row of a number stays
    }
    FRowOfIDValid = true;
  }
  const auto found = FRowOfID.find(id);
  return found == FRowOfID.end() ? -1 : found->second;
}

std::string TStringGrid::CellText(int col, int row) const { return Cells(col, row).toStdString(); }

void TStringGrid::SetCellText(int col, int row, std::string_view utf8) {
  SetCells(col, row, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void TStringGrid::RefillRows(int rows) {
  EndFill();
  if (QItemSelectionModel* selection = selectionModel()) selection->clear();
  SetRowCount(rows);
  FFilling = true;
  QTimer::singleShot(0, this, &TStringGrid::EndFill);
}

void TStringGrid::EndFill() {
  if (!FFilling) return;
  FFilling = false;
  const int rows = rowCount();
  for (int c = 0; c < int(FFilledColumns.size()); ++c) {
    if (!FFilledColumns[size_t(c)]) continue;
    FFilledColumns[size_t(c)] = false;
    if (c < columnCount() && rows > 0) emit Store().dataChanged(Store().index(0, c), Store().index(rows - 1, c));
  }
}

void TStringGrid::Clear() {
  EndFill();
  clear();
  SetRowCount(0);
  setColumnCount(0);
}

void TStringGrid::InsertRowAt(int row) {
  EndFill();
  if (!FHasTitleRow || row < 1 || row > RowCount()) return;
  insertRow(row - 1);
}

void TStringGrid::DeleteRow(int row) { DeleteRows(row, 1); }

void TStringGrid::DeleteRows(int row, int count) {
  EndFill();
  if (row < 1 || count < 1 || row + count > RowCount()) return;
  Store().RemoveRows(row - 1, count);
}

void TStringGrid::SetEditing(bool on) {
  EndFill();
  setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed
                     : QAbstractItemView::NoEditTriggers);
}

QRect TStringGrid::CellRect(int col, int row) const {
  if (col < 0 || col >= columnCount() || row < 0 || row >= RowCount() || isColumnHidden(col))
    return {};
  if (row == 0) {
    const QHeaderView* h = horizontalHeader();
    QRect g = h->geometry();
    return QRect(g.x() + h->sectionViewportPosition(col), g.y(), h->sectionSize(col), g.height());
  }
  QRect r = visualRect(Store().index(row - 1, col));
  return r.translated(viewport()->geometry().topLeft());
}

TabTable::TTable TStringGrid::ToTable() const {
  TabTable::TTable t;
  t.ColCount = static_cast<std::size_t>(ColCount());
  for (int r = 0; r < RowCount(); ++r) {
    std::vector<std::string> row;
    row.reserve(t.ColCount);
    for (int c = 0; c < ColCount(); ++c) row.push_back(CellText(c, r));
    t.Rows.push_back(std::move(row));
  }
  return t;
}

void TStringGrid::FromTable(const TabTable::TTable& utf8) {
  EndFill();
  clearContents();
  SetColCount(0);
  SetColCount(static_cast<int>(utf8.ColCount));
  SetRowCount(static_cast<int>(utf8.Rows.size()));
  for (int r = 0; r < RowCount(); ++r) {
    const auto& row = utf8.Rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < ColCount() && static_cast<std::size_t>(c) < row.size(); ++c)
      SetCellText(c, r, row[static_cast<std::size_t>(c)]);
  }
}

bool TStringGrid::LoadFromTable(const std::string& fileName, std::string* error, bool* missing) {
  TabTable::TTable raw;
  if (!TabTable::LoadFile(fileName, raw, error, missing)) return false;
  FromTable(TabTable::Decode(raw));
  return true;
}

void TStringGrid::LoadFromTableBytes(std::string_view bytes) {
  FromTable(TabTable::Decode(TabTable::Parse(bytes)));
}

bool TStringGrid::SaveToTable(const std::string& fileName, std::string* error) const {
  return TabTable::SaveFile(fileName, TabTable::Encode(ToTable()), error);
}
