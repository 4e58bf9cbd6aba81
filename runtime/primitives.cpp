// The primitives that the formulas use on top of the basic steps: natural_log,
// exponential (for power only), power, square_root and floor_whole. Each
// follows the unit's own instructions (logarithm, 2^x - 1, scaling, round to
// integer) where the C library would compute different last bits, and plain
// C++ only for steps that are exact and cannot flag an exception (absolute
// value, halving, tests on a value already known to be finite). Domain errors
// decided here are either recorded as pending or raised on the spot through
// run_error.h.
#include <bit>
#include <cmath>
#include <limits>

#include "runtime/primitives.h"
#include "runtime/noted.h"
#include "runtime/x87.h"

namespace kelvo {

namespace {

// The unit's default not-a-number (the "real indefinite"), negative.
constexpr Extended indefinite = -std::numeric_limits<Extended>::quiet_NaN();

// sqrt 2 rounded to the 64-bit significand.
constexpr Extended sqrt2 = 0xb.504f333f9de6484p-3L;

constexpr Extended near_one_limit = 1.0L + 0x1p-15L;  // below it the log takes 1 + t
constexpr std::int32_t exponential_limit = 65536;     // 2|y| from here: no result
constexpr Extended squaring_limit = 65536.0L;         // whole exponents below it square
constexpr Extended odd_test_limit = 0x1p64L;          // above it the sign of the base is lost

// An invalid operation decided here rather than flagged by the unit; an
// exception an earlier step recorded comes first.
Extended signal_invalid(ArithmeticEnvironment& env) {
  record_arithmetic_exception(env, TrappedException::invalid_operation, OperationKind::general);
  return indefinite;
}

// 2^f for 0 <= f <= 0.5.
Extended exp2_small(ArithmeticEnvironment& env, Extended f) {
  return add(env, noted(env, x87::exp2_minus_1(f)), 1.0L);
}

// Whole by rounding to nearest and comparing (a not-a-number is not whole).
bool rounds_to_itself(ArithmeticEnvironment& env, Extended b) {
  const Extended rounded = noted(env, x87::round_to_whole(b));
  return compare(env, rounded, b) == Comparison::equal;
}

// Whole when rounding to nearest is exact. Infinities and not-a-numbers
// round exactly, so they count as whole with a magnitude beyond every limit.
bool rounds_exactly(ArithmeticEnvironment& env, Extended b) {
  const x87::UnitResult<Extended> rounded = x87::round_to_whole(b);
  record_unit_status(env, rounded.status, OperationKind::general);
  return (rounded.status & x87::inexact_flag) == 0;
}

// a^b for a whole b with 1 <= |b| < 65536: square and multiply from the most
// significant bit down, every product rounded.
Extended whole_power(ArithmeticEnvironment& env, Extended a, Extended b) {
  const auto bits = static_cast<std::uint32_t>(std::fabs(b));
  Extended r = a;
  for (int bit = std::bit_width(bits) - 2; bit >= 0; --bit) {
    r = multiply(env, r, r);
    if (((bits >> bit) & 1U) != 0) r = multiply(env, r, a);
  }
  return b < 0 ? divide(env, 1.0L, r) : r;
}

// ln x for a positive normal x, from the unit's own ln 2.
Extended unit_log(ArithmeticEnvironment& env, Extended x) {
  const Extended ln2 = x87::ln2();
  if (x >= 1.0L && x < near_one_limit) {
    const Extended t = subtract(env, x, 1.0L);  // exact: x and 1 share the exponent
    return noted(env, env.checking_once ? x87::y_log2_1p_keeping_flags(ln2, t) : x87::y_log2_1p(ln2, t));
  }
  return noted(env, env.checking_once ? x87::y_log2_x_keeping_flags(ln2, x) : x87::y_log2_x(ln2, x));
}

}  // namespace

Extended natural_log(ArithmeticEnvironment& env, Extended x) {
  if (std::fpclassify(x) != FP_NORMAL || std::signbit(x)) {
    if (env.emulated && std::fpclassify(x) == FP_ZERO) {
      record_arithmetic_exception(env, TrappedException::division_by_zero,
                                  OperationKind::general);
      return indefinite;
    }
    return signal_invalid(env);
  }
  if (!env.checking_once) return unit_log(env, x);
  // Its flags are in the kept status already.
  for (std::uint8_t i = 0; i < env.kept_logarithm_count; ++i) {
    if (env.kept_logarithms[i].argument == x) return env.kept_logarithms[i].value;
  }
  const Extended r = unit_log(env, x);
  const std::uint8_t slot = env.kept_logarithm_count < env.kept_logarithms.size() ? env.kept_logarithm_count++ : 1;
  env.kept_logarithms[slot] = {x, r};
  return r;
}

Extended exponential(ArithmeticEnvironment& env, Extended x) {
  if (std::fpclassify(x) == FP_ZERO) return 1.0L;
  if (!std::isfinite(x)) return signal_invalid(env);
  const Extended y = std::fabs(multiply(env, x, x87::log2e()));
  Extended r;
  if (y <= 0.5L) {
    r = exp2_small(env, y);
  } else {
    // n = trunc(2|y|), so that f = |y| - n/2 lies in [0, 0.5).
    const x87::UnitResult<std::int32_t> whole = x87::truncate_int32(multiply(env, 2.0L, y));
    record_unit_status(env, whole.status, OperationKind::integer_conversion);
    if ((whole.status & x87::invalid_flag) != 0) return indefinite;
    const std::int32_t n = whole.value;
    if (n >= exponential_limit) return signal_invalid(env);
    const Extended f = subtract(env, y, static_cast<Extended>(n) * 0.5L);
    r = exp2_small(env, f);
    if (n % 2 != 0) r = multiply(env, r, sqrt2);
    // Overflows from n / 2 = 16384 on, for a negative x as well.
    r = noted(env, x87::scale(r, static_cast<Extended>(n / 2)));
  }
  return x < 0 ? divide(env, 1.0L, r) : r;
}

Extended power(ArithmeticEnvironment& env, Extended base, Extended exponent,
               std::uint32_t place) {
  // A not-a-number base takes the negative road (and the compare flags it).
  const Comparison base_sign = compare(env, base, 0.0L);
  const bool negative_base = base_sign == Comparison::less || base_sign == Comparison::unordered;
  if (negative_base && !rounds_to_itself(env, exponent)) {
    raise_run_error(env, ErrorNumber::bad_argument, place);
  }
  const Comparison exponent_sign = compare(env, exponent, 0.0L);
  if (exponent_sign == Comparison::equal) return 1.0L;
  if (base_sign == Comparison::equal) {
    // 0 to a negative power has no value and is no error.
    return exponent_sign == Comparison::greater ? base : indefinite;
  }
  const bool whole = rounds_exactly(env, exponent);
  const Extended magnitude = std::fabs(exponent);
  if (whole && magnitude < squaring_limit) return whole_power(env, base, exponent);
  Extended a = base;
  bool negate_result = false;
  if (whole && magnitude < odd_test_limit && negative_base) {
    a = std::fabs(base);
    negate_result = std::fmod(magnitude, 2.0L) != 0;
  }
  const Extended r = exponential(env, multiply(env, exponent, natural_log(env, a)));
  return negate_result ? negate(env, r) : r;
}

Extended square_root(ArithmeticEnvironment& env, Extended x, std::uint32_t place) {
  const Comparison sign = compare(env, x, 0.0L);
  if (sign == Comparison::less || sign == Comparison::unordered) {
    raise_run_error(env, ErrorNumber::bad_argument, place);
  }
  return noted(env, x87::square_root(x));  // sqrt(-0) is -0
}

Extended floor_whole(ArithmeticEnvironment& env, Extended x) {
  return noted(env, x87::round_down_to_whole(x));
}

}  // namespace kelvo
