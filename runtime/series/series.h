// The series behind the software unit's logarithm and 2^x - 1 (and the
// decimal logarithm and power of ten built on them), in Big<N>: each result
// within a few units of its last bit, relatively, of the exact value.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "runtime/series/big.h"
#include "runtime/series/transcendental_tables.h"
#include "runtime/series/wide.h"

namespace kelvo::x87::wide {

// The terms of a series whose terms fall by at least |r| < 2^(exponent + 1)
// each, for a relative truncation error below 2^-(64 N + 4).
inline int series_terms(int bits, int exponent) {
  const int fall = -(exponent + 1);  // at least 8 here
  return (bits + 4 + fall - 1) / fall + 1;
}

// 1/k for k = 1, 2, ... in fixed point with 127 fraction bits.
inline constexpr std::array<U128, std::size(reciprocals)> fixed_reciprocals = [] {
  std::array<U128, std::size(reciprocals)> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const BigConstant& c = reciprocals[i];
    U128 v{c.limbs[0], c.limbs[1]};  // the value is v * 2^(exponent - 127)
    table[i] = shift_right(v, -c.exponent);
  }
  return table;
}();

// 1/i! for i = 0, 1, ... in fixed point with 127 fraction bits.
inline constexpr std::array<U128, std::size(inverse_factorials)> fixed_inverse_factorials = [] {
  std::array<U128, std::size(inverse_factorials)> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    const BigConstant& c = inverse_factorials[i];
    table[i] = shift_right(U128{c.limbs[0], c.limbs[1]}, -c.exponent);
  }
  return table;
}();

// The first step of a Big<2> series that the top halves alone carry.
inline constexpr int tail_start = 8;

// log2(e) / k for k = 1, 2, ... in the same fixed point (all below 2): the
// product of the two truncated values, short by under 2^-125.
inline constexpr std::array<U128, std::size(reciprocals)> fixed_log2e_reciprocals = [] {
  std::array<U128, std::size(reciprocals)> table{};
  const U128 log2e{log2e_constant.limbs[0], log2e_constant.limbs[1]};  // log2(e) 2^127
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::uint64_t next = 0;
    const U128 top = product_top(fixed_reciprocals[i], log2e, next);  // log2(e) / k 2^126
    table[i] = {(top.high << 1) | (top.low >> 63), (top.low << 1) | (next >> 63)};
  }
  return table;
}();

// log2(1 + r) for |r| < 2^-8, truncated within 2^-(64 N - 16), relatively.
// Horner's scheme: p_n = c/n, p_k = c/k - r p_(k+1), log2(1 + r) = r p_1
// with c = log2(e). In Big<2> every p_k lies in (0.99, 1.01] c / k, so they
// are carried in fixed point (127 fraction bits, a step truncates by under
// two of them), r p_(k+1) from the top half of one 128 by 128-bit product.
template <int N>
Big<N> log2_1p(const Big<N>& r) {
  const int n = std::min(series_terms(64 * N - 16, r.exponent), static_cast<int>(std::size(reciprocals)));
  if constexpr (N == 2) {
    const U128 fraction{r.limb[1], r.limb[0]};
    const int right = -r.exponent - 1;  // r p = (fraction p / 2^128) / 2^right, right >= 8
    U128 p = fixed_log2e_reciprocals[static_cast<std::size_t>(n - 1)];
    // An error e in p_k reaches p_1 as e |r|^(k-1) < e 2^(-8 (k-1)): from
    // k = 8 up the product of the top halves alone (short by under 2^-61
    // before the shift, 2^-69 after) stays below 2^-125 there; below k = 8
    // the product leaves out only the low halves' (under 2^-126 before the
    // shift).
    int k = n - 1;
    for (; k >= tail_start; --k) {
      const U128 rp = shift_right(multiply(fraction.high, p.high), right);
      const U128 term = fixed_log2e_reciprocals[static_cast<std::size_t>(k - 1)];
      p = r.negative ? add(term, rp) : subtract(term, rp);
    }
    for (; k >= 1; --k) {
      const U128 rp = shift_right(product_top_short(fraction, p), right);
      const U128 term = fixed_log2e_reciprocals[static_cast<std::size_t>(k - 1)];
      p = r.negative ? add(term, rp) : subtract(term, rp);
    }
    const int lead = leading_zeros(p);
    const U128 normal = shift_left(p, lead);
    Big<N> sum;
    sum.exponent = -lead;
    sum.limb = {normal.low, normal.high};
    return multiply(r, sum);
  } else {
    Big<N> p = big_from<N>(reciprocals[n - 1]);
    for (int k = n - 1; k >= 1; --k) {
      p = add(big_from<N>(reciprocals[k - 1]), negated(multiply(r, p)));
    }
    return multiply(multiply(r, p), big_from<N>(log2e_constant));
  }
}

