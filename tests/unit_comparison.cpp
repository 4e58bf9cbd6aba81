// The software unit against the processor's own, on x86-64 where both exist:
// many seeded random and edge operands per instruction, same result bits and
// same exception flags (the denormal flag aside, which nothing reads). The
// logarithm and 2^x - 1 of the hardware are within one unit in the last place
// rather than correctly rounded, so there the values may differ by that much.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "runtime/x87_hardware/x87_unit.h"
#include "runtime/x87_soft/x87_unit.h"

namespace kelvo {
namespace {

namespace hw = x87::hardware;
namespace sw = x87::software;

constexpr std::uint16_t exception_flags = x87::invalid_flag | x87::zero_divide_flag |
                                          x87::overflow_flag | x87::underflow_flag |
                                          x87::inexact_flag;
constexpr std::uint16_t condition_codes = x87::c0_flag | x87::c2_flag | x87::c3_flag;
// KELVO_COMPARISON_ROUNDS raises the count for a longer run by hand.
const int rounds = [] {
  const char* text = std::getenv("KELVO_COMPARISON_ROUNDS");
  return text != nullptr ? std::atoi(text) : 200000;
}();

// Operands that reach every corner: exponents at both ends of the range, short
// significands that land on ties, the zeros, infinities and NaNs, and the
// patterns that only the x87 unit knows.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  Extended next() {
    ExtendedBits b;
    b.sign = (random_() & 1) != 0;
    std::uint64_t significand = random_() | extended_integer_bit;
    if (random_() % 3 == 0) significand &= ~std::uint64_t{0} << (random_() % 64);
    b.significand = significand;
    switch (random_() % 8) {
      case 0: b.biased_exponent = static_cast<std::uint16_t>(random_() % 0x7fff); break;
      case 1: b.biased_exponent = static_cast<std::uint16_t>(random_() % 70); break;  // denormal edge
      case 2: b.biased_exponent = static_cast<std::uint16_t>(0x7ffe - random_() % 70); break;
      case 3: {
        static constexpr std::uint16_t specials[] = {0, 0x7fff};
        b.biased_exponent = specials[random_() % 2];
        if (random_() % 2 == 0) b.significand = b.biased_exponent == 0 ? 0 : extended_integer_bit;
        break;
      }
      default: b.biased_exponent = static_cast<std::uint16_t>(0x3fff - 40 + random_() % 80);
    }
    // Now and then the x87-only patterns: pseudo-denormals under exponent 0,
    // unnormals, pseudo-infinities and pseudo-NaNs elsewhere.
    const bool x87_only = random_() % 16 == 0;
    if (x87_only == (b.biased_exponent != 0)) b.significand &= ~extended_integer_bit;
    return from_extended_bits(b);
  }

  std::mt19937_64& random() { return random_; }

 private:
  std::mt19937_64 random_;
};

bool same_bits(Extended a, Extended b) {
  const ExtendedBits x = extended_bits(a);
  const ExtendedBits y = extended_bits(b);
  return x.sign == y.sign && x.biased_exponent == y.biased_exponent && x.significand == y.significand;
}

template <typename T>
void expect_same(const x87::UnitResult<T>& h, const x87::UnitResult<T>& s, Extended a, Extended b,
                 const char* what) {
  bool equal;
  if constexpr (std::is_same_v<T, Extended>) {
    equal = same_bits(h.value, s.value);
  } else {
    equal = std::memcmp(&h.value, &s.value, sizeof h.value) == 0;
  }
  ASSERT_TRUE(equal) << what << " " << std::hexfloat << a << ", " << b << ": hardware " << h.value
                     << " software " << s.value;
  ASSERT_EQ(h.status & exception_flags, s.status & exception_flags)
      << what << " " << std::hexfloat << a << ", " << b;
}

