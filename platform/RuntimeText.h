#pragma once
// The runtime-text layer: number, date and code-page texts in the forms the
// program has always written and read, independent of the process locale.
//
// Nothing here calls printf/strtod/iostreams or looks at LC_NUMERIC; all
// numbers are written with "." as decimal point, dates with "-" and times
// with ":" unless a pattern says otherwise.
//
// Date-times are day counts (double) since 1899-12-30 00:00:00, as the
// program keeps them. The integer part is the day, the fraction the time of
// day; for negative day counts the time of day is that of the absolute value
// of the fraction (-1.25 is 1899-12-29 06:00). Decoding rounds to the
// millisecond.
//
// Sections: errors; day counts and the calendar; date-time texts; numbers to
// text; text to numbers; rounding; Format(); plain text helpers;
// Windows-1252 and UTF-8. Helpers added by other areas go at the end in a
// section of their own.
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

// ---------------------------------------------------------------------------
// Errors

// A text that does not convert (StrToFloat, StrToInt, TextToDeltaT, a bad
// Format() call, ...).
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// ---------------------------------------------------------------------------
// Day counts and the calendar

constexpr double kMSecsPerDay = 86400000.0;
constexpr double kSecsPerDay = 86400.0;
// Day count of 1970-01-01 00:00:00.
constexpr double kUnixDateDelta = 25569.0;

struct TDateParts {
  int32_t Year = 0, Month = 0, Day = 0;
  int32_t Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

bool IsLeapYear(int32_t year);
int32_t DaysInMonth(int32_t year, int32_t month);  // 0 for a month outside 1..12
// Year 1..9999, month 1..12, day within the month.
bool IsValidDate(int32_t year, int32_t month, int32_t day);
// Hour 0..23, minute 0..59, second 0..59, millisecond 0..999.
bool IsValidTime(int32_t hour, int32_t minute, int32_t second, int32_t msec);

// Day count of a date (integral). Try... returns false for an invalid date;
// EncodeDate throws EConvertError.
bool TryEncodeDate(int32_t year, int32_t month, int32_t day, double& date);
double EncodeDate(int32_t year, int32_t month, int32_t day);
// Fraction of a day.
bool TryEncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t msec, double& time);
double EncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t msec);
// Date plus time of day, minding negative day counts (date - time there).
double ComposeDateTime(double date, double time);
bool TryEncodeDateTime(const TDateParts& parts, double& value);
double EncodeDateTime(const TDateParts& parts);

// All fields of a day count, rounded to the millisecond (a time that rounds
// to 24:00 moves to the next day). Values outside years 1..9999 give a zeroed
// record and false.
bool TryDecodeDateTime(double value, TDateParts& parts);
TDateParts DecodeDateTime(double value);
void DecodeDate(double value, int32_t& year, int32_t& month, int32_t& day);
void DecodeTime(double value, int32_t& hour, int32_t& minute, int32_t& second, int32_t& msec);

// Whole days (towards zero) and the time of day (absolute fraction).
double DateOf(double value);
double TimeOf(double value);

// Day count <-> seconds since 1970-01-01 00:00:00 (no zone applied). The
// second count may carry a fraction; day counts are taken with their sign
// convention above.
double DayCountToUnixSeconds(double value);
double UnixSecondsToDayCount(double seconds);

// ---------------------------------------------------------------------------
// Date-time texts

// FormatDateTime-like. Tokens (any letter case): yyyy/yy year, mm/m month,
// dd/d day, hh/h hour, nn/n minute, ss/s second, zzz/z millisecond. An m
// token that follows an hour token is minutes ("hh:mm", "HHMMSS"). Text in
// '...' or "..." is copied; every other character is copied as it is.
// "N/F" and the like are the caller's business: 0.0 formats as 1899-12-30.
std::string FormatDateTime(std::string_view pattern, double value);

// "YYYY-MM-DD" (month and day of one or two digits, surrounding blanks
// allowed; a year of one or two digits is taken in the window of 50 years
// around the current year, as the original runtime did).
bool TryStrToDate(std::string_view text, double& date);
// "hh", "hh:nn", "hh:nn:ss" or "hh:nn:ss.zzz" (one or two digits each,
// surrounding blanks allowed). Hours 0..23.
bool TryStrToTime(std::string_view text, double& time);
double StrToDate(std::string_view text);  // throws EConvertError
double StrToTime(std::string_view text);  // throws EConvertError

// ---------------------------------------------------------------------------
// Numbers to text

std::string IntToStr(int64_t value);
std::string UIntToStr(uint64_t value);
// Upper-case hex, at least `digits` digits (zero filled). Negative values are
// shown as their 64-bit two's complement.
std::string IntToHex(int64_t value, int32_t digits);

// Rounding of float texts follows the original runtime, which rounds half
// away from zero but not always from the same digits:
//  - FloatToFixed rounds the shortest text of the double: 2.675 -> 2.68;
//  - Format "%.Nf" rounds the double's own value (2.675 is stored as
//    2.67499999...): 2.675 -> 2.67, 0.125 -> 0.13;
//  - FloatToStr and FormatFloat round the value's 17-digit text
//    (2.6749999999999998 -> 2.67; 143.565 is 143.56500000000000 -> 143.57).

