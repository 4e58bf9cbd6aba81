// Raising run-time errors: the pending error taking precedence over the raised
// number, and the check that ends a statement. The one-line
// report and the end of the run belong to the entry point and console/.
#include "runtime/run_error.h"

#include "runtime/arithmetic.h"
#include "runtime/x87.h"

namespace kelvo {

void raise_run_error(ArithmeticEnvironment& env, ErrorNumber number, std::uint32_t place) {
  reset_arithmetic_unit();
  if (env.pending_error != ErrorNumber::none) {
    number = env.pending_error;
    env.pending_error = ErrorNumber::none;
  }
  throw RunError{number, place};
}

// With every exception masked the wait only orders the check after the last
// operation; each operation has already recorded what it flagged.
void after_statement_check(ArithmeticEnvironment& env, std::uint32_t place) {
  x87::wait();
  if (env.pending_error == ErrorNumber::none) return;
  raise_run_error(env, env.pending_error, place);
}

}  // namespace kelvo