// m F - 1 for m in [1, 2) (x's significand) and F = fraction / 2^64, the
// table's step that brings m within 2^-9 of 1: the 192-bit product is exact,
// so is its difference from 1, and only the bits below the 128 that stay are
// dropped.
inline Big<2> reduced_by_step(const Big<2>& x, std::uint64_t fraction) {
  const U128 high = multiply(x.limb[1], fraction);
  const U128 low = multiply(x.limb[0], fraction);
  // m F = (upper * 2^64 + word) / 2^191, and m F - 1 in two's complement.
  U128 upper = add(high, {0, low.high});  // the product is below 2^192: no carry out
  std::uint64_t word = low.low;
  upper.high -= top_bit_of_limb;
  Big<2> r;
  r.negative = (upper.high & top_bit_of_limb) != 0;
  if (r.negative) {
    word = ~word + 1;
    upper = add({~upper.high, ~upper.low}, {0, word == 0 ? std::uint64_t{1} : 0});
  }
  U192 d{upper.high, upper.low, word};
  int lead;
  if (d.high != 0) {
    lead = std::countl_zero(d.high);
  } else if (d.middle != 0) {
    lead = 64 + std::countl_zero(d.middle);
  } else if (d.low != 0) {
    lead = 128 + std::countl_zero(d.low);
  } else {
    return {};
  }
  d = shift_left_192(d, lead);
  r.exponent = -lead;
  r.limb = {d.middle, d.high};
  return r;
}

// k + l for the table's 0 < l < 1, in fixed point with 128 fraction bits:
// l loses its bits below them (under 2^-128), and so does the sum, whose
// magnitude is at least 1 - l > 2^-9 where k = -1.
inline Big<2> exponent_plus_step(int k, const BigConstant& l) {
  const U128 fraction = shift_right(U128{l.limbs[0], l.limbs[1]}, -(l.exponent + 1));
  if (k == 0) return big_from<2>(l);
  const auto units = static_cast<std::uint64_t>(k < 0 ? -static_cast<long long>(k) : k);
  U192 sum{units, fraction.high, fraction.low};
  if (k < 0) {  // units - fraction, the fraction not zero
    const U128 below = add({~fraction.high, ~fraction.low}, {0, 1});  // 2^128 - fraction
    sum = {units - 1, below.high, below.low};
  }
  int lead;
  if (sum.high != 0) {
    lead = std::countl_zero(sum.high);
  } else {
    lead = 64 + std::countl_zero(sum.middle);
  }
  sum = shift_left_192(sum, lead);
  Big<2> r;
  r.negative = k < 0;
  r.exponent = 63 - lead;
  r.limb = {sum.middle, sum.high};
  return r;
}

