#pragma once
// The built-in Nikon NCTG tag-name table (resources/tables/NikonNCTGTAGS.TAB),
// read the simple way for tests: rows of TAB-separated cells ended by CR LF,
// a cell in double quotes loses its quotes.
#include <string>
#include <vector>

class TFakeHost;

// Every row of the embedded table, title rows included, cells as stored.
std::vector<std::vector<std::string>> EmbeddedNikonTagRows();

// Fills host.NikonNames ("family|number" -> name) from the embedded table;
// a later row of the same tag wins, as in the window's lookup.
void FillNikonNamesFromEmbeddedTable(TFakeHost& host);
