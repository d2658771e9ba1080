// The file list's order after a sorted grid, against the list's own moves
// one row at a time (take the file of the row's id out, put it in at the
// row's place), which is what the order must come to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "ui/FileListLogic.h"

namespace {

// The moves themselves, on a copy of the list: indices into the old list.
std::vector<size_t> MovedOneByOne(const std::vector<int32_t>& listIds, const std::vector<int32_t>& rowIds) {
  std::vector<size_t> list(listIds.size());
  for (size_t i = 0; i < list.size(); ++i) list[i] = i;
  for (size_t t = 0; t < rowIds.size(); ++t) {
    size_t found = list.size();
    for (size_t i = 0; i < list.size(); ++i)
      if (listIds[list[i]] == rowIds[t]) found = i;  // the last one of the id
    if (found == list.size() || t >= list.size()) continue;
    const size_t file = list[found];
    list.erase(list.begin() + std::ptrdiff_t(found));
    list.insert(list.begin() + std::ptrdiff_t(t), file);
  }
  return list;
}

}  // namespace

TEST(FileListOrder, FollowsTheRowsOfTheGrid) {
  struct TCase {
    const char* What;
    std::vector<int32_t> List, Rows;
    std::vector<size_t> Order;
  };
  const TCase cases[] = {
      {"a grid of every file, reversed", {0, 1, 2, 3}, {3, 2, 1, 0}, {3, 2, 1, 0}},
      {"equal keys keep the grid's order", {0, 1, 2}, {2, 0, 1}, {2, 0, 1}},
      {"no rows", {0, 1, 2}, {}, {0, 1, 2}},
      // 0 goes to place 1 ({1, 0, 2}), then 1 from place 0 to place 2: 0 moves up before it.
      {"a row without an id moves nothing", {0, 1, 2}, {-1, 0, 1}, {0, 2, 1}},
      {"rows past the list move nothing", {0, 1}, {5, 6, 1, 0}, {0, 1}},
      {"fewer rows than files", {0, 1, 2, 3}, {3, 1}, {3, 1, 0, 2}},
      {"an id twice in the list: the last one moves", {7, 7, 1}, {7}, {1, 0, 2}},
      {"an id twice in the grid", {0, 1, 2}, {2, 2, 0}, {2, 1, 0}},  // {2, 0, 1}, {0, 2, 1}, {2, 1, 0}
      {"an empty list", {}, {1, 2}, {}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(MovedOneByOne(c.List, c.Rows), c.Order) << c.What;  // the table itself is right
    EXPECT_EQ(FileListOrder::OrderOfRows(c.List, c.Rows), c.Order) << c.What;
  }
}

TEST(FileListOrder, AgreesWithTheMovesForAnyGrid) {
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    const int files = int(random() % 9);
    const int span = 1 + int(random() % 12);  // ids beyond the files, and repeats, now and then
    std::vector<int32_t> list, rows;
    for (int i = 0; i < files; ++i) list.push_back(round % 3 == 0 ? int32_t(random() % span) : i);
    if (round % 3 != 0) std::shuffle(list.begin(), list.end(), random);
    const int rowCount = int(random() % 11);
    for (int r = 0; r < rowCount; ++r) rows.push_back(int32_t(random() % (span + 1)) - 1);
    if (round % 5 == 0) {  // a whole permutation, as a sorted grid of every file has
      rows = list;
      std::shuffle(rows.begin(), rows.end(), random);
    }
    ASSERT_EQ(FileListOrder::OrderOfRows(list, rows), MovedOneByOne(list, rows)) << "round " << round;
  }
}
