// The digit generator and the powers of ten behind it: rows at the format
// boundaries, the non-finite letters from bit fields, the flags it leaves, and
// a seeded sweep against an exact rational reference where the powers are exact.
#include "console/decimal_digits.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "console/powers_of_ten.h"
#include "runtime/arithmetic.h"
#include "runtime/wide_integer.h"
#include "runtime/x87.h"
#include "tests/host_long_double.h"

namespace kelvo {
namespace {

Extended from_fields(bool sign, unsigned biased_exponent, std::uint64_t significand) {
  return from_extended_bits({sign, static_cast<std::uint16_t>(biased_exponent), significand});
}

std::string digits_of(const DecimalDigits& d) {
  return std::string(d.digits.data(), static_cast<std::size_t>(d.count));
}

struct DigitsRow {
  const char* what;
  Written value;
  int count;
  const char* digits;
  int exponent;
  bool negative;
};

TEST(DecimalDigits, BoundaryRows) {
  const DigitsRow rows[] = {
      // Exponent field 0: all positions '0', E = 1, never negative.
      {"zero", 0.0L, 7, "0000000", 1, false},
      {"negative zero", -0.0L, 7, "0000000", 1, false},
      {"zero, 19 digits", 0.0L, 19, "0000000000000000000", 1, false},
      {"Extended denormal", from_fields(true, 0, 0x4000000000000000u), 15,
       "000000000000000", 1, false},
      {"pseudo-denormal", from_fields(false, 0, 0x8000000000000000u), 3, "000", 1, false},
      // Single extremes convert with their exact stored value.
      {"largest Single", FLT_MAX, 7, "3402823", 39, false},
      {"largest Single, 17 digits", FLT_MAX, 17, "34028234663852886", 39, false},
      {"smallest Single", FLT_TRUE_MIN, 7, "1401298", -44, false},
      {"negative smallest normal Single", -FLT_MIN, 7, "1175494", -37, true},
      // 2^63 = 9223372036854775808 passes through y = 922337203685477581 (the
      // scaled value rounded to an integer); 18 and 19 digits take y as it is,
      // the 19th position '0'.
      {"2^63, 16 digits", 0x1p63_ext, 16, "9223372036854776", 19, false},
      {"2^63, 18 digits", 0x1p63_ext, 18, "922337203685477581", 19, false},
      {"2^63, 19 digits", 0x1p63_ext, 19, "9223372036854775810", 19, false},
      {"10^17", 100000000000000000_ext, 1, "1", 18, false},
      // 10^18 - 1 fills the 18 digits; cutting it carries out of the first digit.
      {"10^18 - 1, 18 digits", 999999999999999999_ext, 18, "999999999999999999", 18, false},
      {"10^18 - 1, 17 digits", 999999999999999999_ext, 17, "10000000000000000", 19, false},
      // Only digit N+1 decides, and a 5 there rounds up.
      {"eighth digit 5", 16777205.0L, 7, "1677721", 8, false},
      {"0.125 to 2", 0.125L, 2, "13", 0, false},
      {"4 then 9s is not rounded twice", 123449999999999999_ext, 4, "1234", 18, false},
      {"9.5 to 1 digit", 9.5L, 1, "1", 2, false},
      {"0.5 to 3 (header example)", 0.5L, 3, "500", 0, false},
      {"1/3, 19 digits", extended_quotient(1_ext, 3_ext), 19, "3333333333333333330", 0, false},
      // m * 10 lies exactly halfway between two 64-bit values, and its even
      // neighbour halfway between two integers: rounded twice, ties to even,
      // as the unit scales, y ends in ...20 (...19 rounded once). The 128-bit
      // product drops 63 bits, then 64.
      {"a tie at both roundings, 63 bits dropped", from_fields(false, 0x4035, 0x809bb54cde8003e6u), 18,
       "181000000000000020", 17, false},
      {"a tie at both roundings, 64 bits dropped", from_fields(false, 0x4035, 0xccccccccccccce4cu), 18,
       "288230376151711752", 17, false},
      {"largest Extended", from_fields(false, 0x7ffe, ~std::uint64_t{0}), 5, "11897", 4933, false},
      {"smallest normal Extended", 0x1p-16382_ext, 5, "33621", -4931, false},
  };
  for (const DigitsRow& row : rows) {
    const DecimalDigits d = decimal_digits(row.value, row.count);
    EXPECT_TRUE(d.finite) << row.what;
    EXPECT_EQ(digits_of(d), row.digits) << row.what;
    EXPECT_EQ(d.exponent, row.exponent) << row.what;
    EXPECT_EQ(d.negative, row.negative) << row.what;
  }
}

TEST(DecimalDigits, NotFiniteLettersFollowTheTopSignificandBits) {
  struct Row {
    Extended value;
    const char* letters;
    bool negative;
  };
  const Row rows[] = {
      {extended_infinity, "INF", false},
      {flip_sign(extended_infinity), "INF", true},
      {from_fields(false, 0x7fff, 0xc000000000000000u), "NAN", false},
      // A NaN whose payload lies below the top 16 bits reads as INF.
      {from_fields(false, 0x7fff, 0x8000000000000001u), "INF", false},
      {from_fields(true, 0x7fff, 0x8001000000000000u), "NAN", true},
      // An unnormal is no number to the arithmetic unit either.
      {from_fields(false, 0x4000, 0x4000000000000000u), "NAN", false},
  };
  for (const Row& row : rows) {
    const DecimalDigits d = decimal_digits(row.value, 7);
    EXPECT_FALSE(d.finite);
    EXPECT_EQ(d.not_finite_letters, row.letters);
    EXPECT_EQ(d.negative, row.negative);
  }
}

// Integer scaling raises nothing; the values beyond the tabled powers (the
// largest and smallest normal Extended) take the unit's path, whose flags the
// generator clears.
TEST(DecimalDigits, LeavesNoFlagOfItsOwn) {
  if (!x87::status_is_sticky) GTEST_SKIP() << "this unit keeps no flags between operations";
  for (Extended value : {extended_quotient(1_ext, 3_ext), 0x1p-16382_ext, extended_max, 0_ext, extended_infinity}) {
    clear_arithmetic_flags();
    decimal_digits(value, 19);
    EXPECT_EQ(x87::status_word() & 0x3f, 0) << value;
  }
}

// The table's integer products round as the unit's do, power by power.
TEST(PowersOfTen, TabledPowersAreTheBuiltOnes) {
  for (int p = 0; p <= tabled_power_limit; ++p) {
    const ExtendedBits built = extended_bits(power_of_ten(p));
    const BinaryPower tabled = tabled_power_of_ten(p);
    ASSERT_EQ(tabled.significand, built.significand) << p;
    ASSERT_EQ(tabled.exponent, built.biased_exponent - extended_exponent_bias - 63) << p;
  }
}

TEST(PowersOfTen, ExactUpTo27AndInfiniteBeyondTheRange) {
  // 10^27 < 2^90 has 63 significant bits.
  Extended exact = 1_ext;
  for (int p = 0; p <= 27; ++p, exact = extended_product(exact, 10_ext)) EXPECT_EQ(power_of_ten(p), exact) << p;
  // The nearest 80-bit values of 10^4096 and 10^4932.
  const Extended step = 0xc.46052028a20979bp+13603_ext;
  EXPECT_EQ(power_of_ten(4096), step);
  EXPECT_EQ(power_of_ten(4932), 0xd.72cb2a95c7ef6cdp+16380_ext);  // built through the constants, all within range
  EXPECT_EQ(power_of_ten(4933), extended_infinity);
  EXPECT_EQ(power_of_ten(100000), extended_infinity);
  // A large step first, then the rest: 1 * 10^4096 * 10^100, and the inverse.
  EXPECT_EQ(scale_by_power_of_ten(1_ext, 4196), extended_product(step, power_of_ten(100)));
  EXPECT_EQ(scale_by_power_of_ten(1_ext, -4196), extended_quotient(extended_quotient(1_ext, step), power_of_ten(100)));
  EXPECT_EQ(scale_by_power_of_ten(3_ext, 0), 3_ext);
  EXPECT_EQ(scale_by_power_of_ten(0x1p-16382_ext, std::numeric_limits<int>::min()), 0_ext);
}

// Exact reference for the range where 10^|17-k| is exact: the product
// M * 2^q * 10^s as a rational, rounded to 64 significant bits and then to an
// integer, both ties to even, in 128-bit integers divided bit by bit.
using wide::U128;

constexpr U128 one{0, 1};

// x * k, for products below 2^128.
U128 times(U128 x, std::uint64_t k) {
  const U128 low = wide::multiply(x.low, k);
  return {x.high * k + low.high, low.low};
}

// n / d for d below 2^127, one quotient bit a step.
U128 long_quotient(U128 n, U128 d, U128& remainder) {
  U128 q{}, r{};
  for (int i = 127; i >= 0; --i) {
    r = wide::add(wide::shift_left(r, 1), wide::low_bits(wide::shift_right(n, i), 1));
    q = wide::shift_left(q, 1);
    if (!wide::less(r, d)) r = wide::subtract(r, d), q.low |= 1;
  }
  remainder = r;
  return q;
}

// floor(n * 2^t / d) and whether anything was dropped; the quotient stays
// below 2^80 for every call made here.
U128 shifted_quotient(U128 n, int t, U128 d, bool& sticky) {
  U128 r;
  U128 q = long_quotient(n, d, r);
  if (t < 0) {
    sticky = !wide::is_zero(r) || !wide::is_zero(wide::low_bits(q, -t));
    return wide::shift_right(q, -t);
  }
  for (int i = 0; i < t; ++i) {
    q = wide::shift_left(q, 1);
    r = wide::shift_left(r, 1);
    if (!wide::less(r, d)) r = wide::subtract(r, d), q.low |= 1;
  }
  sticky = !wide::is_zero(r);
  return q;
}

constexpr int guard_bits = 16;

// x / 2^16 (with sticky) rounded to 64 significant bits, then to an integer.
std::uint64_t round_twice(U128 x, bool sticky) {
  const int bits = 128 - wide::leading_zeros(x);
  if (bits > 64) {
    const int drop = bits - 64;
    const U128 half = wide::shift_left(one, drop - 1);
    const U128 rest = wide::low_bits(x, drop);
    x = wide::shift_right(x, drop);
    if (wide::less(half, rest) || (rest == half && (sticky || (x.low & 1) != 0))) x = wide::add(x, one);
    x = wide::shift_left(x, drop);
  }
  U128 whole = wide::shift_right(x, guard_bits);
  const std::uint64_t fraction = x.low & 0xffff;
  if (fraction > 0x8000 || (fraction == 0x8000 && (whole.low & 1) != 0)) whole = wide::add(whole, one);
  return whole.low;
}

DecimalDigits reference_digits(Extended value, int count) {
  const ExtendedBits bits = extended_bits(value);
  const std::uint64_t m = bits.significand;
  const int e2 = bits.biased_exponent - extended_exponent_bias;
  int k = decimal_exponent_estimate(e2);
  const int s = 17 - k;
  U128 five = one;
  for (int i = 0; i < (s < 0 ? -s : s); ++i) five = times(five, 5);
  // 10^s = 5^s 2^s; value = m * 2^(e2 - 63).
  const int t = e2 - 63 + s + guard_bits;
  bool sticky = false;
  const U128 x = s >= 0 ? shifted_quotient(times(five, m), t, one, sticky)
                        : shifted_quotient({0, m}, t, five, sticky);
  std::uint64_t y = round_twice(x, sticky);
  if (y >= 1000000000000000000u) {
    const U128 tenth = shifted_quotient({0, y}, guard_bits, {0, 10}, sticky);
    y = round_twice(tenth, sticky);
    ++k;
  }
  std::string d = std::to_string(y);
  EXPECT_EQ(d.size(), 18u);
  int exponent = k + 1;
  std::string cut = d.substr(0, static_cast<std::size_t>(count));
  if (d[static_cast<std::size_t>(count)] >= '5') {
    int i = count - 1;
    while (i >= 0 && cut[static_cast<std::size_t>(i)] == '9') cut[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) ++cut[static_cast<std::size_t>(i)];
    else cut[0] = '1', ++exponent;
  }
  DecimalDigits r;
  r.count = count;
  std::memcpy(r.digits.data(), cut.data(), cut.size());
  r.exponent = static_cast<std::int16_t>(exponent);
  return r;
}


// floor(e2 * log10 2) from log10 2 to 14 digits: the product's error stays
// below 2e-10, far less than its distance to the nearest integer for e2 != 0
// (at least 2.7e-5 over this range).
TEST(DecimalExponentEstimate, MissesTheFloorByAtMostOneOverTheWholeRange) {
  constexpr std::int64_t log10_2_scaled = 30102999566398;  // log10 2 * 10^14, truncated
  constexpr std::int64_t scale = 100000000000000;
  for (int e2 = -16446; e2 <= 16384; ++e2) {
    const std::int64_t product = std::int64_t{e2} * log10_2_scaled;
    const auto floor = static_cast<int>(product / scale - (product % scale < 0 ? 1 : 0));
    const int k = decimal_exponent_estimate(e2);
    if (e2 >= 0) {
      ASSERT_TRUE(k == floor || k == floor - 1) << e2 << ": " << k << " vs " << floor;
    } else {
      ASSERT_TRUE(k == floor || k == floor + 1) << e2 << ": " << k << " vs " << floor;
    }
  }
}

TEST(DecimalDigits, MatchesExactReferenceWherePowersAreExact) {
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<int> binary_exponent(-33, 149);  // about 1e-10 .. 1e45
  std::uniform_int_distribution<int> digit_count(1, 17);
  for (int i = 0; i < 20000; ++i) {
    // Mostly random significands; every fourth one is a short decimal-looking
    // one with trailing zero bits, which lands on ties far more often.
    std::uint64_t significand = random() | 0x8000000000000000u;
    if (i % 4 == 0) significand &= ~std::uint64_t{0} << (random() % 40);
    const Extended value = from_fields(i % 2 != 0, static_cast<unsigned>(16383 + binary_exponent(random)),
                                       significand);
    const int count = digit_count(random);
    const DecimalDigits got = decimal_digits(value, count);
    const DecimalDigits want = reference_digits(value, count);
    ASSERT_EQ(digits_of(got), digits_of(want)) << std::hex << significand << " n=" << count;
    ASSERT_EQ(got.exponent, want.exponent) << std::hex << significand;
    ASSERT_EQ(got.negative, i % 2 != 0);
  }
}

}  // namespace
}  // namespace kelvo
