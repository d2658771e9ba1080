#include "platform/TabTable.h"

#include <algorithm>
#include <cstdint>

#include "platform/AtomicWrite.h"

// TEMPORARY until the runtime-text layer lands.
namespace TabTableText {
constexpr uint16_t k80[32] = {0x20AC, 0x81, 0x201A, 0x192, 0x201E, 0x2026, 0x2020, 0x2021,
                              0x2C6, 0x2030, 0x160, 0x2039, 0x152, 0x8D, 0x17D, 0x8F,
                              0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                              0x2DC, 0x2122, 0x161, 0x203A, 0x153, 0x9D, 0x17E, 0x178};
void Put(std::string& o, uint32_t cp) {
  if (cp < 0x80) o += char(cp);
  else if (cp < 0x800) { o += char(0xC0 | (cp >> 6)); o += char(0x80 | (cp & 0x3F)); }
  else { o += char(0xE0 | (cp >> 12)); o += char(0x80 | ((cp >> 6) & 0x3F)); o += char(0x80 | (cp & 0x3F)); }
}
std::string Windows1252ToUtf8(std::string_view s) {
  std::string o;
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    Put(o, c >= 0x80 && c < 0xA0 ? k80[c - 0x80] : c);
  }
  return o;
}
bool Utf8ToWindows1252(std::string_view s, std::string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    uint32_t cp; std::size_t len;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else return false;
    if (len > s.size() - i) return false;
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += len;
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) { out += char(cp); continue; }
    bool found = false;
    for (int k = 0; k < 32; ++k) if (k80[k] == cp) { out += char(0x80 + k); found = true; break; }
    if (!found) return false;
  }
  return true;
}
}  // namespace TabTableText

namespace TabTable {

namespace {

// True when the bytes are well-formed UTF-8 and hold at least one
// multi-byte sequence (plain ASCII is the same in both encodings).
bool IsMultiByteUtf8(std::string_view s) {
  bool multi = false;
  std::size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (len > s.size() - i) return false;
    for (std::size_t k = 1; k < len; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    multi = true;
    i += len;
  }
  return multi;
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

}  // namespace

TTable Parse(std::string_view bytes) {
  TTable table;
  const std::size_t n = bytes.size();
  std::size_t pos = 0;
  std::vector<std::string> row;
  bool lineHasContent = false;  // any byte seen on this line (a quote counts)

  auto endRow = [&] {
    if (lineHasContent) {
      table.ColCount = std::max(table.ColCount, row.size());
      table.Rows.push_back(std::move(row));
    }
    row.clear();
    lineHasContent = false;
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
    endRow();
  }
  endRow();
  for (auto& r : table.Rows) r.resize(table.ColCount);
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
  return TabTableText::Windows1252ToUtf8(bytes);
}

std::string EncodeCell(std::string_view utf8) {
  std::string ansi;
  if (TabTableText::Utf8ToWindows1252(utf8, ansi) && !IsMultiByteUtf8(ansi))
    return ansi;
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
  table = Parse(bytes);
  return true;
}

bool SaveFile(const std::string& fileName, const TTable& table, std::string* error) {
  return AtomicWriteFile(fileName, Format(table), error);
}

}  // namespace TabTable
