// The software unit against the processor's own, on x86-64 where both exist:
// many seeded random and edge operands per instruction, same result bits and
// same exception flags (the denormal flag aside, which nothing reads). The
// logarithm and 2^x - 1 of the hardware are within one unit in the last place
// rather than correctly rounded, so there the values may differ by that much.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "runtime/x87_hardware/x87_unit.h"
#include "runtime/x87_soft/x87_unit.h"
#include "tests/host_long_double.h"

namespace kelvo {
namespace {

namespace hw = x87::hardware;
namespace sw = x87::software;

// The processor's long double (x86 layout: the significand, then sign and
// exponent) and the software unit's record, field by field.
long double native(ExtendedBits b) {
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &b.significand, sizeof b.significand);
  const unsigned top = (b.sign ? 0x8000u : 0u) | b.biased_exponent;
  bytes[8] = static_cast<unsigned char>(top & 0xff);
  bytes[9] = static_cast<unsigned char>(top >> 8);
  asm volatile("" : : "r"(bytes) : "memory");  // no folding that normalises x87-only patterns
  long double x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

ExtendedBits native_bits(long double x) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &x, sizeof x);
  ExtendedBits b;
  std::memcpy(&b.significand, bytes, sizeof b.significand);
  const unsigned top = static_cast<unsigned>(bytes[8]) | (static_cast<unsigned>(bytes[9]) << 8);
  b.biased_exponent = static_cast<std::uint16_t>(top & 0x7fff);
  b.sign = (top & 0x8000u) != 0;
  return b;
}

Extended record(long double x) { return from_extended_bits(native_bits(x)); }

template <typename T>
x87::UnitResult<T> native(x87::UnitResult<T> r) {
  return r;
}
x87::UnitResult<long double> native(x87::UnitResult<Extended> r) {
  return {native(extended_bits(r.value)), r.status};
}
long double native(Extended x) { return native(extended_bits(x)); }
std::uint16_t native(std::uint16_t status) { return status; }

// A software instruction on the processor's values.
template <typename Instruction, typename... Operands>
auto soft(Instruction instruction, Operands... operands) {
  return native(instruction(record(operands)...));
}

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

  long double next() {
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
    return native(b);
  }

  std::mt19937_64& random() { return random_; }

 private:
  std::mt19937_64 random_;
};

bool same_bits(long double a, long double b) {
  const ExtendedBits x = native_bits(a);
  const ExtendedBits y = native_bits(b);
  return x.sign == y.sign && x.biased_exponent == y.biased_exponent && x.significand == y.significand;
}

template <typename T>
void expect_same(const x87::UnitResult<T>& h, const x87::UnitResult<T>& s, long double a, long double b,
                 const char* what) {
  bool equal;
  if constexpr (std::is_same_v<T, long double>) {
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
    const long double a = operands.next();
    const long double b = operands.next();
    expect_same(hw::add(a, b), soft(sw::add, a, b), a, b, "add");
    expect_same(hw::subtract(a, b), soft(sw::subtract, a, b), a, b, "subtract");
    expect_same(hw::multiply(a, b), soft(sw::multiply, a, b), a, b, "multiply");
    expect_same(hw::divide(a, b), soft(sw::divide, a, b), a, b, "divide");
    expect_same(hw::negate(a), soft(sw::negate, a), a, b, "negate");
    expect_same(hw::square_root(a), soft(sw::square_root, a), a, b, "square root");
    const std::uint16_t mask = exception_flags | condition_codes;
    ASSERT_EQ(hw::compare(a, b) & mask, soft(sw::compare, a, b) & mask) << std::hexfloat << a << ", " << b;
  }
}

