// Wide binary floating-point numbers for the software unit's logarithm and
// power of two: a sign, an unbounded exponent and an N-limb significand
// (64 * N bits, the top one set). Every operation truncates, so each result
// lies within one unit of its last bit of the exact one; the callers bound
// the sum of those errors.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "runtime/series/wide.h"

namespace kelvo::x87::wide {

inline constexpr std::uint64_t top_bit_of_limb = std::uint64_t{1} << 63;

// A constant of up to 256 bits, its limbs most significant first, with the
// value significand * 2^(exponent - 255).
struct BigConstant {
  bool negative;
  int exponent;
  std::uint64_t limbs[4];
};

// The value is significand * 2^(exponent - 64 N + 1), in [2^exponent,
// 2^(exponent + 1)); limb[N - 1] is the most significant. Zero has every limb 0.
template <int N>
struct Big {
  bool negative = false;
  int exponent = 0;
  std::array<std::uint64_t, N> limb{};
};

template <int N>
bool is_zero(const Big<N>& a) {
  return a.limb[N - 1] == 0;
}

template <int N>
constexpr Big<N> big_from(const BigConstant& c) {
  Big<N> b;
  b.negative = c.negative;
  b.exponent = c.exponent;
  for (int i = 0; i < N; ++i) b.limb[static_cast<std::size_t>(N - 1 - i)] = c.limbs[i];
  return b;
}

// significand * 2^(exponent - 63), the significand normalised or zero.
template <int N>
Big<N> big_from(bool negative, int exponent, std::uint64_t significand) {
  Big<N> b;
  b.negative = negative;
  b.exponent = exponent;
  b.limb[N - 1] = significand;
  return b;
}

template <int N>
Big<N> big_from_integer(long long k) {
  if (k == 0) return {};
  const auto magnitude = static_cast<std::uint64_t>(k < 0 ? -k : k);
  const int lead = std::countl_zero(magnitude);
  return big_from<N>(k < 0, 63 - lead, magnitude << lead);
}

// Shifts a little-endian run of M limbs left (toward the top) by n bits.
template <std::size_t M>
void shift_limbs_left(std::array<std::uint64_t, M>& x, int n) {
  const int whole = n / 64;
  const int bits = n % 64;
  for (int i = static_cast<int>(M) - 1; i >= 0; --i) {
    const int from = i - whole;
    std::uint64_t v = from >= 0 ? x[static_cast<std::size_t>(from)] << bits : 0;
    if (bits != 0 && from - 1 >= 0) v |= x[static_cast<std::size_t>(from - 1)] >> (64 - bits);
    x[static_cast<std::size_t>(i)] = v;
  }
}

// Shifts right by n bits, dropping what falls off.
template <std::size_t M>
void shift_limbs_right(std::array<std::uint64_t, M>& x, int n) {
  const int whole = n / 64;
  const int bits = n % 64;
  for (std::size_t i = 0; i < M; ++i) {
    const std::size_t from = i + static_cast<std::size_t>(whole);
    std::uint64_t v = from < M ? x[from] >> bits : 0;
    if (bits != 0 && from + 1 < M) v |= x[from + 1] << (64 - bits);
    x[i] = v;
  }
}

template <std::size_t M>
int leading_zero_bits(const std::array<std::uint64_t, M>& x) {
  for (int i = static_cast<int>(M) - 1; i >= 0; --i) {
    if (x[static_cast<std::size_t>(i)] != 0)
      return (static_cast<int>(M) - 1 - i) * 64 + std::countl_zero(x[static_cast<std::size_t>(i)]);
  }
  return static_cast<int>(M) * 64;
}

// Order of the magnitudes: negative, zero or positive.
template <int N>
int compare_magnitudes(const Big<N>& a, const Big<N>& b) {
  if (is_zero(a) || is_zero(b)) return is_zero(a) ? (is_zero(b) ? 0 : -1) : 1;
  if (a.exponent != b.exponent) return a.exponent < b.exponent ? -1 : 1;
  for (int i = N - 1; i >= 0; --i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (a.limb[k] != b.limb[k]) return a.limb[k] < b.limb[k] ? -1 : 1;
  }
  return 0;
}

template <int N>
constexpr Big<N> negated(Big<N> a) {
  a.negative = !a.negative;
  return a;
}

// The top 128 bits of the 256-bit product a b, and the 64 below them.
constexpr U128 product_top(U128 a, U128 b, std::uint64_t& next) {
  const U128 p11 = multiply(a.high, b.high);
  const U128 p10 = multiply(a.high, b.low);
  const U128 p01 = multiply(a.low, b.high);
  const U128 p00 = multiply(a.low, b.low);
  const U128 middle = add(p10, {0, p00.high});  // cannot carry
  const U128 m2 = add(middle, p01);
  const std::uint64_t carry = less(m2, middle) ? 1 : 0;
  next = m2.low;
  return add(p11, {carry, m2.high});
}

// The top 128 bits of a b without the low halves' product: at most 2 short
// of product_top's.
inline U128 product_top_short(U128 a, U128 b) {
  const U128 p10 = multiply(a.high, b.low);
  const U128 middle = add(p10, multiply(a.low, b.high));
  const std::uint64_t carry = less(middle, p10) ? 1 : 0;
  return add(multiply(a.high, b.high), {carry, middle.high});
}

// Big<2>, the common width, in straight-line code.
inline Big<2> multiply_2(const Big<2>& a, const Big<2>& b) {
  std::uint64_t next = 0;
  U128 top = product_top({a.limb[1], a.limb[0]}, {b.limb[1], b.limb[0]}, next);
  Big<2> r;
  r.negative = a.negative != b.negative;
  r.exponent = a.exponent + b.exponent + 1;
  if ((top.high >> 63) == 0) {
    top = {(top.high << 1) | (top.low >> 63), (top.low << 1) | (next >> 63)};
    --r.exponent;
  }
  r.limb = {top.low, top.high};
  return r;
}

// 192-bit words for the sum: the significand and one guard limb.
struct U192 {
  std::uint64_t high, middle, low;
};

inline U192 shift_right_192(U192 x, int n) {
  while (n >= 64) {
    x = {0, x.high, x.middle};
    n -= 64;
  }
  if (n == 0) return x;
  return {x.high >> n, (x.middle >> n) | (x.high << (64 - n)), (x.low >> n) | (x.middle << (64 - n))};
}

inline U192 shift_left_192(U192 x, int n) {
  while (n >= 64) {
    x = {x.middle, x.low, 0};
    n -= 64;
  }
  if (n == 0) return x;
  return {(x.high << n) | (x.middle >> (64 - n)), (x.middle << n) | (x.low >> (64 - n)), x.low << n};
}

inline Big<2> add_2(const Big<2>& a, const Big<2>& b) {  // |a| >= |b|, neither zero
  const int d = a.exponent - b.exponent;
  if (d > 129) return a;
  U192 s{a.limb[1], a.limb[0], 0};
  const U192 t = shift_right_192(U192{b.limb[1], b.limb[0], 0}, d);
  Big<2> r;
  r.negative = a.negative;
  r.exponent = a.exponent;
  if (a.negative == b.negative) {
    const std::uint64_t low = s.low + t.low;
    std::uint64_t c = low < s.low ? 1 : 0;
    const std::uint64_t m1 = s.middle + t.middle;
    std::uint64_t c2 = m1 < s.middle ? 1 : 0;
    const std::uint64_t middle = m1 + c;
    c2 |= middle < m1 ? 1 : 0;
    const std::uint64_t h1 = s.high + t.high;
    std::uint64_t c3 = h1 < s.high ? 1 : 0;
    const std::uint64_t high = h1 + c2;
    c3 |= high < h1 ? 1 : 0;
    s = {high, middle, low};
    if (c3 != 0) {
      s = shift_right_192(s, 1);
      s.high |= top_bit_of_limb;
      ++r.exponent;
    }
  } else {
    const std::uint64_t low = s.low - t.low;
    std::uint64_t b1 = s.low < t.low ? 1 : 0;
    const std::uint64_t m1 = s.middle - t.middle;
    std::uint64_t b2 = s.middle < t.middle ? 1 : 0;
    const std::uint64_t middle = m1 - b1;
    b2 |= m1 < b1 ? 1 : 0;
    const std::uint64_t high = s.high - t.high - b2;
    s = {high, middle, low};
    int lead;
    if (s.high != 0) {
      lead = std::countl_zero(s.high);
    } else if (s.middle != 0) {
      lead = 64 + std::countl_zero(s.middle);
    } else if (s.low != 0) {
      lead = 128 + std::countl_zero(s.low);
    } else {
      return {};
    }
    s = shift_left_192(s, lead);
    r.exponent -= lead;
  }
  r.limb = {s.middle, s.high};
  return r;
}

template <int N>
Big<N> multiply(const Big<N>& a, const Big<N>& b) {
  if (is_zero(a) || is_zero(b)) return {};
  if constexpr (N == 2) return multiply_2(a, b);
  std::array<std::uint64_t, 2 * N> p{};
  for (std::size_t i = 0; i < N; ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < N; ++j) {
      // a * b + c + d never exceeds 2^128 - 1.
      U128 t = multiply(a.limb[i], b.limb[j]);
      t = add(t, {0, p[i + j]});
      t = add(t, {0, carry});
      p[i + j] = t.low;
      carry = t.high;
    }
    p[i + N] = carry;
  }
  Big<N> r;
  r.negative = a.negative != b.negative;
  r.exponent = a.exponent + b.exponent + 1;
  if ((p[2 * N - 1] >> 63) == 0) {
    shift_limbs_left(p, 1);
    --r.exponent;
  }
  for (std::size_t i = 0; i < N; ++i) r.limb[i] = p[i + N];
  return r;
}

