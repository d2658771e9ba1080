// The tag base class: construction, raw data, lookups and the refusals of
// every numeric view.
#include "exif/imgTags.h"
#include "exif/imgUtils.h"
#include "exif/imgstrconsts.h"
#include "platform/RuntimeText.h"

const TTagClassInfo TTag::Class{"TTag", &MakeTagOfClass<TTag>};
const TTagClassInfo TNumericTag::Class{"TNumericTag", &MakeTagOfClass<TNumericTag>};

// Count starts as the definition's element count while RawData is still empty, and SetRawData
// later derives it from the bytes. Ask HasData, not Count, whether there is a value.
TTag::TTag(const TTagDef& def, TTagOptions options)
    : TagID(def.TagID),
      Description(def.Description),
      Group(def.Group),
      Name(def.Name),
      TagType(def.TagType),
      Count(def.Count),
      FormatString(def.FormatString),
      LookupTable(def.LookupTable),
      Options(options) {}

std::unique_ptr<TTag> TTag::Create(const TTagDef& def, TTagOptions options) {
  TTagClass cls = def.TagClass ? def.TagClass : DefaultTagClass(def.TagType);
  // Types without a default class still get a plain TTag, which keeps the raw bytes although it
  // has no typed view of them.
  if (cls == nullptr) cls = &TTag::Class;
  return cls->Create(def, options);
}

std::unique_ptr<TTag> TTag::CreateWithByteOrder(TTagClass tagClass, const TTagDef& def,
                                                bool bigEndian) {
  TTagOptions options = bigEndian ? toBigEndian : 0;
  // The definition's options are tested, not copied: a definition with toVolatile (0x20) gives a
  // big-endian tag the options 0x05, toBigEndian plus toReadOnly.
  if (def.Options != 0) options |= toReadOnly;
  if (tagClass == nullptr) return Create(def, options);
  return tagClass->Create(def, options);
}

std::unique_ptr<TTag> TTag::CreateWithByteOrder(const TTagDef& def, bool bigEndian) {
  return CreateWithByteOrder(def.TagClass, def, bigEndian);
}

// Since this always throws, the getters below need no return statement.
void TTag::Raise(std::string_view format) const { throw EImgMeta(Format(format, {Name})); }

double TTag::GetAsFloat() const { Raise(rsTagNoFloat); }
TExifDoubleArray TTag::GetAsFloatArray() const { Raise(rsTagNoFloatArray); }
int32_t TTag::GetAsInteger() const { Raise(rsTagNoInteger); }
TExifIntegerArray TTag::GetAsIntegerArray() const { Raise(rsTagNoIntegerArray); }
TExifRational TTag::GetAsRational() const { Raise(rsTagNoRational); }
TExifRationalArray TTag::GetAsRationalArray() const { Raise(rsTagNoRationalArray); }
// Text is the exception to the refusals: reading gives an empty text and SetAsString ignores the
// value, so neither raises for a tag without a text view.
std::string TTag::GetAsString() const { return {}; }
void TTag::SetAsFloat(double) { Raise(rsTagNoFloatAssign); }
void TTag::SetAsFloatArray(const TExifDoubleArray&) { Raise(rsTagNoFloatArrayAssign); }
void TTag::SetAsInteger(int32_t) { Raise(rsTagNoIntegerAssign); }
void TTag::SetAsIntegerArray(const TExifIntegerArray&) { Raise(rsTagNoIntegerArrayAssign); }
void TTag::SetAsRational(const TExifRational&) { Raise(rsTagNoRationalAssign); }
void TTag::SetAsRationalArray(const TExifRationalArray&) { Raise(rsTagNoRationalArrayAssign); }
void TTag::SetAsString(const std::string&) {}

void TTag::SetRawData(const uint8_t* data, size_t size) {
  // `data` must not point into this tag's own RawData, which assign overwrites.
  RawData.assign(data, data + size);
  const uint32_t elementSize = ElementSize();
  // The division drops a partial element from Count but its bytes stay in RawData: 5 bytes of a
  // SHORT tag give Count 2. Where the type has no element size, bytes are counted.
  const size_t count = elementSize ? size / elementSize : size;
  // The cap keeps a huge size from turning into a negative Count.
  Count = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(count);
}

std::string TTag::Lookup(std::string_view key, std::string_view table, TLookupCompare compare) {
  return LookupValue(key, table, compare);
}

std::string TTag::ReverseLookup(std::string_view value, std::string_view table) {
  return LookupKey(value, table, SameTextNoCase);
}

bool SameIntegerText(std::string_view a, std::string_view b) {
  int32_t x = 0, y = 0;
  // A text that is no integer matches nothing, not even an identical text; "$10" and "16" match.
  return TryStrToInt(a, x) && TryStrToInt(b, y) && x == y;
}

bool SameTextNoCase(std::string_view a, std::string_view b) { return SameTextAscii(a, b); }

uint16_t TTag::Raw16(size_t offset) const {
  const uint8_t* p = RawData.data() + offset;
  return IsBigEndian() ? static_cast<uint16_t>(p[0] << 8 | p[1])
                       : static_cast<uint16_t>(p[1] << 8 | p[0]);
}

// The bytes are widened before shifting, because a byte from 0x80 on shifted by 24 would overflow
// an int. Bytes 12 34 56 78 read as 0x12345678 in big-endian order, else as 0x78563412.
uint32_t TTag::Raw32(size_t offset) const {
  const uint8_t* p = RawData.data() + offset;
  if (IsBigEndian())
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Overwrites bytes in place without growing RawData, so offset + 2 must not exceed its size.
void TTag::PutRaw16(size_t offset, uint16_t value) {
  uint8_t* p = RawData.data() + offset;
  if (IsBigEndian()) {
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
  } else {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
  }
}

void TTag::PutRaw32(size_t offset, uint32_t value) {
  uint8_t* p = RawData.data() + offset;
  for (int i = 0; i < 4; ++i) {
    // The shifts run 24, 16, 8, 0 for big-endian data and 0, 8, 16, 24 otherwise, so 0x01020304 is
    // stored as 01 02 03 04 or 04 03 02 01.
    const int shift = IsBigEndian() ? 24 - 8 * i : 8 * i;
    p[i] = static_cast<uint8_t>(value >> shift);
  }
}
