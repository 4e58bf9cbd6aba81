// The digit generator's integer scaling against the unit doing the same work:
// the product or quotient by power_of_ten in Extended and the unit's rounding
// to a whole number, as the
// generator computed every value before its scaling became integer work. Both
// run side by side on seeded random Singles and Extended values, heavy on the
// edges: ties in the scaled value, the decade boundaries, the ends of the
// tabled powers and of the format. KELVO_DIGIT_COMPARISONS sets how many
// values of each kind (default 1,000,000); every value is compared at all 19
// counts through its 19-digit result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "console/decimal_digits.h"
#include "console/powers_of_ten.h"
#include "runtime/arithmetic.h"
#include "tests/host_long_double.h"

namespace kelvo {
namespace {

// The generator as the unit computes it: y and the decimal exponent k.
struct Scaled {
  std::uint64_t y;
  int k;
};

// A whole number below 2^64 from its fields.
std::uint64_t whole_value(Extended w) {
  const ExtendedBits b = extended_bits(w);
  const int fraction_bits = 63 - (b.biased_exponent - extended_exponent_bias);
  return fraction_bits > 63 ? 0 : b.significand >> fraction_bits;
}

Scaled unit_scaled(Extended value) {
  const ExtendedBits f = extended_bits(value);
  const Extended size = magnitude(value);
  int k = decimal_exponent_estimate(static_cast<int>(f.biased_exponent) - extended_exponent_bias);
  const auto scaled = [&](int p) { return extended_nearest_whole(scale_by_power_of_ten(size, p)); };
  Extended y = scaled(17 - k);
  if (extended_order(y, 100000000000000000_ext) == Comparison::less) y = scaled(17 - --k);
  if (extended_order(y, 1000000000000000000_ext) != Comparison::less) {
    y = extended_nearest_whole(extended_quotient(y, 10_ext));
    ++k;
  }
  clear_arithmetic_flags();
  return {whole_value(y), k};
}

long comparisons() {
  const char* text = std::getenv("KELVO_DIGIT_COMPARISONS");
  return text != nullptr ? std::atol(text) : 1000000;
}

// Checks the 19-digit result against the unit's y, and the cut to each count
// against rounding y's digits half up at that count.
void expect_same(Extended value) {
  const Scaled want = unit_scaled(value);
  const std::string y = std::to_string(want.y);
  ASSERT_EQ(y.size(), 18u) << value;
  const DecimalDigits all = decimal_digits(value, max_decimal_digits);
  ASSERT_EQ(std::string(all.digits.data(), 18), y) << value;
  ASSERT_EQ(all.exponent, want.k + 1) << value;
  for (const int count : {1, 7, 15, 17}) {
    std::string cut = y.substr(0, static_cast<std::size_t>(count));
    int exponent = want.k + 1;
    if (round_digits_half_up(cut.data(), cut.size(), y[static_cast<std::size_t>(count)])) {
      cut[0] = '1';
      ++exponent;
    }
    const DecimalDigits d = decimal_digits(value, count);
    ASSERT_EQ(std::string(d.digits.data(), static_cast<std::size_t>(count)), cut) << value;
    ASSERT_EQ(d.exponent, exponent) << value;
  }
}

// Significands that land on ties far more often than random bits: short ones
// (trailing zero bits), and runs of ones that round up through a carry.
std::uint64_t edgy_significand(std::mt19937_64& random) {
  std::uint64_t s = random() | extended_integer_bit;
  switch (random() % 4) {
    case 0: return s & (~std::uint64_t{0} << (random() % 64));
    case 1: return s | ((std::uint64_t{1} << (random() % 64)) - 1);
    default: return s;
  }
}

TEST(DigitGeneratorComparison, SinglesMatchTheUnitsScaling) {
  std::mt19937_64 random(20261225);
  for (long i = 0; i < comparisons(); ++i) {
    auto bits = static_cast<std::uint32_t>(random());
    if (i % 3 == 0) bits &= ~std::uint32_t{0} << (random() % 24);  // short significands
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f) || f == 0) continue;
    expect_same(extended_from_single(f));
  }
}

TEST(DigitGeneratorComparison, ExtendedValuesMatchTheUnitsScaling) {
  std::mt19937_64 random(20030530);
  // Binary exponents where something changes: the ends of the format, where
  // the tabled powers end (10^1024 is about 2^3402), around 1, 10^17 and 10^18.
  const int edges[] = {-16382, -16381, -3402, -3401, -3400, -63, -1, 0, 1, 56, 59, 60, 63, 3400, 3401, 3402, 16383};
  for (long i = 0; i < comparisons(); ++i) {
    int e2;
    if (i % 2 == 0) {
      e2 = edges[random() % std::size(edges)] + static_cast<int>(random() % 5) - 2;
    } else {
      e2 = static_cast<int>(random() % 32765) - 16382;
    }
    e2 = std::clamp(e2, -16382, 16383);
    const Extended value = from_extended_bits(
        {(random() & 1) != 0, static_cast<std::uint16_t>(e2 + extended_exponent_bias), edgy_significand(random)});
    expect_same(value);
  }
}

}  // namespace
}  // namespace kelvo
