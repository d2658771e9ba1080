/*
 * Keeps a list of column flags for each view and applies them to the main grid by hiding and
 * showing its columns. LoadColumnTable has to run first: it binds the grid and fills FViews, from
 * which the two Set methods read through ViewOptions. The current visibilities are then adjusted
 * by AutoHideEmptyColumns, which looks at the cells themselves.
 */
#include "ui/shell/ColumnViews.h"

#include <QListWidget>

#include <algorithm>

#include "ui/shell/Dialogs.h"
#include "ui/widgets/ControlBuilding.h"
#include "ui/widgets/StringGridAdapter.h"

namespace {
constexpr int kViewCount = 10;   // views 0..8 are read; the tenth stays empty
constexpr int kReadViews = 9;
}  // namespace

TColumnViews::TColumnViews(std::unique_ptr<THost> host, TStringGrid* mainGrid, QWidget* parent)
    : QDialog(parent), FHost(std::move(host)), FMainGrid(mainGrid) {
  setObjectName(QStringLiteral("frmColumnOptions"));
  setWindowTitle(QStringLiteral("Select visible columns"));
  NEW_CONTROL(FColumnList, "clbColumnVisibility", QListWidget, this);
  VBox(this, 4, 4)->addWidget(FColumnList);
}

TColumnViews::~TColumnViews() = default;

void TColumnViews::LoadColumnTable(TStringGrid* configGrid) {
  FConfigurator.ConfigGrid = configGrid;
  // Needs ConfigGrid set, and must precede the loop below, which takes its number of columns from
  // the main grid.
  FConfigurator.BindToGrid(*FMainGrid);
  FViews.clear();
  FViews.resize(kViewCount);
  for (int view = 0; view < kReadViews; ++view)
    for (int column = 0; column < FMainGrid->ColCount(); ++column) {
      auto option = std::make_unique<TColumnOption>();
      FConfigurator.ReadColumnOption(view, column, *option);
      FViews[static_cast<std::size_t>(view)].Add(std::move(option));
    }
}

void TColumnViews::Clear() {
  FViews.clear();
  // The configurator does not own this grid, so the pointer is dropped together with the views
  // read from it.
  FConfigurator.ConfigGrid = nullptr;
}

// Returns null for a view out of range, which before loading and after Clear is every view. A
// count that differs from the grid's is only reported; the list is still returned, so callers must
// limit their loops themselves.
const TColumnOptionList* TColumnViews::ViewOptions(int view, const char* caller) {
  if (view < 0 || view >= ViewCount()) return nullptr;
  const TColumnOptionList& options = FViews[static_cast<std::size_t>(view)];
  if (options.Count() != FMainGrid->ColCount())
    Dialogs::ShowMessage(parentWidget(), QStringLiteral("Weird...") + QString::fromLatin1(caller));
  return &options;
}

void TColumnViews::SetDefaultColumnVisibilities(int view) {
  const TColumnOptionList* options = ViewOptions(view, "default");
  if (!options) return;
  // Applied up to the shorter of the two lists.
  const int n = std::min(options->Count(), FMainGrid->ColCount());
  for (int i = 0; i < n; ++i) FMainGrid->setColumnHidden(i, !options->Items(i).DefaultVisible);
}

void TColumnViews::SetCurrentColumnVisibilities(int view) {
  const TColumnOptionList* options = ViewOptions(view, "SetCurrentColumnVisibilities");
  if (!options) return;
  const int n = std::min(options->Count(), FMainGrid->ColCount());
  for (int i = 0; i < n; ++i) FMainGrid->setColumnHidden(i, !options->Items(i).CurrentVisible);
  // Runs last because on page 0 it overrides the flags just applied to columns 5 to 11.
  AutoHideEmptyColumns();
}

void TColumnViews::AutoHideEmptyColumns() {
  if (FHost->CurrentPage() != 0) return;
  if (FMainGrid->RowCount() > 1) FHost->DebugLog("in AutoHideEmptyColumns");  // not for the empty grid of the start
  // With 8 columns the last one is 7; with 5 or fewer the loops below do not run.
  const int last = std::min(11, FMainGrid->ColCount() - 1);
  if (!FHost->AutoHideEmptyColumns()) {
    for (int c = 5; c <= last; ++c) FMainGrid->setColumnHidden(c, false);
    return;
  }
  // With only the title row there is no cell to disprove emptiness, and every column in the range
  // would be hidden.
  if (FMainGrid->RowCount() < 2) return;
  for (int c = 5; c <= last; ++c) {
    bool empty = true;
    // Stops at the first cell that is not "N/F"; a blank cell therefore counts as a value and
    // keeps the column visible.
    for (int r = 1; r < FMainGrid->RowCount() && empty; ++r) empty = FMainGrid->Cells(c, r) == QLatin1String("N/F");
    FMainGrid->setColumnHidden(c, empty);
  }
}