TEST(UnitComparison, StoresConversionsAndRounding) {
  Operands operands(19990101);
  std::uniform_int_distribution<int> scale_by(-16600, 16600);
  std::uniform_real_distribution<double> moderate(-80000.0, 80000.0);
  for (int i = 0; i < rounds; ++i) {
    // Every other operand near the limits of the 16-bit or the 32-bit integers.
    long double a = operands.next();
    if (i % 4 == 1) a = moderate(operands.random());
    if (i % 4 == 3) a = static_cast<long double>(moderate(operands.random())) * 0x1p15L;
    const long double n = scale_by(operands.random());
    expect_same(hw::store_single(a), soft(sw::store_single, a), a, 0, "store single");
    expect_same(hw::store_double(a), soft(sw::store_double, a), a, 0, "store double");
    expect_same(hw::store_int16(a), soft(sw::store_int16, a), a, 0, "store int16");
    expect_same(hw::truncate_int32(a), soft(sw::truncate_int32, a), a, 0, "truncate int32");
    expect_same(hw::round_to_whole(a), soft(sw::round_to_whole, a), a, 0, "round to whole");
    expect_same(hw::round_down_to_whole(a), soft(sw::round_down_to_whole, a), a, 0, "round down");
    expect_same(hw::scale(a, n), soft(sw::scale, a, n), a, n, "scale");
  }
}

// The exact loads of binary64, Single and 64-bit integer values: the
// record's fields are those of the processor's own conversion.
TEST(UnitComparison, Loads) {
  std::mt19937_64 random(20261225);
  for (int i = 0; i < rounds; ++i) {
    const std::uint64_t bits = random();
    // Now and then a denormal, an infinity or a NaN of either kind.
    const std::uint64_t pattern = i % 8 == 0 ? bits & 0x800fffffffffffffu : i % 8 == 1 ? bits | 0x7ff0000000000000u : bits;
    const double d = std::bit_cast<double>(pattern);
    ASSERT_TRUE(same_bits(static_cast<long double>(d), native(extended_from_double(d)))) << std::hexfloat << d;
    const float f = std::bit_cast<float>(static_cast<std::uint32_t>(pattern >> (i % 3 == 0 ? 0 : 32)));
    ASSERT_TRUE(same_bits(static_cast<long double>(f), native(extended_from_single(f)))) << std::hexfloat << f;
    const auto n = static_cast<std::int64_t>(bits >> (random() % 64));
    for (const std::int64_t k : {n, -n})
      ASSERT_TRUE(same_bits(static_cast<long double>(k), native(extended_from_integer(k)))) << k;
  }
  const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  EXPECT_TRUE(same_bits(static_cast<long double>(lowest), native(extended_from_integer(lowest))));
}

// Within one unit in the last place, and the same flags.
void expect_near(const x87::UnitResult<long double>& h, const x87::UnitResult<long double>& s, long double x,
                 const char* what) {
  const long double ulp = std::ldexp(1.0L, std::ilogb(h.value) - 63);
  ASSERT_LE(std::fabs(h.value - s.value), ulp) << what << " " << std::hexfloat << x;
  ASSERT_EQ(h.status & exception_flags, s.status & exception_flags) << what << " " << std::hexfloat << x;
}

TEST(UnitComparison, LogarithmAndPowerOfTwo) {
  EXPECT_TRUE(same_bits(hw::ln2(), soft(sw::ln2)));
  EXPECT_TRUE(same_bits(hw::log2e(), soft(sw::log2e)));
  std::mt19937_64 random(4242);
  std::uniform_real_distribution<long double> unit(1.0L, 2.0L);
  std::uniform_int_distribution<int> exponent(-16380, 16380);
  std::uniform_real_distribution<long double> near_zero(-0.29L, 0.29L);
  std::uniform_real_distribution<long double> up_to_one(-1.0L, 1.0L);
  const long double ln2 = hw::ln2();
  for (int i = 0; i < rounds; ++i) {
    const long double x = std::ldexp(unit(random), exponent(random));
    if (x == 1) continue;
    expect_near(hw::y_log2_x(ln2, x), soft(sw::y_log2_x, ln2, x), x, "ln");
    const long double t = near_zero(random);
    if (t != 0) expect_near(hw::y_log2_1p(ln2, t), soft(sw::y_log2_1p, ln2, t), t, "ln 1+t");
    const long double f = up_to_one(random);
    if (f != 0) expect_near(hw::exp2_minus_1(f), soft(sw::exp2_minus_1, f), f, "2^f - 1");
  }
}

}  // namespace
}  // namespace kelvo
