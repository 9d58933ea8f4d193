// The 80-bit x87 extended float of stored values, converted from and to a
// double without relying on the compiler's long double. Layout (10 bytes,
// little-endian): 8-byte significand with an explicit integer bit, then the
// sign bit and a 15-bit exponent biased by 16383.
//
// Pure functions; callable from any thread.
#pragma once

#include <array>
#include <cstdint>

namespace av {

using ExtendedBytes = std::array<std::uint8_t, 10>;

// Exact for every double: zeros keep their sign, subnormals are normalized,
// infinities and NaNs (with their payload) carry over.
ExtendedBytes DoubleToExtended(double value);
// Rounds to nearest, ties to even. Beyond the double range: +-infinity;
// below it: subnormals or a signed zero. NaN payloads keep their top 52 bits
// (a NaN stays a NaN).
double ExtendedToDouble(const ExtendedBytes& bytes);
double ExtendedToDouble(const std::uint8_t* bytes);

}  // namespace av
