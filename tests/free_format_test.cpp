// The free format of numbers and the two number items that print it.
#include "console/free_format.h"

#include <gtest/gtest.h>

#include "tests/screen_bench.h"

#include <cfloat>
#include <limits>
#include <string>

#include "tests/support/screen_model.h"
#include "tests/support/scripted_keyboard.h"
#include "runtime/arithmetic.h"
#include "tests/host_long_double.h"

namespace kelvo {
namespace {

struct FreeRow {
  const char* what;
  Written value;
  int n;
  const char* text;
};

Extended extended_denormal() { return from_extended_bits({false, 0, 0x4000000000000000u}); }

TEST(FreeFormat, Table) {
  const FreeRow rows[] = {
      {"zero", ext(0.0L), 7, " 0 "},
      {"negative zero", ext(-0.0L), 7, " 0 "},
      {"Extended denormal", extended_denormal(), 7, " 0 "},
      {"whole", 10, 7, " 10 "},
      {"Single -130.4", -130.4f, 7, "-130.4 "},
      {"Single 34.2", 34.2f, 7, " 34.2 "},
      {"no zero before the point", ext(0.5L), 7, " .5 "},
      {"Single -0.001", -0.001f, 7, "-.001 "},
      // Whole numbers of up to N digits in full, 10^N on in exponent form.
      {"seven digits", 1234567, 7, " 1234567 "},
      {"eight digits", 12345678, 7, " 1.234568E+7 "},
      {"10^7", 10000000, 7, " 1E+7 "},
      {"Single 1.395277E-10", 1.395277E-10f, 7, " 1.395277E-10 "},
      // Below 1: zeros after the point count against N.
      {"Single 1E-7", 1E-7f, 7, " .0000001 "},
      {"Single 1E-8", 1E-8f, 7, " 1E-8 "},
      {"Single 0.0001234567", 0.0001234567f, 7, " 1.234567E-4 "},
      // Round half up on the eighth digit alone.
      {"eighth digit exactly 5", 16777205, 7, " 1.677721E+7 "},
      {"123456.75", ext(123456.75L), 7, " 123456.8 "},
      {"Single 0.99999994", 0.99999994f, 7, " .9999999 "},
      {"largest Single", FLT_MAX, 7, " 3.402823E+38 "},
      {"smallest positive Single", FLT_TRUE_MIN, 7, " 1.401298E-45 "},
      // Extended quotients keep all their bits.
      {"224/100", extended_quotient(224_ext, 100_ext), 15, " 2.24 "},
      {"-1506/10", extended_quotient(flip_sign(1506_ext), 10_ext), 15, "-150.6 "},
      {"1/3", extended_quotient(1_ext, 3_ext), 15, " .333333333333333 "},
      {"2/3", extended_quotient(2_ext, 3_ext), 15, " .666666666666667 "},
      {"Single 34.2, 15 digits", 34.2f, 15, " 34.2000007629395 "},
      {"Single 0.1, 15 digits", 0.1f, 15, " .100000001490116 "},
      {"carry out of the first digit", ext(0.99999999999999999L), 15, " 1 "},
      {"fifteen nines", 999999999999999, 15, " 999999999999999 "},
      {"10^15", ext(1e15L), 15, " 1E+15 "},
      {"sixteen digits", 1234567890123456, 15, " 1.23456789012346E+15 "},
      // The longest text: 24 characters.
      {"four-digit exponent", flip_sign(0xa.619b069b549e3eap-3325_ext) /* -1.23456789012345678e-1000 */, 15, "-1.23456789012346E-1000 "},
  };
  for (const FreeRow& row : rows) {
    EXPECT_EQ(format_free_number(row.value, row.n), std::optional<std::string>(row.text)) << row.what;
  }
}

TEST(FreeFormat, NotFiniteFails) {
  for (Extended value : {extended_infinity, flip_sign(extended_infinity),
                         quiet_nan}) {
    EXPECT_EQ(format_free_number(value, 7), std::nullopt);
    EXPECT_EQ(format_free_number(value, 15), std::nullopt);
  }
}

using Bench = ScreenBench;

TEST(NumberItems, PrintSingleAndDoubleAsItems) {
  Bench b;
  print_single(b.stream, b.env, extended_from_single(34.2f));
  print_double(b.stream, b.env, extended_from_single(34.2f));
  EXPECT_EQ(b.screen.row_text(1), " 34.2  34.2000007629395");
  // The fit rule moves a number that would pass the right edge to a new line.
  b.stream.column = 70;
  print_double(b.stream, b.env, ext(1234567890123456.0L));
  EXPECT_EQ(b.screen.row_text(2), " 1.23456789012346E+15");
}

TEST(NumberItems, NotFiniteRaisesOverflowAndPrintsNothing) {
  Bench b;
  try {
    print_single(b.stream, b.env, extended_infinity, 4711);
    FAIL() << "no error raised";
  } catch (const RunError& e) {
    EXPECT_EQ(e.number, ErrorNumber::overflow);
    EXPECT_EQ(e.place, 4711u);
  }
  EXPECT_EQ(b.screen.text(), "");
  EXPECT_EQ(b.stream.row, 1);
  EXPECT_EQ(b.stream.column, 1);
}

TEST(NumberItems, PendingBreakEndsTheProgramBeforeAnyCheck) {
  Bench b;
  b.keys.set_break();
  EXPECT_THROW(print_double(b.stream, b.env, quiet_nan, 1), UserBreak);
  EXPECT_EQ(b.screen.text(), "");
}

}  // namespace
}  // namespace kelvo
