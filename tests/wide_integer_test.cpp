// The 128-bit integers in halves: boundary rows that hold for whichever code
// the build chose, and the plain code, which 32-bit targets run, against the
// compiler's own 128-bit integers on random operands where those exist.
#include "runtime/wide_integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace kelvo {
namespace {

constexpr std::uint64_t all_ones = ~std::uint64_t{0};
constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

// The table of powers of ten is built from products at compile time.
static_assert(wide::multiply(all_ones, all_ones) == wide::U128{all_ones - 1, 1});

// Products and quotients whose carries cross every 32-bit digit.
TEST(WideInteger, ProductsAndQuotientsAtTheBoundaries) {
  struct ProductCase {
    std::uint64_t a, b;
    wide::U128 product;
  };
  constexpr ProductCase products[] = {
      {0, all_ones, {0, 0}},
      {all_ones, 1, {0, all_ones}},
      {all_ones, all_ones, {all_ones - 1, 1}},
      {top_bit, top_bit, {std::uint64_t{1} << 62, 0}},
      {0xffffffffu, 0xffffffffu, {0, 0xfffffffe00000001u}},
      {0x100000000u, 0x100000000u, {1, 0}},
      {0xbebc200000000000u, 0x8e1bc9bf04000000u, {0x69e10de76676d080u, 0}},
  };
  for (const ProductCase& c : products) {
    EXPECT_EQ(wide::multiply(c.a, c.b), c.product) << std::hex << c.a << " * " << c.b;
  }

  struct QuotientCase {
    wide::U128 n;
    std::uint64_t d;
    wide::U128 quotient;
    std::uint64_t remainder;
  };
  constexpr QuotientCase quotients[] = {
      {{all_ones - 1, 1}, all_ones, {0, all_ones}, 0},
      {{all_ones - 1, 0}, all_ones, {0, all_ones - 1}, all_ones - 1},
      {{all_ones, all_ones}, 1, {all_ones, all_ones}, 0},
      {{all_ones, all_ones}, 2, {all_ones >> 1, all_ones}, 1},
      {{top_bit, 0}, top_bit + 1, {0, all_ones - 1}, 2},
      {{1, 0}, 0xffffffffu, {0, 0x100000001u}, 1},
      {{3, 7}, 10, {0, 0x4ccccccccccccccdu}, 5},
  };
  for (const QuotientCase& c : quotients) {
    std::uint64_t remainder = 0;
    EXPECT_EQ(wide::divide_whole(c.n, c.d, remainder), c.quotient) << std::hex << c.n.high << ":" << c.n.low;
    EXPECT_EQ(remainder, c.remainder);
    if (c.n.high < c.d) {
      EXPECT_EQ(wide::divide(c.n.high, c.n.low, c.d, remainder), c.quotient.low);
      EXPECT_EQ(remainder, c.remainder);
    }
  }
}

#if defined(__SIZEOF_INT128__)
TEST(WideInteger, PlainCodeMatchesThe128BitIntegers) {
  __extension__ using Native = unsigned __int128;
  const auto native = [](wide::U128 x) { return (Native(x.high) << 64) | x.low; };
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    // Every other operand short, so that carries and small divisors occur.
    const std::uint64_t a = random() >> (i % 2 == 0 ? 0 : random() % 64);
    const std::uint64_t b = random() >> (i % 3 == 0 ? random() % 64 : 0);
    ASSERT_EQ(native(wide::multiply_in_halves(a, b)), Native(a) * b) << a << " * " << b;

    const wide::U128 n{a, random()};
    const int places = static_cast<int>(random() % 128);
    ASSERT_EQ(native(wide::shift_left(n, places)), native(n) << places) << places;
    ASSERT_EQ(native(wide::shift_right(n, places)), native(n) >> places) << places;
    ASSERT_EQ(native(wide::low_bits(n, places)), native(n) & ((Native(1) << places) - 1)) << places;
    if (b == 0) continue;
    std::uint64_t remainder = 0;
    ASSERT_EQ(native(wide::divide_whole_in_halves(n, b, remainder)), native(n) / b) << a << ":" << n.low << " / " << b;
    ASSERT_EQ(remainder, static_cast<std::uint64_t>(native(n) % b));
    const std::uint64_t high = random() % b;
    const std::uint64_t q = wide::divide_in_halves(high, n.low, b, remainder);
    const Native m = (Native(high) << 64) | n.low;
    ASSERT_EQ(q, static_cast<std::uint64_t>(m / b)) << high << ":" << n.low << " / " << b;
    ASSERT_EQ(remainder, static_cast<std::uint64_t>(m % b)) << high << ":" << n.low << " / " << b;
  }
}
#endif

}  // namespace
}  // namespace kelvo
