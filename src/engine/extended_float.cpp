#include "engine/extended_float.h"

#include <bit>

namespace av {

namespace {

constexpr int kExtendedBias = 16383;
constexpr int kDoubleBias = 1023;
constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kDoubleFraction = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kDoubleQuietBit = std::uint64_t{1} << 51;
constexpr std::uint64_t kDoubleSign = std::uint64_t{1} << 63;
constexpr std::uint64_t kDoubleInfinity = std::uint64_t{0x7FF} << 52;

ExtendedBytes Pack(bool negative, int exponent, std::uint64_t significand) {
  ExtendedBytes out{};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(significand >> (8 * i));
  const unsigned top = (negative ? 0x8000u : 0u) | static_cast<unsigned>(exponent);
  out[8] = static_cast<std::uint8_t>(top);
  out[9] = static_cast<std::uint8_t>(top >> 8);
  return out;
}

// Drops the low `shift` bits of `value` (1 <= shift <= 64), rounding to
// nearest with ties to even.
std::uint64_t ShiftRightRounded(std::uint64_t value, int shift) {
  if (shift == 64) {
    // Only the half bit remains: above half rounds up, exactly half to 0.
    return value > kIntegerBit ? 1 : 0;
  }
  const std::uint64_t kept = value >> shift;
  const std::uint64_t lost = value & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (lost > half || (lost == half && (kept & 1) != 0)) return kept + 1;
  return kept;
}

}  // namespace

ExtendedBytes DoubleToExtended(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits & kDoubleSign) != 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & kDoubleFraction;

  if (exponent == 0x7FF) {
    // Infinity has an empty fraction; a NaN keeps its payload and its quiet
    // bit in the top fraction bits.
    return Pack(negative, 0x7FFF, kIntegerBit | (fraction << 11));
  }
  if (exponent == 0) {
    if (fraction == 0) return Pack(negative, 0, 0);
    // A subnormal double is a normal extended value: move its leading one
    // up to the integer bit.
    const int zeros = std::countl_zero(fraction);
    return Pack(negative, kExtendedBias + 63 - 1074 - zeros, fraction << zeros);
  }
  return Pack(negative, exponent - kDoubleBias + kExtendedBias, kIntegerBit | (fraction << 11));
}

double ExtendedToDouble(const std::uint8_t* bytes) {
  std::uint64_t significand = 0;
  for (int i = 7; i >= 0; --i) significand = (significand << 8) | bytes[i];
  const unsigned top = bytes[8] | (static_cast<unsigned>(bytes[9]) << 8);
  const bool negative = (top & 0x8000) != 0;
  const int exponent = static_cast<int>(top & 0x7FFF);
  const std::uint64_t sign = negative ? kDoubleSign : 0;

  if (exponent == 0x7FFF) {
    const std::uint64_t fraction = significand & ~kIntegerBit;
    if (fraction == 0) return std::bit_cast<double>(sign | kDoubleInfinity);
    std::uint64_t payload = (fraction >> 11) & kDoubleFraction;
    // A payload only in the dropped low bits must not turn into infinity.
    if (payload == 0) payload = kDoubleQuietBit;
    return std::bit_cast<double>(sign | kDoubleInfinity | payload);
  }
  if (significand == 0) return std::bit_cast<double>(sign);

  // value = significand * 2^(e - bias - 63), with denormal extended values
  // (exponent 0) using e = 1. Normalize so the leading one is bit 63; `power`
  // is then the exponent of that leading one. Unnormals (exponent > 0 without
  // the integer bit) are taken at their face value the same way.
  const int zeros = std::countl_zero(significand);
  significand <<= zeros;
  const int power = (exponent == 0 ? 1 : exponent) - kExtendedBias - zeros;

  if (power > kDoubleBias) return std::bit_cast<double>(sign | kDoubleInfinity);
  if (power >= 1 - kDoubleBias) {
    std::uint64_t mantissa = ShiftRightRounded(significand, 11);  // 53 bits
    int biased = power + kDoubleBias;
    if (mantissa >> 53) {  // rounded up to the next power of two
      mantissa >>= 1;
      ++biased;
    }
    if (biased >= 0x7FF) return std::bit_cast<double>(sign | kDoubleInfinity);
    return std::bit_cast<double>(sign | (static_cast<std::uint64_t>(biased) << 52) |
                                 (mantissa & kDoubleFraction));
  }
  // Subnormal range: the result counts units of 2^-1074. A carry into bit 52
  // yields the smallest normal number, which the same bit pattern encodes.
  const int shift = 11 + (1 - kDoubleBias - power);
  if (shift > 64) return std::bit_cast<double>(sign);
  return std::bit_cast<double>(sign | ShiftRightRounded(significand, shift));
}

double ExtendedToDouble(const ExtendedBytes& bytes) {
  return ExtendedToDouble(bytes.data());
}

}  // namespace av
