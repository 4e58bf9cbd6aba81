// Raising run-time errors: which number wins, which place is reported, and
// what the check at the end of a statement leaves alone.
#include "runtime/run_error.h"

#include <gtest/gtest.h>

#include <limits>

#include "runtime/primitives.h"
#include "tests/host_long_double.h"

namespace kelvo {
namespace {

constexpr Extended max = extended_max;

// The RunError that f throws; fails the test when it throws none.
template <typename F>
RunError raised_by(F f) {
  try {
    f();
  } catch (const RunError& error) {
    return error;
  }
  ADD_FAILURE() << "no error raised";
  return {ErrorNumber::none, 0};
}

class RunErrors : public ::testing::Test {
 protected:
  ArithmeticEnvironment env = start_arithmetic(false);
};

TEST_F(RunErrors, StatementCheckReportsTheFirstExceptionWithItsOwnPlace) {
  multiply(env, max, max);  // overflow: 6
  divide(env, 1_ext, 0_ext);  // division by zero: 11, too late
  const RunError error = raised_by([&] { after_statement_check(env, 2035); });
  EXPECT_EQ(error.number, ErrorNumber::overflow);
  EXPECT_EQ(error.place, 2035U);
  EXPECT_EQ(env.pending_error, ErrorNumber::none);
  // Consumed: the next statement starts clean.
  EXPECT_NO_THROW(after_statement_check(env, 2068));
}

TEST_F(RunErrors, HeldOverNumberWinsWithTheLaterPlace) {
  store_single(env, ext(1e39L));  // 6 held over
  RunError error = raised_by([&] { square_root(env, ext(-1.0L), 3053); });
  EXPECT_EQ(error.number, ErrorNumber::overflow);
  EXPECT_EQ(error.place, 3053U);

  divide(env, 0_ext, 0_ext);  // 11 held over
  error = raised_by([&] { power(env, ext(-8.0L), extended_quotient(1_ext, 3_ext), 3284); });
  EXPECT_EQ(error.number, ErrorNumber::division_by_zero);
  EXPECT_EQ(error.place, 3284U);
  EXPECT_EQ(env.pending_error, ErrorNumber::none);
}

TEST_F(RunErrors, CheckWithNothingPendingChangesNothing) {
  env.emulated = true;
  const Comparison before = compare(env, 1_ext, 2_ext);
  after_statement_check(env, 2530);
  EXPECT_EQ(before, Comparison::less);
  EXPECT_EQ(env.pending_error, ErrorNumber::none);
  EXPECT_TRUE(env.emulated);
}

}  // namespace
}  // namespace kelvo
