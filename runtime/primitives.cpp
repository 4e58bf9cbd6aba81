// The primitives that the formulas use on top of the basic steps: natural_log,
// exponential (for power only), power, square_root and floor_whole. Each
// follows the unit's own instructions (logarithm, 2^x - 1, scaling, round to
// integer) where the C library would compute different last bits, and plain
// C++ only for steps that are exact and cannot flag an exception (absolute
// value, halving, tests on a value already known to be finite). Domain errors
// decided here are either recorded as pending or raised on the spot through
// run_error.h.
#include <bit>

#include "runtime/primitives.h"
#include "runtime/noted.h"
#include "runtime/x87.h"

namespace kelvo {

namespace {

constexpr Extended indefinite = extended_indefinite;

// sqrt 2 rounded to the 64-bit significand.
constexpr Extended sqrt2 = 0xb.504f333f9de6484p-3_ext;

constexpr Extended zero = 0_ext;
constexpr Extended half = 0x1p-1_ext;
constexpr Extended one = 1_ext;
constexpr Extended two = 2_ext;
// 1 + 2^-15: below it the log takes 1 + t. Its fields, for the test on a
// positive normal x.
constexpr std::uint64_t near_one_significand = extended_integer_bit | (extended_integer_bit >> 15);
constexpr std::int32_t exponential_limit = 65536;  // 2|y| from here: no result
constexpr Extended squaring_limit = 65536_ext;     // whole exponents below it square
constexpr Extended odd_test_limit = 0x1p64_ext;    // above it the sign of the base is lost

// An invalid operation decided here rather than flagged by the unit; an
// exception an earlier step recorded comes first.
Extended signal_invalid(ArithmeticEnvironment& env) {
  record_arithmetic_exception(env, TrappedException::invalid_operation, OperationKind::general);
  return indefinite;
}

// 2^f for 0 <= f <= 0.5.
Extended exp2_small(ArithmeticEnvironment& env, Extended f) {
  keep_sticky_flags(env);
  return add(env, noted(env, x87::exp2_minus_1(f)), one);
}

// Whole by rounding to nearest and comparing (a not-a-number is not whole).
bool rounds_to_itself(ArithmeticEnvironment& env, Extended b) {
  keep_sticky_flags(env);
  const Extended rounded = noted(env, x87::round_to_whole(b));
  return compare(env, rounded, b) == Comparison::equal;
}

// Whole when rounding to nearest is exact. Infinities and not-a-numbers
// round exactly, so they count as whole with a magnitude beyond every limit.
bool rounds_exactly(ArithmeticEnvironment& env, Extended b) {
  keep_sticky_flags(env);  // its own inexact flag is the answer
  const x87::UnitResult<Extended> rounded = x87::round_to_whole(b);
  record_unit_status(env, rounded.status, OperationKind::general);
  return (rounded.status & x87::inexact_flag) == 0;
}

// a^b for a whole b with 1 <= |b| < 65536: square and multiply from the most
// significant bit down, every product rounded.
Extended whole_power(ArithmeticEnvironment& env, Extended a, Extended b) {
  // Exact for such a b, and flagless; checked once it must not clear the flags.
  const std::int32_t whole =
      env.checking_once ? x87::truncate_int32_sticky(b, env.kept_status) : x87::truncate_int32(b).value;
  const auto bits = static_cast<std::uint32_t>(whole < 0 ? -whole : whole);
  Extended r = a;
  for (int bit = std::bit_width(bits) - 2; bit >= 0; --bit) {
    r = multiply(env, r, r);
    if (((bits >> bit) & 1U) != 0) r = multiply(env, r, a);
  }
  return whole < 0 ? divide(env, one, r) : r;
}

// ln x for a positive normal x, from the unit's own ln 2.
Extended unit_log(ArithmeticEnvironment& env, Extended x) {
  const Extended ln2 = x87::ln2();
  const ExtendedBits b = extended_bits(x);
  if (b.biased_exponent == extended_exponent_bias && b.significand < near_one_significand) {
    const Extended t = subtract(env, x, one);  // exact: x and 1 share the exponent
    if (env.checking_once) return x87::y_log2_1p_sticky(ln2, t, env.kept_status);
    return noted(env, x87::y_log2_1p(ln2, t));
  }
  if (env.checking_once) return x87::y_log2_x_sticky(ln2, x, env.kept_status);
  return noted(env, x87::y_log2_x(ln2, x));
}

}  // namespace

Extended natural_log(ArithmeticEnvironment& env, Extended x) {
  if (classify(x) != ExtendedClass::normal || sign_bit(x)) {
    if (env.emulated && classify(x) == ExtendedClass::zero) {
      record_arithmetic_exception(env, TrappedException::division_by_zero,
                                  OperationKind::general);
      return indefinite;
    }
    return signal_invalid(env);
  }
  if (!env.checking_once) return unit_log(env, x);
  // Its flags are in the kept status already.
  for (std::uint8_t i = 0; i < env.kept_logarithm_count; ++i) {
    if (bitwise_equal(env.kept_logarithms[i].argument, x)) return env.kept_logarithms[i].value;
  }
  const Extended r = unit_log(env, x);
  const std::uint8_t slot = env.kept_logarithm_count < env.kept_logarithms.size() ? env.kept_logarithm_count++ : 1;
  env.kept_logarithms[slot] = {x, r};
  return r;
}

Extended exponential(ArithmeticEnvironment& env, Extended x) {
  if (classify(x) == ExtendedClass::zero) return one;
  if (!is_finite(x)) return signal_invalid(env);
  const Extended y = magnitude(multiply(env, x, x87::log2e()));
  Extended r;
  const Comparison against_half = extended_order(y, half);
  if (against_half == Comparison::less || against_half == Comparison::equal) {
    r = exp2_small(env, y);
  } else {
    // n = trunc(2|y|), so that f = |y| - n/2 lies in [0, 0.5).
    const Extended twice = multiply(env, two, y);
    keep_sticky_flags(env);
    const x87::UnitResult<std::int32_t> whole = x87::truncate_int32(twice);
    record_unit_status(env, whole.status, OperationKind::integer_conversion);
    if ((whole.status & x87::invalid_flag) != 0) return indefinite;
    const std::int32_t n = whole.value;
    if (n >= exponential_limit) return signal_invalid(env);
    // n / 2 exactly: n < 2^17 fits the significand.
    const Extended half_n = extended_product(extended_from_integer(n), half);
    const Extended f = subtract(env, y, half_n);
    r = exp2_small(env, f);
    if (n % 2 != 0) r = multiply(env, r, sqrt2);
    // Overflows from n / 2 = 16384 on, for a negative x as well.
    keep_sticky_flags(env);
    r = noted(env, x87::scale(r, extended_from_integer(n / 2)));
  }
  return sign_bit(x) ? divide(env, one, r) : r;
}

Extended power(ArithmeticEnvironment& env, Extended base, Extended exponent,
               std::uint32_t place) {
  // A not-a-number base takes the negative road (and the compare flags it).
  const Comparison base_sign = compare(env, base, zero);
  const bool negative_base = base_sign == Comparison::less || base_sign == Comparison::unordered;
  if (negative_base && !rounds_to_itself(env, exponent)) {
    raise_run_error(env, ErrorNumber::bad_argument, place);
  }
  const Comparison exponent_sign = compare(env, exponent, zero);
  if (exponent_sign == Comparison::equal) return one;
  if (base_sign == Comparison::equal) {
    // 0 to a negative power has no value and is no error.
    return exponent_sign == Comparison::greater ? base : indefinite;
  }
  const bool whole = rounds_exactly(env, exponent);
  const Extended size = magnitude(exponent);
  if (whole && extended_order(size, squaring_limit) == Comparison::less) return whole_power(env, base, exponent);
  Extended a = base;
  bool negate_result = false;
  if (whole && extended_order(size, odd_test_limit) == Comparison::less && negative_base) {
    a = magnitude(base);
    // A whole number below 2^64 is odd when its last bit is set: the bit of
    // weight 1 in a significand whose top bit weighs 2^(exponent - bias).
    const ExtendedBits s = extended_bits(size);
    const int units_bit = 63 - (s.biased_exponent - extended_exponent_bias);
    negate_result = units_bit >= 0 && units_bit <= 63 && ((s.significand >> units_bit) & 1) != 0;
  }
  const Extended r = exponential(env, multiply(env, exponent, natural_log(env, a)));
  return negate_result ? negate(env, r) : r;
}

Extended square_root(ArithmeticEnvironment& env, Extended x, std::uint32_t place) {
  const Comparison sign = compare(env, x, zero);
  if (sign == Comparison::less || sign == Comparison::unordered) {
    raise_run_error(env, ErrorNumber::bad_argument, place);
  }
  // sqrt(-0) is -0
  if (env.checking_once) return x87::square_root_sticky(x, env.kept_status);
  return noted(env, x87::square_root(x));
}

Extended floor_whole(ArithmeticEnvironment& env, Extended x) {
  keep_sticky_flags(env);
  return noted(env, x87::round_down_to_whole(x));
}

}  // namespace kelvo
