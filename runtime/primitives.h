// The primitives that the formulas use on top of the arithmetic model's basic
// steps (arithmetic.h): each follows the unit's own instructions, so that its
// last bits and its faults are the unit's. A fault is held over as the
// pending error, except where a place is given: those raise on the spot.
#pragma once

#include <cstdint>

#include "runtime/arithmetic.h"

namespace kelvo {

// ln x as ln 2 * log2 x. 0, negative, infinite, NaN or below the Extended
// normal range: NaN and error 5 held over (11 for a zero under emulation).
Extended natural_log(ArithmeticEnvironment& env, Extended x);

// e^x; used by power only.
Extended exponential(ArithmeticEnvironment& env, Extended x);

// base ^ exponent. A negative base with a non-whole exponent raises 5 on the
// spot with place; other faults are held over.
Extended power(ArithmeticEnvironment& env, Extended base, Extended exponent,
               std::uint32_t place);

// sqrt x. x < 0 or NaN raises 5 on the spot with place.
Extended square_root(ArithmeticEnvironment& env, Extended x, std::uint32_t place);

// The largest whole number not above x, by rounding toward minus infinity for
// this one step.
Extended floor_whole(ArithmeticEnvironment& env, Extended x);

}  // namespace kelvo
