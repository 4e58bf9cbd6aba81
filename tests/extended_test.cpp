// What runtime/extended.h gives on either unit: exact constants from
// literals, the exact loads of integers, Singles and binary64 values, and the
// rounding back to binary64 and Single, all by their fields.
#include "runtime/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>

#include "runtime/arithmetic.h"
#include "tests/host_long_double.h"

namespace kelvo {
namespace {

Extended fields(std::uint16_t sign_exponent, std::uint64_t significand) {
  return from_extended_bits({(sign_exponent & 0x8000) != 0, static_cast<std::uint16_t>(sign_exponent & 0x7fff),
                             significand});
}

TEST(Extended, LiteralsAreExact) {
  struct Row {
    Extended literal, expected;
  };
  const Row rows[] = {
      {0_ext, fields(0, 0)},
      {1_ext, fields(0x3fff, 0x8000000000000000)},
      {65536_ext, fields(0x400f, 0x8000000000000000)},
      {12157665459056928801_ext, fields(0x403e, 0xa8b8b452291fe821)},  // 3^40, 64 bits
      {18446744073709551615_ext, fields(0x403e, 0xffffffffffffffff)},  // 2^64 - 1
      {0xb.504f333f9de6484p-3_ext, fields(0x3fff, 0xb504f333f9de6484)},
      {0x1.8p-64_ext, fields(0x3fbf, 0xc000000000000000)},
      {0x56bc75e2d63100000p0_ext, fields(0x4041, 0xad78ebc5ac620000)},  // 10^20: zero digits past 64 bits
      {0x0.0000000000000008p0_ext, fields(0x3fc2, 0x8000000000000000)},  // 2^-61: leading zeros after the point
      {0x1p-16382_ext, fields(0x0001, 0x8000000000000000)},
      {0xf.fffffffffffffffp+16380_ext, extended_max},
      {flip_sign(0_ext), fields(0x8000, 0)},
  };
  for (const Row& row : rows) EXPECT_EQ(row.literal, row.expected);
}

// The gate of the tests whose references come from the C library's long
// double: it must say wide exactly where every 80-bit value goes through the
// host's long double and back unchanged, whatever that format is called.
TEST(Extended, HostLongDoubleIsWideWhereItHoldsEvery80BitValue) {
  const Extended edges[] = {
      extended_max,
      fields(0, 1),                        // the least denormal, 2^-16445
      fields(0x0001, 0xffffffffffffffff),  // 64 significant bits at the bottom of the normal range,
      fields(0x3fff, 0xffffffffffffffff),  // near 1
      fields(0x7ffe, 0x8000000000000001),  // and at the top
  };
  bool held = true;
  for (const Extended& e : edges) held = held && ext(host(e)) == e;
  EXPECT_EQ(held, host_long_double_is_wide);
}

TEST(Extended, LoadsAreExact) {
  EXPECT_EQ(extended_from_integer(0), fields(0, 0));
  EXPECT_EQ(extended_from_integer(-3), fields(0xc000, 0xc000000000000000));
  EXPECT_EQ(extended_from_integer(std::numeric_limits<std::int64_t>::min()), fields(0xc03e, 0x8000000000000000));
  EXPECT_EQ(extended_from_integer(std::numeric_limits<std::int64_t>::max()), fields(0x403d, 0xfffffffffffffffe));
  EXPECT_EQ(extended_from_single(-0.0f), fields(0x8000, 0));
  EXPECT_EQ(extended_from_single(0x1p-149f), fields(0x3f6a, 0x8000000000000000));  // a denormal Single is normal here
  EXPECT_EQ(extended_from_single(std::numeric_limits<Single>::infinity()), extended_infinity);
  EXPECT_EQ(extended_from_double(0.1), fields(0x3ffb, 0xccccccccccccd000));
  EXPECT_EQ(extended_from_double(0x1.8p-1073), fields(0x3bce, 0xc000000000000000));  // 3 * 2^-1074: a denormal
  EXPECT_EQ(extended_from_double(-std::numeric_limits<double>::infinity()), flip_sign(extended_infinity));
  // A NaN keeps its payload at the top of the fraction, quieted.
  EXPECT_TRUE(bitwise_equal(extended_from_double(std::bit_cast<double>(std::uint64_t{0x7ff0000000000001})),
                            fields(0x7fff, 0xc000000000000800)));
}

TEST(Extended, ToDoubleAndSingleRoundToNearestEven) {
  struct Row {
    Extended x;
    double expected;
  };
  const Row rows[] = {
      {0x1.00000000000008p0_ext, 1.0},                        // 1 + 2^-53: a tie, to even
      {0x1.00000000000018p0_ext, 1.0 + 0x1p-51},              // 1 + 3 * 2^-53: a tie, to even
      {0x8.000000000000401p-3_ext, 1.0 + 0x1p-52},            // just above the tie
      {0x1p-1075_ext, 0.0},                                   // half the least denormal: to even
      {0x1.8p-1075_ext, 0x1p-1074},                           // above the half
      {0x1p+1024_ext, std::numeric_limits<double>::infinity()},
      {flip_sign(extended_max), -std::numeric_limits<double>::infinity()},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(extended_to_double(row.x)), std::bit_cast<std::uint64_t>(row.expected))
        << row.x;
  }
  EXPECT_EQ(extended_to_single(0x1.000001p0_ext), 1.0f);
  EXPECT_EQ(extended_to_single(0x1.000003p0_ext), 1.0f + 0x1p-22f);
  EXPECT_EQ(extended_to_single(flip_sign(0x1p-151_ext)), -0.0f);
  EXPECT_TRUE(std::signbit(extended_to_single(flip_sign(0x1p-151_ext))));
}

}  // namespace
}  // namespace kelvo
