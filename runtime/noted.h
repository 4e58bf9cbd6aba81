// For the arithmetic's own source files only: an instruction's value taken
// with its status word recorded, so that every step keeps the first trapped
// exception of the statement in one way.
#pragma once

#include "runtime/arithmetic.h"
#include "runtime/x87.h"

namespace kelvo {

inline Extended noted(ArithmeticEnvironment& env, x87::UnitResult<Extended> result,
                      OperationKind kind = OperationKind::general) {
  record_unit_status(env, result.status, kind);
  return result.value;
}

}  // namespace kelvo
