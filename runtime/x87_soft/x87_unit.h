// The unit in software, for processors without one (and for checking it
// against the hardware on x86-64): every operation rounds to the 80-bit
// format (64-bit significand, the 80-bit exponent range with its denormals),
// to nearest, ties to even, and reports the flags the x87 instructions would.
// Its values are Extended, the record of runtime/x87_soft/extended_type.h.
//
// The x87 habits it copies: tininess is judged after rounding (arithmetic and
// Single stores); of two NaN operands a quiet one wins over a signalling one,
// otherwise the larger significand; an invalid operation gives the negative
// "real indefinite" NaN; the denormal-operand flag is not emulated, as nothing
// reads it. The logarithm and 2^x - 1 are correctly rounded, where the
// hardware is within one unit in the last place: no stored Single of the
// calculator differs for it. Everything is integer code: no step depends on
// the host's floating-point arithmetic or its long double.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/extended.h"
#include "runtime/x87_vocabulary.h"

namespace kelvo::x87 {
inline namespace software {

inline constexpr std::string_view unit_name = "a software 80-bit unit";
inline constexpr bool status_is_sticky = false;  // every status belongs to one call

UnitResult<Extended> add(Extended a, Extended b);
UnitResult<Extended> subtract(Extended a, Extended b);  // a - b
UnitResult<Extended> multiply(Extended a, Extended b);
UnitResult<Extended> divide(Extended a, Extended b);  // a / b
UnitResult<Extended> negate(Extended a);

// Invalid for every NaN, quiet ones included. Condition codes: a > b none;
// a < b C0; a = b C3; unordered C0, C2 and C3.
std::uint16_t compare(Extended a, Extended b);

UnitResult<float> store_single(Extended x);
UnitResult<double> store_double(Extended x);
UnitResult<std::int16_t> store_int16(Extended x);     // to nearest
UnitResult<std::int32_t> truncate_int32(Extended x);  // toward 0
UnitResult<Extended> round_to_whole(Extended x);      // to nearest
UnitResult<Extended> round_down_to_whole(Extended x);
UnitResult<Extended> square_root(Extended x);

Extended ln2();
Extended log2e();

UnitResult<Extended> y_log2_x(Extended y, Extended x);   // x > 0
UnitResult<Extended> y_log2_1p(Extended y, Extended t);  // |t| < 1 - sqrt(2)/2
UnitResult<Extended> exp2_minus_1(Extended x);           // -1 <= x <= 1
UnitResult<Extended> scale(Extended x, Extended n);      // x * 2^trunc(n)

// How often the logarithm and 2^x - 1 needed their 256-bit evaluation (the
// 128-bit one left the rounding open), and a switch that skips the 128-bit
// one so that the other can be checked: for the tests.
std::uint64_t wide_evaluations();
void reset_wide_evaluations();
void set_narrow_evaluation(bool on);

// Steps whose flags nobody reads (the hardware's compiled operations).
inline Extended add_unflagged(Extended a, Extended b) { return add(a, b).value; }
inline Extended multiply_unflagged(Extended a, Extended b) { return multiply(a, b).value; }
inline Extended divide_unflagged(Extended a, Extended b) { return divide(a, b).value; }
inline Extended round_to_whole_unflagged(Extended x) { return round_to_whole(x).value; }
inline std::uint16_t compare_unflagged(Extended a, Extended b) { return compare(a, b); }
inline float store_single_unflagged(Extended x) { return store_single(x).value; }
inline double store_double_unflagged(Extended x) { return store_double(x).value; }

// The forms for a computation checked once: each call's status is its own,
// so kept gathers them, as the hardware's sticky flags do; sticky_status then
// tells what every step since the start raised.
template <typename T>
inline T kept_value(UnitResult<T> r, std::uint16_t& kept) {
  kept = static_cast<std::uint16_t>(kept | r.status);
  return r.value;
}
inline Extended add_sticky(Extended a, Extended b, std::uint16_t& kept) { return kept_value(add(a, b), kept); }
inline Extended subtract_sticky(Extended a, Extended b, std::uint16_t& kept) {
  return kept_value(subtract(a, b), kept);
}
inline Extended multiply_sticky(Extended a, Extended b, std::uint16_t& kept) {
  return kept_value(multiply(a, b), kept);
}
inline Extended divide_sticky(Extended a, Extended b, std::uint16_t& kept) { return kept_value(divide(a, b), kept); }
inline std::uint16_t compare_sticky(Extended a, Extended b, std::uint16_t& kept) {
  const std::uint16_t status = compare(a, b);
  kept = static_cast<std::uint16_t>(kept | status);
  return static_cast<std::uint16_t>(status & (c0_flag | c2_flag | c3_flag));
}
inline float store_single_sticky(Extended x, std::uint16_t& kept) { return kept_value(store_single(x), kept); }
inline Extended y_log2_x_sticky(Extended y, Extended x, std::uint16_t& kept) {
  return kept_value(y_log2_x(y, x), kept);
}
inline Extended y_log2_1p_sticky(Extended y, Extended t, std::uint16_t& kept) {
  return kept_value(y_log2_1p(y, t), kept);
}
inline Extended square_root_sticky(Extended x, std::uint16_t& kept) { return kept_value(square_root(x), kept); }
inline std::int32_t truncate_int32_sticky(Extended x, std::uint16_t& kept) {
  return kept_value(truncate_int32(x), kept);
}
inline std::uint16_t sticky_status(std::uint16_t kept) { return kept; }

// The software unit keeps no state between calls: no sticky flags, and the
// rounding of each operation is fixed by the operation.
inline std::uint16_t status_word() { return 0; }
inline void clear_flags() {}
inline void set_control_word(std::uint16_t /*word*/) {}
inline void initialise() {}
inline void wait() {}

}  // namespace software
}  // namespace kelvo::x87