TEST(UnitComparison, BasicOperations) {
  Operands operands(20261222);
  for (int i = 0; i < rounds; ++i) {
    const Extended a = operands.next();
    const Extended b = operands.next();
    expect_same(hw::add(a, b), sw::add(a, b), a, b, "add");
    expect_same(hw::subtract(a, b), sw::subtract(a, b), a, b, "subtract");
    expect_same(hw::multiply(a, b), sw::multiply(a, b), a, b, "multiply");
    expect_same(hw::divide(a, b), sw::divide(a, b), a, b, "divide");
    expect_same(hw::negate(a), sw::negate(a), a, b, "negate");
    expect_same(hw::square_root(a), sw::square_root(a), a, b, "square root");
    const std::uint16_t mask = exception_flags | condition_codes;
    ASSERT_EQ(hw::compare(a, b) & mask, sw::compare(a, b) & mask) << std::hexfloat << a << ", " << b;
  }
}

TEST(UnitComparison, StoresConversionsAndRounding) {
  Operands operands(19990101);
  std::uniform_int_distribution<int> scale_by(-16600, 16600);
  std::uniform_real_distribution<double> moderate(-80000.0, 80000.0);
  for (int i = 0; i < rounds; ++i) {
    // Every other operand near the limits of the 16-bit or the 32-bit integers.
    Extended a = operands.next();
    if (i % 4 == 1) a = moderate(operands.random());
    if (i % 4 == 3) a = static_cast<Extended>(moderate(operands.random())) * 0x1p15L;
    const Extended n = scale_by(operands.random());
    expect_same(hw::store_single(a), sw::store_single(a), a, 0, "store single");
    expect_same(hw::store_int16(a), sw::store_int16(a), a, 0, "store int16");
    expect_same(hw::truncate_int32(a), sw::truncate_int32(a), a, 0, "truncate int32");
    expect_same(hw::round_to_whole(a), sw::round_to_whole(a), a, 0, "round to whole");
    expect_same(hw::round_down_to_whole(a), sw::round_down_to_whole(a), a, 0, "round down");
    expect_same(hw::scale(a, n), sw::scale(a, n), a, n, "scale");
  }
}

// Within one unit in the last place, and the same flags.
void expect_near(const x87::UnitResult<Extended>& h, const x87::UnitResult<Extended>& s, Extended x,
                 const char* what) {
  const Extended ulp = std::ldexp(1.0L, std::ilogb(h.value) - 63);
  ASSERT_LE(std::fabs(h.value - s.value), ulp) << what << " " << std::hexfloat << x;
  ASSERT_EQ(h.status & exception_flags, s.status & exception_flags) << what << " " << std::hexfloat << x;
}

TEST(UnitComparison, LogarithmAndPowerOfTwo) {
  EXPECT_TRUE(same_bits(hw::ln2(), sw::ln2()));
  EXPECT_TRUE(same_bits(hw::log2e(), sw::log2e()));
  std::mt19937_64 random(4242);
  std::uniform_real_distribution<long double> unit(1.0L, 2.0L);
  std::uniform_int_distribution<int> exponent(-16380, 16380);
  std::uniform_real_distribution<long double> near_zero(-0.29L, 0.29L);
  std::uniform_real_distribution<long double> up_to_one(-1.0L, 1.0L);
  const Extended ln2 = hw::ln2();
  for (int i = 0; i < rounds; ++i) {
    const Extended x = std::ldexp(unit(random), exponent(random));
    if (x == 1) continue;
    expect_near(hw::y_log2_x(ln2, x), sw::y_log2_x(ln2, x), x, "ln");
    const Extended t = near_zero(random);
    if (t != 0) expect_near(hw::y_log2_1p(ln2, t), sw::y_log2_1p(ln2, t), t, "ln 1+t");
    const Extended f = up_to_one(random);
    if (f != 0) expect_near(hw::exp2_minus_1(f), sw::exp2_minus_1(f), f, "2^f - 1");
  }
}

}  // namespace
}  // namespace kelvo
