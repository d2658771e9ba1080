#include "platform/TabTable.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/AtomicWrite.h"
#include "platform/RuntimeText.h"

namespace TabTable {

namespace {

// True when the bytes are well-formed UTF-8 and hold at least one
// multi-byte sequence (plain ASCII is the same in both encodings).
bool IsMultiByteUtf8(std::string_view s) {
  bool nonAscii = std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  return nonAscii && IsValidUtf8(s);
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

bool NeedsQuotes(std::string_view cell) {
  for (char ch : cell) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == '"') return true;
  }
  return false;
}

void AppendCell(std::string& out, std::string_view cell) {
  if (!NeedsQuotes(cell)) {
    out += cell;
    return;
  }
  out += '"';
  for (char c : cell) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Parse, stopping with false as soon as the table, padded to its widest row,
// would hold more than maxCells cells.
bool ParseBounded(std::string_view bytes, std::size_t maxCells, TTable& table) {
  table = TTable{};
  const std::size_t n = bytes.size();
  std::size_t pos = 0;
  std::vector<std::string> row;
  bool lineHasContent = false;  // any byte seen on this line (a quote counts)

  // False once the rows so far, padded, hold more than maxCells cells.
  auto endRow = [&] {
    bool fits = true;
    if (lineHasContent) {
      table.ColCount = std::max(table.ColCount, row.size());
      table.Rows.push_back(std::move(row));
      fits = table.ColCount <= maxCells / table.Rows.size();
    }
    row.clear();
    lineHasContent = false;
    return fits;
  };

  while (pos < n) {
    // One cell.
    std::string cell;
    if (bytes[pos] == '"') {
      lineHasContent = true;
      ++pos;
      while (pos < n) {
        char c = bytes[pos++];
        if (c == '"') {
          if (pos < n && bytes[pos] == '"') {
            cell += '"';
            ++pos;
            continue;
          }
          break;  // the closing quote
        }
        cell += c;
      }
    }
    // Unquoted text, or what follows a closing quote, up to the cell's end.
    while (pos < n && bytes[pos] != '\t' && !IsLineBreak(bytes[pos])) {
      cell += bytes[pos++];
      lineHasContent = true;
    }
    row.push_back(std::move(cell));
    if (row.size() > maxCells) return false;
    if (pos >= n) break;
    if (bytes[pos] == '\t') {
      lineHasContent = true;
      ++pos;
      if (pos >= n) row.emplace_back();  // the trailing TAB opens a last, empty cell
      continue;
    }
    // A line break: CR LF, LF or CR.
    if (bytes[pos] == '\r' && pos + 1 < n && bytes[pos + 1] == '\n') ++pos;
    ++pos;
    if (!endRow()) return false;
  }
  if (!endRow()) return false;
  for (auto& r : table.Rows) r.resize(table.ColCount);
  return true;
}

}  // namespace

TTable Parse(std::string_view bytes) {
  TTable table;
  ParseBounded(bytes, static_cast<std::size_t>(-1), table);
  return table;
}

std::string Format(const TTable& table) {
  std::string out;
  for (const auto& row : table.Rows) {
    const std::size_t cols = std::max(table.ColCount, row.size());
    if (cols == 1 && (row.empty() || row[0].empty())) {
      out += "\"\"";
    } else {
      for (std::size_t c = 0; c < cols; ++c) {
        if (c > 0) out += '\t';
        if (c < row.size()) AppendCell(out, row[c]);
      }
    }
    out += "\r\n";
  }
  return out;
}

std::string DecodeCell(std::string_view bytes) {
  if (IsMultiByteUtf8(bytes)) return std::string(bytes);
  return AnsiToUtf8(bytes);
}

std::string EncodeCell(std::string_view utf8) {
  // Lossless only when the bytes read back as the same text.
  std::string ansi = Utf8ToAnsi(utf8);
  if (AnsiToUtf8(ansi) == utf8 && !IsMultiByteUtf8(ansi)) return ansi;
  return std::string(utf8);
}

TTable Decode(const TTable& raw) {
  TTable out;
  out.ColCount = raw.ColCount;
  out.Rows.reserve(raw.Rows.size());
  for (const auto& row : raw.Rows) {
    std::vector<std::string> r;
    r.reserve(row.size());
    for (const auto& cell : row) r.push_back(DecodeCell(cell));
    out.Rows.push_back(std::move(r));
  }
  return out;
}

TTable Encode(const TTable& utf8) {
  TTable out;
  out.ColCount = utf8.ColCount;
  out.Rows.reserve(utf8.Rows.size());
  for (const auto& row : utf8.Rows) {
    std::vector<std::string> r;
    r.reserve(row.size());
    for (const auto& cell : row) r.push_back(EncodeCell(cell));
    out.Rows.push_back(std::move(r));
  }
  return out;
}

bool LoadFile(const std::string& fileName, TTable& table, std::string* error, bool* missing) {
  std::string bytes;
  if (!ReadWholeFile(fileName, bytes, missing)) {
    table = TTable{};
    if (error) *error = "cannot read " + fileName;
    return false;
  }
  if (!ParseBounded(bytes, kMaxFileCells, table)) {
    table = TTable{};
    if (error) *error = fileName + " holds a table of more than " + std::to_string(kMaxFileCells) + " cells";
    return false;
  }
  return true;
}

bool SaveFile(const std::string& fileName, const TTable& table, std::string* error) {
  return AtomicWriteFile(fileName, Format(table), error);
}

}  // namespace TabTable
