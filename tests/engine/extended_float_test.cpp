#include "engine/extended_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace av {
namespace {

std::string Hex(const ExtendedBytes& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Builds the 10 bytes from the significand and the sign/exponent word.
ExtendedBytes Ext(std::uint64_t significand, std::uint16_t sign_exponent) {
  ExtendedBytes out{};
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(significand >> (8 * i));
  out[8] = static_cast<std::uint8_t>(sign_exponent);
  out[9] = static_cast<std::uint8_t>(sign_exponent >> 8);
  return out;
}

std::uint64_t Bits(double value) {
  return std::bit_cast<std::uint64_t>(value);
}

TEST(DoubleToExtended, KnownValues) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    const char* hex;
  };
  // Worked out by hand: significand with explicit integer bit, exponent
  // biased by 16383 (3FFF), sign in the top bit of the last byte.
  const Case cases[] = {
      {1.0, "00 00 00 00 00 00 00 80 FF 3F"},
      {5.0, "00 00 00 00 00 00 00 A0 01 40"},   // 1.25 * 2^2
      {-2.5, "00 00 00 00 00 00 00 A0 00 C0"},  // -1.25 * 2^1
      {0.1, "00 D0 CC CC CC CC CC CC FB 3F"},   // the double nearest 0.1, not 0.1 itself
      {12.3456, "00 28 F6 97 DD 93 87 C5 02 40"},
      {0.0, "00 00 00 00 00 00 00 00 00 00"},
      {-0.0, "00 00 00 00 00 00 00 00 00 80"},
      {std::numeric_limits<double>::denorm_min(), "00 00 00 00 00 00 00 80 CD 3B"},  // 2^-1074
      {DBL_MIN, "00 00 00 00 00 00 00 80 01 3C"},                                    // 2^-1022
      {DBL_MAX, "00 F8 FF FF FF FF FF FF FE 43"},
      {inf, "00 00 00 00 00 00 00 80 FF 7F"},
      {-inf, "00 00 00 00 00 00 00 80 FF FF"},
      {std::numeric_limits<double>::quiet_NaN(), "00 00 00 00 00 00 00 C0 FF 7F"},
  };
  for (const auto& c : cases) EXPECT_EQ(Hex(DoubleToExtended(c.value)), c.hex) << c.value;
}

