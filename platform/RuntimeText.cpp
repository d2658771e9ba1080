// The runtime-text layer: see RuntimeText.h. Everything goes through
// std::to_chars/std::from_chars and <chrono> civil-day arithmetic, so the
// process locale never matters.
#include "platform/RuntimeText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

// Both limits count days from day 0, which is 1899-12-30 on this scale, so earlier dates are
// negative. TryDecodeDateTime checks against them before and after it rounds.
constexpr double kMinDayCount = -693593.0;   // 0001-01-01
constexpr double kMaxDayCount = 2958466.0;   // 10000-01-01 (exclusive)

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only ever lengthens: a text already at or past the width comes back whole, so digits are not
// lost.
std::string PadLeft(std::string s, size_t width, char fill) {
  if (s.size() < width) s.insert(0, width - s.size(), fill);
  return s;
}

// Decimal digits and exponent of a finite, non-zero |value|: value =
// 0.d1d2d3... * 10^(exp + 1), that is d1 has the weight 10^exp. Trailing
// zeros are dropped.
struct TDecimal {
  // Digit characters without a point or sign. RoundDigits can leave this empty, which means the
  // value rounded to zero.
  std::string Digits;
  int32_t Exp = 0;
};

// Where the digits of a double come from before a text rounds them:
//  kShortest  the shortest text that reads back as the same double
//             ("2.675"); FloatToStrF rounds these.
//  kExact     the double's own expansion (2.67499999999999982236...), to 40
//             significant digits; Format "%.Nf" rounds these.
//  kSeventeen the expansion rounded to 17 significant digits
//             ("2.6749999999999998"); FloatToStr and FormatFloat round these.
enum class TDigitSource { kShortest, kExact, kSeventeen };

// Declared ahead because ToDecimal needs it for kSeventeen, while its body comes later.
void RoundDigits(struct TDecimal& d, int64_t keep);

// Lets std::to_chars write scientific text and takes it apart: 250.0 becomes "2.5e+02", then
// Digits "25" and Exp 2. The value must be finite and above zero, since the sign is the caller's
// business and "inf" has no 'e' to find.
TDecimal ToDecimal(double absValue, TDigitSource source) {
  char buf[80];
  // Precision 39 counts the digits after the point, so with the one before it 40 significant
  // digits are asked for. With point and exponent that stays well inside the 80 characters.
  std::to_chars_result r =
      source == TDigitSource::kShortest
          ? std::to_chars(buf, buf + sizeof buf, absValue, std::chars_format::scientific)
          : std::to_chars(buf, buf + sizeof buf, absValue, std::chars_format::scientific, 39);
  std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
  TDecimal d;
  size_t e = s.find('e');
  for (size_t i = 0; i < e; ++i)
    if (IsDigit(s[i])) d.Digits.push_back(s[i]);
  int32_t exp = 0;
  std::string_view es = s.substr(e + 1);
  // std::from_chars does not accept a leading '+', so without this step positive exponents would
  // stay 0.
  if (!es.empty() && es[0] == '+') es.remove_prefix(1);
  std::from_chars(es.data(), es.data() + es.size(), exp);
  d.Exp = exp;
  while (d.Digits.size() > 1 && d.Digits.back() == '0') d.Digits.pop_back();
  if (source == TDigitSource::kSeventeen) RoundDigits(d, 17);
  return d;
}

