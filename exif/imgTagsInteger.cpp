// Integer tags: BYTE, SHORT, LONG, SBYTE, SSHORT, SLONG and IFD values.
#include <cmath>

#include "exif/imgTags.h"
#include "exif/imgUtils.h"
#include "exif/imgstrconsts.h"
#include "platform/RuntimeText.h"

// Keeps whole numbers of one, two or four bytes in RawData and converts them to and from integers,
// floats, rationals and text. Reads go through GetInteger, which reports a bad index, type or
// length by returning false, and each public getter picks its own substitute for that. Writes go
// through SetInteger, which checks type and range but silently ignores an element outside RawData,
// so the setters size the data before calling it. Text output applies a format or a lookup table
// per element, and text input reverses the lookup when a part is not a number.
const TTagClassInfo TIntegerTag::Class{"TIntegerTag", &MakeTagOfClass<TIntegerTag>};
const TTagClassInfo TOffsetTag::Class{"TOffsetTag", &MakeTagOfClass<TOffsetTag>};
const TTagClassInfo TSubIFDTag::Class{"TSubIFDTag", &MakeTagOfClass<TSubIFDTag>};

namespace {
bool IsIntegerType(uint8_t type) {
  switch (type) {
    case ttUInt8: case ttUInt16: case ttUInt32: case ttSInt8: case ttSInt16: case ttSInt32:
    case ttIFD: return true;
    default: return false;
  }
}

// The n-th part of a "|"-separated text, empty when there is none.
std::string PartOf(const std::vector<std::string>& parts, size_t n) {
  return n < parts.size() ? parts[n] : std::string();
}
}  // namespace

bool TIntegerTag::GetInteger(int index, int32_t& value) const {
  if (index < 0 || !IsIntegerType(TagType)) return false;
  const uint64_t size = ElementSize();
  const uint64_t offset = static_cast<uint64_t>(index) * size;
  if (offset + size > RawData.size()) return false;
  switch (TagType) {
    case ttUInt8: value = RawData[offset]; break;
    case ttUInt16: value = Raw16(offset); break;
    case ttUInt32:
    case ttIFD:
    case ttSInt32: value = static_cast<int32_t>(Raw32(offset)); break;
    // The cast to a signed 8-bit type extends the sign: byte 0xFF gives -1 here but 255 under
    // ttUInt8.
    case ttSInt8: value = static_cast<int8_t>(RawData[offset]); break;
    case ttSInt16: value = static_cast<int16_t>(Raw16(offset)); break;
    default: return false;
  }
  return true;
}

void TIntegerTag::SetInteger(int index, int32_t value, bool checkRange) {
  if (!IsIntegerType(TagType)) throw EImgMeta(std::string(rsTagTypeNotAllowedInteger));
  // Without this check the casts below keep only the low bits: 300 written to a one-byte tag is
  // stored as 44.
  if (checkRange) {
    bool ok = true;
    switch (TagType) {
      case ttUInt8: ok = value >= 0 && value <= 255; break;
      case ttUInt16: ok = value >= 0 && value <= 65535; break;
      case ttUInt32:
      // Only the lower bound needs a test, since an int32_t cannot exceed the unsigned 32-bit
      // range.
      case ttIFD: ok = value >= 0; break;
      case ttSInt8: ok = value >= -128 && value <= 127; break;
      case ttSInt16: ok = value >= -32768 && value <= 32767; break;
      default: break;
    }
    if (!ok) throw EImgMeta(Format(rsValueOutOfRange, {int64_t{value}, Name}));
  }
  const uint64_t size = ElementSize();
  const uint64_t offset = static_cast<uint64_t>(index) * size;
  if (index < 0 || offset + size > RawData.size()) return;  // the caller sizes the data first
  // Width alone decides the write, because signed and unsigned types share the same bit pattern:
  // -1 in two bytes is 0xFFFF, and GetInteger restores the sign from the tag type.
  switch (size) {
    case 1: RawData[offset] = static_cast<uint8_t>(value); break;
    case 2: PutRaw16(offset, static_cast<uint16_t>(value)); break;
    default: PutRaw32(offset, static_cast<uint32_t>(value)); break;
  }
}

int32_t TIntegerTag::GetAsInteger() const {
  int32_t v = 0;
  // -1 stands for a missing value, yet signed types can also hold a real -1; GetInteger's return
  // value tells the two apart.
  return GetInteger(0, v) ? v : -1;
}

