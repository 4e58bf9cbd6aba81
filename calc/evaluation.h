// Shorthand for the calculator's statements: every operation of an expression
// goes through the arithmetic model of the run, in the order written, so that
// the first fault of a statement is the one its check reports.
#pragma once

#include <cstdint>

#include "runtime/arithmetic.h"

namespace kelvo {

struct Evaluation {
  ArithmeticEnvironment& env;

  Extended add(Extended a, Extended b) const { return kelvo::add(env, a, b); }
  Extended subtract(Extended a, Extended b) const { return kelvo::subtract(env, a, b); }
  Extended multiply(Extended a, Extended b) const { return kelvo::multiply(env, a, b); }
  Extended divide(Extended a, Extended b) const { return kelvo::divide(env, a, b); }
  Extended ln(Extended x) const { return natural_log(env, x); }
  Extended power(Extended base, Extended exponent, std::uint32_t place) const {
    return kelvo::power(env, base, exponent, place);
  }
  Extended root(Extended x, std::uint32_t place) const { return square_root(env, x, place); }
  Extended floor(Extended x) const { return floor_whole(env, x); }
  Single store(Extended x) const { return store_single(env, x); }
  void check(std::uint32_t place) const { after_statement_check(env, place); }
};

// Constants in the form they enter the arithmetic: small whole numbers as
// 16-bit integers, the larger ones as 32-bit integers.
constexpr Extended int16(std::int16_t value) { return value; }
constexpr Extended int32(std::int32_t value) { return value; }

}  // namespace kelvo
