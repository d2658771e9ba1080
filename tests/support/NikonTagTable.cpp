/*
 * Splits the embedded table into rows and cells, then maps family and number to a name in the fake
 * host. A missing table gives no rows and leaves the host's names as they were.
 */
#include "NikonTagTable.h"

#include "resources/EmbeddedResources.h"
#include "support/FakeHost.h"

std::vector<std::vector<std::string>> EmbeddedNikonTagRows() {
  std::vector<std::vector<std::string>> rows;
  auto data = EmbeddedResources::Find("tables/NikonNCTGTAGS.TAB");
  if (!data) return rows;
  std::string_view rest = *data;
  while (!rest.empty()) {
    size_t end = rest.find("\r\n");
    std::string_view line = rest.substr(0, end);
    // The last line may lack its CR LF; the rest then becomes empty, which ends the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    if (line.empty()) continue;
    std::vector<std::string> cells;
    size_t start = 0;
    while (true) {
      size_t tab = line.find('\t', start);
      std::string cell(line.substr(start, tab == std::string_view::npos ? line.npos : tab - start));
      if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
      cells.push_back(cell);
      // Checked after the push, so a line ending in a tab still yields a last, empty cell.
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    rows.push_back(cells);
  }
  return rows;
}

void FillNikonNamesFromEmbeddedTable(TFakeHost& host) {
  for (const auto& row : EmbeddedNikonTagRows())
    if (row.size() >= 3) host.NikonNames[row[0] + "|" + row[1]] = row[2];
}
