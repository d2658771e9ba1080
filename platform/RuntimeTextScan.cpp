// Reading a date-time by a FormatDateTime pattern (see RuntimeText.h).
#include "platform/RuntimeText.h"

// Walks the pattern with `i` and the trimmed text with `t`, filling `p` token by token. `value` is
// handed on only after both are used up, so a text that does not fit leaves it untouched.
bool TryScanDateTime(std::string_view pattern, std::string_view text, double& value) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  text = text.substr(b, e - b);
  // Day zero stands in for date fields the pattern lacks, so a time-only pattern yields just the
  // fraction: "hh:nn" on "06:00" gives 0.25.
  TDateParts p;
  p.Year = 1899;
  p.Month = 12;
  p.Day = 30;
  bool afterHour = false;
  size_t i = 0, t = 0;
  // Returns the number of digits taken, 0 meaning none stood there. The digit limit is what splits
  // adjoining tokens: "hhnn" on "0630" reads 6, then 30.
  auto readNumber = [&](size_t maxDigits, int32_t& out) {
    size_t n = 0;
    int32_t v = 0;
    while (n < maxDigits && t < text.size() && text[t] >= '0' && text[t] <= '9') {
      v = v * 10 + (text[t] - '0');
      ++t;
      ++n;
    }
    out = v;
    return n;
  };
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'' || c == '"') {
      size_t end = pattern.find(c, i + 1);
      // An unclosed quote makes the rest of the pattern literal, and `i` then lands past the end,
      // which stops the loop.
      if (end == std::string_view::npos) end = pattern.size();
      const std::string_view literal = pattern.substr(i + 1, end - i - 1);
      // `t` moves only over matched characters, so it never passes text.size() and substr cannot
      // throw.
      if (text.substr(t, literal.size()) != literal) return false;
      t += literal.size();
      i = end + 1;
      continue;
    }
    const char lc = static_cast<char>(c | 0x20);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter || (lc != 'y' && lc != 'm' && lc != 'd' && lc != 'h' && lc != 'n' && lc != 's' &&
                    lc != 'z')) {
      if (t >= text.size() || text[t] != c) return false;
      ++t;
      ++i;
      continue;
    }
    size_t n = 0;
    while (i + n < pattern.size() && (pattern[i + n] | 0x20) == lc) ++n;
    i += n;
    int32_t v = 0;
    switch (lc) {
      case 'y': {
        const size_t got = readNumber(n <= 2 ? 2 : 4, v);
        if (got == 0) return false;
        // With "yy", 49 becomes 2049 and 50 becomes 1950; with "yyyy", a text of "24" stays year
        // 24.
        if (got <= 2 && n <= 2) v += v < 50 ? 2000 : 1900;
        p.Year = v;
        afterHour = false;
        break;
      }
      case 'm':
        if (readNumber(2, v) == 0) return false;
        // Separators and quoted text leave `afterHour` set, so the m in "hh:mm" is still minutes;
        // any other token clears it.
        if (afterHour) {
          p.Minute = v;
        } else {
          p.Month = v;
          }
        afterHour = false;
        break;
      case 'd':
        if (readNumber(2, v) == 0) return false;
        p.Day = v;
        afterHour = false;
        break;
      case 'h':
        if (readNumber(2, v) == 0) return false;
        p.Hour = v;
        afterHour = true;
        break;
      case 'n':
        if (readNumber(2, v) == 0) return false;
        p.Minute = v;
        afterHour = false;
        break;
      case 's':
        if (readNumber(2, v) == 0) return false;
        p.Second = v;
        afterHour = false;
        break;
      default:  // z
        if (readNumber(3, v) == 0) return false;
        p.MilliSecond = v;
        afterHour = false;
        break;
    }
  }
  // Text left over is a mismatch. Field ranges, such as a month of 13, are left to the encoding.
  if (t != text.size()) return false;
  return TryEncodeDateTime(p, value);
}

double ScanDateTime(std::string_view pattern, std::string_view text) {
  double value = 0;
  if (!TryScanDateTime(pattern, text, value))
    throw EConvertError("\"" + std::string(text) + "\" does not fit the date format \"" +
                        std::string(pattern) + "\"");
  return value;
}
