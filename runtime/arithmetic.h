// The real-number model: expressions in Extended, each step rounded once to the
// 64-bit significand (to nearest, ties to even), stores rounded to Single. Each
// operation looks at the arithmetic unit's exception flags right after it runs
// and turns the first trapped exception of a statement (invalid operation,
// division by zero, overflow) into the pending error; underflow, inexact and
// denormal operands are never errors. Loading a Single, an integer or a
// binary64 value into Extended is exact and flags nothing: extended.h's
// extended_from_single, extended_from_integer and extended_from_double do it.
// The primitives built on these steps (logarithm, powers, square root, floor)
// are primitives.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/extended.h"
#include "runtime/run_error.h"
#include "runtime/x87_vocabulary.h"

namespace kelvo {

// Sets the arithmetic unit to the run's environment (round to nearest, full
// 64-bit precision, flags clear). emulated_unit is the start-up choice of the
// coprocessor's software emulation, which changes how ln 0 fails.
ArithmeticEnvironment start_arithmetic(bool emulated_unit);

// Which unit this build computes with, for the version text: "the processor's
// 80-bit x87 unit" or "a software 80-bit unit".
std::string_view arithmetic_unit_name();

// Puts the arithmetic unit back to the start-up environment and clears its flags.
void reset_arithmetic_unit();

// Clears the exception flags without recording anything (for conversions that
// ignore every exception).
void clear_arithmetic_flags();

// A product or quotient rounded once to the 80-bit format, to nearest, with no
// exception counted: for the number text (the digit generator, the scanner and
// their powers of ten), whose exceptions are never the program's.
Extended extended_product(Extended a, Extended b);
Extended extended_quotient(Extended a, Extended b);
Extended extended_sum(Extended a, Extended b);

// x rounded to a whole number, to nearest, ties to even, with no exception
// counted (as extended_product).
Extended extended_nearest_whole(Extended x);

// The order of two values with no exception counted; unordered when either
// is a NaN.
enum class Comparison { less, equal, greater, unordered };
Comparison extended_order(Extended a, Extended b);

// To binary64 or Single, rounded to nearest, ties to even (the unit's fst),
// with no exception counted: for figures that leave the 80-bit format for
// plain double code or the machine formats, not for the calculator's stores.
double extended_to_double(Extended x);
Single extended_to_single(Extended x);

// Truncated toward 0 when it lies within the 32-bit range; otherwise empty.
// No exception counted.
std::optional<std::int32_t> extended_to_int32(Extended x);

// The same fields: for values known to be canonical (a cache of arguments),
// where numeric equality would be the same test.
inline bool bitwise_equal(Extended a, Extended b) {
  const ExtendedBits x = extended_bits(a);
  const ExtendedBits y = extended_bits(b);
  return x.sign == y.sign && x.biased_exponent == y.biased_exponent && x.significand == y.significand;
}

// The three exceptions that count; underflow, inexact and denormal never do.
enum class TrappedException { invalid_operation, division_by_zero, overflow };

// What the failing operation was: an invalid operation is numbered by it.
enum class OperationKind { general, division, integer_conversion };

// overflow 6; division by zero 11; invalid operation 6 for an integer
// conversion, 11 for a division, 5 for anything else.
ErrorNumber error_for_exception(TrappedException exception, OperationKind kind);

// Sets the pending error from the exception unless one is already pending,
// then clears the unit's flags and puts its environment back.
void record_arithmetic_exception(ArithmeticEnvironment& env, TrappedException exception,
                                 OperationKind kind);

// Records the first trapped exception that a status word of the unit shows,
// read right after the operation of this kind. Most steps raise nothing that
// counts, so only those reach the call.
void record_trapped_status(ArithmeticEnvironment& env, std::uint16_t status, OperationKind kind);
inline void record_unit_status(ArithmeticEnvironment& env, std::uint16_t status, OperationKind kind) {
  if (env.checking_once) {
    env.kept_status = static_cast<std::uint16_t>(env.kept_status | status);
    return;
  }
  if ((status & x87::trapped_flags) != 0) record_trapped_status(env, status, kind);
}

// A computation checked once at its end instead of at every step: between the
// two calls the basic steps run without clearing or reading the unit's flags
// and nothing is recorded, so a fault goes on with whatever values it gave
// (and an error raised on the spot unwinds as usual). end_checking_once reads
// the flags once and says whether the computation was clean: no step raised
// a trapped flag and no error was recorded. Its values are then the exact
// path's, since the instructions are the same; otherwise the caller computes
// it again on the exact path, which records each step and reports the error
// the dialogue would. Flags that plain code raises in between count too, which
// at worst sends a clean computation down the exact path.
void begin_checking_once(ArithmeticEnvironment& env);
bool end_checking_once(ArithmeticEnvironment& env);

// For a step that clears the unit's flags before it runs (its own status
// matters, or the unit has no sticky form of it): while checked once, keeps
// what the steps before it raised in env.kept_status first.
void keep_sticky_flags(ArithmeticEnvironment& env);

Extended add(ArithmeticEnvironment& env, Extended a, Extended b);
Extended subtract(ArithmeticEnvironment& env, Extended a, Extended b);  // a - b
Extended multiply(ArithmeticEnvironment& env, Extended a, Extended b);
Extended divide(ArithmeticEnvironment& env, Extended a, Extended b);    // a / b
Extended negate(ArithmeticEnvironment& env, Extended a);

// A not-a-number operand gives unordered and records an invalid operation.
Comparison compare(ArithmeticEnvironment& env, Extended a, Extended b);

// Rounds to the nearest Single, ties to even; a magnitude of 2^128 - 2^103 or
// more records overflow (6); a value below the normal range becomes a denormal
// or 0 silently.
Single store_single(ArithmeticEnvironment& env, Extended x);

// Rounds to nearest, ties to even; outside -32768..32767 records 6.
std::int16_t to_int16(ArithmeticEnvironment& env, Extended x);

}  // namespace kelvo
