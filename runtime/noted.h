// For the arithmetic's own source files only: an instruction's value taken
// with its status word recorded, so that every step keeps the first trapped
// exception of the statement in one way.
#pragma once

#include "runtime/arithmetic.h"
#include "runtime/x87.h"

namespace kelvo {

inline Extended noted(ArithmeticEnvironment& env, x87::UnitResult<Extended> result,
                      OperationKind kind = OperationKind::general) {
  // Most steps raise nothing that counts: only those reach the call.
  constexpr std::uint16_t counted = x87::invalid_flag | x87::zero_divide_flag | x87::overflow_flag;
  if ((result.status & counted) != 0) record_unit_status(env, result.status, kind);
  return result.value;
}

}  // namespace kelvo
