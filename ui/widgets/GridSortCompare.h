#pragma once
// The cell comparison behind every sortable file grid and the box list
// (SGAtomInfoListT2CompareCells). A column's tag picks how its texts compare:
//   0  texts, ignoring case (current locale)
//   1  decimal numbers, blanks removed; a text that is no number counts as 0
//   2  date-time texts: "-", ":" and blanks removed, then as texts ignoring case
//   3  time differences ("+3d  +06:00:00") as days; one that does not read counts as 0
//   other tags: equal.
// A descending sort turns the result's sign.
#include <QString>

int GridCompareCells(int columnTag, const QString& a, const QString& b, bool descending);
// The number a text of tag 1 sorts by (for sorting many rows by keys read once).
double GridSortNumber(const QString& text);
