// The arithmetic model's basic steps and the trapping of its exceptions: each
// operation runs one instruction of the unit (runtime/x87.h) and hands the
// status word it read to record_unit_status, which keeps the first trapped
// exception of the statement as the pending error. The primitives built on
// these steps are primitives.h's; raising the error is run_error.cpp's.
#include "runtime/arithmetic.h"
#include "runtime/noted.h"
#include "runtime/x87.h"

namespace kelvo {

namespace {

// The status word flags that count, in the unit's own order of priority.
struct FlagMeaning {
  std::uint16_t flag;
  TrappedException exception;
};
constexpr FlagMeaning trapped_flags[] = {
    {x87::invalid_flag, TrappedException::invalid_operation},
    {x87::zero_divide_flag, TrappedException::division_by_zero},
    {x87::overflow_flag, TrappedException::overflow},
};

}  // namespace

ArithmeticEnvironment start_arithmetic(bool emulated_unit) {
  reset_arithmetic_unit();
  ArithmeticEnvironment env;
  env.emulated = emulated_unit;
  return env;
}

std::string_view arithmetic_unit_name() { return x87::unit_name; }

// Out of line on purpose: fninit empties the register stack, and a caller
// holds no Extended value in a register across a call.
[[gnu::noinline]] void reset_arithmetic_unit() {
  x87::initialise();
  x87::set_control_word(x87::control_nearest);
}

void clear_arithmetic_flags() { x87::clear_flags(); }

ErrorNumber error_for_exception(TrappedException exception, OperationKind kind) {
  using enum ErrorNumber;
  // Rows: invalid operation, division by zero, overflow.
  // Columns: general, division, integer conversion.
  static constexpr ErrorNumber table[3][3] = {
      {bad_argument, division_by_zero, overflow},
      {division_by_zero, division_by_zero, division_by_zero},
      {overflow, overflow, overflow},
  };
  return table[static_cast<int>(exception)][static_cast<int>(kind)];
}

void record_arithmetic_exception(ArithmeticEnvironment& env, TrappedException exception,
                                 OperationKind kind) {
  if (env.pending_error == ErrorNumber::none) {
    env.pending_error = error_for_exception(exception, kind);
  }
  // Flags and environment only, not fninit: the computation under way may
  // still hold Extended values in the unit's registers.
  x87::clear_flags();
  x87::set_control_word(x87::control_nearest);
}

void record_trapped_status(ArithmeticEnvironment& env, std::uint16_t status, OperationKind kind) {
  for (const FlagMeaning& meaning : trapped_flags) {
    if ((status & meaning.flag) != 0) {
      record_arithmetic_exception(env, meaning.exception, kind);
      return;
    }
  }
}

Extended extended_product(Extended a, Extended b) { return x87::multiply_unflagged(a, b); }
Extended extended_quotient(Extended a, Extended b) { return x87::divide_unflagged(a, b); }
Extended extended_sum(Extended a, Extended b) { return x87::add_unflagged(a, b); }
Extended extended_nearest_whole(Extended x) { return x87::round_to_whole_unflagged(x); }

namespace {
Comparison comparison_of(std::uint16_t status) {
  const std::uint16_t codes = status & (x87::c0_flag | x87::c2_flag | x87::c3_flag);
  if ((codes & x87::c2_flag) != 0) return Comparison::unordered;
  if ((codes & x87::c3_flag) != 0) return Comparison::equal;
  if ((codes & x87::c0_flag) != 0) return Comparison::less;
  return Comparison::greater;
}
}  // namespace

Comparison extended_order(Extended a, Extended b) { return comparison_of(x87::compare_unflagged(a, b)); }

double extended_to_double(Extended x) { return x87::store_double_unflagged(x); }
Single extended_to_single(Extended x) { return x87::store_single_unflagged(x); }

std::optional<std::int32_t> extended_to_int32(Extended x) {
  const x87::UnitResult<std::int32_t> r = x87::truncate_int32(x);
  if ((r.status & x87::invalid_flag) != 0) return std::nullopt;
  return r.value;
}

void begin_checking_once(ArithmeticEnvironment& env) {
  env.checking_once = true;
  env.kept_status = 0;
  env.kept_logarithm_count = 0;
  x87::clear_flags();
}

bool end_checking_once(ArithmeticEnvironment& env) {
  env.checking_once = false;
  const std::uint16_t status = x87::sticky_status(env.kept_status);
  const bool clean = (status & x87::trapped_flags) == 0 && env.pending_error == ErrorNumber::none;
  if (!clean) {
    env.pending_error = ErrorNumber::none;
    x87::clear_flags();
    x87::set_control_word(x87::control_nearest);
  }
  return clean;
}

void keep_sticky_flags(ArithmeticEnvironment& env) {
  if (env.checking_once) env.kept_status = x87::sticky_status(env.kept_status);
}

// Checked once, the steps that every expression takes neither clear nor read
// the flags.
Extended add(ArithmeticEnvironment& env, Extended a, Extended b) {
  if (env.checking_once) return x87::add_sticky(a, b, env.kept_status);
  return noted(env, x87::add(a, b));
}

Extended subtract(ArithmeticEnvironment& env, Extended a, Extended b) {
  if (env.checking_once) return x87::subtract_sticky(a, b, env.kept_status);
  return noted(env, x87::subtract(a, b));
}

Extended multiply(ArithmeticEnvironment& env, Extended a, Extended b) {
  if (env.checking_once) return x87::multiply_sticky(a, b, env.kept_status);
  return noted(env, x87::multiply(a, b));
}

Extended divide(ArithmeticEnvironment& env, Extended a, Extended b) {
  if (env.checking_once) return x87::divide_sticky(a, b, env.kept_status);
  return noted(env, x87::divide(a, b), OperationKind::division);
}

Extended negate(ArithmeticEnvironment& env, Extended a) {
  keep_sticky_flags(env);
  return noted(env, x87::negate(a));
}

Comparison compare(ArithmeticEnvironment& env, Extended a, Extended b) {
  if (env.checking_once) return comparison_of(x87::compare_sticky(a, b, env.kept_status));
  const std::uint16_t status = x87::compare(a, b);
  record_unit_status(env, status, OperationKind::general);
  return comparison_of(status);
}

// The unit's own store gives the whole rule: ties to even, overflow from
// 2^128 - 2^103 (the midpoint above the largest Single), gradual underflow.
Single store_single(ArithmeticEnvironment& env, Extended x) {
  if (env.checking_once) return x87::store_single_sticky(x, env.kept_status);
  const x87::UnitResult<float> result = x87::store_single(x);
  record_unit_status(env, result.status, OperationKind::general);
  return result.value;
}

// Out of range the unit stores -32768 (its "integer indefinite") and flags
// invalid, which an integer conversion numbers 6.
std::int16_t to_int16(ArithmeticEnvironment& env, Extended x) {
  keep_sticky_flags(env);
  const x87::UnitResult<std::int16_t> result = x87::store_int16(x);
  record_unit_status(env, result.status, OperationKind::integer_conversion);
  return result.value;
}

}  // namespace kelvo
