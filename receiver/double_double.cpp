// Double-double arithmetic: the error-free sums and products (Knuth's two-sum,
// Dekker's split product, so no fused multiply-add is needed), the four
// operations, and e^x and ln x by argument reduction and series. Tables of
// series coefficients are worked out at compile time by the same operations.
#include "receiver/double_double.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

// Every result below depends on each operation being rounded once to a
// double; x87 excess precision would round twice and break the error-free
// transformations.
static_assert(FLT_EVAL_METHOD == 0, "receiver/ needs exactly rounded double arithmetic (SSE2 on x86)");
static_assert(DBL_MANT_DIG == 53 && FLT_RADIX == 2, "double must be IEEE binary64");

namespace kelvo::dd {
namespace {

// a + b exactly, as the rounded sum and its error.
constexpr DoubleDouble two_sum(double a, double b) {
  const double s = a + b;
  const double v = s - a;
  return {s, (a - (s - v)) + (b - v)};
}

// The same where |a| >= |b| (or a is 0).
constexpr DoubleDouble quick_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// a as the sum of two 26-bit halves; |a| < 2^995 so that the scaled copy
// stays finite.
constexpr DoubleDouble split(double a) {
  const double t = 134217729.0 * a;  // 2^27 + 1
  const double hi = t - (t - a);
  return {hi, a - hi};
}

// a * b exactly, as the rounded product and its error.
constexpr DoubleDouble two_product(double a, double b) {
  const double p = a * b;
  const DoubleDouble x = split(a);
  const DoubleDouble y = split(b);
  return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

constexpr DoubleDouble sum(DoubleDouble x, DoubleDouble y) {
  DoubleDouble s = two_sum(x.hi, y.hi);
  const DoubleDouble t = two_sum(x.lo, y.lo);
  s.lo += t.hi;
  s = quick_two_sum(s.hi, s.lo);
  s.lo += t.lo;
  return quick_two_sum(s.hi, s.lo);
}

constexpr DoubleDouble negated(DoubleDouble x) { return {-x.hi, -x.lo}; }

constexpr DoubleDouble product(DoubleDouble x, DoubleDouble y) {
  DoubleDouble p = two_product(x.hi, y.hi);
  p.lo += x.hi * y.lo + x.lo * y.hi;
  return quick_two_sum(p.hi, p.lo);
}

constexpr DoubleDouble product(DoubleDouble x, double b) {
  DoubleDouble p = two_product(x.hi, b);
  p.lo += x.lo * b;
  return quick_two_sum(p.hi, p.lo);
}

// Three quotient digits, each from the remainder left by the one before.
constexpr DoubleDouble quotient(DoubleDouble x, DoubleDouble y) {
  const double q1 = x.hi / y.hi;
  DoubleDouble r = sum(x, negated(product(y, q1)));
  const double q2 = r.hi / y.hi;
  r = sum(r, negated(product(y, q2)));
  const double q3 = r.hi / y.hi;
  return sum(quick_two_sum(q1, q2), {q3, 0});
}

constexpr DoubleDouble ln2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr double ln2_third_part = 0x1.7b57a079a1934p-111;  // ln 2 - ln2.hi - ln2.lo
constexpr DoubleDouble ln10 = {0x1.26bb1bbb55516p+1, -0x1.f48ad494ea3e9p-53};

// 1/n! for n = 1..taylor_terms: the series of expm1 on |r| <= ln2/2 / 2^8
// (and of e^r on |r| <= ln2/128) needs r^n/(n+1)! below 2^-106 of r.
constexpr int taylor_terms = 11;
constexpr std::array<DoubleDouble, taylor_terms + 1> inverse_factorials = [] {
  std::array<DoubleDouble, taylor_terms + 1> table{};
  DoubleDouble factorial{1, 0};
  for (int n = 1; n <= taylor_terms; ++n) {
    factorial = product(factorial, static_cast<double>(n));
    table[n] = quotient({1, 0}, factorial);
  }
  return table;
}();

// 1/(2j+1) for j = 0..atanh_terms: the series of atanh on |s| <= 1/128
// (s = (m - c)/(m + c), |m - c| <= 1/64, m and c near 1) needs s^(2j) below
// 2^-106.
constexpr int atanh_terms = 8;
constexpr std::array<DoubleDouble, atanh_terms + 1> inverse_odd = [] {
  std::array<DoubleDouble, atanh_terms + 1> table{};
  for (int j = 0; j <= atanh_terms; ++j) table[j] = quotient({1, 0}, {2.0 * j + 1, 0});
  return table;
}();

// ln(1 + j/32) for j = -8..16, to 100 digits, the centres of the
// logarithm's reduction.
constexpr int first_centre = -8;
constexpr DoubleDouble log_of_centre[] = {
    {-0x1.269621134db92p-2, -0x1.e0efadd9db02bp-56},  // j = -8
    {-0x1.f991c6cb3b379p-3, -0x1.f665066f980a2p-57},  // j = -7
    {-0x1.a93ed3c8ad9e3p-3, -0x1.bcafa9de97203p-57},  // j = -6
    {-0x1.5bf406b543db2p-3, 0x1.1f5b44c0df7e7p-61},  // j = -5
    {-0x1.1178e8227e47cp-3, 0x1.0e63a5f01c691p-58},  // j = -4
    {-0x1.9335e5d594989p-4, 0x1.478a85704ccb7p-58},  // j = -3
    {-0x1.08598b59e3a07p-4, 0x1.dd7009902bf32p-58},  // j = -2
    {-0x1.0415d89e74444p-5, -0x1.c05cf1d753622p-59},  // j = -1
    {0x0.0p+0, 0x0.0p+0},  // j = 0
    {0x1.f829b0e783300p-6, 0x1.33e3f04f1ef23p-60},  // j = 1
    {0x1.f0a30c01162a6p-5, 0x1.85f325c5bbacdp-59},  // j = 2
    {0x1.6f0d28ae56b4cp-4, -0x1.906d99184b992p-58},  // j = 3
    {0x1.e27076e2af2e6p-4, -0x1.61578001e0162p-60},  // j = 4
    {0x1.29552f81ff523p-3, 0x1.301771c407dbfp-57},  // j = 5
    {0x1.5ff3070a793d4p-3, -0x1.bc60efafc6f6ep-58},  // j = 6
    {0x1.9525a9cf456b4p-3, 0x1.d904c1d4e2e26p-57},  // j = 7
    {0x1.c8ff7c79a9a22p-3, -0x1.4f689f8434012p-57},  // j = 8
    {0x1.fb9186d5e3e2bp-3, -0x1.caaae64f21acbp-57},  // j = 9
    {0x1.1675cababa60ep-2, 0x1.ce63eab883717p-61},  // j = 10
    {0x1.2e8e2bae11d31p-2, -0x1.8f4cdb95ebdf9p-56},  // j = 11
    {0x1.4618bc21c5ec2p-2, 0x1.f42decdeccf1dp-56},  // j = 12
    {0x1.5d1bdbf5809cap-2, 0x1.4236383dc7fe1p-56},  // j = 13
    {0x1.739d7f6bbd007p-2, -0x1.8c76ceb014b04p-56},  // j = 14
    {0x1.89a3386c1425bp-2, -0x1.29639dfbbf0fbp-56},  // j = 15
    {0x1.9f323ecbf984cp-2, -0x1.a92e513217f5cp-59},  // j = 16
};

// 2^(j/64) for j = 0..63, to 100 digits, the steps of the exponential's
// reduction.
constexpr DoubleDouble powers_of_two_64th[64] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {0x1.02c9a3e778061p+0, -0x1.19083535b085dp-56},
    {0x1.059b0d3158574p+0, 0x1.d73e2a475b465p-55},
    {0x1.0874518759bc8p+0, 0x1.186be4bb284ffp-57},
    {0x1.0b5586cf9890fp+0, 0x1.8a62e4adc610bp-54},
    {0x1.0e3ec32d3d1a2p+0, 0x1.03a1727c57b53p-59},
    {0x1.11301d0125b51p+0, -0x1.6c51039449b3ap-54},
    {0x1.1429aaea92de0p+0, -0x1.32fbf9af1369ep-54},
    {0x1.172b83c7d517bp+0, -0x1.19041b9d78a76p-55},
    {0x1.1a35beb6fcb75p+0, 0x1.e5b4c7b4968e4p-55},
    {0x1.1d4873168b9aap+0, 0x1.e016e00a2643cp-54},
    {0x1.2063b88628cd6p+0, 0x1.dc775814a8495p-55},
    {0x1.2387a6e756238p+0, 0x1.9b07eb6c70573p-54},
    {0x1.26b4565e27cddp+0, 0x1.2bd339940e9d9p-55},
    {0x1.29e9df51fdee1p+0, 0x1.612e8afad1255p-55},
    {0x1.2d285a6e4030bp+0, 0x1.0024754db41d5p-54},
    {0x1.306fe0a31b715p+0, 0x1.6f46ad23182e4p-55},
    {0x1.33c08b26416ffp+0, 0x1.32721843659a6p-54},
    {0x1.371a7373aa9cbp+0, -0x1.63aeabf42eae2p-54},
    {0x1.3a7db34e59ff7p+0, -0x1.5e436d661f5e3p-56},
    {0x1.3dea64c123422p+0, 0x1.ada0911f09ebcp-55},
    {0x1.4160a21f72e2ap+0, -0x1.ef3691c309278p-58},
    {0x1.44e086061892dp+0, 0x1.89b7a04ef80d0p-59},
    {0x1.486a2b5c13cd0p+0, 0x1.3c1a3b69062f0p-56},
    {0x1.4bfdad5362a27p+0, 0x1.d4397afec42e2p-56},
    {0x1.4f9b2769d2ca7p+0, -0x1.4b309d25957e3p-54},
    {0x1.5342b569d4f82p+0, -0x1.07abe1db13cadp-55},
    {0x1.56f4736b527dap+0, 0x1.9bb2c011d93adp-54},
    {0x1.5ab07dd485429p+0, 0x1.6324c054647adp-54},
    {0x1.5e76f15ad2148p+0, 0x1.ba6f93080e65ep-54},
    {0x1.6247eb03a5585p+0, -0x1.383c17e40b497p-54},
    {0x1.6623882552225p+0, -0x1.bb60987591c34p-54},
    {0x1.6a09e667f3bcdp+0, -0x1.bdd3413b26456p-54},
    {0x1.6dfb23c651a2fp+0, -0x1.bbe3a683c88abp-57},
    {0x1.71f75e8ec5f74p+0, -0x1.16e4786887a99p-55},
    {0x1.75feb564267c9p+0, -0x1.0245957316dd3p-54},
    {0x1.7a11473eb0187p+0, -0x1.41577ee04992fp-55},
    {0x1.7e2f336cf4e62p+0, 0x1.05d02ba15797ep-56},
    {0x1.82589994cce13p+0, -0x1.d4c1dd41532d8p-54},
    {0x1.868d99b4492edp+0, -0x1.fc6f89bd4f6bap-54},
    {0x1.8ace5422aa0dbp+0, 0x1.6e9f156864b27p-54},
    {0x1.8f1ae99157736p+0, 0x1.5cc13a2e3976cp-55},
    {0x1.93737b0cdc5e5p+0, -0x1.75fc781b57ebcp-57},
    {0x1.97d829fde4e50p+0, -0x1.d185b7c1b85d1p-54},
    {0x1.9c49182a3f090p+0, 0x1.c7c46b071f2bep-56},
    {0x1.a0c667b5de565p+0, -0x1.359495d1cd533p-54},
    {0x1.a5503b23e255dp+0, -0x1.d2f6edb8d41e1p-54},
    {0x1.a9e6b5579fdbfp+0, 0x1.0fac90ef7fd31p-54},
    {0x1.ae89f995ad3adp+0, 0x1.7a1cd345dcc81p-54},
    {0x1.b33a2b84f15fbp+0, -0x1.2805e3084d708p-57},
    {0x1.b7f76f2fb5e47p+0, -0x1.5584f7e54ac3bp-56},
    {0x1.bcc1e904bc1d2p+0, 0x1.23dd07a2d9e84p-55},
    {0x1.c199bdd85529cp+0, 0x1.11065895048ddp-55},
    {0x1.c67f12e57d14bp+0, 0x1.2884dff483cadp-54},
    {0x1.cb720dcef9069p+0, 0x1.503cbd1e949dbp-56},
    {0x1.d072d4a07897cp+0, -0x1.cbc3743797a9cp-54},
    {0x1.d5818dcfba487p+0, 0x1.2ed02d75b3707p-55},
    {0x1.da9e603db3285p+0, 0x1.c2300696db532p-54},
    {0x1.dfc97337b9b5fp+0, -0x1.1a5cd4f184b5cp-54},
    {0x1.e502ee78b3ff6p+0, 0x1.39e8980a9cc8fp-55},
    {0x1.ea4afa2a490dap+0, -0x1.e9c23179c2893p-54},
    {0x1.efa1bee615a27p+0, 0x1.dc7f486a4b6b0p-54},
    {0x1.f50765b6e4540p+0, 0x1.9d3e12dd8a18bp-54},
    {0x1.fa7c1819e90d8p+0, 0x1.74853f3a5931ep-55},
};

// A double's bits and back, by memcpy rather than std::bit_cast, which the
// page's C++ library lacks.
double double_of_bits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

std::uint64_t bits_of_double(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// 2^e for a normal exponent, -1022 <= e <= 1023, from its bits.
double power_of_two(int e) { return double_of_bits(static_cast<std::uint64_t>(e + 1023) << 52); }

// x * 2^e for -2044 <= e <= 2046, in two exact steps where the result is
// normal; a result among the denormals is rounded once and keeps hi alone.
DoubleDouble scaled(DoubleDouble x, int e) {
  const double f1 = power_of_two(e / 2);
  const double f2 = power_of_two(e - e / 2);
  const DoubleDouble y{x.hi * f1 * f2, x.lo * f1 * f2};
  if (y.hi > -0x1p-1022 && y.hi < 0x1p-1022) return {y.hi, 0};
  return y;
}

// The binary exponent of a finite positive double: 2^e <= a < 2^(e+1).
int exponent_of(double a) {
  const std::uint64_t bits = bits_of_double(a);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  if (biased != 0) return biased - 1023;
  // A denormal: count from its leading bit.
  return -1075 + (64 - std::countl_zero(bits & ((std::uint64_t{1} << 52) - 1)));
}

// e^r - 1 for |r| <= ln2/2: the Taylor series on r / 2^8, then eight
// doublings by e^(2x) - 1 = (e^x - 1)(e^x - 1 + 2), which keep the relative
// precision of a small result.
DoubleDouble expm1_reduced(DoubleDouble r) {
  constexpr int halvings = 8;
  const double factor = 0x1p-8;
  const DoubleDouble s{r.hi * factor, r.lo * factor};
  DoubleDouble p = inverse_factorials[taylor_terms];
  for (int n = taylor_terms - 1; n >= 1; --n) p = sum(product(p, s), inverse_factorials[n]);
  DoubleDouble e = product(p, s);
  for (int i = 0; i < halvings; ++i) e = product(e, sum(e, {2, 0}));
  return e;
}

// 2 atanh(s) = ln((1 + s)/(1 - s)) for |s| <= 1/128.
// A smaller s needs fewer terms: with |s| < 2^(e+1), each term is 2^(2e+2)
// of the one before, and the first left out must be below 2^-107.
DoubleDouble two_atanh(DoubleDouble s) {
  if (s.hi == 0) return s;
  const int per_term = -2 * exponent_of(s.hi < 0 ? -s.hi : s.hi) - 2;  // >= 14
  const int terms = per_term >= 107 ? 1 : std::min(atanh_terms, (107 + per_term - 1) / per_term);
  const DoubleDouble s2 = product(s, s);
  // The terms from s^8/9 on are below 2^-56 of the sum: worked in double.
  constexpr int double_from = 4;
  double tail = inverse_odd[terms].hi;
  int j = terms - 1;
  for (; j >= double_from; --j) tail = tail * s2.hi + inverse_odd[j].hi;
  DoubleDouble p{tail, 0};
  if (terms < double_from) {
    p = inverse_odd[terms];
    j = terms - 1;
  }
  for (; j >= 0; --j) p = sum(product(p, s2), inverse_odd[j]);
  return product(product(p, s), 2.0);
}

}  // namespace

DoubleDouble add(DoubleDouble x, DoubleDouble y) { return sum(x, y); }
DoubleDouble subtract(DoubleDouble x, DoubleDouble y) { return sum(x, negated(y)); }
DoubleDouble multiply(DoubleDouble x, DoubleDouble y) { return product(x, y); }
DoubleDouble divide(DoubleDouble x, DoubleDouble y) { return quotient(x, y); }

DoubleDouble exp(DoubleDouble x) {
  if (x.hi < -745.2) return {0, 0};
  // x = (64 m + j) ln2/64 + r with |r| <= ln2/128; k = 64 m + j is exact and
  // below 2^17, and ln2/64 (its three parts scaled exactly) holds to about
  // 2^-150 of its size, so that r keeps 106 bits also for large k.
  const double k = static_cast<double>(static_cast<long>(x.hi * (64 / ln2.hi) + (x.hi < 0 ? -0.5 : 0.5)));
  DoubleDouble r = sum(x, negated(two_product(ln2.hi * 0x1p-6, k)));
  r = sum(r, negated(two_product(ln2.lo * 0x1p-6, k)));
  r = sum(r, {-ln2_third_part * 0x1p-6 * k, 0});
  const long whole = static_cast<long>(k);
  const long j = ((whole % 64) + 64) % 64;
  const long m = (whole - j) / 64;
  // e^r - 1 = r (1 + r/2! + ... + r^10/11!); the terms from r^6/7! on are
  // below 2^-57 of the sum and are worked in double.
  double tail = inverse_factorials[taylor_terms].hi;
  for (int n = taylor_terms - 1; n >= 7; --n) tail = tail * r.hi + inverse_factorials[n].hi;
  DoubleDouble p{tail, 0};
  for (int n = 6; n >= 1; --n) p = sum(product(p, r), inverse_factorials[n]);
  const DoubleDouble e = product(p, r);
  return scaled(product(powers_of_two_64th[j], sum({1, 0}, e)), static_cast<int>(m));
}

DoubleDouble expm1(DoubleDouble x) {
  // Beyond ln2/2 e^x is at least sqrt(2) or at most sqrt(1/2): subtracting
  // 1 cancels no more than a bit.
  if (x.hi >= -0.34657 && x.hi <= 0.34657) return expm1_reduced(x);
  return sum(exp(x), {-1, 0});
}

DoubleDouble log(DoubleDouble x) {
  // Outside the domain, the values of ln; the callers never go there.
  if (!(x.hi > 0)) return {x.hi == 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN(), 0};
  // x = 2^e m with m in [0.75, 1.5), then m = c (1 + s)/(1 - s) with c the
  // nearest of 1 + j/32: ln x = e ln2 + ln c + 2 atanh(s).
  int e = exponent_of(x.hi);
  DoubleDouble m = scaled(x, -e);
  if (m.hi >= 1.5) {
    m = {m.hi * 0.5, m.lo * 0.5};
    ++e;
  }
  const int j = static_cast<int>((m.hi - 1) * 32 + (m.hi >= 1 ? 0.5 : -0.5));
  const double c = 1 + j / 32.0;
  // m - c is exact in its high part (m and c are within a factor of 2).
  const DoubleDouble s = quotient(sum(m, {-c, 0}), sum(m, {c, 0}));
  const DoubleDouble log_m = sum(log_of_centre[j - first_centre], two_atanh(s));
  return sum(product(ln2, static_cast<double>(e)), log_m);
}

DoubleDouble log1p(DoubleDouble x) {
  // Near 0, ln(1 + x) = 2 atanh(x / (2 + x)) without forming 1 + x.
  if (x.hi >= -1.0 / 64 && x.hi <= 1.0 / 64) return two_atanh(quotient(x, sum(x, {2, 0})));
  return log(sum({1, 0}, x));
}

namespace {

// The terms become non-overlapping partial sums, each a rounded sum and the
// error of the partials below it (Shewchuk); the partials from the top are
// then added until one is inexact, and a remainder of the same sign as the
// next partial moves a half-way result up.
double exactly_rounded_sum(const double* terms, std::size_t term_count) {
  std::array<double, 13> partials{};
  std::size_t count = 0;
  for (std::size_t k = 0; k < term_count; ++k) {
    double x = terms[k];
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
      double y = partials[i];
      if ((x < 0 ? -x : x) < (y < 0 ? -y : y)) {
        const double t = x;
        x = y;
        y = t;
      }
      const double hi = x + y;
      const double lo = y - (hi - x);
      if (lo != 0) partials[kept++] = lo;
      x = hi;
    }
    partials[kept++] = x;
    count = kept;
  }
  if (count == 0) return 0;
  std::size_t n = count - 1;
  double hi = partials[n];
  double lo = 0;
  while (n > 0) {
    const double x = hi;
    const double y = partials[--n];
    hi = x + y;
    lo = y - (hi - x);
    if (lo != 0) break;
  }
  if (n > 0 && ((lo < 0 && partials[n - 1] < 0) || (lo > 0 && partials[n - 1] > 0))) {
    const double y = lo * 2;
    const double x = hi + y;
    if (y == x - hi) hi = x;
  }
  return hi;
}

void add_terms(PartialSum& p, std::initializer_list<double> terms) {
  for (double x : terms) {
    p.terms[p.count] = x;
    if (p.count++ == 0) {
      p.sum = x;
      continue;
    }
    const DoubleDouble step = two_sum(p.sum, x);
    p.sum = step.hi;
    p.errors += step.lo;
    p.error_size += step.lo < 0 ? -step.lo : step.lo;
  }
}

}  // namespace

double exactly_rounded_sum(std::initializer_list<double> terms) {
  return exactly_rounded_sum(terms.begin(), terms.size());
}

double rounded_sum(std::initializer_list<double> terms) {
  PartialSum p;
  add_terms(p, terms);
  return rounded(p);
}

PartialSum partial_sum(std::initializer_list<double> terms) {
  PartialSum p;
  add_terms(p, terms);
  return p;
}

PartialSum with_terms(const PartialSum& sum, std::initializer_list<double> terms) {
  PartialSum p = sum;
  add_terms(p, terms);
  return p;
}

double rounded(const PartialSum& sum) {
  if (const std::optional<double> r = cheap_rounding(sum)) return *r;
  return exactly_rounded_sum(sum.terms.data(), sum.count);
}

// Why the cheap rounding is the exact one when it decides (u = 2^-53, n <= 12
// terms x1..xn). The cascade s1 = x1, (s_i, e_i) = two_sum(s_{i-1}, x_i) is
// error-free: S = x1 + ... + xn = s_n + (e_2 + ... + e_n) exactly. errors is
// the plain sum c of the n - 1 <= 11 values e_i, so |c - sum e_i| <= g T with
// g = 10u/(1 - 10u) and T = sum |e_i| (the bound of recursive summation, which
// holds among the denormals too, where sums are exact); error_size is the
// plain sum t of the |e_i|, within g T of T, so T <= t/(1 - g) and
// |c - sum e_i| < 11u t < 2^-49 t. Then (H, L) = two_sum(s_n, c) is exact,
// so S = H + L + d with |d| < 2^-49 t < B/2 for B = 2^-48 t (exact: t is 0
// or above 2^-900, as checked). H is s_n + c rounded to nearest, so |L| is at
// most half the gap g_L from H to its neighbour on L's side (for L = 0 the
// smaller gap, toward 0), and D = g_L/2 - |L| is computed with a relative
// error of at most u (exactly by Sterbenz when |L| >= g_L/4). If B < D as
// computed, then |d| < B/2 < D (1 + u)/2 < D: S lies strictly nearer H than
// the half-way point on L's side; and if d carries S across H, then
// |S - H| <= |d| < B/2 < D'/2 <= g_L/4 (the computed D' is at most g_L/2,
// rounding being monotonic), below half the gap on the other side, which is
// never less than g_L/2. So S rounds to H, a tie included (|S - H| is
// below half the gap, never equal to it). It cannot decide when S may lie
// within about B of a half-way point: a rounding that the terms below the
// 106 bits of (H, L) could still move, which the exact rounding settles.
// t is about 2^-53 of the terms, so that happens about once in 2^45 for terms
// of one size, and for sums built to end on a half-way point.
std::optional<double> cheap_rounding(const PartialSum& sum) {
  const DoubleDouble total = two_sum(sum.sum, sum.errors);
  const double h = total.hi < 0 ? -total.hi : total.hi;
  if (!(h >= 0x1p-900 && h <= 0x1p1000)) return std::nullopt;  // NaN too
  if (sum.error_size != 0 && !(sum.error_size >= 0x1p-900)) return std::nullopt;
  const double l = total.hi < 0 ? -total.lo : total.lo;  // toward |H|'s side when positive
  const std::uint64_t bits = bits_of_double(h);
  const double gap = l > 0 ? double_of_bits(bits + 1) - h : h - double_of_bits(bits - 1);
  const double room = gap * 0.5 - (l < 0 ? -l : l);
  if (!(sum.error_size * 0x1p-48 < room)) return std::nullopt;
  return total.hi;
}

DoubleDouble nepers_per_db() {
  constexpr DoubleDouble value = quotient(ln10, {10, 0});
  return value;
}

DoubleDouble db_per_neper() {
  constexpr DoubleDouble value = quotient({10, 0}, ln10);
  return value;
}

}  // namespace kelvo::dd
