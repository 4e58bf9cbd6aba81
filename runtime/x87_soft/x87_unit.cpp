// The software unit in integer code: every operand is taken apart into its
// sign, exponent and 64-bit significand, the exact result (or enough of it,
// with a sticky bit for the rest) is formed in 128-bit integers, and one
// rounding routine gives it the target's precision and range, denormals
// included. No step depends on the host's floating-point arithmetic, so the
// values and flags are the same on every processor.
//
// The logarithm and 2^x - 1 still run on MPFR: each is evaluated at a growing
// precision until the error bound cannot change the rounding (their values
// are irrational, so the growth ends).
#include "runtime/x87_soft/x87_unit.h"

#include <mpfr.h>

#include <bit>
#include <cstring>
#include <limits>
#include <mutex>

#include "runtime/x87_soft/wide.h"

namespace kelvo::x87 {
inline namespace software {
namespace {

using wide::U128;

constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 62;
constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;

enum class Kind { zero, number, infinity, quiet_nan, signalling_nan, unsupported };

Kind kind_of(const ExtendedBits& b) {
  const bool integer_bit = (b.significand & extended_integer_bit) != 0;
  if (b.biased_exponent == extended_all_ones_exponent) {
    if (!integer_bit) return Kind::unsupported;  // pseudo-infinity or pseudo-NaN
    if ((b.significand & ~extended_integer_bit) == 0) return Kind::infinity;
    return (b.significand & quiet_bit) != 0 ? Kind::quiet_nan : Kind::signalling_nan;
  }
  // An unnormal; a pseudo-denormal (exponent field 0, integer bit set) is a number.
  if (b.biased_exponent != 0 && !integer_bit) return Kind::unsupported;
  return b.significand == 0 ? Kind::zero : Kind::number;
}

bool is_nan(Kind k) { return k == Kind::quiet_nan || k == Kind::signalling_nan; }
bool needs_nan_rules(Kind k) { return is_nan(k) || k == Kind::unsupported; }

// An operand taken apart. For a number the significand is normalised (bit 63
// set) and the value is significand * 2^(exponent - 63); denormals and
// pseudo-denormals get an exponent below the normal range.
struct Operand {
  ExtendedBits bits;
  Kind kind;
  bool sign;
  int exponent;
  std::uint64_t significand;
};

Operand operand(Extended x) {
  const ExtendedBits b = extended_bits(x);
  Operand a{b, kind_of(b), b.sign, 0, b.significand};
  if (a.kind == Kind::number) {
    const int shift = std::countl_zero(b.significand);
    a.significand = b.significand << shift;
    a.exponent = (b.biased_exponent == 0 ? 1 : b.biased_exponent) - extended_exponent_bias - shift;
  }
  return a;
}

Extended indefinite() {
  return from_extended_bits({true, extended_all_ones_exponent, extended_integer_bit | quiet_bit});
}

Extended infinity(bool sign) { return from_extended_bits({sign, extended_all_ones_exponent, extended_integer_bit}); }
Extended zero(bool sign) { return from_extended_bits({sign, 0, 0}); }

Extended quieted(ExtendedBits b) {
  b.significand |= quiet_bit;
  return from_extended_bits(b);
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

// A rounded result before it is packed: significand holds `precision` bits
// at most; normal says whether its top bit is set (the value is then
// significand * 2^(exponent - precision + 1)), otherwise it is a denormal of
// the format (or zero) at the least exponent.
struct Rounded {
  std::uint64_t significand;
  int exponent;
  bool overflow;
  std::uint16_t status;
};

// Rounds m * 2^(exponent - 127) (m normalised: bit 127 set; a sticky bit in
// bit 0 stands for anything below) to nearest, ties to even, to `precision`
// bits in a format whose normal exponents run from min_exponent to
// max_exponent. Tininess is judged after rounding: a value below the least
// normal that rounds up to it at the full precision is not tiny.
template <int precision, int min_exponent, int max_exponent>
Rounded round_to_format(int exponent, U128 m) {
  static_assert(precision <= 64);
  int shift = 64 - precision;  // of the high half
  bool tiny = false;
  if (exponent < min_exponent) {
    tiny = true;
    if (exponent == min_exponent - 1) {
      const std::uint64_t all_ones = ~std::uint64_t{0} >> (64 - precision);
      const U128 full = wide::shift_right_sticky(m, shift);
      if (full.high == all_ones && (full.low & top_bit) != 0) tiny = false;
    }
    shift += min_exponent - exponent;
  }
  const U128 r = wide::shift_right_sticky(m, shift);
  std::uint64_t kept = r.high;
  const bool half = (r.low & top_bit) != 0;
  const bool rest = (r.low << 1) != 0;
  const bool inexact = half || rest;
  bool carried = false;  // all ones rounded up: the next power of two
  if (half && (rest || (kept & 1) != 0)) {
    ++kept;
    carried = precision == 64 ? kept == 0 : (kept >> (precision % 64)) != 0;
  }
  if (exponent < min_exponent) exponent = min_exponent;
  if (carried) {
    kept = std::uint64_t{1} << (precision - 1);
    ++exponent;
  }
  std::uint16_t status = inexact ? inexact_flag : 0;
  if (tiny && inexact) status |= underflow_flag;
  if (exponent > max_exponent) return {0, exponent, true, overflow_flag | inexact_flag};
  return {kept, exponent, false, status};
}

UnitResult<Extended> extended_result(bool sign, int exponent, U128 m) {
  const Rounded r = round_to_format<64, 1 - extended_exponent_bias, extended_exponent_bias>(exponent, m);
  if (r.overflow) return {infinity(sign), r.status};
  if (r.significand == 0) return {zero(sign), r.status};
  const bool normal = (r.significand & top_bit) != 0;
  const auto biased = static_cast<std::uint16_t>(normal ? r.exponent + extended_exponent_bias : 0);
  return {from_extended_bits({sign, biased, r.significand}), r.status};
}

// The value of an operand (a number) again, in the canonical encoding.
UnitResult<Extended> exact(bool sign, int exponent, std::uint64_t significand) {
  return extended_result(sign, exponent, {significand, 0});
}

U128 widened(std::uint64_t significand) { return {significand, 0}; }

// The sum of two numbers (b's sign already flipped for a subtraction).
UnitResult<Extended> add_numbers(const Operand& x, bool x_sign, const Operand& y, bool y_sign) {
  const Operand* a = &x;
  const Operand* b = &y;
  bool a_sign = x_sign, b_sign = y_sign;
  if (y.exponent > x.exponent || (y.exponent == x.exponent && y.significand > x.significand)) {
    std::swap(a, b);
    std::swap(a_sign, b_sign);
  }
  // Both significands at bit 126 of 128, the smaller one shifted into place:
  // 63 bits below the 64 that stay decide the rounding, and only a shift of
  // two or more (no cancellation beyond one bit) can drop anything.
  const U128 big = {a->significand >> 1, a->significand << 63};
  const U128 small = wide::shift_right_sticky({b->significand >> 1, b->significand << 63}, a->exponent - b->exponent);
  U128 sum;
  if (a_sign == b_sign) {
    sum = wide::add(big, small);
  } else {
    sum = wide::subtract(big, small);
    if (wide::is_zero(sum)) return {zero(false), 0};
  }
  const int lead = wide::leading_zeros(sum);
  return extended_result(a_sign, a->exponent + 1 - lead, wide::shift_left(sum, lead));
}

UnitResult<Extended> sum(Extended a, Extended b, bool subtract) {
  const Operand x = operand(a);
  const Operand y = operand(b);
  if (needs_nan_rules(x.kind) || needs_nan_rules(y.kind)) return nan_operands(x, &y);
  const bool y_sign = y.sign != subtract;
  if (x.kind == Kind::infinity || y.kind == Kind::infinity) {
    if (x.kind == Kind::infinity && y.kind == Kind::infinity && x.sign != y_sign) return {indefinite(), invalid_flag};
    return {infinity(x.kind == Kind::infinity ? x.sign : y_sign), 0};
  }
  if (x.kind == Kind::zero && y.kind == Kind::zero) return {zero(x.sign && y_sign), 0};
  if (x.kind == Kind::zero) return exact(y_sign, y.exponent, y.significand);
  if (y.kind == Kind::zero) return exact(x.sign, x.exponent, x.significand);
  return add_numbers(x, x.sign, y, y_sign);
}

// Where a result is a whole number or an integer, from its magnitude.
struct Whole {
  std::uint64_t magnitude;  // meaningful unless huge
  bool inexact;
  bool huge;  // 2^63 or more: already whole
};

enum class Direction { nearest, down, toward_zero };

Whole whole_magnitude(const Operand& a, Direction direction) {
  if (a.kind == Kind::zero) return {0, false, false};
  if (a.exponent >= 63) return {0, false, true};
  std::uint64_t whole;
  std::uint64_t fraction;  // the dropped bits, the half at bit 63
  if (a.exponent >= 0) {
    const int fraction_bits = 63 - a.exponent;
    whole = a.significand >> fraction_bits;
    fraction = fraction_bits == 0 ? 0 : a.significand << (64 - fraction_bits);
  } else {
    whole = 0;
    fraction = a.exponent == -1 ? a.significand : (a.significand >> 1) | 1;  // below a half: any non-zero value
  }
  bool up = false;
  switch (direction) {
    case Direction::nearest: up = fraction > top_bit || (fraction == top_bit && (whole & 1) != 0); break;
    case Direction::down: up = a.sign && fraction != 0; break;
    case Direction::toward_zero: break;
  }
  return {whole + (up ? 1 : 0), fraction != 0, false};
}

UnitResult<Extended> whole(Extended x, Direction direction) {
  const Operand a = operand(x);
  if (needs_nan_rules(a.kind)) return nan_operands(a, nullptr);
  if (a.kind == Kind::infinity || a.kind == Kind::zero) return {x, 0};
  const Whole w = whole_magnitude(a, direction);
  if (w.huge) return exact(a.sign, a.exponent, a.significand);
  const std::uint16_t status = w.inexact ? inexact_flag : 0;
  if (w.magnitude == 0) return {zero(a.sign), status};
  const int lead = std::countl_zero(w.magnitude);
  return {exact(a.sign, 63 - lead, w.magnitude << lead).value, status};
}

// The integer of x rounded by `direction`, or the unit's "integer indefinite"
// (the most negative value) with the invalid flag outside [lowest, highest].
template <typename Int>
UnitResult<Int> to_integer(Extended x, Direction direction) {
  constexpr Int indefinite_int = std::numeric_limits<Int>::min();
  const Operand a = operand(x);
  if (a.kind != Kind::number && a.kind != Kind::zero) return {indefinite_int, invalid_flag};
  const Whole w = whole_magnitude(a, direction);
  const auto limit = static_cast<std::uint64_t>(std::numeric_limits<Int>::max()) + (a.sign ? 1 : 0);
  if (w.huge || w.magnitude > limit) return {indefinite_int, invalid_flag};
  const auto magnitude = static_cast<std::int64_t>(w.magnitude);
  return {static_cast<Int>(a.sign ? -magnitude : magnitude), static_cast<std::uint16_t>(w.inexact ? inexact_flag : 0)};
}

// floor(sqrt(m)) and m minus its square, digit by digit.
std::uint64_t integer_root(U128 m, U128& remainder) {
  U128 rest{};
  std::uint64_t root = 0;
  for (int i = 0; i < 64; ++i) {
    rest = wide::add(wide::shift_left(rest, 2), {0, m.high >> 62});
    m = wide::shift_left(m, 2);
    const U128 trial = wide::add(wide::shift_left({0, root}, 2), {0, 1});
    root <<= 1;
    if (!wide::less(rest, trial)) {
      rest = wide::subtract(rest, trial);
      root |= 1;
    }
  }
  remainder = rest;
  return root;
}

// The logarithm and 2^x - 1 on MPFR, at a 64-bit precision inside the 80-bit
// exponent range; mpfr_subnormalize gives denormal results their shorter
// significand with one correct rounding.
constexpr mpfr_prec_t extended_precision = 64;
// MPFR's significand lies in [0.5, 1): the largest 80-bit value is below
// 2^16384, the smallest denormal is 2^-16445 = 0.5 * 2^-16444.
constexpr mpfr_exp_t extended_emin = -16444;
constexpr mpfr_exp_t extended_emax = 16384;
constexpr mpfr_exp_t extended_normal_emin = -16381;  // 2^-16382 = 0.5 * 2^-16381

// Every call sets the range it needs, so no other user of the library can
// leave a different one behind. The library keeps that range, its flags and
// its cached constants per thread only when it was built with thread-local
// storage; without it the workers of a sweep would share them, so there each
// call takes the library for itself until it has read its result.
class LibraryInRange {
 public:
  LibraryInRange() {
    static const bool per_thread = mpfr_buildopt_tls_p() != 0;
    static std::mutex shared;
    if (!per_thread) hold_ = std::unique_lock<std::mutex>(shared);
    mpfr_set_emin(extended_emin);
    mpfr_set_emax(extended_emax);
  }

 private:
  std::unique_lock<std::mutex> hold_;
};

// Exact: the significand's 64 bits fit the precision, the exponent the range.
void mpfr_load(mpfr_t r, const Operand& x) {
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

UnitResult<Extended> mpfr_result(mpfr_t r, int ternary) {
  const std::uint16_t status = finish(r, ternary, extended_normal_emin);
  return {mpfr_get_ld(r, MPFR_RNDN), status};
}

// Rounds an irrational value to the 80-bit format by Ziv's strategy:
// evaluate(w) approximates it at w's precision p within 2^(EXP(w) - p +
// lost_bits); the precision grows until that error cannot change the 64-bit
// rounding. Inexact however the approximation falls. The caller holds the
// library in range.
template <typename Evaluate>
UnitResult<Extended> irrational_result(int lost_bits, Evaluate evaluate) {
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
  return mpfr_result(r, ternary);
}

}  // namespace

UnitResult<Extended> add(Extended a, Extended b) { return sum(a, b, false); }
UnitResult<Extended> subtract(Extended a, Extended b) { return sum(a, b, true); }

UnitResult<Extended> multiply(Extended a, Extended b) {
  const Operand x = operand(a);
  const Operand y = operand(b);
  if (needs_nan_rules(x.kind) || needs_nan_rules(y.kind)) return nan_operands(x, &y);
  const bool sign = x.sign != y.sign;
  if (x.kind == Kind::infinity || y.kind == Kind::infinity) {
    if (x.kind == Kind::zero || y.kind == Kind::zero) return {indefinite(), invalid_flag};
    return {infinity(sign), 0};
  }
  if (x.kind == Kind::zero || y.kind == Kind::zero) return {zero(sign), 0};
  const U128 product = wide::multiply(x.significand, y.significand);
  const int lead = wide::leading_zeros(product);  // 0 or 1
  return extended_result(sign, x.exponent + y.exponent + 1 - lead, wide::shift_left(product, lead));
}

UnitResult<Extended> divide(Extended a, Extended b) {
  const Operand x = operand(a);
  const Operand y = operand(b);
  if (needs_nan_rules(x.kind) || needs_nan_rules(y.kind)) return nan_operands(x, &y);
  const bool sign = x.sign != y.sign;
  if (x.kind == Kind::infinity) {
    if (y.kind == Kind::infinity) return {indefinite(), invalid_flag};
    return {infinity(sign), 0};
  }
  if (y.kind == Kind::infinity) return {zero(sign), 0};
  if (y.kind == Kind::zero) {
    if (x.kind == Kind::zero) return {indefinite(), invalid_flag};
    return {infinity(sign), zero_divide_flag};
  }
  if (x.kind == Kind::zero) return {zero(sign), 0};
  // 128 bits of the quotient of the significands and whether a remainder is left.
  std::uint64_t r1 = 0;
  std::uint64_t r2 = 0;
  if (x.significand >= y.significand) {
    const std::uint64_t q1 = wide::divide(x.significand - y.significand, 0, y.significand, r1);
    const std::uint64_t q2 = wide::divide(r1, 0, y.significand, r2);
    const std::uint64_t sticky = (q2 & 1) | (r2 != 0 ? 1 : 0);
    return extended_result(sign, x.exponent - y.exponent, {top_bit | (q1 >> 1), (q1 << 63) | (q2 >> 1) | sticky});
  }
  const std::uint64_t q1 = wide::divide(x.significand, 0, y.significand, r1);
  const std::uint64_t q2 = wide::divide(r1, 0, y.significand, r2);
  return extended_result(sign, x.exponent - y.exponent - 1, {q1, q2 | (r2 != 0 ? 1 : 0)});
}

// fchs flips the sign of anything, NaNs included, and flags nothing.
UnitResult<Extended> negate(Extended a) {
  ExtendedBits b = extended_bits(a);
  b.sign = !b.sign;
  return {from_extended_bits(b), 0};
}

std::uint16_t compare(Extended a, Extended b) {
  const Operand x = operand(a);
  const Operand y = operand(b);
  if (needs_nan_rules(x.kind) || needs_nan_rules(y.kind)) return invalid_flag | c0_flag | c2_flag | c3_flag;
  if (x.kind == Kind::zero && y.kind == Kind::zero) return c3_flag;
  // Signed magnitudes in order: the sign, then the exponent (infinity above
  // every number, zero below), then the significand.
  auto rank = [](const Operand& o) {
    if (o.kind == Kind::infinity) return std::numeric_limits<int>::max();
    if (o.kind == Kind::zero) return std::numeric_limits<int>::min();
    return o.exponent;
  };
  const bool x_negative = x.sign && x.kind != Kind::zero;
  const bool y_negative = y.sign && y.kind != Kind::zero;
  if (x_negative != y_negative) return x_negative ? c0_flag : 0;
  int order = 0;  // of the magnitudes
  if (rank(x) != rank(y)) {
    order = rank(x) < rank(y) ? -1 : 1;
  } else if (x.significand != y.significand && x.kind == Kind::number) {
    order = x.significand < y.significand ? -1 : 1;
  }
  if (order == 0) return c3_flag;
  return (order < 0) != x_negative ? c0_flag : 0;
}

UnitResult<float> store_single(Extended x) {
  const Operand a = operand(x);
  std::uint32_t bits = a.sign ? 0x80000000u : 0u;
  std::uint16_t status = 0;
  switch (a.kind) {
    case Kind::unsupported: bits = 0xffc00000u; status = invalid_flag; break;
    case Kind::quiet_nan:
    case Kind::signalling_nan:
      // The top 23 fraction bits, quieted.
      bits |= 0x7fc00000u | static_cast<std::uint32_t>((a.bits.significand >> 40) & 0x7fffff);
      if (a.kind == Kind::signalling_nan) status = invalid_flag;
      break;
    case Kind::infinity: bits |= 0x7f800000u; break;
    case Kind::zero: break;
    case Kind::number: {
      const Rounded r = round_to_format<24, -126, 127>(a.exponent, widened(a.significand));
      status = r.status;
      if (r.overflow) {
        bits |= 0x7f800000u;
      } else {
        // A normal value's leading bit adds the one to its exponent field.
        const std::uint32_t field = (r.significand >> 23) != 0 ? static_cast<std::uint32_t>(r.exponent + 126) : 0;
        bits += (field << 23) + static_cast<std::uint32_t>(r.significand);
      }
      break;
    }
  }
  float f;
  static_assert(sizeof f == sizeof bits);
  std::memcpy(&f, &bits, sizeof f);
  return {f, status};
}

UnitResult<std::int16_t> store_int16(Extended x) { return to_integer<std::int16_t>(x, Direction::nearest); }
UnitResult<std::int32_t> truncate_int32(Extended x) { return to_integer<std::int32_t>(x, Direction::toward_zero); }
UnitResult<Extended> round_to_whole(Extended x) { return whole(x, Direction::nearest); }
UnitResult<Extended> round_down_to_whole(Extended x) { return whole(x, Direction::down); }

UnitResult<Extended> square_root(Extended x) {
  const Operand a = operand(x);
  if (needs_nan_rules(a.kind)) return nan_operands(a, nullptr);
  if (a.kind == Kind::zero) return {x, 0};
  if (a.sign) return {indefinite(), invalid_flag};
  if (a.kind == Kind::infinity) return {x, 0};
  // significand * 2^s with s = 63 or 64, so that exponent - 63 - s is even:
  // the root of a number in [2^126, 2^128) has 64 bits. It is never a tie,
  // and it lies above the half of its last bit when the remainder exceeds it.
  const int s = (a.exponent & 1) != 0 ? 64 : 63;
  U128 remainder;
  const std::uint64_t root = integer_root(wide::shift_left({0, a.significand}, s), remainder);
  const std::uint64_t below = wide::less({0, root}, remainder) ? top_bit | 1 : wide::is_zero(remainder) ? 0 : 1;
  return extended_result(false, (a.exponent - 63 - s) / 2 + 63, {root, below});
}

// ln 2 and log2 e rounded to nearest to 64 bits.
Extended ln2() { return from_extended_bits({false, 0x3ffe, 0xb17217f7d1cf79ac}); }
Extended log2e() { return from_extended_bits({false, 0x3fff, 0xb8aa3b295c17f0bc}); }

UnitResult<Extended> y_log2_x(Extended y, Extended x) {
  const Operand b = operand(y);
  const Operand a = operand(x);
  if (needs_nan_rules(a.kind) || needs_nan_rules(b.kind)) return nan_operands(a, &b);
  if (a.kind != Kind::number || (b.kind != Kind::number && b.kind != Kind::zero) || a.sign)
    return {indefinite(), invalid_flag};  // outside the domain the calculator uses
  // A zero result is exact; the instruction flags every other one inexact.
  const bool x_is_one = a.exponent == 0 && a.significand == top_bit;
  if (x_is_one || b.kind == Kind::zero) return {zero(b.sign != (a.exponent < 0)), 0};
  const LibraryInRange library;
  MPFR_DECL_INIT(u, extended_precision);
  MPFR_DECL_INIT(v, extended_precision);
  mpfr_load(u, a);
  mpfr_load(v, b);
  if (a.significand == top_bit) {
    // A power of 2: log2 x is a whole number and y times it one rounding.
    MPFR_DECL_INIT(r, extended_precision);
    mpfr_clear_flags();
    const int ternary = mpfr_mul_si(r, v, static_cast<long>(a.exponent), MPFR_RNDN);
    const UnitResult<Extended> result = mpfr_result(r, ternary);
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
  if (needs_nan_rules(a.kind) || needs_nan_rules(b.kind)) return nan_operands(a, &b);
  if (a.kind == Kind::infinity || b.kind == Kind::infinity) return {indefinite(), invalid_flag};
  if (a.kind == Kind::zero || b.kind == Kind::zero) return {zero(a.sign != b.sign), 0};
  const LibraryInRange library;
  MPFR_DECL_INIT(u, extended_precision);
  MPFR_DECL_INIT(v, extended_precision);
  mpfr_load(u, a);
  mpfr_load(v, b);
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
  if (needs_nan_rules(a.kind)) return nan_operands(a, nullptr);
  if (a.kind == Kind::infinity) return {indefinite(), invalid_flag};
  if (a.kind == Kind::zero) return {x, 0};
  if (a.exponent == 0 && a.significand == top_bit) {  // 2^1 - 1 and 2^-1 - 1, flagged all the same
    return {from_extended_bits({a.sign, static_cast<std::uint16_t>(a.sign ? 0x3ffe : 0x3fff), top_bit}), inexact_flag};
  }
  const LibraryInRange library;
  MPFR_DECL_INIT(u, extended_precision);
  mpfr_load(u, a);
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
  if (needs_nan_rules(a.kind) || needs_nan_rules(b.kind)) return nan_operands(a, &b);
  if (b.kind == Kind::infinity) return {indefinite(), invalid_flag};  // the calculator scales by whole numbers
  if (a.kind == Kind::infinity || a.kind == Kind::zero) return {x, 0};
  // Beyond 2^20 either way every finite value overflows or vanishes already.
  constexpr std::uint64_t limit = std::uint64_t{1} << 20;
  const Whole w = whole_magnitude(b, Direction::toward_zero);
  const int k = static_cast<int>(w.huge || w.magnitude > limit ? limit : w.magnitude);
  return extended_result(a.sign, a.exponent + (b.sign ? -k : k), widened(a.significand));
}

}  // namespace software
}  // namespace kelvo::x87