TExifIntegerArray TIntegerTag::GetAsIntegerArray() const {
  TExifIntegerArray out;
  for (int i = 0; i < Count; ++i) {
    int32_t v = 0;
    // The loop follows Count, so data shorter than Count promises gives an empty array, not a
    // partial one.
    if (!GetInteger(i, v)) return {};
    out.push_back(v);
  }
  return out;
}

double TIntegerTag::GetAsFloat() const {
  int32_t v = 0;
  if (!GetInteger(0, v)) return NAN;
  // The detour through float rounds to 24 significant bits: 16777217 comes out as 16777216.
  return static_cast<double>(static_cast<float>(v));
}

TExifDoubleArray TIntegerTag::GetAsFloatArray() const {
  TExifDoubleArray out;
  for (int32_t v : GetAsIntegerArray()) out.push_back(static_cast<double>(static_cast<float>(v)));
  return out;
}

TExifRational TIntegerTag::GetAsRational() const {
  int32_t v = 0;
  // A missing value is 1/0 here, whereas TFloatTag returns 0/0.
  if (!GetInteger(0, v)) return TExifRational{1, 0};
  return TExifRational{v, 1};
}

TExifRationalArray TIntegerTag::GetAsRationalArray() const {
  TExifRationalArray out;
  for (int32_t v : GetAsIntegerArray()) out.push_back(TExifRational{v, 1});
  return out;
}

std::string TIntegerTag::GetAsString() const {
  const std::vector<std::string> formats =
      FormatString.empty() ? std::vector<std::string>{} : SplitStr(FormatString, "|");
  const std::vector<std::string> tables =
      LookupTable.empty() ? std::vector<std::string>{} : SplitStr(LookupTable, "|");
  std::string out;
  for (int i = 0; i < Count; ++i) {
    int32_t v = 0;
    if (!GetInteger(i, v)) return {};  // the loop ends at the data's end
    // Formats pair strictly by position, so a single format serves only the first element, unlike
    // a single table.
    const std::string format = PartOf(formats, static_cast<size_t>(i));
    // A single table (no "|") serves every element.
    const std::string table =
        tables.size() == 1 ? tables[0] : PartOf(tables, static_cast<size_t>(i));
    std::string text;
    // A format takes precedence over a lookup table; the plain number is the last resort.
    if (!format.empty())
      text = Format(format, {int64_t{v}});
    else if (!table.empty())
      text = Lookup(IntToStr(v), table, SameIntegerText);
    else
      text = IntToStr(v);
    if (i > 0) out += ListSeparator;
    out += text;
    if ((Options & toTruncateLongValues) && i == MaxShownElements) {
      out += " [...]";
      break;
    }
  }
  return out;
}

void TIntegerTag::SetAsInteger(int32_t value) {
  Count = 1;
  RawData.assign(ElementSize(), 0);
  SetInteger(0, value, true);
}

void TIntegerTag::SetAsIntegerArray(const TExifIntegerArray& value) {
  Count = static_cast<int32_t>(value.size());
  RawData.assign(value.size() * ElementSize(), 0);
  for (size_t i = 0; i < value.size(); ++i) SetInteger(static_cast<int>(i), value[i], true);
}

void TIntegerTag::SetAsString(const std::string& value) {
  if (value.empty()) {
    RawData.clear();
    return;
  }
  std::vector<std::string> parts;
  std::string current;
  for (char c : value) {
    if (c == ListSeparator) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // The last part counts only when it is not empty (a trailing separator
  // leaves its value 0).
  const bool lastEmpty = current.empty();
  parts.push_back(current);
  Count = static_cast<int32_t>(parts.size());
  RawData.assign(parts.size() * ElementSize(), 0);
  for (size_t i = 0; i < parts.size(); ++i) {
    // The zero from the assign above stands for the empty last part: with ';' as separator, "5;"
    // gives the two values 5 and 0.
    if (i + 1 == parts.size() && lastEmpty) break;
    int32_t v = 0;
    // Numbers are tried first, so a numeric part never reaches the lookup. Otherwise the part is
    // taken as display text: with the table "0:No,1:Yes", "Yes" leads to key "1" and the value 1.
    if (!TryStrToInt(parts[i], v)) {
      const std::string key = ReverseLookup(parts[i], LookupTable);
      if (!TryStrToInt(key, v)) Raise(rsUnknownTagValue);
    }
    SetInteger(static_cast<int>(i), v, true);
  }
}

TSubIFDTag::TSubIFDTag(const TTagDef& def, TTagOptions options)
    : TOffsetTag(def, options | toReadOnly) {
  // Gives the tag one zero element at once, so that a later SetInteger(0, ...) finds data to write
  // into; on empty RawData it would return without storing anything.
  TIntegerTag::SetAsInteger(0);
}
