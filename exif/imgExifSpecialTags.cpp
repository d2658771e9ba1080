// EXIF tag classes with values beyond their TIFF type.
#include "exif/imgExifSpecialTags.h"

#include <climits>
#include <cmath>

#include "exif/imgUtils.h"
#include "exif/imgstrconsts.h"
#include "platform/RuntimeText.h"

// Gives text and number forms to EXIF tags whose stored bytes do not show their meaning through
// the TIFF type alone. The getters decode RawData, directly or through the base tag classes, and
// the setters encode back into it, so the two sides of a class must agree on layout and byte
// order. Shutter speed and aperture are stored as logarithms and converted in the rational and
// float accessors. The maker-note classes work differently: their constructors take values already
// decoded and mark the tags read-only and volatile. The class objects below let tags be created by
// class.
const TTagClassInfo TVersionTag::Class{"TVersionTag", &MakeTagOfClass<TVersionTag>};
const TTagClassInfo TComponentsConfigTag::Class{"TComponentsConfigTag",
                                                &MakeTagOfClass<TComponentsConfigTag>};
const TTagClassInfo TUserCommentTag::Class{"TUserCommentTag", &MakeTagOfClass<TUserCommentTag>};
const TTagClassInfo TXPTag::Class{"TXPTag", &MakeTagOfClass<TXPTag>};
const TTagClassInfo TDateTimeTag::Class{"TDateTimeTag", &MakeTagOfClass<TDateTimeTag>};
const TTagClassInfo TGPSPositionTag::Class{"TGPSPositionTag", &MakeTagOfClass<TGPSPositionTag>};
const TTagClassInfo TExposureTimeTag::Class{"TExposureTimeTag", &MakeTagOfClass<TExposureTimeTag>};
const TTagClassInfo TShutterSpeedTag::Class{"TShutterSpeedTag", &MakeTagOfClass<TShutterSpeedTag>};
const TTagClassInfo TApertureTag::Class{"TApertureTag", &MakeTagOfClass<TApertureTag>};
const TTagClassInfo TMakerNoteStringTag::Class{"TMakerNoteStringTag",
                                               &MakeTagOfClass<TMakerNoteStringTag>};
const TTagClassInfo TMakerNoteIntegerTag::Class{"TMakerNoteIntegerTag",
                                                &MakeTagOfClass<TMakerNoteIntegerTag>};
const TTagClassInfo TMakerNoteFloatTag::Class{"TMakerNoteFloatTag",
                                              &MakeTagOfClass<TMakerNoteFloatTag>};

namespace {
constexpr double kRationalPrecision = 1e-9;

// A rational of a computed value, or none (denominator 0) when the value
// does not fit a 32-bit rational: display never raises on a stored value.
TExifRational SafeRational(double value) {
  // A stored shutter value of -40 would mean 2^40 seconds, far beyond 2147483647, and comes out as
  // 0/0 instead.
  if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0)
    return TExifRational{0, 0};
  return FloatToRational(value, kRationalPrecision);
}

std::string Utf16BytesToUtf8(const uint8_t* p, size_t size, bool bigEndian) {
  std::u16string units;
  units.reserve(size / 2);
  // Takes whole pairs only; an odd last byte is dropped. The bytes 41 00 give "A" in little-endian
  // order, 00 41 in big-endian.
  for (size_t i = 0; i + 1 < size; i += 2)
    units.push_back(static_cast<char16_t>(bigEndian ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i])));
  return Utf16ToUtf8(units);
}
}  // namespace

// ---------------------------------------------------------------------------
// TVersionTag

std::string TVersionTag::GetAsString() const {
  // With type ttUInt8 the bytes are numbers, so 2, 3, 0, 0 read "2300"; with other types they are
  // already characters and pass unchanged.
  std::string out;
  for (uint8_t b : RawData)
    out += TagType == ttUInt8 ? static_cast<char>(b + '0') : static_cast<char>(b);
  return out;
}

// Reverses GetAsString by the same type test, so TagType must be right before the call. The length
// is not fixed: Count follows the text.
void TVersionTag::SetAsString(const std::string& value) {
  RawData.clear();
  for (char c : value)
    RawData.push_back(TagType == ttUInt8 ? static_cast<uint8_t>(c - '0') : static_cast<uint8_t>(c));
  Count = static_cast<int32_t>(RawData.size());
}

