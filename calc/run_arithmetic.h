// The run's arithmetic bound to its environment, for the calculator's
// statements: every operation of an expression goes through the arithmetic
// model in the order written, so that the first fault of a statement is the
// one its check reports. The operations keep the runtime's names; a check
// names its statement's place.
#pragma once

#include <cstdint>

#include "calc/error_places.h"
#include "runtime/primitives.h"

namespace kelvo {

struct RunArithmetic {
  ArithmeticEnvironment& env;

  Extended add(Extended a, Extended b) const { return kelvo::add(env, a, b); }
  Extended subtract(Extended a, Extended b) const { return kelvo::subtract(env, a, b); }
  Extended multiply(Extended a, Extended b) const { return kelvo::multiply(env, a, b); }
  Extended divide(Extended a, Extended b) const { return kelvo::divide(env, a, b); }
  Extended natural_log(Extended x) const { return kelvo::natural_log(env, x); }
  Extended power(Extended base, Extended exponent, Place place) const {
    return kelvo::power(env, base, exponent, place_number(place));
  }
  Extended square_root(Extended x, Place place) const {
    return kelvo::square_root(env, x, place_number(place));
  }
  Extended floor_whole(Extended x) const { return kelvo::floor_whole(env, x); }
  Comparison compare(Extended a, Extended b) const { return kelvo::compare(env, a, b); }
  std::int16_t to_int16(Extended x) const { return kelvo::to_int16(env, x); }
  Single store_single(Extended x) const { return kelvo::store_single(env, x); }
  void after_statement_check(Place place) const { kelvo::after_statement_check(env, place_number(place)); }
};

// Constants in the form they enter the arithmetic: small whole numbers as
// 16-bit integers, the larger ones as 32-bit integers.
constexpr Extended int16(std::int16_t value) { return value; }
constexpr Extended int32(std::int32_t value) { return value; }

}  // namespace kelvo
