#include "ui/widgets/StringGridAdapter.h"

#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>

#include "platform/RuntimeText.h"

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSortingEnabled(false);
  verticalHeader()->setVisible(false);
  horizontalHeader()->setVisible(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Tab moves the focus on to the next control; the arrow keys move within the grid.
  setTabKeyNavigation(false);
  // Whatever changes a column (through this class or the table's own calls)
  // makes its next AutoSizeColumn measure again.
  // The same for the look-up of the rows by the number in column 0.
  QAbstractItemModel* m = model();
  connect(m, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& a, const QModelIndex& b, const QList<int>& roles) {
            ColumnsChanged(a.column(), b.column());
            // A colour of a cell of column 0 leaves its number as it was.
            const bool text = roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole);
            if (text && a.column() <= 0 && b.column() >= 0) RowsChanged();
          });
  connect(m, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int first, int last) {
    if (o == Qt::Horizontal) ColumnsChanged(first, last);
  });
  const auto everything = [this] {
    ColumnsChanged(0, columnCount() - 1);
    RowsChanged();
  };
  for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
                      &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
    connect(m, signal, this, everything);
  for (auto signal : {&QAbstractItemModel::rowsMoved, &QAbstractItemModel::columnsMoved})
    connect(m, signal, this, everything);
  connect(m, &QAbstractItemModel::modelReset, this, everything);
  connect(m, &QAbstractItemModel::layoutChanged, this, everything);
}

// The table empties its model after this part is gone: no call may reach it then.
TStringGrid::~TStringGrid() { disconnect(model(), nullptr, this, nullptr); }

void TStringGrid::ColumnsChanged(int first, int last) {
  for (int c = std::max(first, 0); c <= last && c < static_cast<int>(FSizedWidth.size()); ++c) FSizedWidth[c] = -1;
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

// A cell that holds only a text: no font, icon, check box or size of its own.
bool PlainCell(const QTableWidgetItem& it) {
  return it.data(Qt::DisplayRole).typeId() == QMetaType::QString && !it.data(Qt::FontRole).isValid() &&
         !it.data(Qt::DecorationRole).isValid() && !it.data(Qt::CheckStateRole).isValid() &&
         !it.data(Qt::SizeHintRole).isValid();
}
}  // namespace

