/*
 * Decodes Exp-Golomb numbers from bit text: the unsigned Try form does the work, the signed one
 * maps its result, and the raising forms turn false into an exception.
 */
#include "model/ExpGolomb.h"

#include <algorithm>

bool TryReadExpGolombUE(const std::string& bits, int32_t& position, uint32_t& value) {
  const int64_t len = int64_t(bits.size());
  int64_t pos = std::max<int64_t>(position, 1);
  int32_t k = 0;
  while (pos < len && bits[size_t(pos - 1)] == '0') {
    // With k at most 31 the shift below is defined and the largest value, 2^32 - 2, fits. Position
    // is still unwritten here.
    if (++k > 31) return false;
    ++pos;
  }
  ++pos;  // the "1"
  uint32_t b = 0;
  for (int32_t i = 0; i < k && pos <= len; ++i, ++pos) b = (b << 1) | (bits[size_t(pos - 1)] == '1');
  // "00101" has k = 2 and b = 1, so the value is 1 + 3 = 4 and the position moves from 1 to 6.
  value = b + ((uint32_t(1) << k) - 1u);
  position = int32_t(std::min<int64_t>(pos, INT32_MAX));
  return true;
}

uint32_t ReadExpGolombUE(const std::string& bits, int32_t& position) {
  uint32_t v = 0;
  if (!TryReadExpGolombUE(bits, position, v))
    throw EBitTextError("Exp-Golomb code with more than 31 leading zero bits");
  return v;
}

bool TryReadExpGolombSE(const std::string& bits, int32_t& position, int32_t& value) {
  uint32_t u = 0;
  if (!TryReadExpGolombUE(bits, position, u)) return false;
  int64_t half = (int64_t(u) + 1) / 2;
  value = int32_t(u % 2 == 1 ? half : -half);
  return true;
}

int32_t ReadExpGolombSE(const std::string& bits, int32_t& position) {
  int32_t v = 0;
  if (!TryReadExpGolombSE(bits, position, v))
    throw EBitTextError("Exp-Golomb code with more than 31 leading zero bits");
  return v;
}