// ---------------------------------------------------------------------------
// TComponentsConfigTag

namespace {
constexpr std::string_view kComponentNames[] = {"Y", "Cb", "Cr", "R", "G", "B"};
}

std::string TComponentsConfigTag::GetAsString() const {
  std::string out;
  // Looks at no more than four bytes and leaves out codes outside 1 to 6, so 1, 2, 3, 0 reads
  // "YCbCr".
  for (size_t i = 0; i < RawData.size() && i < 4; ++i) {
    const uint8_t b = RawData[i];
    if (b >= 1 && b <= 6) out += kComponentNames[b - 1];
  }
  return out;
}

void TComponentsConfigTag::SetAsString(const std::string& value) {
  // The value is four bytes whatever the text holds; places not filled stay 0.
  RawData.assign(4, 0);
  Count = 4;
  size_t next = 0;
  // A name not in the table is dropped without using up a place. The empty name matches nothing,
  // so repeated spaces do no harm.
  auto store = [&](const std::string& name) {
    for (size_t k = 0; k < std::size(kComponentNames); ++k)
      if (name == kComponentNames[k] && next < 4) RawData[next++] = static_cast<uint8_t>(k + 1);
  };
  std::string name;
  // A capital starts a new name, other characters extend it and a space ends it: "YCbCr" splits
  // into Y, Cb and Cr and is stored as 1, 2, 3, 0.
  for (char c : value) {
    if (next >= 4) break;
    if (c == ' ') {
      store(name);
      name.clear();
    } else if (c >= 'A' && c <= 'Z') {
      store(name);
      name = std::string(1, c);
    } else {
      name += c;
    }
  }
  // The last name has no capital or space after it to trigger the store, so it is stored here.
  if (next < 4) store(name);
}

// ---------------------------------------------------------------------------
// TUserCommentTag

namespace {
bool StartsWith(const TBytes& data, std::string_view code) {
  return data.size() >= code.size() &&
         std::equal(code.begin(), code.end(), data.begin(),
                    [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; });
}
}  // namespace

std::string TUserCommentTag::GetAsString() const {
  using namespace std::string_view_literals;
  std::string text;
  // The first 8 bytes name the character code and the text follows. Data shorter than that has an
  // empty body, and data with an unknown code gives an empty text.
  const uint8_t* body = RawData.data() + (RawData.size() >= 8 ? 8 : RawData.size());
  const size_t bodySize = RawData.size() >= 8 ? RawData.size() - 8 : 0;
  // The sv suffix counts the zero bytes of the code, so all eight are compared; a view built from
  // a plain char pointer would end at the first zero.
  if (StartsWith(RawData, "UNICODE\0"sv)) {
    text = Utf16BytesToUtf8(body, bodySize, IsBigEndian());
  } else if (StartsWith(RawData, "ASCII\0\0\0"sv)) {
    text.assign(reinterpret_cast<const char*>(body), bodySize);
  } else if (StartsWith(RawData, "\0\0\0\0\0\0\0\0"sv)) {
    text = AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(body), bodySize));
  } else if (StartsWith(RawData, "JIS"sv)) {
    // This is the one code that raises an error, so callers that display a comment must be ready
    // for EImgMeta.
    throw EImgMeta(std::string(rsJisUserCommentNotSupported));
  }
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

void TUserCommentTag::SetAsString(const std::string& value) {
  RawData.clear();
  // An empty text stores nothing at all, not even the 8-byte code.
  if (!value.empty()) {
    bool wide = false;
    // One byte above 0x7F makes the whole text UTF-16. "é" is C3 A9 in UTF-8 and becomes the
    // UNICODE code followed by E9 00 in little-endian order, 10 bytes in all.
    for (char c : value) wide |= static_cast<unsigned char>(c) > 0x7F;
    if (wide) {
      static constexpr char kCode[8] = {'U', 'N', 'I', 'C', 'O', 'D', 'E', 0};
      RawData.assign(kCode, kCode + 8);
      for (char16_t u : Utf8ToUtf16(value)) {
        const uint8_t hi = static_cast<uint8_t>(u >> 8), lo = static_cast<uint8_t>(u);
        // The order must match the one GetAsString uses for decoding, which also comes from
        // IsBigEndian.
        if (IsBigEndian()) {
          RawData.push_back(hi);
          RawData.push_back(lo);
        } else {
          RawData.push_back(lo);
          RawData.push_back(hi);
        }
      }
    } else {
      static constexpr char kCode[8] = {'A', 'S', 'C', 'I', 'I', 0, 0, 0};
      RawData.assign(kCode, kCode + 8);
      RawData.insert(RawData.end(), value.begin(), value.end());
    }
  }
  // Counts bytes including the code, so "abc" gives 8 + 3 = 11.
  Count = static_cast<int32_t>(RawData.size());
}