// Rounds to `keep` leading digits, half away from zero.
void RoundDigits(TDecimal& d, int64_t keep) {
  // Nothing lies beyond the digits at hand, so there is nothing to round. This also guards the
  // index on the next line.
  if (keep >= int64_t(d.Digits.size())) return;
  // The first dropped digit alone decides. With keep 0 that is the leading digit: 0.6 to no
  // decimals has Digits "6", gets rounded up from an empty text and ends as "1" with Exp 0.
  bool up = keep >= 0 && d.Digits[size_t(keep)] >= '5';
  d.Digits.resize(size_t(std::max<int64_t>(keep, 0)));
  if (up) {
    // Carries the one leftwards through the nines. "996" kept to 2 digits turns from "99" into
    // "00" and leaves the loop with i at -1.
    int64_t i = keep - 1;
    for (; i >= 0; --i) {
      if (d.Digits[size_t(i)] == '9') {
        d.Digits[size_t(i)] = '0';
      } else {
        ++d.Digits[size_t(i)];
        break;
      }
    }
    // The carry ran out of the front, so a new leading 1 is needed and the weight grows by one
    // power of ten: 9.96 to one decimal ends as "1" with Exp 1, which is 10.
    if (i < 0) {
      d.Digits.insert(d.Digits.begin(), '1');
      ++d.Exp;
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
}

// Rounds a decimal half away from zero so that no digit below 10^-decimals
// stays. Returns false when the result is zero.
bool RoundDecimal(TDecimal& d, int32_t decimals) {
  // Counts the digits from the leading one down to 10^-decimals: 2.675 with Exp 0 and 2 decimals
  // keeps 3. The sum is made in 64 bits.
  int64_t keep = int64_t(d.Exp) + decimals + 1;
  // A negative count means the leading digit sits at least two places below the last kept one, so
  // the value is under a tenth of that unit and cannot round up. A count of 0 must still go on,
  // because 0.006 to 2 decimals becomes 0.01.
  if (keep < 0) return false;
  RoundDigits(d, keep);
  return !d.Digits.empty();
}

// Integer part and `decimals` fraction digits of a rounded decimal.
void DecimalToFixed(const TDecimal& d, int32_t decimals, std::string& intPart,
                    std::string& fracPart) {
  intPart.clear();
  fracPart.clear();
  // Places outside the stored digits read as zero. This puts back the dropped trailing zeros (1500
  // is held as "15") and supplies the zeros between the point and the first digit of a small
  // value.
  auto digitAt = [&](int64_t k) {
    return k >= 0 && k < int64_t(d.Digits.size()) ? d.Digits[size_t(k)] : '0';
  };
  if (d.Exp >= 0) {
    for (int64_t k = 0; k <= d.Exp; ++k) intPart.push_back(digitAt(k));
  } else {
    intPart = "0";
  }
  // The j-th decimal has index Exp + j. For 0.05, Digits "5" and Exp -2, j = 1 gives index -1 and
  // so '0', and j = 2 gives index 0 and so '5'.
  for (int32_t j = 1; j <= decimals; ++j) fracPart.push_back(digitAt(int64_t(d.Exp) + j));
}

// Expects bare digits: a sign would be counted as one and could get a comma behind it, so callers
// add the sign afterwards. A comma goes in wherever a multiple of three digits remains, as in
// 1,234,567.
std::string GroupThousands(const std::string& intPart) {
  std::string out;
  size_t n = intPart.size();
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
    out.push_back(intPart[i]);
  }
  return out;
}

// Fixed text of |value| with `decimals` digits, rounded half away from zero
// from the given digits (2.675 gives 2.68 from its shortest text, 2.67 from
// its expansion); zero flag out.
void FixedParts(double absValue, int32_t decimals, TDigitSource source, std::string& intPart,
                std::string& fracPart, bool& isZero) {
  // Decimals outside 0 to 60 are brought to the nearer limit without an error, which also bounds
  // the length of the fraction text.
  if (decimals < 0) decimals = 0;
  if (decimals > 60) decimals = 60;
  TDecimal d;
  // Zero has no digits to extract and skips ToDecimal. The flag is also set when a small value
  // rounds away, so that callers can leave out the minus sign of "-0.00".
  isZero = true;
  if (absValue != 0.0) {
    d = ToDecimal(absValue, source);
    isZero = !RoundDecimal(d, decimals);
  }
  if (isZero) {
    intPart = "0";
    fracPart.assign(size_t(decimals), '0');
    return;
  }
  DecimalToFixed(d, decimals, intPart, fracPart);
}

int32_t CurrentYear() {
  using namespace std::chrono;
  // system_clock counts in UTC, so around New Year this can differ from the local year.
  year_month_day ymd{floor<days>(system_clock::now())};
  return int32_t(ymd.year());
}

// Leading decimal digits of a text; false when there are none or too many.
bool ParseDigits(std::string_view s, int32_t maxDigits, int32_t& value) {
  // The whole text must be digits, with no sign or space. A limit of up to 9 keeps the sum within
  // 32 bits, and the callers here pass 2, 4 and 9.
  if (s.empty() || int32_t(s.size()) > maxDigits) return false;
  value = 0;
  for (char c : s) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Day counts and the calendar

bool IsLeapYear(int32_t year) {
  // Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DaysInMonth(int32_t year, int32_t month) {
  static constexpr std::array<int32_t, 12> kDays = {31, 28, 31, 30, 31, 30,
                                                    31, 31, 30, 31, 30, 31};
  // A month out of range gives 0 days, which also keeps the table index valid.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[size_t(month - 1)];
}

bool IsValidDate(int32_t year, int32_t month, int32_t day) {
  // The year limits match kMinDayCount and kMaxDayCount, so a date that passes here can be decoded
  // again.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

bool IsValidTime(int32_t hour, int32_t minute, int32_t second, int32_t msec) {
  // 24:00 and a 60th second are refused, so a valid time stays below one full day.
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         msec >= 0 && msec < 1000;
}

bool TryEncodeDate(int32_t year, int32_t month, int32_t day, double& date) {
  // Must come before the chrono conversion, which gives no dependable day for an impossible month.
  // On failure the output keeps its old value.
  if (!IsValidDate(year, month, day)) return false;
  using namespace std::chrono;
  sys_days sd{std::chrono::year{year} / std::chrono::month{unsigned(month)} /
              std::chrono::day{unsigned(day)}};
  // sys_days counts from 1970-01-01, and the delta moves that count to the day scale used here.
  // TryDecodeDateTime subtracts the same delta.
  date = double(sd.time_since_epoch().count()) + kUnixDateDelta;
  return true;
}

double EncodeDate(int32_t year, int32_t month, int32_t day) {
  double d = 0.0;
  if (!TryEncodeDate(year, month, day, d)) throw EConvertError("Invalid date");
  return d;
}

bool TryEncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t msec, double& time) {
  if (!IsValidTime(hour, minute, second, msec)) return false;
  // The time is a fraction of a day, so 18:00 gives 0.75. The sum is exact in whole milliseconds,
  // and only the division can round.
  time = (double(hour) * 3600000.0 + double(minute) * 60000.0 + double(second) * 1000.0 +
          double(msec)) / kMSecsPerDay;
  return true;
}

double EncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t msec) {
  double t = 0.0;
  if (!TryEncodeTime(hour, minute, second, msec, t)) throw EConvertError("Invalid time");
  return t;
}

// Before day 0 the time still counts as a magnitude on top of the day number, so it is subtracted:
// day -2 at 06:00 is -2.25, not -1.75. DateOf and TimeOf undo this by cutting towards zero.
double ComposeDateTime(double date, double time) {
  return date < 0.0 ? date - time : date + time;
}

bool TryEncodeDateTime(const TDateParts& p, double& value) {
  // Both halves go into locals first, so the output is written only when date and time are both
  // valid.
  double d = 0.0, t = 0.0;
  if (!TryEncodeDate(p.Year, p.Month, p.Day, d) ||
      !TryEncodeTime(p.Hour, p.Minute, p.Second, p.MilliSecond, t))
    return false;
  value = ComposeDateTime(d, t);
  return true;
}

double EncodeDateTime(const TDateParts& parts) {
  double v = 0.0;
  if (!TryEncodeDateTime(parts, v)) throw EConvertError("Invalid date-time");
  return v;
}

bool TryDecodeDateTime(double value, TDateParts& p) {
  // Reset first, so a failed call leaves the default parts and not those of an earlier value.
  // DecodeDateTime relies on this.
  p = TDateParts{};
  // The lower limit lies one day further down because times on the first day make the value
  // smaller: noon of 0001-01-01 is -693593.5.
  if (!std::isfinite(value) || value <= kMinDayCount - 1.0 || value >= kMaxDayCount) return false;
  double whole = std::trunc(value);
  // Rounding to whole milliseconds absorbs the small error of the day fraction, where cutting off
  // could show 11:59:59.999 for noon.
  int64_t ms = std::llround(std::fabs(value - whole) * kMSecsPerDay);
  int64_t day = int64_t(whole);
  // Rounding can reach a full 24 hours: 1.999999999999 gives 86400000 ms. The carry turns that
  // into midnight of day 2, so the hour stays below 24.
  if (ms >= int64_t(kMSecsPerDay)) {
    ms -= int64_t(kMSecsPerDay);
    day += value < 0.0 ? -1 : 1;
  }
  // Checked again because the carry may have moved the day past a limit, as for the last instant
  // of 9999-12-31.
  if (double(day) < kMinDayCount || double(day) >= kMaxDayCount) return false;
  using namespace std::chrono;
  year_month_day ymd{sys_days{days{day - int64_t(kUnixDateDelta)}}};
  p.Year = int32_t(ymd.year());
  p.Month = int32_t(unsigned(ymd.month()));
  p.Day = int32_t(unsigned(ymd.day()));
  p.Hour = int32_t(ms / 3600000);
  p.Minute = int32_t(ms / 60000 % 60);
  p.Second = int32_t(ms / 1000 % 60);
  p.MilliSecond = int32_t(ms % 1000);
  return true;
}

TDateParts DecodeDateTime(double value) {
  TDateParts p;
  // The result is dropped on purpose of this variant: a value out of range gives default parts,
  // not an exception. DecodeDate, DecodeTime and FormatDateTime inherit this.
  TryDecodeDateTime(value, p);
  return p;
}

void DecodeDate(double value, int32_t& year, int32_t& month, int32_t& day) {
  TDateParts p = DecodeDateTime(value);
  year = p.Year;
  month = p.Month;
  day = p.Day;
}

void DecodeTime(double value, int32_t& hour, int32_t& minute, int32_t& second, int32_t& msec) {
  TDateParts p = DecodeDateTime(value);
  hour = p.Hour;
  minute = p.Minute;
  second = p.Second;
  msec = p.MilliSecond;
}

// Cuts towards zero rather than down, to match ComposeDateTime: -1.25 is day -1 with time 0.25.
double DateOf(double value) { return std::trunc(value); }

double TimeOf(double value) { return std::fabs(value - std::trunc(value)); }

double DayCountToUnixSeconds(double value) {
  // Negative values do not run evenly in time, so they are first put on a straight scale: -1.25,
  // day -1 at 06:00, becomes -0.75. Without this, times before day 0 would run backwards.
  double linear = value >= 0.0 ? value : DateOf(value) + TimeOf(value);
  return (linear - kUnixDateDelta) * kSecsPerDay;
}

double UnixSecondsToDayCount(double seconds) {
  // The reverse of DayCountToUnixSeconds. A negative -0.75 is floored to day -1 with 0.25 left
  // over, and ComposeDateTime makes -1.25 of it.
  double linear = seconds / kSecsPerDay + kUnixDateDelta;
  if (linear >= 0.0) return linear;
  double d = std::floor(linear);
  return ComposeDateTime(d, linear - d);
}

// ---------------------------------------------------------------------------
// Date-time texts

namespace {
// A text made piece by piece in a buffer of its own, handed to the string
// in one append when full and at Flush: a date's pieces are a few
// characters each.
class TPieces {
 public:
  // Keeps a reference, so the string must outlive this object. There is no destructor that
  // flushes: what is still in the buffer reaches the string only through Flush.
  explicit TPieces(std::string& out) : FOut(out) {}
  void Put(char c) {
    if (FUsed == sizeof FBuffer) Flush();
    FBuffer[FUsed++] = c;
  }
  void Put(std::string_view text) {
    if (text.size() > sizeof FBuffer - FUsed) {
      // The buffered characters go out before a long text is appended directly, otherwise the
      // pieces would change order.
      Flush();
      if (text.size() > sizeof FBuffer) {
        FOut.append(text);
        return;
      }
    }
    std::memcpy(FBuffer + FUsed, text.data(), text.size());
    FUsed += text.size();
  }
  // v with at least `width` digits, zeros in front, as
  // PadLeft(IntToStr(v), width, '0') gives it.
  void PutNumber(int32_t v, size_t width) {
    // Negative numbers need a sign and larger widths do not fit the local array, so both take the
    // slower path. Ten places hold the largest int32_t, 2147483647.
    if (v < 0 || width > 10) {
      Put(PadLeft(IntToStr(v), width, '0'));
      return;
    }
    char digits[10];
    size_t first = sizeof digits;
    auto u = uint32_t(v);
    // A do loop, so that 0 still yields one digit. Digits are filled in from the right end.
    do {
      digits[--first] = char('0' + u % 10);
      u /= 10;
    } while (u != 0);
    while (sizeof digits - first < width) digits[--first] = '0';
    Put(std::string_view(digits + first, sizeof digits - first));
  }
  void Flush() {
    FOut.append(FBuffer, FUsed);
    FUsed = 0;
  }

 private:
  std::string& FOut;
  char FBuffer[64];
  size_t FUsed = 0;
};
}  // namespace

// Walks the pattern once, turning runs of the same letter into date fields, in either case, and
// copying the rest. A value that cannot be decoded is written with the default parts, not
// reported.
std::string FormatDateTime(std::string_view pattern, double value) {
  TDateParts p = DecodeDateTime(value);
  std::string out;
  TPieces pieces(out);
  // Tells whether the last field written was an hour. Separators, quoted text and unknown letters
  // leave it alone, so in "yyyy-mm-dd hh:mm" the first mm is the month and the second the minute.
  bool afterHour = false;
  size_t i = 0;
  // Length of the run at i, ignoring case. Setting bit 0x20 folds ASCII capitals onto small
  // letters.
  auto run = [&](char lower) {
    size_t n = 0;
    while (i + n < pattern.size() && (pattern[i + n] | 0x20) == lower) ++n;
    return n;
  };
  while (i < pattern.size()) {
    char c = pattern[i];
    char lc = char(c | 0x20);
    if (c == '\'' || c == '"') {
      size_t end = pattern.find(c, i + 1);
      // A quote without its partner runs to the end of the pattern. The index then lands one past
      // the size, which ends the loop.
      if (end == std::string_view::npos) end = pattern.size();
      pieces.Put(pattern.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    // Other bytes are copied one at a time, so punctuation and the bytes of non-ASCII UTF-8 text
    // pass through unchanged.
    if (!(c >= 'A' && c <= 'Z') && !(c >= 'a' && c <= 'z')) {
      pieces.Put(c);
      ++i;
      continue;
    }
    size_t n = run(lc);
    int32_t number = 0;
    // One letter writes the number as short as it is, two or more pad it to two digits. Years and
    // milliseconds set their own width below.
    size_t width = n >= 2 ? 2 : 1;
    switch (lc) {
      case 'y':
        // One or two letters give the year within its century, 2005 as "05", and three or more
        // give four digits.
        number = n <= 2 ? p.Year % 100 : p.Year;
        width = n <= 2 ? 2 : 4;
        break;
      case 'm':  // the minute right after an hour, else the month
        number = afterHour ? p.Minute : p.Month;
        break;
      case 'd': number = p.Day; break;
      case 'h': number = p.Hour; break;
      case 'n': number = p.Minute; break;
      case 's': number = p.Second; break;
      case 'z':
        number = p.MilliSecond;
        width = n >= 3 ? 3 : 1;
        break;
      default:  // other letters stand as they are
        pieces.Put(pattern.substr(i, n));
        i += n;
        // Continues the outer loop, so no number is written for this run.
        continue;
    }
    pieces.PutNumber(number, width);
    afterHour = lc == 'h';
    i += n;
  }
  // Needed before the return, or the tail of the text would be missing.
  pieces.Flush();
  return out;
}

// Accepts year-month-day with exactly two dashes, blanks around it allowed. The output changes
// only on success.
bool TryStrToDate(std::string_view text, double& date) {
  std::string t = Trim(text);
  size_t a = t.find('-');
  if (a == std::string::npos) return false;
  size_t b = t.find('-', a + 1);
  if (b == std::string::npos || t.find('-', b + 1) != std::string::npos) return false;
  std::string_view s(t);
  int32_t y = 0, m = 0, d = 0;
  std::string_view ys = s.substr(0, a);
  if (!ParseDigits(ys, 4, y) || !ParseDigits(s.substr(a + 1, b - a - 1), 2, m) ||
      !ParseDigits(s.substr(b + 1), 2, d))
    return false;
  // Short years go to the century that puts them between 49 years back and 50 years ahead. In
  // 2024, "70" becomes 2070, while "80" would be 2080, past 2074, and becomes 1980. Three- and
  // four-digit years are taken as written.
  if (ys.size() <= 2) {
    int32_t cy = CurrentYear();
    y += cy - cy % 100;
    if (y > cy + 50) y -= 100;
    else if (y <= cy - 50) y += 100;
  }
  return TryEncodeDate(y, m, d, date);
}

// Takes one to three parts split by colons, and parts left out count as zero: "7" is 07:00. A
// fraction is allowed only after seconds.
bool TryStrToTime(std::string_view text, double& time) {
  std::string t = Trim(text);
  std::string_view s(t);
  int32_t parts[3] = {0, 0, 0};
  int32_t msec = 0;
  int32_t count = 0;
  while (true) {
    // Reached when a colon follows the seconds, so a fourth part is refused before it could be
    // written past the array.
    if (count == 3) return false;
    size_t colon = s.find(':');
    std::string_view part = s.substr(0, colon);
    if (count == 2 || colon == std::string_view::npos) {
      size_t dot = part.find('.');
      if (dot != std::string_view::npos) {
        if (count != 2) return false;  // a fraction only after the seconds
        std::string_view frac = part.substr(dot + 1);
        part = part.substr(0, dot);
        if (frac.empty() || frac.size() > 9) return false;
        int32_t f = 0;
        if (!ParseDigits(frac, 9, f)) return false;
        // Scales the fraction to milliseconds by its length: "5" gives 5 * 100 = 500, and "123456"
        // gives 123.456, cut to 123. Cutting instead of rounding keeps "999999" at 999, so nothing
        // has to carry into the seconds.
        double ms = double(f) * std::pow(10.0, 3 - int32_t(frac.size()));
        msec = int32_t(std::floor(ms));
      }
    }
    if (!ParseDigits(part, 2, parts[count])) return false;
    ++count;
    // With no colon left, this was the last part. A trailing colon, as in "12:", instead leads to
    // an empty part, which ParseDigits refuses.
    if (colon == std::string_view::npos) break;
    s.remove_prefix(colon + 1);
  }
  return TryEncodeTime(parts[0], parts[1], parts[2], msec, time);
}

double StrToDate(std::string_view text) {
  double d = 0.0;
  if (!TryStrToDate(text, d))
    throw EConvertError("\"" + std::string(text) + "\" is not a valid date");
  return d;
}

double StrToTime(std::string_view text) {
  double t = 0.0;
  if (!TryStrToTime(text, t))
    throw EConvertError("\"" + std::string(text) + "\" is not a valid time");
  return t;
}

// ---------------------------------------------------------------------------
// Numbers to text

std::string IntToStr(int64_t value) {
  // The longest int64_t text has 20 characters, so the conversion cannot run out of room and its
  // error code needs no check.
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string UIntToStr(uint64_t value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string IntToHex(int64_t value, int32_t digits) {
  char buf[32];
  // Negative values appear in two's complement: -1 gives sixteen F. The digit count is only a
  // minimum, capped at 64.
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(value), 16);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
  if (digits > 64) digits = 64;
  return digits > 0 ? PadLeft(s, size_t(digits), '0') : s;
}

namespace {

// Meant for NaN and the infinities only, as a finite value would also come out as an infinity.
// Callers test with std::isfinite first.
std::string FloatSpecial(double value) {
  if (std::isnan(value)) return "Nan";
  return value > 0 ? "+Inf" : "-Inf";
}

// General text with `precision` significant digits (FloatToStr uses 15).
std::string FloatToGeneral(double value, int32_t precision) {
  if (!std::isfinite(value)) return FloatSpecial(value);
  if (value == 0.0) return "0";
  if (precision < 1) precision = 1;
  if (precision > 17) precision = 17;
  // Rounds twice, to 17 digits and then to the precision. The second step removes binary noise:
  // 0.1 is 0.10000000000000001 at 17 digits and "0.1" at 15.
  TDecimal d = ToDecimal(std::fabs(value), TDigitSource::kSeventeen);
  RoundDigits(d, precision);
  std::string out = value < 0 ? "-" : "";
  // Plain notation serves from 0.00001 up to as many integer digits as the precision. Beyond that
  // comes the exponent form: at 15 digits, 1e15 has Exp 15 and gives "1E15", and 0.000001 gives
  // "1E-6".
  if (d.Exp >= -5 && d.Exp < precision) {
    std::string ip, fp;
    // Asks for just the decimals the digits need: 1234.5 has 5 digits and Exp 3, so 5 - 3 - 1 = 1.
    // For 1500, held as "15", the count is negative and becomes 0.
    DecimalToFixed(d, int32_t(d.Digits.size()) - d.Exp - 1 > 0
                          ? int32_t(d.Digits.size()) - d.Exp - 1 : 0,
                   ip, fp);
    out += ip;
    if (!fp.empty()) out += "." + fp;
  } else {
    out.push_back(d.Digits[0]);
    if (d.Digits.size() > 1) out += "." + d.Digits.substr(1);
    out += "E" + IntToStr(d.Exp);
  }
  return out;
}

std::string FloatToScientific(double value, int32_t precision) {
  if (!std::isfinite(value)) return FloatSpecial(value);
  // Here the precision counts the digit before the point as well: 1234.5 at 5 gives "1.2345E+003".
  if (precision < 1) precision = 1;
  if (precision > 17) precision = 17;
  TDecimal d;
  if (value != 0.0) {
    d = ToDecimal(std::fabs(value), TDigitSource::kSeventeen);
    RoundDigits(d, precision);
  } else {
    d.Digits = "0";
  }
  // Puts back the trailing zeros that RoundDigits dropped, so the text has a fixed number of
  // digits, for zero too.
  d.Digits.resize(size_t(precision), '0');
  std::string out = value < 0 ? "-" : "";
  out.push_back(d.Digits[0]);
  if (precision > 1) out += "." + d.Digits.substr(1);
  out += d.Exp < 0 ? "E-" : "E+";
  out += PadLeft(IntToStr(std::abs(int64_t(d.Exp))), 3, '0');
  return out;
}

std::string FixedText(double value, int32_t decimals, bool thousands, TDigitSource source) {
  if (!std::isfinite(value)) return FloatSpecial(value);
  std::string ip, fp;
  bool zero = true;
  // Works on the magnitude, and the sign is added after grouping. A negative value that rounds to
  // zero loses its minus: -0.001 with 2 decimals gives "0.00".
  FixedParts(std::fabs(value), decimals, source, ip, fp, zero);
  std::string out = (value < 0 && !zero) ? "-" : "";
  out += thousands ? GroupThousands(ip) : ip;
  if (!fp.empty()) out += "." + fp;
  return out;
}

}  // namespace

std::string FloatToStr(double value) { return FloatToGeneral(value, 15); }

std::string FloatToFixed(double value, int32_t decimals) {
  return FixedText(value, decimals, false, TDigitSource::kShortest);
}

std::string FormatFloat(std::string_view pattern, double value) {
  if (!std::isfinite(value)) return FloatSpecial(value);
  size_t dot = pattern.find('.');
  std::string_view ipat = pattern.substr(0, dot);
  std::string_view fpat = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
  int32_t intZeros = 0, fracZeros = 0, fracHashes = 0;
  bool thousands = false;
  // In the integer part only zeros and the comma matter: zeros set the least number of digits, and
  // one comma anywhere turns on grouping.
  for (char c : ipat) {
    if (c == '0') ++intZeros;
    if (c == ',') thousands = true;
  }
  for (char c : fpat) {
    if (c == '0') ++fracZeros;
    if (c == '#') ++fracHashes;
  }
  std::string ip, fp;
  bool zero = true;
  // Rounds to the most decimals the pattern allows. Zeros at the end are then removed down to the
  // count of '0' places: "0.##" gives "2.5" for 2.5 and "3", without a point, for 3.
  FixedParts(std::fabs(value), fracZeros + fracHashes, TDigitSource::kSeventeen, ip, fp, zero);
  while (int32_t(fp.size()) > fracZeros && fp.back() == '0') fp.pop_back();
  // Without a '0' before the point, a zero integer part is left out: "#.##" turns 0.5 into ".5".
  if (ip == "0" && intZeros == 0) ip.clear();
  ip = PadLeft(ip, size_t(intZeros), '0');
  // Grouping follows the padding so that the added zeros are grouped too: five zeros and a comma
  // turn 12 into "00,012".
  if (thousands) ip = GroupThousands(ip);
  std::string out = (value < 0 && !zero) ? "-" : "";
  out += ip;
  if (!fp.empty()) out += "." + fp;
  return out;
}

// ---------------------------------------------------------------------------
// Text to numbers

bool TryStrToInt64(std::string_view text, int64_t& value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    neg = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (i < text.size() && text[i] == '&') {
    base = 8;
    ++i;
  } else if (i < text.size() && text[i] == '%') {
    base = 2;
    ++i;
  }
  // A text that ends after its sign or prefix, or is empty, holds no number.
  if (i >= text.size()) return false;
  uint64_t mag = 0;
  // Decimal texts must fit the signed range, whose negative side reaches one further. Prefixed
  // texts may fill all 64 bits, so $FFFFFFFFFFFFFFFF reads as -1.
  const uint64_t limit = base == 10 ? (neg ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1)
                                    : std::numeric_limits<uint64_t>::max();
  for (; i < text.size(); ++i) {
    char c = text[i];
    int dv;
    if (c >= '0' && c <= '9') dv = c - '0';
    else if (c >= 'a' && c <= 'f') dv = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') dv = c - 'A' + 10;
    else return false;
    // Letters were accepted above whatever the base, so this is what refuses "1A" as decimal or
    // "9" as octal.
    if (dv >= base) return false;
    // Tests before multiplying, because an unsigned overflow would wrap unnoticed.
    if (mag > (limit - uint64_t(dv)) / uint64_t(base)) return false;
    mag = mag * uint64_t(base) + uint64_t(dv);
  }
  // Negates while still unsigned, as 2^63 has no positive int64_t to negate.
  value = neg ? int64_t(0 - mag) : int64_t(mag);
  return true;
}

bool TryStrToInt(std::string_view text, int32_t& value) {
  int64_t v = 0;
  if (!TryStrToInt64(text, v)) return false;
  // Decimal texts must fit; hex/octal/binary texts may use the full 32 bits.
  std::string_view t = text;
  while (!t.empty() && (t[0] == ' ' || t[0] == '\t')) t.remove_prefix(1);
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) t.remove_prefix(1);
  // TryStrToInt64 does not report the base it used, so the prefix is looked up again after the
  // blanks and sign it skipped.
  bool decimal = !t.empty() && t[0] != '$' && t[0] != '&' && t[0] != '%' &&
                 !(t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'));
  if (decimal) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      return false;
    value = int32_t(v);
    return true;
  }
  // Prefixed texts can name a bit pattern: $FFFFFFFF gives -1, while the decimal 4294967295 was
  // refused above.
  if (v < std::numeric_limits<int32_t>::min() || v > int64_t(0xFFFFFFFFu)) return false;
  value = int32_t(uint32_t(uint64_t(v)));
  return true;
}

int32_t StrToInt(std::string_view text) {
  int32_t v = 0;
  if (!TryStrToInt(text, v))
    throw EConvertError("\"" + std::string(text) + "\" is an invalid integer");
  return v;
}

int64_t StrToInt64(std::string_view text) {
  int64_t v = 0;
  if (!TryStrToInt64(text, v))
    throw EConvertError("\"" + std::string(text) + "\" is an invalid integer");
  return v;
}

int32_t StrToIntDef(std::string_view text, int32_t def) {
  int32_t v = 0;
  return TryStrToInt(text, v) ? v : def;
}

int64_t StrToInt64Def(std::string_view text, int64_t def) {
  int64_t v = 0;
  return TryStrToInt64(text, v) ? v : def;
}

bool TryStrToFloat(std::string_view text, double& value) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  std::string_view s = text.substr(b, e - b);
  // std::from_chars takes no leading '+', so it is removed here. The flag then keeps "+-5" from
  // passing as -5.
  bool plus = !s.empty() && s[0] == '+';
  if (plus) s.remove_prefix(1);
  size_t first = !plus && !s.empty() && s[0] == '-' ? 1 : 0;
  // Demands a digit or point at the start, which keeps out "inf" and "nan", words std::from_chars
  // would accept.
  if (first >= s.size() || !(IsDigit(s[first]) || s[first] == '.')) return false;
  double v = 0.0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // The number must use up the whole text, so "1.5x" fails, as does one too large for a double.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  value = v;
  return true;
}

double StrToFloat(std::string_view text) {
  double v = 0.0;
  if (!TryStrToFloat(text, v))
    throw EConvertError("\"" + std::string(text) + "\" is an invalid float");
  return v;
}

double StrToFloatDef(std::string_view text, double def) {
  double v = 0.0;
  return TryStrToFloat(text, v) ? v : def;
}

// ---------------------------------------------------------------------------
// Rounding

namespace {
int64_t ClampToInt64(double v) {
  if (!std::isfinite(v)) return 0;
  // The constant is 2^63, the first double above the int64_t range. Converting it or anything
  // larger would be undefined behaviour, hence the limits before the cast.
  if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return int64_t(v);
}
}  // namespace

int64_t RoundBankers(double value) {
  if (!std::isfinite(value)) return 0;
  double fl = std::floor(value);
  double diff = value - fl;
  double r = fl;
  if (diff > 0.5) r = fl + 1.0;
  else if (diff == 0.5) r = std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
  return ClampToInt64(r);
}

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, and ClampToInt64 turns NaN and infinities
// into 0.
int64_t RoundHalfAway(double value) { return ClampToInt64(std::round(value)); }

int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator) {
  if (denominator == 0) return 0;
  // The product of two 32-bit values fits in 64 bits, so only the final quotient needs a range
  // check.
  int64_t p = int64_t(value) * int64_t(numerator);
  int64_t d = denominator;
  bool neg = (p < 0) != (d < 0);
  uint64_t ap = p < 0 ? uint64_t(-p) : uint64_t(p);
  uint64_t ad = d < 0 ? uint64_t(-d) : uint64_t(d);
  // Adding half the divisor to the magnitudes rounds halves away from zero: 7 * 1 / 2 is (7 + 1) /
  // 2 = 4, and -7 gives -4. A quotient outside 32 bits returns -1, which a caller cannot tell from
  // a true -1.
  uint64_t q = (ap + ad / 2) / ad;
  int64_t r = neg ? -int64_t(q) : int64_t(q);
  if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min())
    return -1;
  return int32_t(r);
}

