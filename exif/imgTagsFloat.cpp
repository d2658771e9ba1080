// Float tags: RATIONAL and SRATIONAL values, and LONG read as a fraction.
#include <cmath>

#include "exif/imgTags.h"
#include "exif/imgUtils.h"
#include "exif/imgstrconsts.h"
#include "platform/RuntimeText.h"

// Stores and reads tag values held as pairs of 32-bit numerator and denominator; an unsigned
// 32-bit type can be read as n/1 but not written here. The getters rest on GetRational, which
// checks bounds and type, and on GetFloat, which adds the division and refuses a zero denominator.
// The setters set Count and resize RawData first, then pass their elements to SetFloat or
// SetRational, which both end in WriteRational. That order matters, because WriteRational silently
// drops an element that lies outside RawData. Text is parsed into doubles and stored through
// SetAsFloatArray.
const TTagClassInfo TFloatTag::Class{"TFloatTag", &MakeTagOfClass<TFloatTag>};

namespace {
constexpr double kRationalPrecision = 1e-9;

// A double that fits a 32-bit integer exactly, as that integer.
bool WholeInt32(double v, int32_t& out) {
  // Infinity equals its own truncation, so the range test is what rejects it. The test must come
  // before the cast, since converting a double that does not fit is undefined.
  if (std::isnan(v) || v != std::trunc(v) || v < -2147483648.0 || v > 2147483647.0) return false;
  out = static_cast<int32_t>(v);
  return true;
}
}  // namespace

double TFloatTag::RationalValue(const TExifRational& r) {
  const double v = static_cast<double>(r.Numerator) / static_cast<double>(r.Denominator);
  // Results closer than 1e-6 to a whole number become that number: 29999999/10000000 = 2.9999999
  // reads as 3 and so passes the whole-number test in GetAsInteger.
  const double whole = std::round(v);
  return std::fabs(v - whole) < 1e-6 ? whole : v;
}

int TFloatTag::RawElementCount() const {
  const uint32_t size = ElementSize();
  // Counts what RawData holds and ignores Count. An incomplete last element is dropped: 20 bytes
  // of 8-byte rationals give 2.
  return size ? static_cast<int>(RawData.size() / size) : 0;
}

bool TFloatTag::GetRational(int index, TExifRational& value) const {
  const uint64_t size = ElementSize();
  if (index < 0 || size == 0) return false;
  const uint64_t offset = static_cast<uint64_t>(index) * size;
  if (offset + size > RawData.size()) return false;
  switch (TagType) {
    case ttUInt32: value = TExifRational{static_cast<int32_t>(Raw32(offset)), 1}; return true;
    case ttURational:
    case ttSRational:
      value = TExifRational{static_cast<int32_t>(Raw32(offset)),
                            static_cast<int32_t>(Raw32(offset + 4))};
      return true;
    // Reached only when the index lies inside the data; a disallowed type with too little data
    // returns false instead of throwing.
    default: throw EImgMeta(std::string(rsTagTypeNotAllowedFloat));
  }
}

bool TFloatTag::GetFloat(int index, double& value) const {
  TExifRational r;
  if (!GetRational(index, r) || r.Denominator == 0) return false;
  value = RationalValue(r);
  return true;
}

void TFloatTag::WriteRational(int index, const TExifRational& value) {
  // The type is checked before the bounds, so a wrong type raises even for an index that would be
  // dropped.
  if (TagType != ttURational && TagType != ttSRational) Raise(rsTagTypeNotAllowedFloatNamed);
  const uint64_t offset = static_cast<uint64_t>(index) * 8;
  if (index < 0 || offset + 8 > RawData.size()) return;  // the caller sizes the data first
  PutRaw32(offset, static_cast<uint32_t>(value.Numerator));
  PutRaw32(offset + 4, static_cast<uint32_t>(value.Denominator));
}

void TFloatTag::SetFloat(int index, double value) {
  // NaN is not below zero, so it passes; FloatToRational turns it into 1/0, which GetFloat later
  // reports as undefined.
  if (TagType == ttURational && value < 0)
    throw EImgMeta(std::string(rsNegativeUnsignedRational));
  WriteRational(index, FloatToRational(value, kRationalPrecision));
}

void TFloatTag::SetRational(int index, const TExifRational& value) { WriteRational(index, value); }

double TFloatTag::GetAsFloat() const {
  double v = 0;
  return GetFloat(0, v) ? v : NAN;
}

TExifDoubleArray TFloatTag::GetAsFloatArray() const {
  TExifDoubleArray out;
  const int n = RawElementCount();
  for (int i = 0; i < n; ++i) {
    double v = 0;
    // One undefined element, such as 5/0, empties the whole result, so positions in a returned
    // array always match the element indexes.
    if (!GetFloat(i, v)) return {};
    out.push_back(v);
  }
  return out;
}

int32_t TFloatTag::GetAsInteger() const {
  int32_t v = 0;
  // A missing or undefined value arrives as NaN, fails WholeInt32 and raises just as 7/2 does.
  if (!WholeInt32(GetAsFloat(), v)) Raise(rsTagNonIntegerValue);
  return v;
}