// ---------------------------------------------------------------------------
// TXPTag

std::string TXPTag::GetAsString() const {
  // Read as little-endian whatever the byte order of the EXIF block.
  return Utf16BytesToUtf8(RawData.data(), RawData.size(), false);
}

// ---------------------------------------------------------------------------
// TDateTimeTag

double TDateTimeTag::TextToDateTime(std::string_view text) {
  std::string s(text);
  // A date without a time counts as midnight.
  if (s.size() == 10) s += " 00:00:00";
  if (s.size() < 19) return 0;
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // Fields are cut at fixed places and the separators are not checked, so "2024:05:06 07:08:09"
  // and "2024-05-06T07:08:09" give the same moment. Text after the 19th character is ignored.
  if (!TryStrToInt(s.substr(0, 4), year) || !TryStrToInt(s.substr(5, 2), month) ||
      !TryStrToInt(s.substr(8, 2), day) || !TryStrToInt(s.substr(11, 2), hour) ||
      !TryStrToInt(s.substr(14, 2), minute) || !TryStrToInt(s.substr(17, 2), second))
    return 0;
  double date = 0, time = 0;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time))
    return 0;
  return ComposeDateTime(date, time);
}

// The base class's text is asked for by name: this class's GetAsString calls GetAsDateTime and
// would recurse without end.
double TDateTimeTag::GetAsDateTime() const { return TextToDateTime(TStringTag::GetAsString()); }

void TDateTimeTag::SetAsDateTime(double value) {
  // The stored layout is fixed and does not follow FormatString, which shapes only the displayed
  // and entered text.
  TStringTag::SetAsString(FormatDateTime("yyyy:mm:dd hh:nn:ss", value));
}

std::string TDateTimeTag::GetFormat() const {
  if (!FormatString.empty()) return FormatString;
  return std::string(ExifFormatSettings.ShortDateFormat) + " " +
         std::string(ExifFormatSettings.LongTimeFormat);
}

std::string TDateTimeTag::GetAsString() const {
  const double value = GetAsDateTime();
  std::string text = FormatDateTime(GetFormat(), value);
  // Without a valid date the digits are blanked to 0 but the separators stay, so a formatted
  // "12:05" would show as "00:00".
  if (value == 0)
    for (char& c : text)
      if (c >= '1' && c <= '9') c = '0';
  return text;
}

void TDateTimeTag::SetAsString(const std::string& value) {
  // The text is expected in the display format of GetFormat, not in the stored EXIF layout;
  // SetAsDateTime then converts it.
  SetAsDateTime(ScanDateTime(GetFormat(), value));
}

// ---------------------------------------------------------------------------
// TGPSPositionTag

double TGPSPositionTag::GetAsFloat() const {
  // Adds up degrees, minutes and seconds: 48, 51, 30 gives 48 + 0.85 + 0.00833 = 48.85833. Missing
  // parts count as 0 and an empty tag gives NaN. The hemisphere is not applied here.
  const TExifDoubleArray parts = GetAsFloatArray();
  if (parts.empty()) return NAN;
  double value = parts[0];
  if (parts.size() > 1) value += parts[1] / 60.0;
  if (parts.size() > 2) value += parts[2] / 3600.0;
  return value;
}