// log2 x for x > 0: near 1 the series of x - 1 (exact), elsewhere
// x = 2^k m, log2 x = k + log2(2^64 / F) + log2(m F / 2^64) with F from the
// table of m's first eight fraction bits.
template <int N>
Big<N> log2_of(const Big<N>& x) {
  const Big<N> one = big_from_integer<N>(1);
  // Only an x within 2^-7 of 1 can have |x - 1| < 2^-8: the rest skip the
  // subtraction.
  const std::uint64_t top = x.limb[N - 1];
  if ((x.exponent == 0 && top < top_bit_of_limb + (std::uint64_t{1} << 56)) ||
      (x.exponent == -1 && top >= ~std::uint64_t{0} << 57)) {
    const Big<N> t = add(x, negated(one));
    if (is_zero(t)) return {};
    if (t.exponent < -8) return log2_1p(t);
  }
  Big<N> m = x;
  m.exponent = 0;
  m.negative = false;
  const LogStep& step = log_steps[(x.limb[N - 1] >> 55) & 0xff];
  Big<N> r;
  if constexpr (N == 2) {
    r = reduced_by_step(m, step.fraction);
  } else {
    r = add(multiply(m, big_from<N>(false, -1, step.fraction)), negated(one));
  }
  Big<N> whole;
  if constexpr (N == 2) {
    whole = exponent_plus_step(x.exponent, step.log2);
  } else {
    whole = add(big_from_integer<N>(x.exponent), big_from<N>(step.log2));
  }
  if (is_zero(r)) return whole;
  return add(whole, log2_1p(r));
}

// 2^x - 1 for |x| <= 1: x = j/128 + f with |f| <= 1/256, and
// 2^x - 1 = d + e + d e with d = 2^(j/128) - 1 from the table and
// e = expm1(f ln 2) from its series.
template <int N>
Big<N> exp2_minus_1_of(const Big<N>& x, int j) {
  Big<N> step = big_from_integer<N>(j);
  step.exponent -= 7;
  const Big<N> f = add(x, negated(step));  // exact
  const Big<N> g = multiply(f, big_from<N>(ln2_constant));
  const Big<N> d = big_from<N>(power_steps[j + 128]);
  if (is_zero(g)) return d;  // x = j/128 (j = 0 is x = 0, decided by the caller)
  const int n = std::min(series_terms(64 * N, g.exponent), static_cast<int>(std::size(inverse_factorials)) - 1);
  Big<N> q;
  if constexpr (N == 2) {
    // As ln_1p: every q_i lies in (0.99, 1.01] / i!, so they are carried in
    // fixed point (127 fraction bits, a step truncates by under two of
    // them), g q_(i+1) from the top half of one 128 by 128-bit product.
    const U128 fraction{g.limb[1], g.limb[0]};
    const int right = -g.exponent - 1;  // g q = (fraction q / 2^128) / 2^right, right >= 8
    U128 p = fixed_inverse_factorials[static_cast<std::size_t>(n)];
    int i = n - 1;
    for (; i >= tail_start; --i) {  // the tail as in ln_1p: |g| < 2^-8 too
      const U128 gp = shift_right(multiply(fraction.high, p.high), right);
      const U128 term = fixed_inverse_factorials[static_cast<std::size_t>(i)];
      p = g.negative ? subtract(term, gp) : add(term, gp);
    }
    for (; i >= 1; --i) {
      const U128 gp = shift_right(product_top_short(fraction, p), right);
      const U128 term = fixed_inverse_factorials[static_cast<std::size_t>(i)];
      p = g.negative ? subtract(term, gp) : add(term, gp);
    }
    const int lead = leading_zeros(p);
    const U128 normal = shift_left(p, lead);
    q.exponent = -lead;
    q.limb = {normal.low, normal.high};
  } else {
    q = big_from<N>(inverse_factorials[n]);
    for (int i = n - 1; i >= 1; --i) q = add(big_from<N>(inverse_factorials[i]), multiply(g, q));
  }
  const Big<N> e = multiply(g, q);
  if (j == 0) return e;
  return add(add(d, e), multiply(d, e));
}

}  // namespace kelvo::x87::wide
