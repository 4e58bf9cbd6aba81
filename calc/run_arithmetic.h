// The run's arithmetic bound to its environment, for the calculator's
// statements: every operation of an expression goes through the arithmetic
// model in the order written, so that the first fault of a statement is the
// one its check reports. The operations keep the runtime's names; a check
// names its statement's place.
#pragma once

#include <concepts>
#include <cstdint>

#include "calc/error_places.h"
#include "runtime/primitives.h"

namespace kelvo {

// An operand as a statement writes it: an Extended, or a stored Single, a
// binary64 constant or a whole number, each loaded exactly as the unit loads it.
struct Operand {
  Extended value;
  Operand(Extended x) : value(x) {}
  template <std::same_as<Single> T>
  Operand(T x) : value(extended_from_single(x)) {}
  template <std::same_as<double> T>
  Operand(T x) : value(extended_from_double(x)) {}
  template <std::integral T>
    requires(sizeof(T) <= sizeof(std::int64_t) && !std::same_as<T, bool>)
  Operand(T x) : value(extended_from_integer(static_cast<std::int64_t>(x))) {}
};

struct RunArithmetic {
  ArithmeticEnvironment& env;

  Extended add(Operand a, Operand b) const { return kelvo::add(env, a.value, b.value); }
  Extended subtract(Operand a, Operand b) const { return kelvo::subtract(env, a.value, b.value); }
  Extended multiply(Operand a, Operand b) const { return kelvo::multiply(env, a.value, b.value); }
  Extended divide(Operand a, Operand b) const { return kelvo::divide(env, a.value, b.value); }
  Extended natural_log(Operand x) const { return kelvo::natural_log(env, x.value); }
  Extended power(Operand base, Operand exponent, Place place) const {
    return kelvo::power(env, base.value, exponent.value, place_number(place));
  }
  Extended square_root(Operand x, Place place) const {
    return kelvo::square_root(env, x.value, place_number(place));
  }
  Extended floor_whole(Operand x) const { return kelvo::floor_whole(env, x.value); }
  Comparison compare(Operand a, Operand b) const { return kelvo::compare(env, a.value, b.value); }
  std::int16_t to_int16(Operand x) const { return kelvo::to_int16(env, x.value); }
  Single store_single(Operand x) const { return kelvo::store_single(env, x.value); }
  void after_statement_check(Place place) const { kelvo::after_statement_check(env, place_number(place)); }
};

// Constants in the form they enter the arithmetic: small whole numbers as
// 16-bit integers, the larger ones as 32-bit integers.
constexpr Extended int16(std::int16_t value) { return extended_from_integer(value); }
constexpr Extended int32(std::int32_t value) { return extended_from_integer(value); }

}  // namespace kelvo