std::string TGPSPositionTag::GetAsString() const {
  const TExifDoubleArray parts = GetAsFloatArray();
  if (parts.empty()) return {};
  const double degrees = parts[0];
  const double minutes = parts.size() > 1 ? parts[1] : 0.0;
  const double seconds = parts.size() > 2 ? parts[2] : 0.0;
  // The format can pick from five arguments: degrees, minutes, seconds, decimal minutes and
  // decimal degrees. For 48, 51, 30 the last two are 51.5 and about 48.8583.
  return Format(FormatString,
                {degrees, minutes, seconds, minutes + seconds / 60.0, GetAsFloat()});
}

void TGPSPositionTag::SetAsFloat(double value) {
  double degrees = 0, minutes = 0, seconds = 0;
  DecimalToDegMinSec(value, degrees, minutes, seconds);
  SetAsFloatArray({degrees, minutes, seconds});
}

void TGPSPositionTag::SetAsString(const std::string& value) {
  // Empty text leaves the stored position as it is, and unreadable text throws before anything is
  // changed.
  if (value.empty()) return;
  double position = 0;
  if (!TryStrToGPS(value, position)) throw EImgMeta(Format(rsInvalidGPSPositionString, {value}));
  SetAsFloat(position);
}

// ---------------------------------------------------------------------------
// TExposureTimeTag

std::string TExposureTimeTag::GetAsString() const {
  const double v = GetAsFloat();
  if (std::isnan(v)) return {};
  // Zero is shown as manual exposure; this also keeps it away from the 1.0 / v below.
  if (v == 0) return std::string(rsManualExposure);
  if (FormatString.empty()) {
    // Without a format of its own, 0.008 shows as "1/125s", 2.5 as "2.5s" and 30 as "30s".
    if (v < 1) return Format("1/%.0fs", {1.0 / v});
    if (v < 10) return Format("%.1fs", {v});
    return Format("%.0fs", {v});
  }
  // A format with a semicolon has two parts: the first gets the reciprocal of times under one
  // second, the second gets the seconds. Without one, the seconds are passed in every case.
  const size_t semicolon = FormatString.find(';');
  if (semicolon == std::string::npos) return Format(FormatString, {v});
  if (v < 1) return Format(FormatString.substr(0, semicolon), {1.0 / v});
  return Format(FormatString.substr(semicolon + 1), {v});
}

void TExposureTimeTag::SetAsString(const std::string& value) {
  std::string numerator, current;
  bool slash = false;
  for (char c : value) {
    // Other characters, such as the unit or spaces, are skipped, so "1/125s" leaves 1 and 125. A
    // comma counts as a decimal point.
    if ((c >= '0' && c <= '9') || c == '.') {
      current += c;
    } else if (c == ',') {
      current += '.';
    } else if (c == '/' && !slash) {
      slash = true;
      numerator = current;
      current.clear();
    }
  }
  if (!slash || numerator.empty()) {
    SetAsFloat(StrToFloatDef(current, 0.0));
    return;
  }
  // A fraction is stored as typed, 1 over 125, without the detour through a floating-point value.
  SetAsRational(TExifRational{StrToInt(numerator), StrToInt(current)});
}

// ---------------------------------------------------------------------------
// TShutterSpeedTag: Tv = -log2(seconds)

bool TShutterSpeedTag::GetRational(int index, TExifRational& value) const {
  TExifRational tv;
  if (!TFloatTag::GetRational(index, tv)) return false;
  // Tested before the denominator, so this numerator reads as 0 seconds even over a zero
  // denominator.
  if (tv.Numerator == INT32_MIN) {
    value = TExifRational{0, 1};
    return true;
  }
  if (tv.Denominator == 0) {
    value = TExifRational{0, 0};
    return true;
  }
  // A stored 7 gives 2^-7 = 1/128 second, and -1 gives 2 seconds.
  value = SafeRational(std::pow(2.0, -(static_cast<double>(tv.Numerator) / tv.Denominator)));
  return true;
}

void TShutterSpeedTag::SetFloat(int index, double value) {
  // Written as a negation so that NaN is refused too; value <= 0 would let it through to the
  // logarithm.
  if (!(value > 0)) throw ERangeError(std::string(rsRangeCheckError));
  TFloatTag::SetFloat(index, -std::log2(value));
}

void TShutterSpeedTag::SetRational(int index, const TExifRational& value) {
  // Needed before the division: 1/0 would become infinity, which passes SetFloat's test for a
  // positive value.
  if (value.Denominator == 0) throw ERangeError(std::string(rsRangeCheckError));
  SetFloat(index, static_cast<double>(value.Numerator) / value.Denominator);
}

