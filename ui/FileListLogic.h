#pragma once
// Which file names the window offers to open, and the order of the file
// list after a sorted grid.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace FileListNames {

// ".mp4", ".mv4", ".mov", ".3gp" or ".jpg", the extension compared in lower case.
bool IsMediaName(std::string_view name);
// The open dialog's filter. Linux names are case-sensitive, so it lists the
// upper-case forms too, and ".jpeg".
std::string OpenDialogFilter();

}  // namespace FileListNames

namespace FileListOrder {

// The file list in the order of a grid's rows: for each row in turn (its
// 0-based number t), the file of the row's id (the last one of that id) is
// taken out of the list and put in at position t; a row whose id no file
// has, or whose t is past the list, moves nothing. `listIds` are the ids of
// the list's files in their order, `rowIds` the ids of the grid's rows from
// the top. Returns the new order as indices into the old list. Linear in
// the sizes (with ids that repeat, in the number of files of a repeated id).
std::vector<size_t> OrderOfRows(const std::vector<int32_t>& listIds, const std::vector<int32_t>& rowIds);

}  // namespace FileListOrder
