// 128-bit unsigned integers for the software unit: the exact product of two
// significands, shifts that keep a sticky bit, and the division of a 128-bit
// number by a 64-bit one. Where the compiler has unsigned __int128 (64-bit
// targets) each step is one or two of its operations; elsewhere (32-bit
// targets) plain 64-bit code gives the same results.
#pragma once

#include <bit>
#include <cstdint>

namespace kelvo::x87::wide {

struct U128 {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
};

// The plain code, which 32-bit targets use and the tests check against the
// compiler's 128-bit integers where those exist.
constexpr U128 multiply_in_halves(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xffffffffu, a1 = a >> 32;
  const std::uint64_t b0 = b & 0xffffffffu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xffffffffu)};
}

// (high:low) / d for high < d, by two steps of long division in 32-bit
// digits with the divisor normalised.
inline std::uint64_t divide_in_halves(std::uint64_t high, std::uint64_t low, std::uint64_t d, std::uint64_t& remainder) {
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

#if defined(__SIZEOF_INT128__)
__extension__ using Native128 = unsigned __int128;

inline Native128 native(U128 x) { return (static_cast<Native128>(x.high) << 64) | x.low; }
inline U128 from_native(Native128 x) {
  return {static_cast<std::uint64_t>(x >> 64), static_cast<std::uint64_t>(x)};
}

inline U128 multiply(std::uint64_t a, std::uint64_t b) {
  return from_native(static_cast<Native128>(a) * b);
}

// (high:low) / d for high < d: the quotient fits 64 bits.
inline std::uint64_t divide(std::uint64_t high, std::uint64_t low, std::uint64_t d, std::uint64_t& remainder) {
  const Native128 n = native({high, low});
  const auto q = static_cast<std::uint64_t>(n / d);
  remainder = low - q * d;
  return q;
}
#else
inline U128 multiply(std::uint64_t a, std::uint64_t b) { return multiply_in_halves(a, b); }
inline std::uint64_t divide(std::uint64_t high, std::uint64_t low, std::uint64_t d, std::uint64_t& remainder) {
  return divide_in_halves(high, low, d, remainder);
}
#endif

inline bool is_zero(U128 x) { return (x.high | x.low) == 0; }

inline U128 add(U128 a, U128 b) {
  const std::uint64_t low = a.low + b.low;
  return {a.high + b.high + (low < a.low ? 1 : 0), low};
}

// a - b for a >= b.
inline U128 subtract(U128 a, U128 b) {
  return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

inline bool less(U128 a, U128 b) { return a.high < b.high || (a.high == b.high && a.low < b.low); }

inline int leading_zeros(U128 x) {
  return x.high != 0 ? std::countl_zero(x.high) : 64 + std::countl_zero(x.low);
}

inline U128 shift_left(U128 x, int n) {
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

// x >> n with every bit shifted out or-ed into bit 0, so that a rounding
// further up still sees that something was dropped.
inline U128 shift_right_sticky(U128 x, int n) {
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

}  // namespace kelvo::x87::wide