template <int N>
Big<N> add(const Big<N>& x, const Big<N>& y) {
  if (is_zero(y)) return x;
  if (is_zero(x)) return y;
  const bool x_larger = compare_magnitudes(x, y) >= 0;
  const Big<N>& a = x_larger ? x : y;
  const Big<N>& b = x_larger ? y : x;
  if constexpr (N == 2) return add_2(a, b);
  const int d = a.exponent - b.exponent;
  if (d > 64 * N + 1) return a;  // below half a unit of a's last bit
  // One guard limb below the significands; the smaller is truncated there.
  std::array<std::uint64_t, N + 1> s{};
  std::array<std::uint64_t, N + 1> t{};
  for (std::size_t i = 0; i < N; ++i) {
    s[i + 1] = a.limb[i];
    t[i + 1] = b.limb[i];
  }
  shift_limbs_right(t, d);
  Big<N> r;
  r.negative = a.negative;
  r.exponent = a.exponent;
  if (a.negative == b.negative) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i <= N; ++i) {
      const std::uint64_t v = s[i] + t[i];
      const std::uint64_t c1 = v < s[i] ? 1 : 0;
      s[i] = v + carry;
      carry = c1 | (s[i] < v ? 1 : 0);
    }
    if (carry != 0) {
      shift_limbs_right(s, 1);
      s[N] |= top_bit_of_limb;
      ++r.exponent;
    }
  } else {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i <= N; ++i) {
      const std::uint64_t v = s[i] - t[i];
      const std::uint64_t b1 = s[i] < t[i] ? 1 : 0;
      s[i] = v - borrow;
      borrow = b1 | (v < borrow ? 1 : 0);
    }
    const int lead = leading_zero_bits(s);
    if (lead == 64 * (N + 1)) return {};
    shift_limbs_left(s, lead);
    r.exponent -= lead;
  }
  for (std::size_t i = 0; i < N; ++i) r.limb[i] = s[i + 1];
  return r;
}

// The top 128 bits with everything below or-ed into bit 0, and the exponent
// in the unit's rounding convention (the value is m * 2^(exponent - 127)).
template <int N>
U128 top_with_sticky(const Big<N>& a) {
  U128 m{a.limb[N - 1], N >= 2 ? a.limb[N >= 2 ? N - 2 : 0] : 0};
  for (int i = 0; i < N - 2; ++i) {
    if (a.limb[static_cast<std::size_t>(i)] != 0) m.low |= 1;
  }
  return m;
}

}  // namespace kelvo::x87::wide