TEST(ExtendedToDouble, ReadsTheKnownValuesBack) {
  EXPECT_EQ(ExtendedToDouble(Ext(0x8000000000000000, 0x3FFF)), 1.0);
  EXPECT_EQ(ExtendedToDouble(Ext(0xA000000000000000, 0x4001)), 5.0);
  EXPECT_EQ(ExtendedToDouble(Ext(0xA000000000000000, 0xC000)), -2.5);
  EXPECT_EQ(ExtendedToDouble(Ext(0xC587'93DD'97F6'2800, 0x4002)), 12.3456);
  EXPECT_EQ(Bits(ExtendedToDouble(Ext(0, 0x8000))), Bits(-0.0));
  EXPECT_EQ(ExtendedToDouble(Ext(0x8000000000000000, 0x3BCD)),
            std::numeric_limits<double>::denorm_min());
}

TEST(ExtendedToDouble, RoundsToNearestEven) {
  const double one_up = std::nextafter(1.0, 2.0);
  const double two_up = std::nextafter(one_up, 2.0);
  struct Case {
    ExtendedBytes ext;
    double expected;
  };
  const Case cases[] = {
      // 0.1 in full extended precision: the 11 lost bits are 4CD, above half.
      {Ext(0xCCCCCCCCCCCCCCCD, 0x3FFB), 0.1},
      {Ext(0x8000000000000400, 0x3FFF), 1.0},     // exactly half, even below
      {Ext(0x8000000000000401, 0x3FFF), one_up},  // just above half
      {Ext(0x80000000000003FF, 0x3FFF), 1.0},     // just below half
      {Ext(0x8000000000000C00, 0x3FFF), two_up},  // half, odd below: up
      {Ext(0xFFFFFFFFFFFFFC00, 0x3FFF), 2.0},     // carry into the exponent
  };
  for (const auto& c : cases) EXPECT_EQ(ExtendedToDouble(c.ext), c.expected) << Hex(c.ext);
}

TEST(ExtendedToDouble, OutOfRangeGivesInfinityOrZero) {
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(ExtendedToDouble(Ext(0x8000000000000000, 0x43FF)), inf);   // 2^1024
  EXPECT_EQ(ExtendedToDouble(Ext(0x8000000000000000, 0xFFFE)), -inf);  // largest extended
  EXPECT_EQ(ExtendedToDouble(Ext(0xFFFFFFFFFFFFFC00, 0x43FE)), inf);   // rounds past DBL_MAX
  EXPECT_EQ(ExtendedToDouble(Ext(0xFFFFFFFFFFFFFBFF, 0x43FE)), DBL_MAX);
  // 2^-1075 is half the smallest subnormal: a tie, to the even 0.
  EXPECT_EQ(Bits(ExtendedToDouble(Ext(0x8000000000000000, 0x3BCC))), Bits(0.0));
  EXPECT_EQ(Bits(ExtendedToDouble(Ext(0x8000000000000000, 0xBBCC))), Bits(-0.0));
  EXPECT_EQ(ExtendedToDouble(Ext(0x8000000000000001, 0x3BCC)), tiny);  // above the tie
  EXPECT_EQ(ExtendedToDouble(Ext(0xC000000000000000, 0x3BCC)), tiny);  // 1.5 * 2^-1075
  // 3 * 2^-1075 lies halfway between 1 and 2 units: to the even 2.
  EXPECT_EQ(ExtendedToDouble(Ext(0xC000000000000000, 0x3BCD)), 2 * tiny);
  EXPECT_EQ(Bits(ExtendedToDouble(Ext(0x8000000000000000, 0x0001))), Bits(0.0));
  EXPECT_EQ(Bits(ExtendedToDouble(Ext(0x0000000000000001, 0x8000))), Bits(-0.0));  // denormal
  // Just below 2^-1022 rounds up into the smallest normal number.
  EXPECT_EQ(ExtendedToDouble(Ext(0xFFFFFFFFFFFFFFFF, 0x3C00)), DBL_MIN);
  // A subnormal result keeps its bits: 2^-1030.
  EXPECT_EQ(ExtendedToDouble(Ext(0x8000000000000000, 0x3BF9)), std::ldexp(1.0, -1030));
}

TEST(ExtendedToDouble, InfinityAndNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(ExtendedToDouble(Ext(0x8000000000000000, 0x7FFF)), inf);
  EXPECT_EQ(ExtendedToDouble(Ext(0x8000000000000000, 0xFFFF)), -inf);
  EXPECT_TRUE(std::isnan(ExtendedToDouble(Ext(0xC000000000000000, 0x7FFF))));
  // A payload only in the 11 bits a double drops must still give a NaN.
  EXPECT_TRUE(std::isnan(ExtendedToDouble(Ext(0x8000000000000001, 0x7FFF))));
  EXPECT_TRUE(std::signbit(ExtendedToDouble(Ext(0xC000000000000000, 0xFFFF))));
}

TEST(ExtendedFloat, EveryDoubleSurvivesTheRoundTripBitForBit) {
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    const double value = std::bit_cast<double>(bits);
    ASSERT_EQ(Bits(ExtendedToDouble(DoubleToExtended(value))), bits) << std::hex << bits;
  }
  // Every subnormal exponent, with a few fraction patterns.
  for (int shift = 0; shift < 52; ++shift) {
    for (std::uint64_t pattern : {std::uint64_t{1}, std::uint64_t{3}, std::uint64_t{0x5A5}}) {
      const std::uint64_t bits = (pattern << shift) & ((std::uint64_t{1} << 52) - 1);
      ASSERT_EQ(Bits(ExtendedToDouble(DoubleToExtended(std::bit_cast<double>(bits)))), bits);
    }
  }
}

#if (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
// Where the compiler's long double is the x87 format, the hardware
// conversion is an independent judge for arbitrary extended values.
TEST(ExtendedToDouble, AgreesWithTheX87Conversion) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    std::uint64_t significand = random();
    // Exponents spread over the whole range, crowded near the double limits.
    std::uint16_t exponent;
    switch (i % 4) {
      case 0:
        exponent = static_cast<std::uint16_t>(random() % 0x7FFF);
        break;
      case 1:
        exponent = static_cast<std::uint16_t>(16383 - 1022 - 70 + random() % 80);
        break;
      case 2:
        exponent = static_cast<std::uint16_t>(16383 + 1023 - 5 + random() % 10);
        break;
      default:
        exponent = static_cast<std::uint16_t>(16383 - 30 + random() % 60);
        break;
    }
    // Only canonical encodings: the integer bit is set exactly when the
    // exponent is not 0 (the x87 rejects the others).
    if (exponent == 0) {
      significand &= ~(std::uint64_t{1} << 63);
    } else {
      significand |= std::uint64_t{1} << 63;
    }
    if (i % 8 == 0) significand &= ~std::uint64_t{0x7FF};  // exact cases too
    if (i % 16 == 1) significand = (significand & ~std::uint64_t{0x7FF}) | 0x400;  // ties
    const std::uint16_t sign_exponent = static_cast<std::uint16_t>(exponent | ((i & 1) << 15));
    const ExtendedBytes ext = Ext(significand, sign_exponent);
    long double native = 0;
    std::memcpy(&native, ext.data(), 10);
    const double expected = static_cast<double>(native);
    ASSERT_EQ(Bits(ExtendedToDouble(ext)), Bits(expected)) << Hex(ext);
  }
}
#endif

}  // namespace
}  // namespace av