TExifIntegerArray TFloatTag::GetAsIntegerArray() const {
  TExifIntegerArray out;
  // An undefined element makes GetAsFloatArray return nothing, so the result is empty; only a
  // fraction raises.
  for (double d : GetAsFloatArray()) {
    int32_t v = 0;
    if (!WholeInt32(d, v)) Raise(rsTagNonIntegerValues);
    out.push_back(v);
  }
  return out;
}

TExifRational TFloatTag::GetAsRational() const {
  TExifRational r;
  return GetRational(0, r) ? r : TExifRational{0, 0};
}

TExifRationalArray TFloatTag::GetAsRationalArray() const {
  TExifRationalArray out;
  const int n = RawElementCount();
  for (int i = 0; i < n; ++i) {
    TExifRational r;
    // A zero denominator passes here and is returned as stored, unlike in GetAsFloatArray.
    if (!GetRational(i, r)) return {};
    out.push_back(r);
  }
  return out;
}

std::string TFloatTag::GetAsString() const {
  const std::vector<std::string> formats =
      FormatString.empty() ? std::vector<std::string>{} : SplitStr(FormatString, "|");
  std::string out;
  for (int i = 0; i < Count; ++i) {
    TExifRational r;
    double v = 0;
    if (!GetRational(i, r) || r.Denominator == 0 || !GetFloat(i, v))
      return std::string(rsUndefinedValue);
    // Formats pair with elements by position; elements past the last format use the default rules
    // below.
    const std::string format = static_cast<size_t>(i) < formats.size() ? formats[i] : "";
    std::string text;
    // The format receives numerator, denominator and quotient in that order. Without one, a
    // denominator of 1 or -1 prints a whole number, 5/-1 as "-5"; the product is 64-bit because
    // negating -2147483648 does not fit 32 bits.
    if (!format.empty())
      text = Format(format, {int64_t{r.Numerator}, int64_t{r.Denominator}, v});
    else if (r.Numerator == 0)
      text = "0";
    else if (r.Denominator == 1 || r.Denominator == -1)
      text = IntToStr(int64_t{r.Numerator} * r.Denominator);
    else
      text = FloatToStr(v);
    if (i > 0) out += ListSeparator;
    out += text;
  }
  return out;
}

void TFloatTag::SetAsFloat(double value) {
  Count = 1;
  RawData.assign(8, 0);
  SetFloat(0, value);
}

void TFloatTag::SetAsFloatArray(const TExifDoubleArray& value) {
  Count = static_cast<int32_t>(value.size());
  RawData.assign(value.size() * ElementSize(), 0);
  for (size_t i = 0; i < value.size(); ++i) SetFloat(static_cast<int>(i), value[i]);
}

void TFloatTag::SetAsInteger(int32_t value) {
  Count = 1;
  RawData.assign(8, 0);
  SetRational(0, TExifRational{value, 1});
}

void TFloatTag::SetAsIntegerArray(const TExifIntegerArray& value) {
  Count = static_cast<int32_t>(value.size());
  RawData.assign(value.size() * ElementSize(), 0);
  for (size_t i = 0; i < value.size(); ++i)
    SetRational(static_cast<int>(i), TExifRational{value[i], 1});
}

void TFloatTag::SetAsRational(const TExifRational& value) {
  Count = 1;
  RawData.assign(8, 0);
  SetRational(0, value);
}

void TFloatTag::SetAsRationalArray(const TExifRationalArray& value) {
  Count = static_cast<int32_t>(value.size());
  RawData.assign(value.size() * ElementSize(), 0);
  for (size_t i = 0; i < value.size(); ++i) SetRational(static_cast<int>(i), value[i]);
}

void TFloatTag::SetAsString(const std::string& value) {
  if (value.empty()) {
    RawData.clear();
    return;
  }
  const size_t count = static_cast<size_t>(CountChar(ListSeparator, value)) + 1;
  TExifDoubleArray values(count, 0.0);
  auto convert = [](const std::string& part) -> double {
    const size_t slash = part.find('/');
    if (slash == std::string::npos) return StrToFloat(part);
    const int32_t numerator = StrToInt(part.substr(0, slash));
    const int32_t denominator = StrToInt(part.substr(slash + 1));
    if (denominator == 0) throw EConvertError("\"" + part + "\" is not a valid fraction");
    // Only the quotient survives, and FloatToRational builds the stored pair from it: "10/20"
    // becomes 0.5 and is stored as 1/2.
    return static_cast<double>(numerator) / denominator;
  };
  std::string part;
  size_t index = 0;
  for (char c : value) {
    // Tested before the comma branch, so a comma serving as list separator splits the text instead
    // of becoming a decimal point.
    if (c == ListSeparator) {
      values[index++] = convert(part);
      part.clear();
    } else if (c == '+' || c == '-' || c == '.' || c == '/' || (c >= '0' && c <= '9') ||
               c == 'E' || c == 'e') {
      part += c;
    } else if (c == ',') {
      part += '.';
    }
  }
  if (!part.empty()) values[index] = convert(part);
  // Runs after all parts are parsed, so a fraction with a zero denominator throws while the tag
  // still holds its old data.
  SetAsFloatArray(values);
}
