#pragma once
// Bit-text readers and the H.264 sequence-parameter-set walk of the
// sample-description decoders.
#include <cstdint>
#include <string>

// The next n characters of a "0"/"1" text from the 1-based position, as a
// base-2 number reduced to its low 32 bits and taken as signed; characters
// past the end count as "0". The position moves on by n.
int32_t ReadBitsValue(const std::string& bits, int32_t& pos, int32_t n);
// The next n characters as text (fewer at the end); the position moves on by n.
std::string ReadBitsText(const std::string& bits, int32_t& pos, int32_t n);
// Walks one H.264 sequence parameter set (bit text, from its NAL header
// byte) in the order of its syntax; keeps nothing. A picture order count of
// type 1 is reported in a message box naming the file. False when the bits
// hold an Exp-Golomb code of more than 31 leading zeros (no parameter set).
bool ParseSPS(const std::string& bits, const std::string& fileName);
