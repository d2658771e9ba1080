/*
 * Turns the bytes at the hex view's caret into display texts. InterpretationRows runs
 * InterpretBuffer twice over the same buffer, once per byte order, and lays the two results side
 * by side as grid rows. InterpretBuffer assembles the bits of a value with ReadUnsigned and hands
 * them to the formatter for its kind. No state is kept between calls.
 */
#include "ui/boxes/ValueInterpretationLogic.h"

#include <bit>
#include <cmath>
#include <charconv>
#include <cstring>

#include "platform/RuntimeText.h"

namespace {

const std::string kNotAvailable = "N/A";

// Shifts the most significant byte in first, so the host's byte order plays no part: 01 02 gives
// 258 big-endian and 513 little-endian. Reading starts at index 0, and `bytes` may be at most 8.
uint64_t ReadUnsigned(const std::array<uint8_t, kInterpretationBufferSize>& b, int bytes, bool bigEndian) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    const int at = bigEndian ? i : bytes - 1 - i;
    v = (v << 8) | b[static_cast<size_t>(at)];
  }
  return v;
}

// The unsigned value of `bytes` bytes as its two's-complement signed value.
int64_t AsSigned(uint64_t v, int bytes) {
  // Eight bytes are converted directly, because the subtraction below would overflow for a
  // negative value.
  if (bytes == 8) return static_cast<int64_t>(v);
  const uint64_t sign = uint64_t{1} << (bytes * 8 - 1);
  // Flips the sign bit, then subtracts its weight: the single byte FF gives 127 - 128 = -1, and 7F
  // gives 255 - 128 = 127.
  return static_cast<int64_t>(v ^ sign) - static_cast<int64_t>(sign);
}

std::string SingleText(uint32_t bits) {
  const float f = std::bit_cast<float>(bits);
  if (std::isnan(f)) return "NAN";
  return FloatToStr(static_cast<double>(f));
}

std::string DoubleText(uint64_t bits) {
  const double d = std::bit_cast<double>(bits);
  if (std::isnan(d)) return "NAN";
  // Infinities have no exponent part to reshape, so they are handled before the conversion.
  if (std::isinf(d)) return d < 0 ? "-Inf" : "+Inf";
  // Exponent form with 12 significant digits and at least three exponent
  // digits ("1.23456789012E+003"); to_chars is locale-free.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, 11);
  std::string text(buf, r.ptr);
  const size_t e = text.find('e');
  if (e == std::string::npos) return text;
  // Skips the 'e' and the sign, which is put back below; "e+03" ends up as "E+003".
  std::string exponent = text.substr(e + 2);
  while (exponent.size() < 3) exponent.insert(exponent.begin(), '0');
  return text.substr(0, e) + "E" + text[e + 1] + exponent;
}

std::string BoxTimeText(uint32_t seconds) {
  // Dates count in days, so 86400 seconds give 1904-01-02 00:00:00.
  const double day = EncodeDate(1904, 1, 1) + static_cast<double>(seconds) / 86400.0;
  return FormatDateTime("yyyy-mm-dd hh:nn:ss", day);
}

}  // namespace

TInterpretedSet InterpretBuffer(const std::array<uint8_t, kInterpretationBufferSize>& buffer, int count,
                                bool bigEndian) {
  TInterpretedSet s;
  // Whatever the count tests below don't reach stays "N/A".
  for (std::string* t : {&s.Int8, &s.UInt8, &s.Int16, &s.UInt16, &s.Int32, &s.UInt32, &s.BoxTime, &s.Ratio,
                         &s.Int64, &s.UInt64, &s.Single, &s.Double})
    *t = kNotAvailable;
  auto integer = [&](int bytes, std::string& signedText, std::string& unsignedText) {
    const uint64_t u = ReadUnsigned(buffer, bytes, bigEndian);
    signedText = IntToStr(AsSigned(u, bytes));
    unsignedText = UIntToStr(u);
  };
  if (count >= 1) integer(1, s.Int8, s.UInt8);
  if (count >= 2) integer(2, s.Int16, s.UInt16);
  if (count >= 4) {
    integer(4, s.Int32, s.UInt32);
    const auto u32 = static_cast<uint32_t>(ReadUnsigned(buffer, 4, bigEndian));
    s.Single = SingleText(u32);
    s.BoxTime = BoxTimeText(u32);
  }
  if (count >= 8) {
    integer(8, s.Int64, s.UInt64);
    // Bytes 4-7 move to the front because ReadUnsigned has no start offset. Big-endian 00 00 00 03
    // 00 00 00 02 gives 1.5.
    std::array<uint8_t, kInterpretationBufferSize> tail{};
    std::memcpy(tail.data(), buffer.data() + 4, 4);
    const uint64_t dividend = ReadUnsigned(buffer, 4, bigEndian);
    const uint64_t divisor = ReadUnsigned(tail, 4, bigEndian);
    s.Ratio = FloatToStr(divisor == 0 ? 0.0 : static_cast<double>(dividend) / static_cast<double>(divisor));
    s.Double = DoubleText(ReadUnsigned(buffer, 8, bigEndian));
  }
  return s;
}

// The page writes these rows by position from grid row 1, so their order matters. The first cell
// is the byte count the value needs.
std::array<TInterpretationRow, 8> InterpretationRows(const std::array<uint8_t, kInterpretationBufferSize>& buffer,
                                                     int count) {
  const TInterpretedSet le = InterpretBuffer(buffer, count, false);
  const TInterpretedSet be = InterpretBuffer(buffer, count, true);
  return {{
      {"1", le.Int8, le.UInt8, be.Int8, be.UInt8},
      {"2", le.Int16, le.UInt16, be.Int16, be.UInt16},
      {"4", le.Int32, le.UInt32, be.Int32, be.UInt32},
      {"4", le.BoxTime, "", be.BoxTime, ""},
      {"8", le.Ratio, "", be.Ratio, ""},
      {"8", le.Int64, le.UInt64, be.Int64, be.UInt64},
      {"4", le.Single, "", be.Single, ""},
      {"8", le.Double, "", be.Double, ""},
  }};
}
