// The software unit's logarithm and 2^x - 1 against MPFR, correctly rounded
// at the 80-bit format: the same result bits and the same flags on many
// seeded random operands, with the 128-bit evaluation and with the 256-bit
// one alone, and the 256-bit one needed only rarely. Built where MPFR is
// installed.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "runtime/arithmetic.h"
#include "runtime/decimal_logarithm.h"
#include "runtime/x87_soft/x87_unit.h"
#include "tests/host_long_double.h"

namespace kelvo {
namespace {

namespace sw = x87::software;

constexpr mpfr_prec_t extended_precision = 64;
constexpr mpfr_exp_t extended_emin = -16444;  // 2^-16445 = 0.5 * 2^-16444
constexpr mpfr_exp_t extended_emax = 16384;
constexpr mpfr_exp_t extended_normal_emin = -16381;

int rounds() {
  // KELVO_REFERENCE_ROUNDS raises the count for a longer run by hand.
  const char* text = std::getenv("KELVO_REFERENCE_ROUNDS");
  return text != nullptr ? std::atoi(text) : 100000;
}

void load(mpfr_t r, Extended x) {
  const ExtendedBits b = extended_bits(x);
  if (b.significand == 0) {
    mpfr_set_zero(r, b.sign ? -1 : 1);
    return;
  }
  mpfr_set_uj(r, b.significand, MPFR_RNDN);
  mpfr_mul_2si(r, r, (b.biased_exponent == 0 ? 1 : b.biased_exponent) - extended_exponent_bias - 63, MPFR_RNDN);
  if (b.sign) mpfr_neg(r, r, MPFR_RNDN);
}

// w, an approximation within 2^(EXP(w) - p + lost_bits) of an irrational
// value, rounded to the 80-bit format with its denormals and flags.
template <typename Evaluate>
x87::UnitResult<Extended> reference(int lost_bits, Evaluate evaluate) {
  // Evaluated in MPFR's whole exponent range; the 80-bit one comes after the
  // rounding to 64 bits, which judges tininess.
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
  mpfr_t w;
  mpfr_init2(w, 96);
  for (mpfr_prec_t p = 96;; p *= 2) {
    mpfr_set_prec(w, p);
    evaluate(w);
    if (p >= 8192 || mpfr_can_round(w, p - lost_bits, MPFR_RNDN, MPFR_RNDZ, extended_precision + 1) != 0) break;
  }
  MPFR_DECL_INIT(r, extended_precision);
  int ternary = mpfr_set(r, w, MPFR_RNDN);
  mpfr_clear(w);
  if (ternary == 0) ternary = 1;  // w itself is not the exact value
  const bool tiny = mpfr_get_exp(r) < extended_normal_emin;
  mpfr_set_emin(extended_emin);
  mpfr_set_emax(extended_emax);
  mpfr_clear_flags();
  ternary = mpfr_check_range(r, ternary, MPFR_RNDN);
  std::uint16_t status = x87::inexact_flag;
  if (mpfr_overflow_p()) {
    status |= x87::overflow_flag;
  } else {
    mpfr_subnormalize(r, ternary, MPFR_RNDN);
    if (tiny) status |= x87::underflow_flag;
  }
  return {ext(mpfr_get_ld(r, MPFR_RNDN)), status};
}

x87::UnitResult<Extended> reference_y_log2_x(Extended y, Extended x) {
  MPFR_DECL_INIT(u, extended_precision);
  MPFR_DECL_INIT(v, extended_precision);
  load(u, x);
  load(v, y);
  return reference(2, [&](mpfr_t w) {
    mpfr_log2(w, u, MPFR_RNDN);
    mpfr_mul(w, w, v, MPFR_RNDN);
  });
}

x87::UnitResult<Extended> reference_y_log2_1p(Extended y, Extended t) {
  MPFR_DECL_INIT(u, extended_precision);
  MPFR_DECL_INIT(v, extended_precision);
  load(u, t);
  load(v, y);
  return reference(4, [&](mpfr_t w) {
    mpfr_t l;
    mpfr_init2(l, mpfr_get_prec(w));
    mpfr_log1p(w, u, MPFR_RNDN);
    mpfr_const_log2(l, MPFR_RNDN);
    mpfr_div(w, w, l, MPFR_RNDN);
    mpfr_mul(w, w, v, MPFR_RNDN);
    mpfr_clear(l);
  });
}

x87::UnitResult<Extended> reference_exp2_minus_1(Extended x) {
  MPFR_DECL_INIT(u, extended_precision);
  load(u, x);
  return reference(4, [&](mpfr_t w) {
    mpfr_const_log2(w, MPFR_RNDN);
    mpfr_mul(w, w, u, MPFR_RNDN);
    mpfr_expm1(w, w, MPFR_RNDN);
  });
}

Extended fields(bool sign, int biased_exponent, std::uint64_t significand) {
  return from_extended_bits({sign, static_cast<std::uint16_t>(biased_exponent), significand});
}

void expect_same(const x87::UnitResult<Extended>& want, const x87::UnitResult<Extended>& got, const char* what,
                 Extended a, Extended b) {
  const ExtendedBits x = extended_bits(want.value);
  const ExtendedBits y = extended_bits(got.value);
  ASSERT_TRUE(x.sign == y.sign && x.biased_exponent == y.biased_exponent && x.significand == y.significand)
      << what << " " << std::hexfloat << a << ", " << b << ": MPFR " << want.value << " unit " << got.value;
  ASSERT_EQ(want.status, got.status & (x87::invalid_flag | x87::zero_divide_flag | x87::overflow_flag |
                                       x87::underflow_flag | x87::inexact_flag))
      << what << " " << std::hexfloat << a << ", " << b;
}

// Operands over the whole domain, with every other one near where the
// reductions change over: x near 1 and near the powers of two, t and f near
// zero and near the table's steps, y of any size.
// Returns the number of evaluations compared.
long long compare_all(std::uint64_t seed, int count) {
  long long evaluations = 0;
  std::mt19937_64 random(seed);
  for (int i = 0; i < count; ++i) {
    // Every fifth significand short: on the table's steps and the powers of two.
    std::uint64_t s = random() | extended_integer_bit;
    if (i % 5 == 0) s &= ~std::uint64_t{0} << (random() % 64);
    const int near = static_cast<int>(random() % 4);
    // y: mostly ln 2 as the calculator passes it, else anything finite.
    const Extended y = near == 0 ? fields(random() % 2 != 0, 1 + static_cast<int>(random() % 0x7ffd), random() | extended_integer_bit)
                                 : sw::ln2();
    Extended x;
    if (near == 1) {
      x = fields(false, 0x3fff - static_cast<int>(random() % 2), (random() % 2 != 0 ? extended_integer_bit : ~std::uint64_t{0}) ^ (random() >> (8 + random() % 56)));
    } else {
      x = fields(false, 1 + static_cast<int>(random() % 0x7ffd), s);
    }
    if (extended_order(x, 1_ext) != Comparison::equal) {
      expect_same(reference_y_log2_x(y, x), sw::y_log2_x(y, x), "y log2 x", y, x);
      ++evaluations;
    }
    const Extended t = fields(random() % 2 != 0, 0x3fff - 2 - static_cast<int>(random() % (near == 2 ? 80 : 12)), s);
    expect_same(reference_y_log2_1p(y, t), sw::y_log2_1p(y, t), "y log2(1 + t)", y, t);
    const Extended f = fields(random() % 2 != 0, 0x3fff - 1 - static_cast<int>(random() % (near == 3 ? 100 : 10)), s);
    expect_same(reference_exp2_minus_1(f), sw::exp2_minus_1(f), "2^f - 1", f, 0_ext);
    evaluations += 2;
    if (testing::Test::HasFatalFailure()) break;
  }
  return evaluations;
}

TEST(UnitReference, LogarithmAndPowerOfTwoAreCorrectlyRounded) {
  sw::reset_wide_evaluations();
  const long long evaluations = compare_all(20261225, rounds());
  // The 256-bit evaluation is for values within 2^-103 of a midpoint.
  const auto wide = static_cast<long long>(sw::wide_evaluations());
  EXPECT_LE(wide * 100000, evaluations) << wide << " of " << evaluations;
  std::printf("256-bit evaluations: %lld of %lld\n", wide, evaluations);
}

TEST(UnitReference, TheWideEvaluationAloneIsCorrectlyRounded) {
  sw::set_narrow_evaluation(false);
  compare_all(19700101, rounds() / 10);
  sw::set_narrow_evaluation(true);
}

// The sweep's decimal logarithm and power of ten (runtime/decimal_logarithm.h),
// which flag nothing: the correctly rounded value over the frequencies a
// sweep can have and beyond, and the powers over the logarithms of those.
TEST(UnitReference, DecimalLogarithmAndPowerOfTenAreCorrectlyRounded) {
  std::mt19937_64 random(20261226);
  const auto same = [](Extended want, Extended got) {
    const ExtendedBits x = extended_bits(want);
    const ExtendedBits y = extended_bits(got);
    return x.sign == y.sign && x.biased_exponent == y.biased_exponent && x.significand == y.significand;
  };
  for (int i = 0; i < rounds() / 4; ++i) {
    // x from 2^-200 to 2^200, every fourth one within a few units of 1.
    const Extended x = i % 4 == 0 ? fields(false, 0x3fff - static_cast<int>(random() % 2),
                                           (i % 8 == 0 ? extended_integer_bit : ~std::uint64_t{0}) ^ (random() % 1024))
                                  : fields(false, 0x3fff - 200 + static_cast<int>(random() % 400), random() | extended_integer_bit);
    MPFR_DECL_INIT(u, extended_precision);
    load(u, x);
    const Extended log_want = reference(2, [&](mpfr_t w) { mpfr_log10(w, u, MPFR_RNDN); }).value;
    if (extended_order(x, 1_ext) != Comparison::equal) {
      ASSERT_TRUE(same(log_want, decimal_logarithm(x))) << "log10 " << x;
    }
    // y with |y| below 2^9: 10^y from 10^-512 to 10^512.
    const Extended y = fields(random() % 2 != 0, 0x3fff - 60 + static_cast<int>(random() % 69), random() | extended_integer_bit);
    load(u, y);
    const Extended power_want = reference(2, [&](mpfr_t w) { mpfr_exp10(w, u, MPFR_RNDN); }).value;
    ASSERT_TRUE(same(power_want, decimal_power(y))) << "10^" << y;
  }
  // Exact cases: log10 of powers of ten, 10 to a whole power.
  Extended ten_to_k = 1_ext;  // exact up to 10^27
  for (int k = 0; k <= 27; ++k, ten_to_k = extended_product(ten_to_k, 10_ext)) {
    ASSERT_TRUE(same(decimal_power(extended_from_integer(k)), ten_to_k)) << k;
    ASSERT_TRUE(same(decimal_logarithm(ten_to_k), extended_from_integer(k))) << k;
  }
}

}  // namespace
}  // namespace kelvo
