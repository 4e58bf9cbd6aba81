// The decimal logarithm and power of ten from the wide series
// (runtime/series/series.h), which both units share: log10 x = log2 x *
// log10 2, and 10^y = 2^k 2^f with k + f = y log2 10, k whole and 0 <= f < 1.
// Each value is first computed in Big<2> (128 bits) within 2^24 units of its
// last bit, and rounded where every value of that interval rounds the same;
// otherwise (about one value in 10^11) again in Big<4>, whose interval decides
// every case but an exact one, which the 256 bits round right all the same.
#include "runtime/decimal_logarithm.h"

#include <bit>
#include <cstdint>
#include <type_traits>

#include "runtime/series/big.h"
#include "runtime/series/series.h"
#include "runtime/series/transcendental_tables.h"

namespace kelvo {
namespace {

using x87::wide::Big;
using x87::wide::big_from;
using x87::wide::big_from_integer;

template <int N>
using Width = std::integral_constant<int, N>;

constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

// v rounded to nearest; false when the rounding is not decided by the bits
// computed (the part below the 64 kept bits lies too close to a half).
template <int N>
bool rounded(const Big<N>& v, Extended& result) {
  if (x87::wide::is_zero(v)) {
    result = Extended{};
    return true;
  }
  const std::uint64_t below = v.limb[N - 2];
  const std::uint64_t distance = below >= top_bit ? below - top_bit : top_bit - below;
  std::uint64_t kept = v.limb[N - 1];
  int exponent = v.exponent;
  if (below > top_bit || (below == top_bit && (kept & 1) != 0)) {
    if (++kept == 0) {
      kept = top_bit;
      ++exponent;
    }
  }
  const int biased = exponent + extended_exponent_bias;
  if (biased >= extended_all_ones_exponent) {
    result = from_extended_bits({v.negative, extended_all_ones_exponent, top_bit});
  } else if (biased < 1) {
    result = from_extended_bits({v.negative, 0, 0});  // no grid value is that small here
  } else {
    result = from_extended_bits({v.negative, static_cast<std::uint16_t>(biased), kept});
  }
  return distance > (N == 2 ? std::uint64_t{1} << 25 : 1);
}

template <typename Compute>
Extended decided(Compute compute) {
  Extended result;
  if (rounded(compute(Width<2>{}), result)) return result;
  rounded(compute(Width<4>{}), result);
  return result;
}

}  // namespace

Extended decimal_logarithm(Extended x) {
  const ExtendedClass kind = classify(x);
  if (sign_bit(x) || (kind != ExtendedClass::normal && kind != ExtendedClass::denormal)) return extended_indefinite;
  const ExtendedBits b = extended_bits(x);
  const int shift = std::countl_zero(b.significand);
  const std::uint64_t m = b.significand << shift;
  const int exponent = (b.biased_exponent == 0 ? 1 : b.biased_exponent) - extended_exponent_bias - shift;
  return decided([&](auto width) {
    constexpr int n = decltype(width)::value;
    return x87::wide::multiply(x87::wide::log2_of(big_from<n>(false, exponent, m)),
                               big_from<n>(x87::wide::log10_2_constant));
  });
}

Extended decimal_power(Extended y) {
  const ExtendedClass kind = classify(y);
  if (kind == ExtendedClass::zero) return extended_from_integer(1);
  if (kind == ExtendedClass::infinity || kind == ExtendedClass::nan) return extended_indefinite;
  const ExtendedBits b = extended_bits(y);
  const int shift = std::countl_zero(b.significand);
  const std::uint64_t m = b.significand << shift;
  const int exponent = (b.biased_exponent == 0 ? 1 : b.biased_exponent) - extended_exponent_bias - shift;
  // From |y| = 2^13 on, 10^y is far beyond the format's range either way.
  if (exponent >= 13) return b.sign ? Extended{} : extended_infinity;
  return decided([&](auto width) {
    constexpr int n = decltype(width)::value;
    const Big<n> z = x87::wide::multiply(big_from<n>(b.sign, exponent, m), big_from<n>(x87::wide::log2_10_constant));
    // k = floor(z); |z| < 2^15.
    long long k = 0;
    if (z.exponent < 0) {
      k = z.negative ? -1 : 0;
    } else {
      const std::uint64_t top = z.limb[n - 1];
      const auto whole = static_cast<long long>(top >> (63 - z.exponent));
      bool fraction = (top << (z.exponent + 1)) != 0;
      for (int i = 0; i < n - 1; ++i) fraction = fraction || z.limb[static_cast<std::size_t>(i)] != 0;
      k = z.negative ? -whole - (fraction ? 1 : 0) : whole;
    }
    const Big<n> f = x87::wide::add(z, x87::wide::negated(big_from_integer<n>(k)));  // exact, in [0, 1)
    Big<n> p = big_from_integer<n>(1);
    if (!x87::wide::is_zero(f)) {
      // j = f * 128 rounded, so that |f - j/128| <= 1/256.
      const int scaled = f.exponent + 7;
      const int j = scaled < -1 ? 0 : static_cast<int>(((f.limb[n - 1] >> (62 - scaled)) + 1) >> 1);
      p = x87::wide::add(p, x87::wide::exp2_minus_1_of(f, j));
    }
    p.exponent += static_cast<int>(k);
    return p;
  });
}

}  // namespace kelvo
