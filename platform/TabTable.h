#pragma once
// The program's data tables: tab-separated text, one line per row.
//
// File form (as the tables have always been written):
// - cells separated by one TAB, every row ended by CR LF;
// - a cell holding a blank, a control character (TAB, CR, LF, ...) or a
//   double quote is written between double quotes, its quotes doubled; on
//   reading, a cell that begins with a quote runs to the matching quote (it
//   may hold TABs and line breaks) and "" stands for one quote;
// - a row of a single empty cell is written as "" so that it is not lost;
// - on reading, rows end at CR LF, LF or CR, and empty lines are skipped;
//   the table is as wide as its widest row, shorter rows get empty cells.
// Row 0 is the title row. Cells are bytes as stored: Windows-1252 text.
//
// Parse/Format work on those bytes. Decode/Encode convert the cells between
// the file's bytes and UTF-8 (see there).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace TabTable {

struct TTable {
  std::vector<std::vector<std::string>> Rows;  // every row has ColCount cells
  std::size_t ColCount = 0;

  std::size_t RowCount() const { return Rows.size(); }
};

// Bytes of a table file -> rows of cell bytes.
TTable Parse(std::string_view bytes);
// Rows of cell bytes -> file bytes (rows shorter than ColCount are padded).
std::string Format(const TTable& table);

// Cell bytes of a file -> UTF-8. A cell is Windows-1252 text, except that a
// cell which is valid UTF-8 and holds a multi-byte sequence is taken as
// UTF-8 (files saved by other editors; and see Encode).
std::string DecodeCell(std::string_view bytes);
// UTF-8 -> cell bytes: Windows-1252 when every character has a byte there
// and the result cannot be mistaken for UTF-8; else the UTF-8 bytes, so that
// no character is ever lost.
std::string EncodeCell(std::string_view utf8);
TTable Decode(const TTable& raw);
TTable Encode(const TTable& utf8);

// Reading and writing files (cells as bytes). Load fails when the file
// cannot be read (a missing file sets *missing) or when its table, padded to
// its widest row, would hold more than kMaxFileCells cells (the tables hold
// a few thousand; a line of a million TABs over a thousand rows would be a
// thousand million cells); Save replaces the file through a temporary file
// and fails on any failed step.
inline constexpr std::size_t kMaxFileCells = std::size_t(1) << 20;
bool LoadFile(const std::string& fileName, TTable& table, std::string* error = nullptr,
              bool* missing = nullptr);
bool SaveFile(const std::string& fileName, const TTable& table, std::string* error = nullptr);

}  // namespace TabTable
