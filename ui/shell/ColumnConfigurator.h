#pragma once
// TMainGridConfigurator: the main grid's columns from the column table (grid sgMainGridConfig):
// one configuration row per column of the main grid, with its caption, sort
// kind and width, and for each of the window's views four flags.
//
// Table layout: rows 0..2 are titles; row 3 + c describes column c. Cell 0
// the column number, 1 the caption, 4 the sort kind, 5 the width; view v has
// its flags in cells 6 + 5v .. 9 + 5v (option, mandatory, default visible,
// current visible), each "0" or "1".
#include <cstdint>
#include <memory>
#include <vector>

class TStringGrid;

struct TColumnOption {
  uint32_t Column = 0;
  uint8_t Option = 0;
  uint8_t Mandatory = 0;
  uint8_t DefaultVisible = 0;
  uint8_t CurrentVisible = 0;
};

// The options of one view, one per column of the main grid, in column order.
class TColumnOptionList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TColumnOption& Items(int index) { return *FItems.at(static_cast<std::size_t>(index)); }
  const TColumnOption& Items(int index) const { return *FItems.at(static_cast<std::size_t>(index)); }
  void Add(std::unique_ptr<TColumnOption> option) { FItems.push_back(std::move(option)); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TColumnOption>> FItems;
};

class TMainGridConfigurator {
 public:
  TMainGridConfigurator() = default;

  int FirstDataRow = 3;
  int FirstOptionCell = 6;
  int CellsPerView = 5;
  TStringGrid* ConfigGrid = nullptr;  // not owned

  // Rebuilds the grid's columns from the configuration rows: caption, sort
  // kind (kept as the column's "tag") and width.
  void BindToGrid(TStringGrid& grid) const;
  // Fills the option of one column for one view. A cell that is not an
  // integer or a flag reads as 0 (the table is checked when it is loaded).
  void ReadColumnOption(int view, int column, TColumnOption& option) const;

  // The sort kind kept with a main-grid column by BindToGrid.
  static int ColumnTag(const TStringGrid& grid, int column);
};