// ---------------------------------------------------------------------------
// Format()

std::string Format(std::string_view format, std::initializer_list<TFormatArg> args) {
  return FormatArgs(format, args.begin(), args.size());
}

// Copies plain text and replaces each placeholder with the next argument. Wrong types, missing
// arguments and broken placeholders throw EConvertError with the same message, so no partial text
// is returned.
std::string FormatArgs(std::string_view format, const TFormatArg* args, size_t count) {
  std::string out;
  size_t next = 0;
  size_t i = 0;
  auto bad = [&]() -> EConvertError {
    return EConvertError("Invalid argument index in format \"" + std::string(format) + "\"");
  };
  while (i < format.size()) {
    char c = format[i];
    if (c != '%') {
      out.push_back(c);
      ++i;
      continue;
    }
    ++i;
    if (i < format.size() && format[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    // [index:] [-] [width] [.prec] type
    size_t start = i;
    int64_t num = -1;
    auto readNum = [&]() -> int64_t {
      int64_t v = -1;
      while (i < format.size() && IsDigit(format[i])) {
        v = (v < 0 ? 0 : v) * 10 + (format[i] - '0');
        // The cap stops the number from overflowing and keeps widths and precisions to a sane
        // size.
        if (v > 100000) throw bad();
        ++i;
      }
      return v;
    };
    // These digits may be an index or a width, and only a following colon tells. In "%5d" there is
    // none, so reading goes back to the start and the 5 is read again as the width.
    num = readNum();
    if (i < format.size() && format[i] == ':') {
      // An index also moves the running position: after "%2:s" the next plain placeholder takes
      // argument 3.
      next = size_t(num < 0 ? 0 : num);
      ++i;
    } else {
      i = start;
    }
    bool left = false;
    if (i < format.size() && format[i] == '-') {
      left = true;
      ++i;
    }
    int64_t width = readNum();
    int64_t prec = -1;
    if (i < format.size() && format[i] == '.') {
      ++i;
      prec = readNum();
      // A point without digits means precision 0, unlike no point at all, which picks the default
      // of the type.
      if (prec < 0) prec = 0;
    }
    if (i >= format.size()) throw bad();
    char type = char(format[i] | 0x20);
    ++i;
    if (next >= count) throw bad();
    const TFormatArg& a = args[next++];
    std::string piece;
    auto asDouble = [&]() -> double {
      // Whole numbers are accepted where a float is wanted, but asInt does not take a double, so
      // "%d" with one throws.
      if (auto p = std::get_if<double>(&a)) return *p;
      if (auto p = std::get_if<int64_t>(&a)) return double(*p);
      throw bad();
    };
    auto asInt = [&]() -> int64_t {
      if (auto p = std::get_if<int64_t>(&a)) return *p;
      throw bad();
    };
    switch (type) {
      case 'd':
      case 'u': {
        int64_t v = asInt();
        // The magnitude is taken in unsigned arithmetic so that the smallest int64_t works too.
        // The sign goes on after the zero padding: "%.4d" of -7 gives "-0007".
        std::string digits = type == 'u' ? UIntToStr(uint64_t(v))
                                         : UIntToStr(v < 0 ? 0 - uint64_t(v) : uint64_t(v));
        if (prec > 0) digits = PadLeft(digits, size_t(prec), '0');
        piece = (type == 'd' && v < 0 ? "-" : "") + digits;
        break;
      }
      case 'x':
        piece = IntToHex(asInt(), int32_t(prec < 0 ? 0 : prec));
        break;
      case 'f':
        // Rounds the exact expansion, so 2.675 gives "2.67" here, while FloatToFixed gives "2.68".
        piece = FixedText(asDouble(), int32_t(prec < 0 ? 2 : prec), false, TDigitSource::kExact);
        break;
      case 'n':
        piece = FixedText(asDouble(), int32_t(prec < 0 ? 2 : prec), true, TDigitSource::kExact);
        break;
      case 'g':
        piece = FloatToGeneral(asDouble(), int32_t(prec < 0 ? 15 : prec));
        break;
      case 'e':
        piece = FloatToScientific(asDouble(), int32_t(prec < 0 ? 15 : prec));
        break;
      case 's': {
        auto p = std::get_if<std::string>(&a);
        if (!p) throw bad();
        // For texts the precision is a maximum length, counted in bytes.
        piece = prec >= 0 && size_t(prec) < p->size() ? p->substr(0, size_t(prec)) : *p;
        break;
      }
      default:
        throw bad();
    }
    // The width only pads with spaces, on the right after a '-', and a longer piece is kept whole.
    if (width > 0 && piece.size() < size_t(width)) {
      if (left) piece.append(size_t(width) - piece.size(), ' ');
      else piece.insert(0, size_t(width) - piece.size(), ' ');
    }
    out += piece;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Plain text helpers

std::string TrimLeft(std::string_view text) {
  // Control characters count as blanks too. The cast in the loop matters: where char is signed,
  // UTF-8 bytes from 0x80 up would be negative and be trimmed away.
  size_t b = 0;
  while (b < text.size() && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  return std::string(text.substr(b));
}

std::string TrimRight(std::string_view text) {
  size_t e = text.size();
  while (e > 0 && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(0, e));
}

std::string Trim(std::string_view text) { return TrimLeft(TrimRight(text)); }

// Changes ASCII letters only, so the length stays the same and UTF-8 sequences remain intact.
std::string UpperCase(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string LowerCase(std::string_view text) {
  std::string s(text);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool SameText(std::string_view a, std::string_view b) {
  // Upper-casing keeps the length, so texts of different size can be refused before any copy is
  // made.
  return a.size() == b.size() && UpperCase(a) == UpperCase(b);
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty search text would be found at each position without moving on, and the loop would not
  // end.
  if (from.empty()) return std::string(text);
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t f = text.find(from, pos);
    if (f == std::string_view::npos) break;
    out.append(text.substr(pos, f - pos));
    out.append(to);
    // Continues behind the match, so inserted text is not searched again: "aaa" with "aa" replaced
    // by "b" gives "ba".
    pos = f + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

// ---------------------------------------------------------------------------
// Windows-1252 and UTF-8

namespace {

// Code points for bytes 0x80 to 0x9F, indexed by byte - 0x80. The five bytes Windows-1252 leaves
// undefined, such as 0x81, map to themselves, so they survive a trip to UTF-8 and back.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one UTF-8 sequence at s[i]; returns its length, 0 when invalid.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
  // The index must lie inside the text, as the first byte is read unchecked. On a result of 0 the
  // code point may hold a half-built value and must not be used.
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t len;
  // The smallest code point that needs this length. It exposes overlong forms: C0 80 decodes to 0,
  // which is below 0x80.
  char32_t min;
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    cp = c & 0x1F;
    min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    cp = c & 0x0F;
    min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    cp = c & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  if (s.size() - i < len) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

}  // namespace

char32_t Cp1252ToCodePoint(uint8_t byte) {
  // Outside this block, Windows-1252 bytes equal their code points.
  if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
  return byte;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values past the Unicode range have no valid UTF-8 form, so U+FFFD is written
  // and the output stays well formed.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xF0 | (cp >> 18)));
    out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  // Only a starting size: bytes above ASCII grow to two or three, and the string then enlarges
  // itself.
  out.reserve(ansi.size());
  for (char c : ansi) AppendUtf8(out, Cp1252ToCodePoint(static_cast<uint8_t>(c)));
  return out;
}

namespace {

// Mac OS Roman, bytes 0x80..0xFF (0xDB is the euro sign, 0xF0 the Apple logo
// of the private use area), as Unicode code points.
constexpr std::array<char16_t, 128> kMacRomanHigh = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

}  // namespace

std::string MacRomanToUtf8(std::string_view macRoman) {
  std::string out;
  out.reserve(macRoman.size());
  for (char c : macRoman) {
    const auto byte = static_cast<uint8_t>(c);
    AppendUtf8(out, byte < 0x80 ? char32_t(byte) : char32_t(kMacRomanHigh[byte - 0x80]));
  }
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    size_t len = DecodeUtf8(utf8, i, cp);
    if (len == 0) {
      out.push_back('?');
      // Moves on by a single byte, so decoding can pick up again at the next valid sequence. Each
      // bad byte gives its own '?'.
      ++i;
      continue;
    }
    i += len;
    // These ranges are the same in both encodings. 0x80 to 0x9F must go through the table, where
    // 0x81 is found but 0x80 is not and becomes '?'.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out.push_back(char(cp));
      continue;
    }
    char mapped = '?';
    for (size_t k = 0; k < kCp1252High.size(); ++k) {
      if (kCp1252High[k] == cp) {
        mapped = char(0x80 + k);
        break;
      }
    }
    out.push_back(mapped);
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    size_t len = DecodeUtf8(text, i, cp);
    // Stops at the first bad sequence, including overlong forms and encoded surrogates. An empty
    // text is valid.
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string SanitizeUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) {
      // One replacement for each bad byte: a text ending in E2 82, a cut-off three-byte sequence,
      // gets two. Valid sequences are copied unchanged.
      AppendUtf8(out, 0xFFFD);
      ++i;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t u = text[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Joins the two halves, ten bits each: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      // The low half is then skipped so it is not read as unpaired.
      u = 0x10000 + ((u - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    }
    AppendUtf8(out, u);  // unpaired surrogates become U+FFFD
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    size_t len = DecodeUtf8(text, i, cp);
    if (len == 0) {
      cp = 0xFFFD;
      len = 1;
    }
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      // The reverse of the joining in Utf16ToUtf8: 0x1F600 less 0x10000 is 0xF600, which splits
      // into D83D and DE00.
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      // One unit is enough, and it cannot be a stray surrogate because DecodeUtf8 refuses those.
      out.push_back(char16_t(cp));
    }
  }
  return out;
}
