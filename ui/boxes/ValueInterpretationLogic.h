#pragma once
// The value interpretation beside the hex view: the bytes at the caret read
// as numbers of twelve kinds, once little-endian and once big-endian.
//
// The work buffer holds up to 32 bytes read at the caret with zeros behind
// them; `count` says how many were read. A value that needs more bytes than
// were read is "N/A"; an IEEE value that is not a number is "NAN". Texts are
// locale-free: floats as the general float text, the double in exponent
// notation with 12 significant digits, box times as "yyyy-mm-dd hh:nn:ss".
#include <array>
#include <cstdint>
#include <string>

constexpr int kInterpretationBufferSize = 32;

// The twelve texts of one byte order.
struct TInterpretedSet {
  std::string Int8, UInt8, Int16, UInt16, Int32, UInt32;
  std::string BoxTime;  // unsigned 32-bit seconds after 1904-01-01 00:00:00
  std::string Ratio;    // unsigned 32-bit at bytes 0-3 over bytes 4-7; 0 for a divisor of 0
  std::string Int64, UInt64;
  std::string Single, Double;
};

TInterpretedSet InterpretBuffer(const std::array<uint8_t, kInterpretationBufferSize>& buffer, int count,
                                bool bigEndian);

// One row of the interpretation grid: "B", "LE Signed", "LE Unsigned",
// "BE Signed", "BE Unsigned".
using TInterpretationRow = std::array<std::string, 5>;

// The eight rows in grid order: 1, 2, 4 and 8-byte integers at rows 1, 2, 3
// and 6; box time, ratio, single and double at rows 4, 5, 7 and 8 (their
// unsigned cells empty).
std::array<TInterpretationRow, 8> InterpretationRows(const std::array<uint8_t, kInterpretationBufferSize>& buffer,
                                                     int count);