// The general float text (FloatToStr): 15 significant digits, trailing zeros
// dropped, fixed notation for 1e-5 <= |v| < 1e15, else "1.5E-6" / "1E15"
// notation. NaN and infinities give "Nan", "+Inf", "-Inf".
std::string FloatToStr(double value);
// Fixed point with `decimals` digits (FloatToStrF ffFixed). A result of zero
// has no minus sign.
std::string FloatToFixed(double value, int32_t decimals);
// FormatFloat for the simple patterns "0.00", "#.##", "0.0##", "#,##0.00":
// '0' is a digit always shown, '#' one shown when needed, ',' in the integer
// part groups thousands. As in the original runtime "#.##" gives "" for 0 and
// ".5" for 0.5; unlike it, a negative value that rounds to zero has no minus
// sign. Quoted text and ';' sections are not supported.
std::string FormatFloat(std::string_view pattern, double value);

// ---------------------------------------------------------------------------
// Text to numbers

// Pascal integer forms: optional blanks in front, optional sign, decimal
// digits or "$"/"0x"/"0X" hex, "&" octal, "%" binary. Nothing may follow.
// Out of range: false (StrToInt: EConvertError; ...Def: the default).
bool TryStrToInt(std::string_view text, int32_t& value);
bool TryStrToInt64(std::string_view text, int64_t& value);
int32_t StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);
int32_t StrToIntDef(std::string_view text, int32_t def);
int64_t StrToInt64Def(std::string_view text, int64_t def);

// Decimal float with "." as decimal point, optional exponent, blanks around
// allowed (".5", "5.", "+1.5", "1e3"). Rejected: empty text, "1,5", hex,
// "inf"/"nan".
bool TryStrToFloat(std::string_view text, double& value);
double StrToFloat(std::string_view text);  // throws EConvertError
double StrToFloatDef(std::string_view text, double def);

// ---------------------------------------------------------------------------
// Rounding

// Pascal Round: half to even (Round(2.5) = 2, Round(3.5) = 4, Round(-2.5) = -2).
int64_t RoundBankers(double value);
// Half away from zero (2.5 -> 3, -2.5 -> -3).
int64_t RoundHalfAway(double value);
// Windows MulDiv: value * numerator / denominator rounded half away from
// zero in 64-bit arithmetic; -1 when the denominator is 0, as Windows does.
int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator);

// ---------------------------------------------------------------------------
// Format()

// One argument of Format(): integer, float or text.
using TFormatArg = std::variant<int64_t, double, std::string>;

// Pascal-style Format. Specifiers: "%" [index ":"] ["-"] [width] ["." prec]
// type, with type
//   d  integer, prec = minimum digits ("%.2d" of 5 is 05)
//   u  as d (the integer taken as unsigned 64-bit)
//   x  upper-case hex, prec = minimum digits ("%.4x" of 255 is 00FF); a
//      negative value shows all 64 bits (pass uint32_t for the 32-bit form)
//   f  fixed, prec decimals, default 2 (the double's own value rounded)
//   n  as f with "," grouping thousands
//   g  general: FloatToStr; prec = significant digits (default 15)
//   e  scientific d.ddd...E+ddd, prec significant digits (default 15)
//   s  text, prec = maximum length
//   %% a percent sign.
// An index "N:" picks argument N; later specifiers go on from N+1. Floats
// take integer arguments too; d/u/x take only integers, s only texts. A
// missing or mismatched argument throws EConvertError.
std::string Format(std::string_view format, std::initializer_list<TFormatArg> args);
std::string FormatArgs(std::string_view format, const TFormatArg* args, size_t count);

// ---------------------------------------------------------------------------
// Plain text helpers (bytes; ASCII letter case)

// Drop characters <= ' ' at the ends, as Pascal Trim does.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
// Every occurrence of `from` replaced by `to` (from empty: text unchanged).
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// ---------------------------------------------------------------------------
// Windows-1252 and UTF-8

// One Windows-1252 byte as its Unicode code point. The five bytes without a
// character (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to U+0081 etc.
char32_t Cp1252ToCodePoint(uint8_t byte);
// Windows-1252 bytes to UTF-8 ("\xA9xyz" gives "©xyz").
std::string AnsiToUtf8(std::string_view ansi);
// Mac OS Roman bytes (the text encoding of a QuickTime user-data text with a
// Macintosh language code) to UTF-8 ("\x8Clbum" gives "ålbum").
std::string MacRomanToUtf8(std::string_view macRoman);
// UTF-8 to Windows-1252. A character without a byte, and every byte of an
// invalid UTF-8 sequence, becomes '?'.
std::string Utf8ToAnsi(std::string_view utf8);
bool IsValidUtf8(std::string_view text);
// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string SanitizeUtf8(std::string_view text);
// Appends a code point as UTF-8 (surrogates and values past U+10FFFF as U+FFFD).
void AppendUtf8(std::string& out, char32_t cp);
// UTF-16 little-endian code units <-> UTF-8 (unpaired surrogates as U+FFFD).
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

// ---------------------------------------------------------------------------
// Additions by other areas (keep each in its own commented block below)

// --- Photo metadata: reading a date-time by a FormatDateTime pattern -------
// ScanDateTime reads `text` by the tokens of FormatDateTime (yyyy/yy, mm/m,
// dd/d, hh/h, nn/n, ss/s, zzz/z; an m after an hour token is minutes; quoted
// text is literal). A token reads 1 up to 2 digits (yyyy up to 4, zzz up to
// 3); a yy year below 50 is 20yy, else 19yy. Other pattern characters must stand
// in the text as they are; blanks around the text are allowed. Fields the
// pattern leaves out are 0 (the date 1899-12-30). Throws EConvertError when
// the text does not fit or the date or time is invalid.
double ScanDateTime(std::string_view pattern, std::string_view text);
bool TryScanDateTime(std::string_view pattern, std::string_view text, double& value);
