#pragma once
// The Exp-Golomb reader over a bit text ("0"/"1" characters, 1-based
// position), as StreamToBitText (model/StreamTexts.h) makes it.
#include <cstdint>
#include <string>

#include "model/Streams.h"

// A run of more than 31 leading zero bits.
class EBitTextError : public EModelError {
 public:
  using EModelError::EModelError;
};

// ue(v): k zeros, a one, k bits b; value b + 2^k - 1. Bits past the end of
// the text are not there (the value uses what remains). Raises EBitTextError
// for k > 31.
uint32_t ReadExpGolombUE(const std::string& bits, int32_t& position);
// se(v): 0, 1, -1, 2, -2, ... for ue 0, 1, 2, 3, 4, ...
int32_t ReadExpGolombSE(const std::string& bits, int32_t& position);
// Non-raising forms: false (position unchanged) where the above raise.
bool TryReadExpGolombUE(const std::string& bits, int32_t& position, uint32_t& value);
bool TryReadExpGolombSE(const std::string& bits, int32_t& position, int32_t& value);
