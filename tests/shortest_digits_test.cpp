// The integer route to the shortest decimal writes the C++ library's
// characters (std::to_chars, no format) for every value of its magnitudes:
// whole binades of floats where the digits' corners lie (the lowest and the
// highest covered, where the scale is 10^0, and those of the sweeps'
// figures), the shapes of the records' doubles (a Single plus 204, a decile
// added to it), exact short decimals and ties, and seeded bit patterns; and
// nothing outside them. DISABLED_EveryFloatInItsMagnitudes checks every
// float of the magnitudes (some seconds on 8 threads):
//   shortest_digits_test --gtest_also_run_disabled_tests --gtest_filter='*Every*'
#include "text/shortest_digits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace kelvo::text {
namespace {

template <typename Number>
std::string library_text(Number value) {
  char text[64];
  return {text, std::to_chars(text, text + sizeof text, value).ptr};
}

// The route's text, or "(none)" where it leaves the value alone.
template <typename Number>
std::string route_text(Number value) {
  char text[64];
  const char* const end = write_shortest_in_range(text, value);
  return end == nullptr ? std::string("(none)") : std::string(static_cast<const char*>(text), end);
}

template <typename Number>
bool in_magnitudes(Number value) {
  const int binade = std::ilogb(value);
  if constexpr (sizeof(Number) == sizeof(float))
    return binade >= shortest_float_low_binade && binade < shortest_float_high_binade;
  return binade >= shortest_double_low_binade && binade < shortest_double_high_binade;
}

// Checks value and -value; false after a few reported differences.
template <typename Number>
bool same_text(Number value, int& reported) {
  for (const Number v : {value, -value}) {
    const std::string want = in_magnitudes(v) ? library_text(v) : "(none)";
    const std::string got = route_text(v);
    if (got != want) {
      ADD_FAILURE() << std::hexfloat << v << ": " << got << " instead of " << want;
      return ++reported < 5;
    }
  }
  return true;
}

// The floats of binade b: 2^b <= x < 2^(b+1).
bool every_float_of_binade(int b, int& reported) {
  const std::uint32_t first = static_cast<std::uint32_t>(b + 127) << 23;
  for (std::uint32_t bits = first; bits < first + (1u << 23); ++bits)
    if (!same_text(std::bit_cast<float>(bits), reported)) return false;
  return true;
}

TEST(ShortestDigits, WholeBinadesOfFloats) {
  int reported = 0;
  for (const int b : {shortest_float_low_binade, -2, 7, shortest_float_high_binade - 1}) {
    SCOPED_TRACE(b);
    if (!every_float_of_binade(b, reported)) return;
  }
}

TEST(ShortestDigits, TheRecordsDoublesAndSeededPatterns) {
  std::mt19937_64 random(25);
  int reported = 0;
  // A Single's density plus 204, and deciles added to and taken from it.
  for (int i = 0; i < 1000000; ++i) {
    const auto density = std::bit_cast<float>(static_cast<std::uint32_t>(random() >> 32) | 0x80000000u);
    if (!std::isfinite(density) || density < -1000) continue;
    const double fa = static_cast<double>(density) + 204;
    for (const double v : {fa, fa + 11.0, fa - 6.7, fa + 10.6, fa - 4.6, fa + 2.0})
      if (!same_text(v, reported)) return;
  }
  // Bit patterns from just below the covered magnitudes to just above.
  for (int i = 0; i < 2000000; ++i) {
    const std::uint64_t bits = random();
    const auto exponent = static_cast<std::uint64_t>(1023 + shortest_double_low_binade - 2 +
                                                     static_cast<int>(bits % 54));
    if (!same_text(std::bit_cast<double>((exponent << 52) | (bits >> 12)), reported)) return;
    const auto float_exponent = static_cast<std::uint32_t>(127 + shortest_float_low_binade - 2 +
                                                           static_cast<int>(bits % 69));
    if (!same_text(std::bit_cast<float>((float_exponent << 23) | static_cast<std::uint32_t>(bits >> 41)), reported))
      return;
  }
}

// Whole numbers and short binary fractions, whose scaled values are whole or
// end in a 5: the ties, the trailing zeros, the plain form against the
// exponent form (100000 against 1e+05).
TEST(ShortestDigits, ShortDecimalsAndTies) {
  int reported = 0;
  for (std::int64_t n = 1; n < (1 << 21); ++n) {
    for (const int shift : {0, 3, 10, 17}) {
      const double d = std::ldexp(static_cast<double>(n), -shift);
      if (!same_text(d, reported) || !same_text(static_cast<float>(d), reported)) return;
    }
  }
  for (int k = -12; k <= 9; ++k) {
    const double p = std::pow(10.0, k);
    for (const double v : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), 5 * p, 1.5 * p})
      if (!same_text(v, reported) || !same_text(static_cast<float>(v), reported)) return;
  }
  for (const float f : {0.0f, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()})
    EXPECT_EQ(route_text(f), "(none)");
  for (const double d : {0.0, 1e-300, 1e300, std::numeric_limits<double>::infinity()})
    EXPECT_EQ(route_text(d), "(none)");
}

TEST(ShortestDigits, DISABLED_EveryFloatInItsMagnitudes) {
  std::atomic<int> next{shortest_float_low_binade};
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int b = next++; b < shortest_float_high_binade && !failed; b = next++) {
        const std::uint32_t first = static_cast<std::uint32_t>(b + 127) << 23;
        for (std::uint32_t bits = first; bits < first + (1u << 23) && !failed; ++bits) {
          const float f = std::bit_cast<float>(bits);
          if (route_text(f) != library_text(f)) failed = true;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_FALSE(failed);
}

}  // namespace
}  // namespace kelvo::text
