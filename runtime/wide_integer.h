// 128-bit unsigned integers in two 64-bit halves, for the exact products and
// quotients of 64-bit significands: the software unit's arithmetic, and the
// integer scaling of the digit generator and its table of powers of ten.
// Where the compiler has unsigned __int128 (64-bit targets) the product and
// the divisions are its own operations; elsewhere (32-bit targets) plain
// 64-bit code gives the same results. The plain code is always compiled, so
// that the tests check it against the compiler's integers where both exist.
#pragma once

#include <bit>
#include <cstdint>

namespace kelvo::wide {

struct U128 {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend constexpr bool operator==(const U128&, const U128&) = default;
};

// The plain code, which 32-bit targets use.
constexpr U128 multiply_in_halves(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32;
  const std::uint64_t b0 = b & 0xffffffffu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
}

// (high:low) / d for high < d, d != 0, by two steps of long division in
// 32-bit digits with the divisor normalised.
constexpr std::uint64_t divide_in_halves(std::uint64_t high, std::uint64_t low, std::uint64_t d,
                                         std::uint64_t& remainder) {
  constexpr std::uint64_t base = std::uint64_t{1} << 32;
  const int s = std::countl_zero(d);
  d <<= s;
  const std::uint64_t d1 = d >> 32, d0 = d & 0xffffffffu;
  const std::uint64_t n32 = s == 0 ? high : (high << s) | (low >> (64 - s));
  const std::uint64_t n10 = low << s;
  const std::uint64_t n1 = n10 >> 32, n0 = n10 & 0xffffffffu;
  // One 32-bit digit of the quotient of (n:next) by d, n < d.
  auto digit = [&](std::uint64_t n, std::uint64_t next) {
    std::uint64_t q = n / d1;
    std::uint64_t r = n - q * d1;
    while (q >= base || q * d0 > ((r << 32) | next)) {
      --q;
      r += d1;
      if (r >= base) break;
    }
    return q;
  };
  const std::uint64_t q1 = digit(n32, n1);
  const std::uint64_t n21 = ((n32 << 32) | n1) - q1 * d;
  const std::uint64_t q0 = digit(n21, n0);
  const std::uint64_t r = ((n21 << 32) | n0) - q0 * d;
  remainder = r >> s;
  return (q1 << 32) | q0;
}

// n / d for any n, d != 0: the high half's quotient, then the long division
// of its remainder and the low half.
constexpr U128 divide_whole_in_halves(U128 n, std::uint64_t d, std::uint64_t& remainder) {
  const std::uint64_t high = n.high / d;
  return {high, divide_in_halves(n.high - high * d, n.low, d, remainder)};
}

#if defined(__SIZEOF_INT128__)
__extension__ using Native128 = unsigned __int128;

constexpr Native128 native(U128 x) { return (static_cast<Native128>(x.high) << 64) | x.low; }
constexpr U128 from_native(Native128 x) {
  return {static_cast<std::uint64_t>(x >> 64), static_cast<std::uint64_t>(x)};
}

// The exact product a * b.
constexpr U128 multiply(std::uint64_t a, std::uint64_t b) { return from_native(static_cast<Native128>(a) * b); }

// (high:low) / d for high < d: the quotient fits 64 bits.
constexpr std::uint64_t divide(std::uint64_t high, std::uint64_t low, std::uint64_t d, std::uint64_t& remainder) {
  const Native128 n = native({high, low});
  const auto q = static_cast<std::uint64_t>(n / d);
  remainder = low - q * d;
  return q;
}

// n / d for any n: the quotient may take all 128 bits.
constexpr U128 divide_whole(U128 n, std::uint64_t d, std::uint64_t& remainder) {
  const Native128 x = native(n);
  remainder = static_cast<std::uint64_t>(x % d);
  return from_native(x / d);
}
#else
constexpr U128 multiply(std::uint64_t a, std::uint64_t b) { return multiply_in_halves(a, b); }
constexpr std::uint64_t divide(std::uint64_t high, std::uint64_t low, std::uint64_t d, std::uint64_t& remainder) {
  return divide_in_halves(high, low, d, remainder);
}
constexpr U128 divide_whole(U128 n, std::uint64_t d, std::uint64_t& remainder) {
  return divide_whole_in_halves(n, d, remainder);
}
#endif

constexpr bool is_zero(U128 x) { return (x.high | x.low) == 0; }

constexpr U128 add(U128 a, U128 b) {
  const std::uint64_t low = a.low + b.low;
  return {a.high + b.high + (low < a.low ? 1 : 0), low};
}

// a - b for a >= b.
constexpr U128 subtract(U128 a, U128 b) { return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low}; }

constexpr bool less(U128 a, U128 b) { return a.high < b.high || (a.high == b.high && a.low < b.low); }

constexpr int leading_zeros(U128 x) {
  return x.high != 0 ? std::countl_zero(x.high) : 64 + std::countl_zero(x.low);
}

// x << n for n < 128, the bits shifted out dropped.
constexpr U128 shift_left(U128 x, int n) {
  if (n == 0) return x;
  if (n >= 64) return {x.low << (n - 64), 0};
  return {(x.high << n) | (x.low >> (64 - n)), x.low << n};
}

// x >> n, the bits shifted out dropped.
constexpr U128 shift_right(U128 x, int n) {
  if (n == 0) return x;
  if (n >= 128) return {0, 0};
  if (n >= 64) return {0, x.high >> (n - 64)};
  return {x.high >> n, (x.low >> n) | (x.high << (64 - n))};
}

// The low n bits of x, n <= 128.
constexpr U128 low_bits(U128 x, int n) {
  if (n >= 128) return x;
  if (n >= 64) return {n == 64 ? 0 : x.high & ((std::uint64_t{1} << (n - 64)) - 1), x.low};
  return {0, n == 0 ? 0 : x.low & ((std::uint64_t{1} << n) - 1)};
}

// x >> n with every bit shifted out or-ed into bit 0, so that a rounding
// further up still sees that something was dropped.
constexpr U128 shift_right_sticky(U128 x, int n) {
  if (n == 0) return x;
  if (n < 64) {
    const std::uint64_t lost = (x.low << (64 - n)) != 0 ? 1 : 0;
    return {x.high >> n, (x.low >> n) | (x.high << (64 - n)) | lost};
  }
  if (n == 64) return {0, x.high | (x.low != 0 ? 1 : 0)};
  if (n < 128) {
    const std::uint64_t lost = ((x.high << (128 - n)) | x.low) != 0 ? 1 : 0;
    return {0, (x.high >> (n - 64)) | lost};
  }
  return {0, is_zero(x) ? 0u : 1u};
}

}  // namespace kelvo::wide
