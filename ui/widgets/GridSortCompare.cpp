/*
 * Compares two cell texts for a grid's sort: the column's tag picks the helper that turns both
 * texts into numbers or simplified texts, and the sign of that comparison is reversed for a
 * descending sort.
 */
#include "ui/widgets/GridSortCompare.h"

#include "model/VideoTime.h"
#include "platform/RuntimeText.h"

namespace {

// Compares instead of subtracting, as a difference of 0.3 would become 0 as an int.
int Sign(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }
double NumberOf(const QString& text) { return GridSortNumber(text); }

double DeltaTOf(const QString& text) {
  try {
    return TextToDeltaT(text.toStdString());
  } catch (const EConvertError&) {
    return 0.0;
  }
}

// Turns "2024-01-02 03:04" into "202401020304".
QString DateTimeDigits(QString text) {
  text.remove(QLatin1Char('-'));
  text.remove(QLatin1Char(':'));
  text.remove(QLatin1Char(' '));
  return text;
}

int CompareIgnoringCase(const QString& a, const QString& b) {
  return QString::localeAwareCompare(a.toLower(), b.toLower());
}

}  // namespace

double GridSortNumber(const QString& text) {
  QString digits = text;
  digits.remove(QLatin1Char(' '));
  return StrToFloatDef(digits.toStdString(), 0.0);
}

int GridCompareCells(int columnTag, const QString& a, const QString& b, bool descending) {
  int result = 0;
  switch (columnTag) {
    case 0: result = CompareIgnoringCase(a, b); break;
    case 1: result = Sign(NumberOf(a), NumberOf(b)); break;
    case 2: result = CompareIgnoringCase(DateTimeDigits(a), DateTimeDigits(b)); break;
    case 3: result = Sign(DeltaTOf(a), DeltaTOf(b)); break;
    default: break;
  }
  // Equal cells give 0 in both directions.
  return descending ? -result : result;
}
