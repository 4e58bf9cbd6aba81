// Run-time errors: their numbers, the pending error that the arithmetic leaves
// for the end of a statement, and the two ways an error is raised (on the spot,
// or by the check that ends a statement). A raised error unwinds as RunError to
// the calculator's entry point, which writes the one-line report; nothing here
// prints.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/extended.h"

namespace kelvo {

enum class ErrorNumber : std::uint16_t {
  none = 0,
  bad_argument = 5,   // outside a function's domain, or an invalid operation
  overflow = 6,       // beyond the Extended or Single range, bad integer conversion
  division_by_zero = 11,
};

// The arithmetic state of one run: the error recorded by the first trapped
// exception of the statement under way, and whether the software emulation of
// the coprocessor was chosen at start. While a computation is checked once
// (begin_checking_once, runtime/arithmetic.h) the steps OR their status words
// into kept_status instead of recording them.
struct ArithmeticEnvironment {
  ErrorNumber pending_error = ErrorNumber::none;
  bool emulated = false;
  bool checking_once = false;
  std::uint16_t kept_status = 0;
  // While checked once, the last two logarithms taken: a sweep point takes
  // those of its frequency and bandwidth again in each environment's pass,
  // and the same instruction on the same operand gives the same value.
  struct KeptLogarithm {
    Extended argument{};
    Extended value{};
  };
  std::array<KeptLogarithm, 2> kept_logarithms{};
  std::uint8_t kept_logarithm_count = 0;
};

// What unwinds to the entry point when an error is raised.
struct RunError {
  ErrorNumber number;
  std::uint32_t place;  // 0 when the report shows none
};

// Resets the arithmetic unit, takes the pending error over the raised number
// when one is pending, and throws RunError. place is the caller's place number.
[[noreturn]] void raise_run_error(ArithmeticEnvironment& env, ErrorNumber number,
                                  std::uint32_t place);

// Ends a statement: returns and changes nothing when no error is pending, so it
// may stand between a comparison and the branch that uses it; otherwise raises
// the pending error with this place.
void after_statement_check(ArithmeticEnvironment& env, std::uint32_t place);

}  // namespace kelvo
