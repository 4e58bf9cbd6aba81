// The number syntax of entries: the value and sign of every kind of typed
// number, where each number ends, and a sweep against the C library's
// correctly rounded reading where one rounding is all there is.
#include "console/number_syntax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "console/line_entry.h"
#include "console/powers_of_ten.h"
#include "runtime/arithmetic.h"
#include "tests/host_long_double.h"

namespace kelvo {
namespace {

struct ItemRow {
  std::string typed;
  Written value;
  std::string left;  // what read_number_item leaves on the line
};

// Bit-for-bit: the same value and the same sign of zero.
void expect_same(Extended expected, Extended actual, const std::string& typed) {
  EXPECT_EQ(expected, actual) << '"' << typed << '"';
  EXPECT_EQ(sign_bit(expected), sign_bit(actual)) << "sign of \"" << typed << '"';
}

TEST(ReadNumberItem, ValueAndTextLeftOnTheLine) {
  if (!host_long_double_is_wide) GTEST_SKIP() << "the expected values are long double literals";
  const Extended two_127 = 0x1p127_ext;
  const ItemRow rows[] = {
      // Where a number ends, and the blanks and the one comma after it.
      {"", 0, ""},
      {"abc", 0, "abc"},
      {"12abc", 12, "abc"},
      {"1,2", 1, "2"},
      {"1,,2", 1, ",2"},
      {"1 000", 1, "000"},
      {" -3.5E2 ", -350, ""},
      {"\t7", 7, ""},
      {"\n7 , 8", 7, "8"},
      {"1.5.5", 1.5, ".5"},
      {"+-5", 0, "-5"},
      // Fractions and exponents; an exponent letter alone is exponent 0.
      {".5", 0.5, ""},
      {"1e", 1, ""},
      {"1E+", 1, ""},
      {"1D2", 100, ""},
      {"1d-2", 0.01L, ""},
      {"0.001", 0.001L, ""},
      {"000123.4500", 123.45L, ""},
      // Signs and zeros: the sign is applied to every result.
      {"-", -0.0L, ""},
      {"-0", -0.0L, ""},
      {"0.000", 0, ""},
      {"-.", -0.0L, ""},
      // 18 significant digits are kept; the rest are dropped but still place the point.
      {"12345678901234567890", 12345678901234567800.0L, ""},
      {"1234567890123456789.9", 1234567890123456780.0L, ""},
      {".0001234567890123456789", 1.23456789012345678e-4L, ""},
      // The ends of the range.
      {"1E38", 1e38L, ""},
      {"1E4932", two_127, ""},
      {"-1E99999", flip_sign(two_127), ""},
      {"99E4931", two_127, ""},
      {"1E-4932", 0, ""},
      {"-1E-5000", -0.0L, ""},
      // Radix numbers: 16 bits read as signed, 0 past 65535 or without a digit.
      {"&H1F", 31, ""},
      {"&hff", 255, ""},
      {"&HFFFF", -1, ""},
      {"&h8000", -32768, ""},
      {"&17", 15, ""},
      {"&O19", 1, "9"},
      {"&q777", 511, ""},
      {"&B101", 5, ""},
      {"&B102", 2, "2"},
      {"&HFG", 15, "G"},
      {"&H10000", 0, ""},
      {"&H", 0, ""},
      {"&", 0, ""},
      {"-&H1", -0.0L, "&H1"},
  };
  for (const ItemRow& row : rows) {
    EntryLine line{row.typed, 0, row.typed.size()};
    expect_same(row.value, read_number_item(line), row.typed);
    EXPECT_EQ(row.left, line.text.substr(line.next)) << '"' << row.typed << '"';
    EXPECT_EQ(line.left, line.text.size() - line.next);
  }
}

TEST(ReadNumberItem, ReadsSeveralNumbersFromOneLineAndZeroPastTheEnd) {
  EntryLine line{"3, -4.5 ,&H10", 0, 13};
  EXPECT_EQ(3_ext, read_number_item(line));
  EXPECT_EQ(ext(-4.5L), read_number_item(line));
  EXPECT_EQ(16_ext, read_number_item(line));
  EXPECT_EQ(0u, line.left);
  const Extended missing = read_number_item(line);
  EXPECT_EQ(0_ext, missing);
  EXPECT_FALSE(sign_bit(missing));
}

// The caller stores every entry as a Single; these are the values that decide
// what it stores.
TEST(ParseNumberText, ValuesAtTheEndsOfTheRange) {
  EXPECT_EQ(12345679e12f, extended_to_single(parse_number_text("12345678901234567890").value));
  EXPECT_EQ(std::numeric_limits<Single>::max(), extended_to_single(parse_number_text("3.4028235E38").value));
  EXPECT_EQ(extended_order(parse_number_text("1E39").value, extended_from_single(std::numeric_limits<Single>::max())),
            Comparison::greater);
  EXPECT_EQ(0x1p127f, extended_to_single(parse_number_text("1E4932").value));
  const Extended tiny = parse_number_text("1E-50").value;
  EXPECT_EQ(extended_order(tiny, 0_ext), Comparison::greater);
  EXPECT_EQ(0.0f, extended_to_single(tiny));
  // The largest scale that still multiplies: finite, near 10^4931
  // (0xa.a7eebfb9df9de8dp+16376 is 10^4931 rounded to 64 bits).
  const NumberScan top = parse_number_text("1E4931");
  EXPECT_EQ(NumberStatus::number, top.status);
  EXPECT_NEAR(host_long_double_is_wide ? 1.0L : 1.0, static_cast<double>(host(extended_quotient(top.value, power_of_ten(4931)))), 1e-15);
}

struct ScanRow {
  std::string text;
  std::size_t used;
  NumberStatus status;
};

TEST(ParseNumberText, CharactersUsedAndStatus) {
  const ScanRow rows[] = {
      {"", 0, NumberStatus::no_digits},
      {"+", 1, NumberStatus::no_digits},
      {"+-5", 1, NumberStatus::no_digits},
      {".", 1, NumberStatus::no_digits},
      {"..5", 1, NumberStatus::no_digits},
      {"E5", 2, NumberStatus::no_digits},
      {"x1", 0, NumberStatus::no_digits},
      {"0.0", 3, NumberStatus::number},
      {"1.5.5", 3, NumberStatus::number},
      {"1e", 2, NumberStatus::number},
      {"1e-x", 3, NumberStatus::number},
      {"1E2E3", 3, NumberStatus::number},
      {"1E4932", 6, NumberStatus::out_of_range},
      {"1E-4932", 7, NumberStatus::out_of_range},
      {"&O19", 3, NumberStatus::number},
      {"&Z", 1, NumberStatus::no_digits},
      {"&H", 2, NumberStatus::no_digits},
      {"&H10000F", 8, NumberStatus::out_of_range},
  };
  for (const ScanRow& row : rows) {
    const NumberScan scan = parse_number_text(row.text);
    EXPECT_EQ(row.used, scan.used) << '"' << row.text << '"';
    EXPECT_EQ(row.status, scan.status) << '"' << row.text << '"';
  }
}

// The exponent stops growing at 9999 instead of wrapping around, however many
// digits follow.
TEST(ParseNumberText, LongExponentsSaturate) {
  EXPECT_EQ(0x1p127_ext, parse_number_text("1E00000000000000000000000012345").value);
  EXPECT_EQ(0x1p127_ext, parse_number_text("1E4294967297").value);
  EXPECT_EQ(0_ext, parse_number_text(".1E-4294967297").value);
  // Leading zeros of the exponent are no digits of its magnitude.
  EXPECT_EQ(0x56bc75e2d63100000p0_ext /* 10^20 */, parse_number_text("1E000000000000000020").value);
}

struct DecimalSample {
  std::string text;
  int power;  // S - n
};

// 1 to 18 digits, the first non-zero, a point somewhere among them, an exponent.
DecimalSample random_decimal(std::mt19937_64& random) {
  std::uniform_int_distribution<int> digit_count(1, 18), digit(0, 9), exponent(-24, 24);
  const int count = digit_count(random);
  std::string digits(static_cast<std::size_t>(count), '0');
  for (char& c : digits) c = static_cast<char>('0' + digit(random));
  digits[0] = static_cast<char>('1' + digit(random) % 9);
  const int point = std::uniform_int_distribution<int>(0, count)(random);
  const int e = exponent(random);
  const auto cut = static_cast<std::size_t>(point);
  std::string text = (random() & 1) ? "-" : "";
  text += digits.substr(0, cut) + "." + digits.substr(cut) + "E" + std::to_string(e);
  return {text, point + e - count};
}

// Powers of ten up to 10^27 are exact, so while |S - n| stays within them the
// value is rounded once, exactly as the C library rounds it.
TEST(ParseNumberText, MatchesCorrectRoundingWhileThePowerIsExact) {
  if (!host_long_double_is_wide) GTEST_SKIP() << "the C library reads binary64 here";
  std::mt19937_64 random(20240607);
  int compared = 0;
  for (int i = 0; i < 20000; ++i) {
    const DecimalSample sample = random_decimal(random);
    if (sample.power < -27 || sample.power > 27) continue;
    ++compared;
    const NumberScan scan = parse_number_text(sample.text);
    ASSERT_EQ(ext(std::strtold(sample.text.c_str(), nullptr)), scan.value) << sample.text;
    ASSERT_EQ(sample.text.size(), scan.used) << sample.text;
  }
  EXPECT_GT(compared, 10000);  // the filter must leave a real sweep
}

// Any bytes at all: the scanner stays inside the text, and the number it
// reads is the same when the text is cut right after it.
TEST(ParseNumberText, RandomBytesReplay) {
  static constexpr char syntax[] = "0123456789..++--&&EeDdHhOoQqBbFfZz ,\t";
  std::mt19937_64 random(1987);
  std::uniform_int_distribution<int> length(0, 40), pick(0, 255);
  for (int i = 0; i < 50000; ++i) {
    std::string text(static_cast<std::size_t>(length(random)), '\0');
    for (char& c : text) {
      const int r = pick(random);
      c = r < 200 ? syntax[r % (sizeof syntax - 1)] : static_cast<char>(r);
    }
    const NumberScan scan = parse_number_text(text);
    ASSERT_LE(scan.used, text.size()) << text;
    ASSERT_TRUE(is_finite(scan.value)) << text;
    const NumberScan cut = parse_number_text(std::string_view(text).substr(0, scan.used));
    ASSERT_EQ(scan.used, cut.used) << text;
    ASSERT_EQ(sign_bit(scan.value), sign_bit(cut.value)) << text;
    ASSERT_EQ(scan.value, cut.value) << text;
  }
}

}  // namespace
}  // namespace kelvo
