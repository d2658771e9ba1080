#pragma once
// The model's texts (UTF-8 std::string) as the window shows them.
#include <QString>

#include <string>
#include <string_view>

// The UTF-8 text as a QString.
inline QString Text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Texts made one after another, as a fill makes a column's or a row's: a
// text equal to the one before it is not converted again but shares the
// QString made for that one (a column of "N/F", one location in several
// sources).
class TRepeatedText {
 public:
  const QString& operator()(std::string_view s) {
    if (!FMade || s != FLast) {
      FLast.assign(s);
      FText = Text(s);
      FMade = true;
    }
    return FText;
  }

 private:
  std::string FLast;
  QString FText;
  bool FMade = false;
};
