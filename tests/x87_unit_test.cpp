// The unit's instructions on edge operands: exact result bits and the
// exception flags I, Z, O, U, P (the denormal flag is never read). The same
// table holds for the processor's unit and for the software one.
#include "runtime/x87.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

#include "tests/host_long_double.h"

namespace kelvo {
namespace {

constexpr std::uint16_t I = x87::invalid_flag;
constexpr std::uint16_t Z = x87::zero_divide_flag;
constexpr std::uint16_t O = x87::overflow_flag;
constexpr std::uint16_t U = x87::underflow_flag;
constexpr std::uint16_t P = x87::inexact_flag;
// Masking a status with this drops the condition codes, so that the tables compare exceptions
// alone.
constexpr std::uint16_t exception_flags = I | Z | O | U | P;

// An Extended from its sign-and-exponent half and its significand.
Extended bits(std::uint16_t sign_exponent, std::uint64_t significand) {
  // Bit 15 is the sign and the low 15 bits are the biased exponent: 0xbfff gives a negative number
  // with exponent 0x3fff, which is 2^0.
  return from_extended_bits({(sign_exponent & 0x8000) != 0,
                             static_cast<std::uint16_t>(sign_exponent & 0x7fff), significand});
}

// The format stores its integer bit, so bit 63 of the significand is set in normal numbers,
// infinities and NaNs, and clear in denormals.
const Extended one = bits(0x3fff, 0x8000000000000000);
const Extended inf = bits(0x7fff, 0x8000000000000000);
const Extended max = bits(0x7ffe, 0xffffffffffffffff);
const Extended min_normal = bits(0x0001, 0x8000000000000000);
// One unit below min_normal: adding the least denormal gives min_normal exactly, as the "denormal
// operand" row expects.
const Extended max_denormal = bits(0x0000, 0x7fffffffffffffff);
// The negative quiet NaN that the unit itself produces for an invalid operation without a NaN
// operand.
const Extended indefinite = bits(0xffff, 0xc000000000000000);
// Bit 62 makes a NaN quiet. The three NaNs carry different low bits, so a result shows which
// operand it came from.
const Extended quiet_small = bits(0x7fff, 0xc000000000000001);
const Extended quiet_large = bits(0xffff, 0xc000000000000100);
// Bit 62 is clear, so this NaN signals; quieting it sets that bit and gives 0xc000000000001000.
// That would exceed quiet_small, so the "quiet over signalling" row tells the preference for a
// quiet NaN from a plain comparison of quieted significands.
const Extended signalling_large = bits(0x7fff, 0x8000000000001000);
// As the factor y it turns y * log2(x) into ln(x), which the logarithm rows use.
const Extended ln2 = bits(0x3ffe, 0xb17217f7d1cf79ac);

// Compares fields because == holds between -0 and +0 and fails between a NaN and itself, and the
// tables must tell zeros apart and match NaNs.
bool same_bits(Extended a, Extended b) {
  const ExtendedBits x = extended_bits(a);
  const ExtendedBits y = extended_bits(b);
  return x.sign == y.sign && x.biased_exponent == y.biased_exponent && x.significand == y.significand;
}

// The bit pattern lets expected NaNs and -0 be compared as integers.
std::uint32_t single_bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

enum class Op { add, subtract, multiply, divide, root, whole, down, scale, y_log2_x, y_log2_1p, exp2m1 };

// Lets one table drive every operation. Operations on one operand ignore b, and their rows put 0
// there. For the two logarithms a is the factor y and b the argument x: 3 and 8 give 3 * log2(8) =
// 9.
x87::UnitResult<Extended> run(Op op, Extended a, Extended b) {
  switch (op) {
    case Op::add: return x87::add(a, b);
    case Op::subtract: return x87::subtract(a, b);
    case Op::multiply: return x87::multiply(a, b);
    case Op::divide: return x87::divide(a, b);
    case Op::root: return x87::square_root(a);
    case Op::whole: return x87::round_to_whole(a);
    case Op::down: return x87::round_down_to_whole(a);
    case Op::scale: return x87::scale(a, b);
    case Op::y_log2_x: return x87::y_log2_x(a, b);
    case Op::y_log2_1p: return x87::y_log2_1p(a, b);
    case Op::exp2m1: return x87::exp2_minus_1(a);
  }
  return {Extended{}, 0};
}

TEST(Unit, ExtendedResultsAndFlags) {
  struct Case {
    const char* what;
    Op op;
    Written a, b, expected;
    std::uint16_t flags;
  };
  // Underflow is flagged when a result is both tiny and inexact. Halving min_normal is exact, so
  // no flag is expected. Three least denormals divided by 2 make 1.5 units, a tie that goes to the
  // even 2 with U and P. max_denormal times 1 + 2^-63 is (1 - 2^-126) * 2^-16382, which rounds to
  // min_normal; judged after rounding it is not tiny, so P stands alone.
  const Case cases[] = {
      {"tie to even", Op::add, one, 0x1p-64L, one, P},
      {"above the tie", Op::add, one, 0x1.8p-64L, bits(0x3fff, 0x8000000000000001), P},
      {"exact", Op::subtract, 5, 3, 2, 0},
      {"x - x is +0", Op::subtract, 3, 3, 0.0L, 0},
      {"overflow", Op::multiply, max, 2, inf, O | P},
      {"inf - inf", Op::subtract, inf, inf, indefinite, I},
      {"0 * inf", Op::multiply, 0.0L, inf, indefinite, I},
      {"0 / 0", Op::divide, 0.0L, 0.0L, indefinite, I},
      {"1 / -0", Op::divide, 1, -0.0L, flip_sign(inf), Z},
      // NaN operands: quiet passes silently, signalling flags and is quieted;
      // a quiet one wins over a signalling one, else the larger significand.
      {"quiet NaN", Op::add, quiet_small, 1, quiet_small, 0},
      {"signalling NaN", Op::multiply, 1, signalling_large, bits(0x7fff, 0xc000000000001000), I},
      {"quiet over signalling", Op::add, quiet_small, signalling_large, quiet_small, I},
      {"larger significand", Op::add, quiet_small, quiet_large, quiet_large, 0},
      // Denormal results; tininess is judged after rounding.
      {"exact denormal", Op::multiply, min_normal, 0.5L, bits(0x0000, 0x4000000000000000), 0},
      {"denormal tie to even", Op::divide, bits(0x0000, 0x0000000000000003), 2, bits(0x0000, 0x0000000000000002), U | P},
      {"rounds up to the least normal", Op::multiply, max_denormal, bits(0x3fff, 0x8000000000000001), min_normal, P},
      {"underflow to zero", Op::multiply, min_normal, -0x1p-70L, -0.0L, U | P},
      {"denormal operand", Op::add, max_denormal, bits(0x0000, 0x0000000000000001), min_normal, 0},
      {"square root", Op::root, 4, 0, 2, 0},
      {"root of -0", Op::root, -0.0L, 0, -0.0L, 0},
      {"root of a negative", Op::root, -1, 0, indefinite, I},
      {"root of inf", Op::root, inf, 0, inf, 0},
      {"to whole, tie to even", Op::whole, 2.5L, 0, 2, P},
      {"to whole keeps -0", Op::whole, -0.3L, 0, -0.0L, P},
      {"to whole, infinity", Op::whole, flip_sign(inf), 0, flip_sign(inf), 0},
      {"down", Op::down, -2.5L, 0, -3, P},
      {"down of a denormal", Op::down, flip_sign(max_denormal), 0, -1, P},
      {"scale overflows", Op::scale, 1, 16384, inf, O | P},
      {"scale to the least denormal", Op::scale, 1, -16445, bits(0x0000, 0x0000000000000001), 0},
      {"scale to a denormal tie", Op::scale, 3, -16446, bits(0x0000, 0x0000000000000002), U | P},
      // The logarithm and 2^x - 1 flag every non-zero result inexact.
      {"log2 of a power of 2", Op::y_log2_x, 3, 8, 9, P},
      {"log2 of 1", Op::y_log2_x, 3, 1, 0, 0},
      {"0 times log2 of less than 1", Op::y_log2_x, 0.0L, 0.5L, -0.0L, 0},
      {"2^1 - 1", Op::exp2m1, 1, 0, 1, P},
      {"2^-1 - 1", Op::exp2m1, -1, 0, -0.5L, P},
      {"2^-0 - 1", Op::exp2m1, -0.0L, 0, -0.0L, 0},
      // Values of both units (the software one correctly rounded) over the
      // steps of its reductions: a table step, the series near 1, the
      // result out of range either way.
      {"ln 10", Op::y_log2_x, ln2, 10, bits(0x4000, 0x935d8dddaaa8ac17), P},
      {"ln 0.3", Op::y_log2_x, ln2, bits(0x3ffd, 0x999999999999999a), bits(0xbfff, 0x9a1bc7e5ed390372), P},
      {"3 log2 1.000001", Op::y_log2_x, 3, bits(0x3fff, 0x800008637bd05af7), bits(0x3fed, 0x9139f313f64663e0), P},
      {"overflowing y log2 3", Op::y_log2_x, max, 3, inf, O | P},
      {"ln(1 - 0.25)", Op::y_log2_1p, ln2, -0.25L, bits(0xbffd, 0x934b1089a6dc93c2), P},
      {"ln(1 + 2^-20)", Op::y_log2_1p, ln2, 0x1p-20L, bits(0x3fea, 0xfffff80000555552), P},
      {"2^0.5 - 1 on a table step", Op::exp2m1, 0.5L, 0, bits(0x3ffd, 0xd413cccfe7799211), P},
      {"2^-0.3 - 1", Op::exp2m1, bits(0xbffd, 0x999999999999999a), 0, bits(0xbffc, 0xc040e866359851c2), P},
      {"a denormal 2^x - 1", Op::exp2m1, bits(0x0000, 0x0000200000000000), 0, bits(0x0000, 0x0000162e42fefa3a), U | P},
  };
  for (const Case& c : cases) {
    // Names the table row in a failure message, since the checks below are shared by the whole
    // table.
    SCOPED_TRACE(c.what);
    const x87::UnitResult<Extended> r = run(c.op, c.a, c.b);
    EXPECT_TRUE(same_bits(r.value, c.expected)) << r.value << " expected " << c.expected;
    EXPECT_EQ(r.status & exception_flags, c.flags);
  }
}

TEST(Unit, ComparisonCodes) {
  // A NaN operand makes the comparison unordered, which sets all three codes together. Otherwise
  // less sets c0, equal sets c3 and greater sets none.
  constexpr std::uint16_t codes = x87::c0_flag | x87::c2_flag | x87::c3_flag;
  struct Case {
    Written a, b;
    std::uint16_t status;  // codes and flags
  };
  const Case cases[] = {
      {2, 1, 0},
      {1, 2, x87::c0_flag},
      {-0.0L, 0.0L, x87::c3_flag},
      {flip_sign(inf), flip_sign(max), x87::c0_flag},
      {max_denormal, min_normal, x87::c0_flag},
      {quiet_small, 1, codes | I},
      {1, signalling_large, codes | I},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(x87::compare(c.a, c.b) & (codes | exception_flags), c.status);
  }
}

TEST(Unit, StoresAndConversions) {
  struct SingleCase {
    Written x;
    std::uint32_t expected;
    std::uint16_t flags;
  };
  // 0x1.000001p0 is 1 + 2^-24, halfway between 1 and the next single, and goes to the even 1. The
  // least denormal single, 2^-149, is exact and raises nothing, while -2^-151 is a quarter of it
  // and becomes -0. The NaNs keep their sign, but their low bits fall outside the 24 bits that a
  // single keeps.
  const SingleCase singles[] = {
      {0x1.000001p0_ext, 0x3f800000, P},
      {0xf.fffff8p+124_ext, 0x7f800000, O | P},             // the overflow midpoint 2^128 - 2^103
      {0xf.fffff7fffffffffp+124_ext, 0x7f7fffff, P},        // one step below it
      {0xf.fffff8p-130_ext, 0x00800000, P},                 // 2^-126 - 2^-151: tiny only before rounding
      {0x1.00001p-150_ext, 0x00000001, U | P},              // 2^-150 + 2^-170
      {-0x1p-151L, 0x80000000, U | P},
      {0x1p-149L, 0x00000001, 0},
      {quiet_large, 0xffc00000, 0},
      {signalling_large, 0x7fc00000, I},
  };
  for (const SingleCase& c : singles) {
    SCOPED_TRACE(testing::Message() << c.x);
    const x87::UnitResult<float> r = x87::store_single(c.x);
    EXPECT_EQ(single_bits(r.value), c.expected);
    EXPECT_EQ(r.status & exception_flags, c.flags);
  }

  struct IntegerCase {
    Written x;
    std::int32_t int16, int32;
    std::uint16_t int16_flags, int32_flags;
  };
  // The 16-bit store rounds to nearest even and the 32-bit one cuts toward zero; range is judged
  // on the result. So 32767.5 becomes 32768, which does not fit 16 bits and yields -32768 with I,
  // while -32768.5 becomes -32768, which fits and is merely inexact. The hexadecimal row is -(2^31
  // + 0.5), which truncates to the least 32-bit integer with P, where 2^31 gives the same value
  // with I.
  const IntegerCase integers[] = {
      {2.5L, 2, 2, P, P},
      {-2.7L, -3, -2, P, P},
      {32767.5L, -32768, 32767, I, P},
      {-32768.5L, -32768, -32768, P, P},
      {0x1p31L, -32768, std::numeric_limits<std::int32_t>::min(), I, I},
      {flip_sign(0x8.00000008p+28_ext), -32768, std::numeric_limits<std::int32_t>::min(), I, P},
      {quiet_small, -32768, std::numeric_limits<std::int32_t>::min(), I, I},
      {inf, -32768, std::numeric_limits<std::int32_t>::min(), I, I},
  };
  for (const IntegerCase& c : integers) {
    SCOPED_TRACE(testing::Message() << c.x);
    const x87::UnitResult<std::int16_t> a = x87::store_int16(c.x);
    const x87::UnitResult<std::int32_t> b = x87::truncate_int32(c.x);
    EXPECT_EQ(a.value, c.int16);
    EXPECT_EQ(a.status & exception_flags, c.int16_flags);
    EXPECT_EQ(b.value, c.int32);
    EXPECT_EQ(b.status & exception_flags, c.int32_flags);
  }
}

TEST(Unit, ConstantsAreRoundedToNearest) {
  // Both constants tell rounding from chopping: the next bits of ln 2 and of log2 e lie above half
  // a unit, so chopping would end them in ab and bb instead of ac and bc.
  EXPECT_TRUE(same_bits(x87::ln2(), bits(0x3ffe, 0xb17217f7d1cf79ac)));
  EXPECT_TRUE(same_bits(x87::log2e(), bits(0x3fff, 0xb8aa3b295c17f0bc)));
}

}  // namespace
}  // namespace kelvo
