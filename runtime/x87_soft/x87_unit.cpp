// The software unit on MPFR: each operation runs at a 64-bit precision inside
// the 80-bit exponent range, then mpfr_subnormalize gives denormal results
// their shorter significand with one correct rounding. NaN operands never
// reach MPFR (it keeps no payloads): the x87 rules for them are applied here.
// The transcendental steps are correctly rounded: evaluated at a growing
// precision until the error bound cannot change the rounding (their values
// are irrational, so the growth ends).
#include "runtime/x87_soft/x87_unit.h"

#include <mpfr.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace kelvo::x87 {
inline namespace software {
namespace {

constexpr mpfr_prec_t extended_precision = 64;
// MPFR's significand lies in [0.5, 1): the largest 80-bit value is below
// 2^16384, the smallest denormal is 2^-16445 = 0.5 * 2^-16444.
constexpr mpfr_exp_t extended_emin = -16444;
constexpr mpfr_exp_t extended_emax = 16384;
constexpr mpfr_exp_t extended_normal_emin = -16381;  // 2^-16382 = 0.5 * 2^-16381
constexpr mpfr_exp_t single_emin = -148;
constexpr mpfr_exp_t single_emax = 128;
constexpr mpfr_exp_t single_normal_emin = -125;
constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;

// Every call sets the range it needs, so no other user of the library can
// leave a different one behind.
void use_range(mpfr_exp_t emin, mpfr_exp_t emax) {
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
}

enum class Kind { number, infinity, quiet_nan, signalling_nan, unsupported };

Kind kind_of(const ExtendedBits& b) {
  const bool integer_bit = (b.significand & extended_integer_bit) != 0;
  if (b.biased_exponent == extended_all_ones_exponent) {
    if (!integer_bit) return Kind::unsupported;  // pseudo-infinity or pseudo-NaN
    if ((b.significand & ~extended_integer_bit) == 0) return Kind::infinity;
    return (b.significand & quiet_bit) != 0 ? Kind::quiet_nan : Kind::signalling_nan;
  }
  // An unnormal; a pseudo-denormal (exponent field 0, integer bit set) is a number.
  if (b.biased_exponent != 0 && !integer_bit) return Kind::unsupported;
  return Kind::number;
}

bool is_nan(Kind k) { return k == Kind::quiet_nan || k == Kind::signalling_nan; }

Extended indefinite() {
  return from_extended_bits({true, extended_all_ones_exponent, extended_integer_bit | quiet_bit});
}

Extended quieted(ExtendedBits b) {
  b.significand |= quiet_bit;
  return from_extended_bits(b);
}

struct Operand {
  Extended value;
  ExtendedBits bits;
  Kind kind;
};

Operand operand(Extended x) {
  const ExtendedBits b = extended_bits(x);
  return {x, b, kind_of(b)};
}

// The NaN result of an operation with a NaN or unsupported operand, and the
// invalid flag when one operand signals or is no number at all.
UnitResult<Extended> nan_operands(const Operand& a, const Operand* b) {
  const bool unsupported = a.kind == Kind::unsupported || (b != nullptr && b->kind == Kind::unsupported);
  if (unsupported) return {indefinite(), invalid_flag};
  const bool signals = a.kind == Kind::signalling_nan || (b != nullptr && b->kind == Kind::signalling_nan);
  const std::uint16_t status = signals ? invalid_flag : 0;
  if (b == nullptr || !is_nan(b->kind)) return {quieted(a.bits), status};
  if (!is_nan(a.kind)) return {quieted(b->bits), status};
  if (a.kind != b->kind) return {quieted(a.kind == Kind::quiet_nan ? a.bits : b->bits), status};
  const std::uint64_t fa = a.bits.significand & ~quiet_bit;
  const std::uint64_t fb = b->bits.significand & ~quiet_bit;
  return {quieted(fb > fa ? b->bits : a.bits), status};
}

bool needs_nan_rules(const Operand& a) { return is_nan(a.kind) || a.kind == Kind::unsupported; }

// Exact: the significand's 64 bits fit the precision, the exponent the range.
void load(mpfr_t r, const Operand& x) {
  if (x.kind == Kind::infinity) {
    mpfr_set_inf(r, x.bits.sign ? -1 : 1);
    return;
  }
  if (x.bits.significand == 0) {
    mpfr_set_zero(r, x.bits.sign ? -1 : 1);
    return;
  }
  mpfr_set_uj(r, x.bits.significand, MPFR_RNDN);
  const int exponent = (x.bits.biased_exponent == 0 ? 1 : x.bits.biased_exponent) - extended_exponent_bias - 63;
  mpfr_mul_2si(r, r, exponent, MPFR_RNDN);
  if (x.bits.sign) mpfr_neg(r, r, MPFR_RNDN);
}

// Tiny after rounding: below the least normal once rounded to the full
// precision with an unbounded exponent.
bool tiny(const mpfr_t r, int ternary, mpfr_exp_t normal_emin) {
  if (mpfr_zero_p(r)) return ternary != 0 || mpfr_underflow_p();
  return mpfr_regular_p(r) && mpfr_get_exp(r) < normal_emin;
}

// The flags and the denormal rounding of a result computed with `ternary`
// in the current range; the invalid flag has been dealt with by the caller.
std::uint16_t finish(mpfr_t r, int ternary, mpfr_exp_t normal_emin) {
  std::uint16_t status = 0;
  const bool was_tiny = tiny(r, ternary, normal_emin);
  // A narrowing store computes from a value outside the narrower range, which
  // MPFR does not check by itself.
  ternary = mpfr_check_range(r, ternary, MPFR_RNDN);
  if (mpfr_divby0_p()) status |= zero_divide_flag;
  if (mpfr_overflow_p()) return status | overflow_flag | inexact_flag;
  ternary = mpfr_subnormalize(r, ternary, MPFR_RNDN);
  if (ternary != 0) {
    status |= inexact_flag;
    if (was_tiny) status |= underflow_flag;
  }
  return status;
}

UnitResult<Extended> extended_result(mpfr_t r, int ternary) {
  const std::uint16_t status = finish(r, ternary, extended_normal_emin);
  return {mpfr_get_ld(r, MPFR_RNDN), status};
}

using BinaryOp = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

UnitResult<Extended> binary(BinaryOp op, Extended a, Extended b) {
  const Operand x = operand(a);
  const Operand y = operand(b);
  if (needs_nan_rules(x) || needs_nan_rules(y)) return nan_operands(x, &y);
  use_range(extended_emin, extended_emax);
  MPFR_DECL_INIT(u, extended_precision);
  MPFR_DECL_INIT(v, extended_precision);
  MPFR_DECL_INIT(r, extended_precision);
  load(u, x);
  load(v, y);
  mpfr_clear_flags();
  const int ternary = op(r, u, v, MPFR_RNDN);
  if (mpfr_nanflag_p()) return {indefinite(), invalid_flag};
  return extended_result(r, ternary);
}

UnitResult<Extended> whole(Extended x, mpfr_rnd_t mode) {
  const Operand a = operand(x);
  if (needs_nan_rules(a)) return nan_operands(a, nullptr);
  if (a.kind == Kind::infinity) return {x, 0};
  use_range(extended_emin, extended_emax);
  MPFR_DECL_INIT(u, extended_precision);
  MPFR_DECL_INIT(r, extended_precision);
  load(u, a);
  const int ternary = mpfr_rint(r, u, mode);
  return {mpfr_get_ld(r, MPFR_RNDN), static_cast<std::uint16_t>(ternary != 0 ? inexact_flag : 0)};
}

// The integer of x rounded by `mode`, or the unit's "integer indefinite" (the
// most negative value) with the invalid flag outside [lowest, highest].
template <typename Int>
UnitResult<Int> to_integer(Extended x, mpfr_rnd_t mode) {
  constexpr Int indefinite_int = std::numeric_limits<Int>::min();
  const Operand a = operand(x);
  if (a.kind != Kind::number) return {indefinite_int, invalid_flag};
  use_range(extended_emin, extended_emax);
  MPFR_DECL_INIT(u, extended_precision);
  MPFR_DECL_INIT(r, extended_precision);
  load(u, a);
  const int ternary = mpfr_rint(r, u, mode);
  if (mpfr_cmp_si(r, std::numeric_limits<Int>::min()) < 0 || mpfr_cmp_si(r, std::numeric_limits<Int>::max()) > 0)
    return {indefinite_int, invalid_flag};
  return {static_cast<Int>(mpfr_get_si(r, MPFR_RNDN)), static_cast<std::uint16_t>(ternary != 0 ? inexact_flag : 0)};
}

// Rounds an irrational value to the 80-bit format by Ziv's strategy:
// evaluate(w) approximates it at w's precision p within 2^(EXP(w) - p +
// lost_bits); the precision grows until that error cannot change the 64-bit
// rounding. Inexact however the approximation falls.
template <typename Evaluate>
UnitResult<Extended> irrational_result(int lost_bits, Evaluate evaluate) {
  use_range(extended_emin, extended_emax);
  constexpr mpfr_prec_t first_precision = 96;
  constexpr mpfr_prec_t last_precision = 8192;  // far beyond any real need
  mpfr_t w;
  mpfr_init2(w, first_precision);
  for (mpfr_prec_t p = first_precision;; p *= 2) {
    mpfr_set_prec(w, p);
    evaluate(w);
    if (p >= last_precision ||
        mpfr_can_round(w, p - lost_bits, MPFR_RNDN, MPFR_RNDZ, extended_precision + 1) != 0)
      break;
  }
  MPFR_DECL_INIT(r, extended_precision);
  mpfr_clear_flags();
  int ternary = mpfr_set(r, w, MPFR_RNDN);
  mpfr_clear(w);
  if (ternary == 0) ternary = 1;  // w itself is not the exact value
  return extended_result(r, ternary);
}

}  // namespace

UnitResult<Extended> add(Extended a, Extended b) { return binary(mpfr_add, a, b); }
UnitResult<Extended> subtract(Extended a, Extended b) { return binary(mpfr_sub, a, b); }
UnitResult<Extended> multiply(Extended a, Extended b) { return binary(mpfr_mul, a, b); }
UnitResult<Extended> divide(Extended a, Extended b) { return binary(mpfr_div, a, b); }

// fchs flips the sign of anything, NaNs included, and flags nothing.
UnitResult<Extended> negate(Extended a) {
  ExtendedBits b = extended_bits(a);
  b.sign = !b.sign;
  return {from_extended_bits(b), 0};
}

std::uint16_t compare(Extended a, Extended b) {
  const Operand x = operand(a);
  const Operand y = operand(b);
  if (x.kind == Kind::unsupported || y.kind == Kind::unsupported || is_nan(x.kind) || is_nan(y.kind))
    return invalid_flag | c0_flag | c2_flag | c3_flag;
  // Ordered values of the 80-bit grid: the plain comparison is exact.
  if (a < b) return c0_flag;
  if (a == b) return c3_flag;
  return 0;
}

UnitResult<float> store_single(Extended x) {
  const Operand a = operand(x);
  if (a.kind == Kind::unsupported) return {-std::numeric_limits<float>::quiet_NaN(), invalid_flag};
  if (is_nan(a.kind)) {
    const std::uint16_t status = a.kind == Kind::signalling_nan ? invalid_flag : 0;
    // The top 23 fraction bits, quieted.
    const auto fraction = static_cast<std::uint32_t>((a.bits.significand >> 40) & 0x7fffff) | 0x400000u;
    const std::uint32_t bits = (a.bits.sign ? 0x80000000u : 0u) | 0x7f800000u | fraction;
    float f;
    static_assert(sizeof f == sizeof bits);
    std::memcpy(&f, &bits, sizeof f);
    return {f, status};
  }
  if (a.kind == Kind::infinity) return {a.bits.sign ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity(), 0};
  use_range(extended_emin, extended_emax);
  MPFR_DECL_INIT(u, extended_precision);
  load(u, a);
  use_range(single_emin, single_emax);
  MPFR_DECL_INIT(r, 24);
  mpfr_clear_flags();
  const int ternary = mpfr_set(r, u, MPFR_RNDN);
  const std::uint16_t status = finish(r, ternary, single_normal_emin);
  const float value = mpfr_get_flt(r, MPFR_RNDN);
  use_range(extended_emin, extended_emax);
  return {value, status};
}

UnitResult<std::int16_t> store_int16(Extended x) { return to_integer<std::int16_t>(x, MPFR_RNDN); }
UnitResult<std::int32_t> truncate_int32(Extended x) { return to_integer<std::int32_t>(x, MPFR_RNDZ); }
UnitResult<Extended> round_to_whole(Extended x) { return whole(x, MPFR_RNDN); }
UnitResult<Extended> round_down_to_whole(Extended x) { return whole(x, MPFR_RNDD); }

UnitResult<Extended> square_root(Extended x) {
  const Operand a = operand(x);
  if (needs_nan_rules(a)) return nan_operands(a, nullptr);
  if (a.bits.sign && !(a.kind == Kind::number && a.bits.significand == 0)) return {indefinite(), invalid_flag};
  use_range(extended_emin, extended_emax);
  MPFR_DECL_INIT(u, extended_precision);
  MPFR_DECL_INIT(r, extended_precision);
  load(u, a);
  mpfr_clear_flags();
  const int ternary = mpfr_sqrt(r, u, MPFR_RNDN);
  return extended_result(r, ternary);
}

// ln 2 and log2 e rounded to nearest to 64 bits.
Extended ln2() { return 0xb.17217f7d1cf79acp-4L; }
Extended log2e() { return 0xb.8aa3b295c17f0bcp-3L; }

UnitResult<Extended> y_log2_x(Extended y, Extended x) {
  const Operand b = operand(y);
  const Operand a = operand(x);
  if (needs_nan_rules(a) || needs_nan_rules(b)) return nan_operands(a, &b);
  if (a.kind != Kind::number || b.kind != Kind::number || a.bits.sign || a.bits.significand == 0)
    return {indefinite(), invalid_flag};  // outside the domain the calculator uses
  // A zero result is exact; the instruction flags every other one inexact.
  if (x == 1 || b.bits.significand == 0) return {b.bits.sign != (x < 1) ? -0.0L : 0.0L, 0};
  use_range(extended_emin, extended_emax);
  MPFR_DECL_INIT(u, extended_precision);
  MPFR_DECL_INIT(v, extended_precision);
  load(u, a);
  load(v, b);
  if (mpfr_cmp_ui_2exp(u, 1, mpfr_get_exp(u) - 1) == 0) {
    // A power of 2: log2 x is a whole number and y times it one rounding.
    MPFR_DECL_INIT(r, extended_precision);
    mpfr_clear_flags();
    const int ternary = mpfr_mul_si(r, v, static_cast<long>(mpfr_get_exp(u) - 1), MPFR_RNDN);
    const UnitResult<Extended> result = extended_result(r, ternary);
    return {result.value, static_cast<std::uint16_t>(result.status | inexact_flag)};
  }
  // Two roundings at the working precision: within 2^(EXP - p + 1).
  return irrational_result(2, [&](mpfr_t w) {
    mpfr_log2(w, u, MPFR_RNDN);
    mpfr_mul(w, w, v, MPFR_RNDN);
  });
}

UnitResult<Extended> y_log2_1p(Extended y, Extended t) {
  const Operand b = operand(y);
  const Operand a = operand(t);
  if (needs_nan_rules(a) || needs_nan_rules(b)) return nan_operands(a, &b);
  if (a.kind != Kind::number || b.kind != Kind::number) return {indefinite(), invalid_flag};
  if (a.bits.significand == 0 || b.bits.significand == 0) {
    return {a.bits.sign != b.bits.sign ? -0.0L : 0.0L, 0};
  }
  use_range(extended_emin, extended_emax);
  MPFR_DECL_INIT(u, extended_precision);
  MPFR_DECL_INIT(v, extended_precision);
  load(u, a);
  load(v, b);
  // Four roundings at the working precision: within 2^(EXP - p + 2).
  return irrational_result(4, [&](mpfr_t w) {
    mpfr_t l;
    mpfr_init2(l, mpfr_get_prec(w));
    mpfr_log1p(w, u, MPFR_RNDN);
    mpfr_const_log2(l, MPFR_RNDN);
    mpfr_div(w, w, l, MPFR_RNDN);
    mpfr_mul(w, w, v, MPFR_RNDN);
    mpfr_clear(l);
  });
}

UnitResult<Extended> exp2_minus_1(Extended x) {
  const Operand a = operand(x);
  if (needs_nan_rules(a)) return nan_operands(a, nullptr);
  if (a.kind != Kind::number) return {indefinite(), invalid_flag};
  if (a.bits.significand == 0) return {x, 0};
  if (x == 1 || x == -1) return {x == 1 ? 1.0L : -0.5L, inexact_flag};  // flagged all the same
  use_range(extended_emin, extended_emax);
  MPFR_DECL_INIT(u, extended_precision);
  load(u, a);
  // expm1(x ln 2) keeps the relative accuracy for the smallest x as well; its
  // condition is below 1.5 for |x ln 2| <= ln 2, so with the three roundings
  // the error stays within 2^(EXP - p + 2).
  return irrational_result(4, [&](mpfr_t w) {
    mpfr_const_log2(w, MPFR_RNDN);
    mpfr_mul(w, w, u, MPFR_RNDN);
    mpfr_expm1(w, w, MPFR_RNDN);
  });
}

UnitResult<Extended> scale(Extended x, Extended n) {
  const Operand a = operand(x);
  const Operand b = operand(n);
  if (needs_nan_rules(a) || needs_nan_rules(b)) return nan_operands(a, &b);
  if (b.kind != Kind::number) return {indefinite(), invalid_flag};  // the calculator scales by whole numbers
  if (a.kind == Kind::infinity || a.bits.significand == 0) return {x, 0};
  // Beyond 2^20 either way every finite value overflows or vanishes already.
  constexpr Extended limit = 0x1p20L;
  const Extended whole_n = std::trunc(n);
  const long k = static_cast<long>(whole_n > limit ? limit : whole_n < -limit ? -limit : whole_n);
  use_range(extended_emin, extended_emax);
  MPFR_DECL_INIT(u, extended_precision);
  MPFR_DECL_INIT(r, extended_precision);
  load(u, a);
  mpfr_clear_flags();
  const int ternary = mpfr_mul_2si(r, u, k, MPFR_RNDN);
  return extended_result(r, ternary);
}

}  // namespace software
}  // namespace kelvo::x87
