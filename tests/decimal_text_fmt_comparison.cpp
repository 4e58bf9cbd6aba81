// The decimal text on {fmt} against std::to_chars, which it stands in for
// where the C++ library has no floating-point conversion: the same
// characters for every value, the layout rule's corners (where plain and
// exponent forms tie or cross, whole numbers past the shortest digits) and
// a seeded sweep over bit patterns and over values near the machine formats'
// figures.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "text/decimal_text.h"

namespace {

using kelvo::text::decimal_room;

template <typename Number>
std::string expected_shortest(Number value) {
  char text[decimal_room];
  return {text, std::to_chars(text, text + decimal_room, value).ptr};
}

template <typename Number>
std::string shortest(Number value) {
  char text[decimal_room];
  return {text, kelvo::text::write_shortest(text, text + decimal_room, value)};
}

std::string expected_format(double value, std::chars_format format, int precision) {
  char text[400];
  return {text, std::to_chars(text, text + sizeof text, value, format, precision).ptr};
}

// The callers' two precision forms: pixels (fixed, 2) and labels (general, 6).
void expect_same(double value) {
  ASSERT_EQ(shortest(value), expected_shortest(value)) << value;
  char text[400];
  ASSERT_EQ(std::string(text, kelvo::text::write_fixed(text, text + sizeof text, value, 2)),
            expected_format(value, std::chars_format::fixed, 2)) << value;
  ASSERT_EQ(std::string(text, kelvo::text::write_general(text, text + decimal_room, value, 6)),
            expected_format(value, std::chars_format::general, 6)) << value;
}

TEST(DecimalTextFmt, LayoutCorners) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  for (const double value :
       {0.0, -0.0, inf, -inf, 1.0, 0.3, 10.0, 1e4, 1e5, 123456.0, 1e15, 1e16, 1e22, 1e23, 1e-4, 1e-5, 1.5e-7,
        0.00012, 184931074048.0, -110087783773918336.0, 5e-324, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(), 999999.5, 0.5, 2.675, 1e39}) {
    expect_same(value);
  }
  for (const float value : {0.0f, -0.0f, 1e5f, 152967184.0f, 1e-45f, 3.4028235e38f, 0.1f, 17.22f}) {
    ASSERT_EQ(shortest(value), expected_shortest(value)) << value;
  }
  EXPECT_EQ(shortest(std::nan("")), expected_shortest(std::nan("")));
}

TEST(DecimalTextFmt, SeededSweep) {
  std::mt19937_64 random(20261225);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = random();
    double any;
    std::memcpy(&any, &bits, sizeof any);
    if (!std::isnan(any)) {
      expect_same(any);
    }
    float single;
    const auto bits32 = static_cast<std::uint32_t>(bits >> 32);
    std::memcpy(&single, &bits32, sizeof single);
    if (!std::isnan(single)) {
      ASSERT_EQ(shortest(single), expected_shortest(single)) << single;
    }
    // Figures of the size the formats write: dB values, MHz, tenths.
    const double figure = std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 70));
    expect_same(figure);
    const auto stored = static_cast<float>(figure);
    ASSERT_EQ(shortest(stored), expected_shortest(stored)) << stored;
    expect_same(static_cast<double>(static_cast<std::int64_t>(random() % 4000000) - 2000000) / 10.0);
  }
}

}  // namespace