// ---------------------------------------------------------------------------
// TApertureTag: F-number = 2^(Av/2)

bool TApertureTag::GetRational(int index, TExifRational& value) const {
  TExifRational av;
  if (!TFloatTag::GetRational(index, av)) return false;
  if (av.Denominator == 0) {
    value = TExifRational{0, 0};
    return true;
  }
  // A stored 4 gives 2^(4/2) = F4, and 3 gives about F2.83.
  value = SafeRational(std::pow(2.0, static_cast<double>(av.Numerator) / av.Denominator / 2.0));
  return true;
}

bool TApertureTag::GetFloat(int index, double& value) const {
  TExifRational r;
  // Goes through this class's GetRational to get the F-number rather than the stored exponent; a
  // 0/0 result is reported as no value.
  if (!GetRational(index, r) || r.Denominator == 0) return false;
  value = RationalValue(r);
  return true;
}

void TApertureTag::SetFloat(int index, double value) {
  // Takes an F-number and stores its exponent: 4 is stored as 2 * log2(4) = 4, and 2.8 as about
  // 2.97.
  TFloatTag::SetFloat(index, 2.0 * std::log2(value));
}

void TApertureTag::SetRational(int index, const TExifRational& value) {
  if (value.Denominator == 0) throw ERangeError(std::string(rsRangeCheckError));
  SetFloat(index, static_cast<double>(value.Numerator) / value.Denominator);
}

// ---------------------------------------------------------------------------
// Maker-note values

TMakerNoteStringTag::TMakerNoteStringTag(uint32_t tagID, int32_t index, std::string_view name,
                                         const uint8_t* bytes, size_t byteCount, int32_t count,
                                         std::string_view lookupTable, TTagOptions options)
    : Index(index) {
  TagID = tagID;
  Group = tgExifMakerNote;
  Name = name;
  TagType = ttString;
  LookupTable = lookupTable;
  Options = options | toReadOnly | toVolatile;
  // A negative count becomes 0 before the cast to size_t below, where it would turn into a huge
  // number.
  Count = count < 0 ? 0 : count;
  // Copies the smaller of the two sizes: 32 bytes with a count of 20 give 20. When fewer bytes
  // come than counted, Count still keeps the stated number.
  const size_t n = std::min(byteCount, static_cast<size_t>(Count));
  if (bytes != nullptr) RawData.assign(bytes, bytes + n);
}

TMakerNoteIntegerTag::TMakerNoteIntegerTag(uint32_t tagID, int32_t index, std::string_view name,
                                           int32_t value, std::string_view lookupTable,
                                           std::string_view formatString, uint8_t tagType,
                                           TTagOptions options)
    : Index(index) {
  // A type that is not a plain integer throws before any field is set, so no such tag comes into
  // being.
  switch (tagType) {
    case ttUInt8: case ttUInt16: case ttUInt32: case ttSInt8: case ttSInt16: case ttSInt32: break;
    default: throw EImgMeta(std::string(rsTagTypeNotAllowedMakerNoteInteger));
  }
  TagID = tagID;
  Group = tgExifMakerNote;
  Name = name;
  TagType = tagType;
  LookupTable = lookupTable;
  FormatString = formatString;
  Options = options | toReadOnly | toVolatile;
  Count = 1;
  // Lays down one zeroed element before SetInteger writes to index 0.
  RawData.assign(ElementSize(), 0);
  SetInteger(0, value, false);
}

TMakerNoteFloatTag::TMakerNoteFloatTag(uint32_t tagID, int32_t index, std::string_view name,
                                       double value, std::string_view formatString,
                                       uint8_t tagType, TTagOptions options)
    : Index(index) {
  // Only the two rational types are accepted. TagType is set from this before the value is stored
  // at the end.
  if (tagType != ttURational && tagType != ttSRational)
    throw EImgMeta(std::string(rsTagTypeNotAllowedMakerNoteFloat));
  TagID = tagID;
  Group = tgExifMakerNote;
  Name = name;
  TagType = tagType;
  FormatString = formatString;
  Options = options | toReadOnly | toVolatile;
  TFloatTag::SetAsFloat(value);
}
