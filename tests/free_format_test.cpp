// The free format of numbers and the two number items that print it.
#include "console/free_format.h"

#include <gtest/gtest.h>

#include "tests/screen_bench.h"

#include <cfloat>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/screen_model.h"
#include "tests/support/scripted_keyboard.h"
#include "console/decimal_digits.h"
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

// The layout straight from the digit generator's n digits, one character at
// a time: what the free format must write for every value and every n.
std::string laid_out_digits(Extended value, int n) {
  const DecimalDigits dd = decimal_digits(value, n);
  std::string d(dd.digits.data(), static_cast<std::size_t>(dd.count));
  while (!d.empty() && d.back() == '0') d.pop_back();
  if (d.empty()) return " 0 ";
  std::string text(1, dd.negative ? '-' : ' ');
  const int s = static_cast<int>(d.size());
  const int e = dd.exponent;
  if (e <= n && s - e <= n) {
    if (e >= s) {
      text += d + std::string(static_cast<std::size_t>(e - s), '0');
    } else if (e > 0) {
      text += d.substr(0, static_cast<std::size_t>(e)) + "." + d.substr(static_cast<std::size_t>(e));
    } else {
      text += "." + std::string(static_cast<std::size_t>(-e), '0') + d;
    }
  } else {
    text += d.substr(0, 1);
    if (s > 1) text += "." + d.substr(1);
    text += e - 1 > 0 ? "E+" : "E-";
    text += std::to_string(e - 1 > 0 ? e - 1 : 1 - e);
  }
  return text + " ";
}

TEST(FreeFormat, EveryDigitCountLaysOutTheGeneratorsDigits) {
  // Values of every size, the carries of 9s, whole numbers with and without
  // trailing zeros, and bit patterns spread over the exponent range.
  std::vector<Extended> values = {ext(0.99999999999999999L), ext(9.5L), ext(99.95L), ext(1e18L),
                                  ext(123456789012345678.0L), ext(1e-5L), ext(0.00012L), extended_from_single(34.2f)};
  std::uint64_t state = 0x9e3779b97f4a7c15u;
  for (int i = 0; i < 3000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const auto exponent = static_cast<std::uint16_t>(16383 - 80 + (state >> 33) % 160);
    const std::uint64_t significand = (state * 0x2545f4914f6cdd1du) | extended_integer_bit;
    values.push_back(from_extended_bits({(state & 1) != 0, exponent, significand}));
  }
  for (int whole = 1; whole < 100000; whole = whole * 7 + 3) values.push_back(extended_from_integer(std::int64_t{whole} * 1000));
  for (const Extended value : values) {
    for (int n = 1; n <= max_decimal_digits; ++n) {
      ASSERT_EQ(format_free_number(value, n), laid_out_digits(value, n)) << "n = " << n;
    }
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