int TStringGrid::CellWidth(int row, int col, const QStyleOptionViewItem& option, const QString& measuredFor) const {
  const QModelIndex index = model()->index(row, col);
  QAbstractItemDelegate* delegate = itemDelegateForIndex(index);
  if (!delegate) return 0;
  const QTableWidgetItem* it = item(row, col);
  if (!it || !PlainCell(*it)) return delegate->sizeHint(option, index).width();
  QHash<QString, int>& widths = TextWidths()[measuredFor + QLatin1String(typeid(*delegate).name())];
  const QString text = it->text();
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
  explicit TTextEstimates(const QFont& font) : FMetrics(font) {}
  static bool Estimable(const QString& text) {
    if (text.isEmpty()) return false;
    const auto blank = [](char16_t u) { return u == 0x20 || u == 0xA0; };
    if (blank(text.front().unicode()) || blank(text.back().unicode())) return false;
    for (QChar c : text) {
      const char16_t u = c.unicode();
      if (u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0xAD || u > 0xFF) return false;
    }
    return true;
  }
  // The sum of the advances, the most the shaped width may differ from it,
  // and the sum with the pairs' kerning (texts with the same one shape to the same width).
  void Estimate(const QString& text, double& sum, double& slack, double& kerned) {
    sum = 0.0;
    slack = 0.0;
    kerned = 0.0;
    char16_t before = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
      const char16_t u = text[i].unicode();
      sum += Advance(u);
      if (i > 0) {
        const double k = Kerning(before, u);
        kerned += k;
        slack += std::abs(k);
      }
      before = u;
    }
    kerned += sum;
  }

 private:
  double Advance(char16_t u) {
    if (FAdvance.empty()) FAdvance.assign(256, std::nan(""));
    double& a = FAdvance[u];
    if (std::isnan(a)) a = FMetrics.horizontalAdvance(QChar(u));
    return a;
  }
  double Kerning(char16_t a, char16_t b) {
    if (FKerning.empty()) FKerning.assign(256 * 256, std::nanf(""));
    float& k = FKerning[size_t(a) * 256 + b];
    if (std::isnan(k)) k = float(FMetrics.horizontalAdvance(QString(QChar(a)) + QChar(b)) - Advance(a) - Advance(b));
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

int TStringGrid::sizeHintForColumn(int column) const {
  const int most = horizontalHeader()->resizeContentsPrecision();
  const int rows = rowCount();
  // A sample of the rows is the table's own choice of rows.
  if (column < 0 || column >= columnCount() || most <= 0 || rows > most)
    return QTableWidget::sizeHintForColumn(column);
  ensurePolished();
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  // What a text's width depends on besides the text and the delegate.
  const QString measuredFor = option.font.key() + QLatin1Char('|') +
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
  double least = -1.0;
  const QHeaderView* vertical = verticalHeader();
  int hint = 0;
  for (int r = 0; r < rows; ++r) {
    if (vertical->isSectionHidden(r)) continue;
    const QTableWidgetItem* it = item(r, column);
    QString text;
    if (it && PlainCell(*it) && TTextEstimates::Estimable(text = it->text())) {
      double sum = 0.0, slack = 0.0, kerned = 0.0;
      estimates.Estimate(text, sum, slack, kerned);
      estimated.push_back({kerned, sum + slack + kRounding, r});
      least = std::max(least, sum - slack - kRounding);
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
  if (static_cast<int>(FSizedWidth.size()) < columnCount()) {
    FSizedWidth.resize(static_cast<size_t>(columnCount()), -1);
    FSizedExtra.resize(static_cast<size_t>(columnCount()), 0);
  }
  const QString font = this->font().key();
  if (font != FSizedFont) {
    std::fill(FSizedWidth.begin(), FSizedWidth.end(), -1);
    FSizedFont = font;
  }
  const auto c = static_cast<size_t>(col);
  if (FSizedWidth[c] >= 0 && FSizedExtra[c] == extra && columnWidth(col) == FSizedWidth[c]) return;
  resizeColumnToContents(col);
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
    for (int c = 0; c < columnCount(); ++c)
      if (auto* h = horizontalHeaderItem(c)) h->setText(QString());
}

void TStringGrid::SetColCount(int cols) {
  EndFill();
  if (cols < 0) cols = 0;
  int old = columnCount();
  setColumnCount(cols);
  // Every column gets a header item, so that Qt shows no column numbers.
  for (int c = old; c < cols; ++c) setHorizontalHeaderItem(c, new QTableWidgetItem());
  horizontalHeader()->setVisible(FHasTitleRow && cols > 0);
}

QString TStringGrid::Cells(int col, int row) const {
  if (col < 0 || col >= columnCount() || row < 0 || row >= RowCount()) return {};
  const QTableWidgetItem* it = row == 0 ? horizontalHeaderItem(col) : item(row - 1, col);
  return it ? it->text() : QString();
}

QTableWidgetItem* TStringGrid::EnsureItem(int col, int row) {
  if (row == 0) {
    QTableWidgetItem* h = horizontalHeaderItem(col);
    if (!h) {
      h = new QTableWidgetItem();
      setHorizontalHeaderItem(col, h);
    }
    return h;
  }
  QTableWidgetItem* it = item(row - 1, col);
  if (!it) {
    it = new QTableWidgetItem();
    setItem(row - 1, col, it);
  }
  return it;
}

void TStringGrid::SetCells(int col, int row, const QString& text) {
  if (col < 0 || col >= columnCount() || row < 0 || row >= RowCount()) return;
  if (FFilling && row > 0) {
    // What the table's signal of the change would do here; the view hears of it at the fill's end.
    const QSignalBlocker quiet(model());
    if (QTableWidgetItem* it = item(row - 1, col)) {
      if (it->text() == text) return;
      it->setText(text);
    } else {
      setItem(row - 1, col, new QTableWidgetItem(text));
    }
    if (FFilledColumns.size() < size_t(columnCount())) FFilledColumns.resize(size_t(columnCount()), false);
    FFilledColumns[size_t(col)] = true;
    ColumnsChanged(col, col);
    if (col == 0) RowsChanged();
    return;
  }
  if (row > 0 && !item(row - 1, col)) {
    setItem(row - 1, col, new QTableWidgetItem(text));  // one change of the table, not two
    return;
  }
  EnsureItem(col, row)->setText(text);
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
  for (int row = 1; row < RowCount(); ++row) {
    // Grid row r is table row r - 1 (the title row is the header).
    if (selection->isSelected(model()->index(row - 1, 0))) ids.push_back(RowID(row));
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
  QItemSelection selection;
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
    selection.select(model()->index(rows[i], 0), model()->index(rows[j], 0));
    i = j + 1;
  }
  if (!selection.isEmpty()) selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

int TStringGrid::FindRowByID(int32_t id) const {
  if (!FRowOfIDValid) {
    FRowOfID.clear();
    FRowOfID.reserve(static_cast<std::size_t>(rowCount()));
    for (int r = 1; r < RowCount(); ++r) {
      const QTableWidgetItem* it = item(r - 1, 0);
      if (!it) continue;
      const QString text = it->text();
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
    if (c < columnCount() && rows > 0) emit model()->dataChanged(model()->index(0, c), model()->index(rows - 1, c));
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

void TStringGrid::DeleteRow(int row) {
  EndFill();
  if (row < 1 || row >= RowCount()) return;
  removeRow(row - 1);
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
  QRect r = visualRect(model()->index(row - 1, col));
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
