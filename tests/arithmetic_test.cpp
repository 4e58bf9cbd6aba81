// The real-number model: the 80-bit format itself, the basic steps with the
// error each leaves pending, stores and conversions at their limits, and the
// primitives' special cases, plus seeded sweeps of the logarithm and the
// exponential against the C library.
#include "runtime/primitives.h"
#include "tests/host_long_double.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace kelvo {
namespace {

constexpr Extended inf = extended_infinity;
constexpr Extended nan = extended_constant({false, extended_all_ones_exponent, 0xc000000000000000});
constexpr Extended max = extended_max;
constexpr Extended min_normal = 0x1p-16382_ext;
constexpr Extended one = 1_ext;
constexpr Extended minus_zero = flip_sign(0_ext);

constexpr ErrorNumber none = ErrorNumber::none;
constexpr ErrorNumber e5 = ErrorNumber::bad_argument;
constexpr ErrorNumber e6 = ErrorNumber::overflow;
constexpr ErrorNumber e11 = ErrorNumber::division_by_zero;

// An Extended from its fields: sign and 15-bit exponent, 64-bit significand
// with the explicit integer bit.
Extended from_bits(std::uint16_t sign_exponent, std::uint64_t significand) {
  return from_extended_bits({(sign_exponent & 0x8000) != 0,
                             static_cast<std::uint16_t>(sign_exponent & 0x7fff), significand});
}

// Equal including the sign of zero; any NaN equals any NaN.
bool is_nan(Extended x) { return classify(x) == ExtendedClass::nan; }

bool same(Extended a, Extended b) {
  if (is_nan(a) || is_nan(b)) return is_nan(a) && is_nan(b);
  const ExtendedBits x = extended_bits(a);
  const ExtendedBits y = extended_bits(b);
  return x.sign == y.sign && x.biased_exponent == y.biased_exponent && x.significand == y.significand;
}

bool same(Single a, Single b) { return a == b && std::signbit(a) == std::signbit(b); }

// Distance in units of the last place of expected (a normal number), in the
// host's long double: for the tests whose reference comes from the C library
// and that run where long double holds every 80-bit value.
long double ulps(Extended actual, Extended expected) {
  const long double ulp = std::ldexp(1.0L, std::ilogb(host(expected)) - 63);
  return std::fabs(host(actual) - host(expected)) / ulp;
}

class Arithmetic : public ::testing::Test {
 protected:
  ArithmeticEnvironment env = start_arithmetic(false);
};

TEST(ExtendedFormat, IsThe80BitFormatRoundingToNearestEven) {
  EXPECT_TRUE(same(one, from_bits(0x3FFF, 0x8000000000000000)));
  EXPECT_TRUE(same(ext(-2.0L), from_bits(0xC000, 0x8000000000000000)));
  ArithmeticEnvironment env = start_arithmetic(false);
  const Extended one_up = from_bits(0x3FFF, 0x8000000000000001);  // 1 + 2^-63
  // 64 significand bits, no shorter precision control, ties to even.
  EXPECT_TRUE(same(add(env, one, 0x1p-63_ext), one_up));
  EXPECT_TRUE(same(add(env, one, 0x1p-64_ext), one));
  EXPECT_TRUE(same(add(env, one_up, 0x1p-64_ext), from_bits(0x3FFF, 0x8000000000000002)));
  EXPECT_TRUE(same(add(env, one, 0x1.8p-64_ext), one_up));
  EXPECT_EQ(env.pending_error, none);
}

enum class Op { add, subtract, multiply, divide, negate };

TEST_F(Arithmetic, BasicStepsLeaveTheErrorOfTheirException) {
  struct Case {
    Op op;
    Written a, b, expected;
    ErrorNumber pending;
  };
  const Case cases[] = {
      // Operand order.
      {Op::subtract, 5, 3, 2, none},
      {Op::divide, 6, 3, 2, none},
      {Op::negate, 0, 0, -0.0L, none},
      // Overflow is 6 whatever the operation.
      {Op::add, max, max, inf, e6},
      {Op::multiply, max, 2, inf, e6},
      {Op::divide, max, 0.5L, inf, e6},
      // Invalid operations: 11 in a division, 5 elsewhere.
      {Op::subtract, inf, inf, nan, e5},
      {Op::multiply, 0, inf, nan, e5},
      {Op::divide, 0, 0, nan, e11},
      {Op::divide, inf, flip_sign(inf), nan, e11},
      {Op::divide, -1, 0, flip_sign(inf), e11},
      // Never errors: underflow, denormal operands, inexact results, quiet NaNs.
      {Op::multiply, min_normal, min_normal, 0, none},
      {Op::multiply, from_bits(0, 1), 4, from_bits(0, 4), none},
      {Op::add, nan, 1, nan, none},
      {Op::subtract, inf, max, inf, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(c.op) << " a=" << c.a
                                    << " b=" << c.b);
    env.pending_error = none;
    Extended r{};
    switch (c.op) {
      case Op::add: r = add(env, c.a, c.b); break;
      case Op::subtract: r = subtract(env, c.a, c.b); break;
      case Op::multiply: r = multiply(env, c.a, c.b); break;
      case Op::divide: r = divide(env, c.a, c.b); break;
      case Op::negate: r = negate(env, c.a); break;
    }
    EXPECT_TRUE(same(r, c.expected)) << r;
    EXPECT_EQ(env.pending_error, c.pending);
  }
}

TEST_F(Arithmetic, FirstExceptionIsKept) {
  multiply(env, max, max);
  divide(env, 1_ext, 0_ext);
  subtract(env, inf, inf);
  EXPECT_EQ(env.pending_error, e6);
}

TEST_F(Arithmetic, CompareGivesUnorderedAndFiveForNotANumber) {
  struct Case {
    Written a, b;
    Comparison expected;
    ErrorNumber pending;
  };
  const Case cases[] = {
      {1, 2, Comparison::less, none},
      {2, 1, Comparison::greater, none},
      {-0.0L, 0, Comparison::equal, none},
      {flip_sign(inf), flip_sign(max), Comparison::less, none},
      {inf, inf, Comparison::equal, none},
      {nan, 1, Comparison::unordered, e5},
      {1, nan, Comparison::unordered, e5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    env.pending_error = none;
    EXPECT_EQ(compare(env, c.a, c.b), c.expected);
    EXPECT_EQ(env.pending_error, c.pending);
  }
}

TEST_F(Arithmetic, StoreSingleRoundsToEvenAndOverflowsFromTheMidpoint) {
  constexpr Single largest = std::numeric_limits<Single>::max();
  const Extended midpoint = 0xf.fffff8p+124_ext;  // 2^128 - 2^103
  struct Case {
    Written x;
    Single expected;
    ErrorNumber pending;
  };
  const Case cases[] = {
      // Ties to even.
      {0x1.000001p0_ext, 1.0f, none},
      {0x1.000003p0_ext, 1.0f + 0x1p-22f, none},
      {0x8.000008000000001p-3_ext, 1.0f + 0x1p-23f, none},  // 1 + 2^-24 + 2^-63
      // The top of the range.
      {3.4028235e38L, largest, none},
      {0xf.fffff7fffffffffp+124_ext, largest, none},  // one step below the midpoint
      {midpoint, std::numeric_limits<Single>::infinity(), e6},
      {flip_sign(midpoint), -std::numeric_limits<Single>::infinity(), e6},
      {1e300L, std::numeric_limits<Single>::infinity(), e6},
      // Below the normal range: silently denormal or 0.
      {1e-40L, 1e-40f, none},
      {0x1p-149L, 0x1p-149f, none},
      {0x1p-150L, 0.0f, none},
      {0x1.00001p-150_ext, 0x1p-149f, none},  // 2^-150 + 2^-170
      {1e-46L, 0.0f, none},
      {-1e-46L, -0.0f, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x);
    env.pending_error = none;
    const Single s = store_single(env, c.x);
    EXPECT_TRUE(same(s, c.expected)) << s;
    EXPECT_EQ(env.pending_error, c.pending);
  }
}

TEST_F(Arithmetic, ToInt16RoundsToEvenAndFailsOutOfRange) {
  struct Case {
    Written x;
    std::int16_t expected;  // -32768 is also the unit's value for "out of range"
    ErrorNumber pending;
  };
  const Case cases[] = {
      {2.5L, 2, none},         {3.5L, 4, none},          {-2.5L, -2, none},
      {32767.49L, 32767, none}, {-32768.5L, -32768, none}, {32767.5L, -32768, e6},
      {-32769, -32768, e6},    {nan, -32768, e6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x);
    env.pending_error = none;
    EXPECT_EQ(to_int16(env, c.x), c.expected);
    EXPECT_EQ(env.pending_error, c.pending);
  }
}

TEST_F(Arithmetic, NaturalLogArgumentCheck) {
  struct Case {
    Written x;
    bool emulated;
    ErrorNumber pending;
  };
  const Case cases[] = {
      {0, false, e5},    {-0.0L, false, e5}, {-1, false, e5},
      {inf, false, e5},  {nan, false, e5},   {from_bits(0, 0x4000000000000000), false, e5},
      {0, true, e11},    {-0.0L, true, e11}, {-1, true, e5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << (c.emulated ? " emulated" : ""));
    env.pending_error = none;
    env.emulated = c.emulated;
    EXPECT_TRUE(is_nan(natural_log(env, c.x)));
    EXPECT_EQ(env.pending_error, c.pending);
  }
}

TEST_F(Arithmetic, NaturalLogValues) {
  EXPECT_TRUE(same(natural_log(env, one), 0_ext));
  // A Single below the normal range is a normal Extended.
  EXPECT_NEAR(host(natural_log(env, extended_from_single(0x1p-149f))), -103.278929903431851103L, 1e-13L);
  EXPECT_EQ(env.pending_error, none);
  if (!host_long_double_is_wide) GTEST_SKIP() << "the C library's log1p is binary64 here";
  // Just above 1 (the 1 + t road) and just beyond it.
  EXPECT_LE(ulps(natural_log(env, 0x1.0000000001p0_ext), ext(std::log1pl(0x1p-40L))), 1);
  EXPECT_LE(ulps(natural_log(env, 0x1.0002p0_ext), ext(std::log1pl(0x1p-15L))), 1);
  EXPECT_EQ(env.pending_error, none);
}

TEST_F(Arithmetic, NaturalLogAgreesWithTheCLibrary) {
  if (!host_long_double_is_wide) GTEST_SKIP() << "the C library's log is binary64 here";
  std::mt19937_64 random(20240611);
  std::uniform_real_distribution<long double> unit(1.0L, 2.0L);
  std::uniform_int_distribution<int> exponent(-16380, 16380);
  std::uniform_int_distribution<int> near_one(1, 62);
  for (int i = 0; i < 20000; ++i) {
    // Alternately the whole range and the neighbourhood of 1 on both sides.
    const Extended x = ext(i % 2 == 0 ? std::ldexp(unit(random), exponent(random))
                                      : 1.0L + (unit(random) - 1.5L) * std::ldexp(1.0L, -near_one(random)));
    const Extended expected = ext(std::log(host(x)));
    if (classify(expected) == ExtendedClass::zero) continue;
    ASSERT_LE(ulps(natural_log(env, x), expected), 1) << x;
  }
  EXPECT_EQ(env.pending_error, none);
}

TEST_F(Arithmetic, ExponentialLimits) {
  struct Case {
    Written x;
    Written expected;  // NaN: any NaN; infinity or 0: exactly
    ErrorNumber pending;
  };
  const Case cases[] = {
      {0, 1, none},
      {-0.0L, 1, none},
      {inf, nan, e5},
      {flip_sign(inf), nan, e5},
      {nan, nan, e5},
      // |y| from 16384: the scaling overflows, also for a negative x.
      {11357, inf, e6},
      {-11357, 0, e6},
      // |y| from 32768 up to 2^30: no result.
      {23000, nan, e5},
      {-23000, nan, e5},
      // 2|y| from 2^31: the integer conversion fails.
      {1e10L, nan, e6},
      {-1e10L, nan, e6},
      {max, nan, e6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x);
    env.pending_error = none;
    EXPECT_TRUE(same(exponential(env, c.x), c.expected));
    EXPECT_EQ(env.pending_error, c.pending);
  }
  env.pending_error = none;
  EXPECT_TRUE(is_finite(exponential(env, extended_from_integer(11356))));
  EXPECT_EQ(extended_order(exponential(env, extended_from_integer(-11356)), 0_ext), Comparison::greater);
  EXPECT_EQ(env.pending_error, none);
}

// y = x * log2 e is rounded (and log2 e itself) before the power of 2 is
// taken, which costs up to about 1.05 |y| units in the last place; the rest
// of the method stays within 3.
TEST_F(Arithmetic, ExponentialAgreesWithTheCLibrary) {
  if (!host_long_double_is_wide) GTEST_SKIP() << "the C library's exp is binary64 here";
  std::mt19937_64 random(19870401);
  std::uniform_real_distribution<long double> small(-0.4L, 0.4L);
  std::uniform_real_distribution<long double> large(-11350.0L, 11350.0L);
  for (int i = 0; i < 20000; ++i) {
    const Extended x = ext(i % 2 == 0 ? small(random) : large(random));
    const Extended expected = ext(std::exp(host(x)));
    const long double allowed = 4 + 1.5L * std::fabs(host(x)) * 1.4426950408889634L;
    ASSERT_LE(ulps(exponential(env, x), expected), allowed) << x;
  }
  EXPECT_EQ(env.pending_error, none);
}

TEST_F(Arithmetic, PowerCases) {
  const Extended pi_single = extended_from_single(3.14159f);
  struct Case {
    Written base, exponent, expected;
    ErrorNumber pending;
  };
  const Case cases[] = {
      // Whole exponents below 65536: products rounded one by one.
      {10, 2, 100, none},
      {pi_single, 2, extended_product(pi_single, pi_single), none},
      {-2, 3, -8, none},
      {10, -15, extended_quotient(one, 1000000000000000_ext), none},
      {3, 40, 12157665459056928801_ext, none},  // 3^40 needs 64 bits
      // Zero exponent, zero base.
      {0, 0, 1, none},
      {-5, 0, 1, none},
      {nan, 0, 1, e5},
      {minus_zero, 3, minus_zero, none},
      {0, 0.5L, 0, none},
      {0, -2, nan, none},
      // Whole exponents from 2^16 to 2^64 keep the sign of a negative base.
      {-1, 65537, -1, none},
      {-1, 65536, 1, none},
      {-1, 0x1p64_ext, nan, e5},
      // Limits.
      {10, 5000, inf, e6},
      {10, -5000, 0, e6},
      {0x1p-9966_ext, -2, inf, e11},  // the square underflows to 0
      {10, 0x1.3442p12_ext, inf, e6},  // 4932.125
      {10, 100000, nan, e5},
      {10, 1000000000000_ext, nan, e6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.base << " ^ " << c.exponent);
    env.pending_error = none;
    EXPECT_TRUE(same(power(env, c.base, c.exponent, 3018), c.expected))
        << power(env, c.base, c.exponent, 3018);
    EXPECT_EQ(env.pending_error, c.pending);
  }
  // The general road: exponential(b * natural_log(a)).
  env.pending_error = none;
  // sqrt 10 = 3.16227766016837933199889..., within 4 units of 2^-62.
  EXPECT_NEAR(host(power(env, extended_from_integer(10), 0x1p-1_ext, 3018)), 3.16227766016837933199889L, 0x1p-60L);
  EXPECT_EQ(env.pending_error, none);
}

TEST_F(Arithmetic, OnTheSpotDomainErrors) {
  struct Case {
    bool root;  // square_root(x), else power(x, exponent)
    Written x, exponent;
    std::uint32_t place;
  };
  const Case cases[] = {
      {false, -8, extended_quotient(one, 3_ext), 3284},
      {false, -8, nan, 3316},
      {false, nan, 0.5L, 3525},
      {true, -1e-30L, 0, 3053},
      {true, nan, 0, 3326},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    env.pending_error = none;
    try {
      if (c.root) {
        square_root(env, c.x, c.place);
      } else {
        power(env, c.x, c.exponent, c.place);
      }
      ADD_FAILURE() << "no error raised";
    } catch (const RunError& error) {
      EXPECT_EQ(error.number, e5);
      EXPECT_EQ(error.place, c.place);
    }
    EXPECT_EQ(env.pending_error, none);
  }
}

TEST_F(Arithmetic, SquareRoot) {
  EXPECT_TRUE(same(square_root(env, minus_zero, 1), minus_zero));
  EXPECT_TRUE(same(square_root(env, inf, 1), inf));
  EXPECT_TRUE(same(square_root(env, 2_ext, 1), 0xb.504f333f9de6484p-3_ext));
  EXPECT_EQ(env.pending_error, none);
}

TEST_F(Arithmetic, FloorWholeRoundsDownThenBackToNearest) {
  struct Case {
    Written x, expected;
  };
  const Case cases[] = {
      {-2.5L, -3}, {2.5L, 2}, {minus_zero, minus_zero}, {flip_sign(0x1p-13000_ext), -1},
      {0x8000000000000001_ext, 0x8000000000000001_ext}, {inf, inf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x);
    EXPECT_TRUE(same(floor_whole(env, c.x), c.expected));
    // Rounding down would give 1 here.
    EXPECT_TRUE(same(add(env, one, 0x1.8p-64_ext), 0x8.000000000000001p-3_ext));
  }
  EXPECT_EQ(env.pending_error, none);
}

// Checked once, the steps keep the unit's flags to the end: a trapped flag
// raised by one step is seen after each kind of later step, the clearing ones
// too (powers, roots, roundings, conversions), and a clean run of the steps
// gives the exact path's values.
using Step = Extended (*)(ArithmeticEnvironment&);
constexpr Step later_steps[] = {
    [](ArithmeticEnvironment& e) { return power(e, 0x1.8p0_ext, 2_ext, 1); },     // squaring
    [](ArithmeticEnvironment& e) { return power(e, 3_ext, 0x1p-1_ext, 1); },      // the exponential
    [](ArithmeticEnvironment& e) { return power(e, flip_sign(2_ext), 3_ext, 1); },        // an odd power of a negative base
    [](ArithmeticEnvironment& e) { return power(e, 2_ext, 0x1.8p-1_ext, 1); },    // the exponential's 2^x - 1
    [](ArithmeticEnvironment& e) { return square_root(e, 2_ext, 1); },
    [](ArithmeticEnvironment& e) { return floor_whole(e, 0x1.8p0_ext); },
    [](ArithmeticEnvironment& e) { return natural_log(e, 10_ext); },
    [](ArithmeticEnvironment& e) { return natural_log(e, 0x1.0001p0_ext); },
    [](ArithmeticEnvironment& e) { return negate(e, 7_ext); },
    [](ArithmeticEnvironment& e) { return extended_from_integer(to_int16(e, 0x1.4p1_ext)); },
    [](ArithmeticEnvironment& e) { return extended_from_single(store_single(e, 0x1.4p1_ext)); },
    [](ArithmeticEnvironment& e) {
      return compare(e, 1_ext, 2_ext) == Comparison::less ? divide(e, 1_ext, 3_ext) : 0_ext;
    },
};

TEST_F(Arithmetic, CheckedOnceKeepsEveryStepsFlagsToTheEnd) {
  for (std::size_t i = 0; i < std::size(later_steps); ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i);
    const Extended exact = later_steps[i](env);
    ASSERT_EQ(env.pending_error, none);
    begin_checking_once(env);
    const Extended checked = later_steps[i](env);
    EXPECT_TRUE(end_checking_once(env));
    EXPECT_TRUE(same(checked, exact)) << checked << " " << exact;
  }

  struct Fault {
    const char* name;
    void (*step)(ArithmeticEnvironment&);
  };
  const Fault faults[] = {
      {"zero divide", [](ArithmeticEnvironment& e) { divide(e, 1_ext, 0_ext); }},
      {"overflow", [](ArithmeticEnvironment& e) { multiply(e, max, max); }},
      {"invalid sum", [](ArithmeticEnvironment& e) { subtract(e, inf, inf); }},
      {"NaN compared", [](ArithmeticEnvironment& e) { compare(e, nan, 1_ext); }},
      {"Single overflow", [](ArithmeticEnvironment& e) { store_single(e, 0x1p200_ext); }},
  };
  for (const Fault& f : faults) {
    for (std::size_t i = 0; i < std::size(later_steps); ++i) {
      SCOPED_TRACE(testing::Message() << f.name << ", then step " << i);
      begin_checking_once(env);
      f.step(env);
      later_steps[i](env);
      EXPECT_FALSE(end_checking_once(env));
      EXPECT_EQ(env.pending_error, none);  // the exact path records it again
      // The fault last: the end's read sees it too.
      begin_checking_once(env);
      later_steps[i](env);
      f.step(env);
      EXPECT_FALSE(end_checking_once(env));
    }
  }
}

TEST_F(Arithmetic, CheckedOnceComparisonsGiveTheExactVerdicts) {
  const Written pairs[][2] = {{1, 2}, {2, 1}, {2, 2}, {minus_zero, 0}, {nan, 1}, {1, nan}, {inf, max}, {flip_sign(inf), inf}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(testing::Message() << p[0] << " " << p[1]);
    const Comparison exact = compare(env, p[0], p[1]);
    env.pending_error = none;
    begin_checking_once(env);
    EXPECT_EQ(compare(env, p[0], p[1]), exact);
    EXPECT_EQ(end_checking_once(env), exact != Comparison::unordered);
  }
}

}  // namespace
}  // namespace kelvo
