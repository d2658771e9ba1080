#pragma once
// The time limits of the tests that catch a load growing with the square of
// its work hold for an optimised build. A build with the address and UB
// checks is unoptimised and checks every access: the same load takes ten to
// twenty-five times as long there, and its limits are that much wider.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr double kTimeLimitFactor = 25.0;
#else
inline constexpr double kTimeLimitFactor = 1.0;
#endif
