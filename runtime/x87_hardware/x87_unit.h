// The unit as the processor's own instructions, one inline function each, on
// the processor's 80-bit long double (which is Extended on this build), with
// the status word read in the same asm statement as the instruction that may
// raise a flag.
// Deciding what a flag means is arithmetic.cpp's job; this file only runs the
// instruction and reports the status word.
//
// Each such statement clears the flags first, so the status word it reports
// belongs to its own instruction alone and never to plain arithmetic elsewhere
// (the digit generator, the number scanner) whose exceptions do not count.
//
// Why inline asm and not <cfenv>: the compiler is free to move, merge or fold
// plain floating-point expressions across a call to fetestexcept, so the flag
// it tests could belong to a later operation or to none. A volatile asm
// statement is never folded, removed or reordered against another volatile asm,
// and by holding the instruction and its fnstsw in one statement nothing at all
// can come between them. The "memory" clobber keeps ordinary loads and stores
// on their side of it.
//
// Operand rules of the compiler's x87 stack model: "t" is st(0), "u" is st(1);
// an input that the instruction pops must be listed as clobbered. In AT&T
// syntax the popping forms fsubp and fdivp with st(0) = a and st(1) = b
// compute a - b and a / b (the mnemonics are swapped against Intel's).
//
// Control word 0x037F: every exception masked (the flags are tested instead of
// trapping), precision control 64-bit significand, rounding to nearest.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/x87_vocabulary.h"

#if !defined(__x86_64__) && !defined(__i386__)
#error "the hardware unit needs an x87 processor: configure with KELVO_ARITHMETIC=soft"
#endif

namespace kelvo::x87 {
inline namespace hardware {

inline constexpr std::string_view unit_name = "the processor's 80-bit x87 unit";
inline constexpr bool status_is_sticky = true;  // plain code's flags stay until cleared

inline UnitResult<long double> add(long double a, long double b) {
  long double r;
  std::uint16_t sw;
  asm volatile("fnclex\n\tfaddp\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(a), "u"(b) : "st(1)", "memory");
  return {r, sw};
}

inline UnitResult<long double> subtract(long double a, long double b) {
  long double r;
  std::uint16_t sw;
  asm volatile("fnclex\n\tfsubp\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(a), "u"(b) : "st(1)", "memory");
  return {r, sw};
}

inline UnitResult<long double> multiply(long double a, long double b) {
  long double r;
  std::uint16_t sw;
  asm volatile("fnclex\n\tfmulp\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(a), "u"(b) : "st(1)", "memory");
  return {r, sw};
}

inline UnitResult<long double> divide(long double a, long double b) {
  long double r;
  std::uint16_t sw;
  asm volatile("fnclex\n\tfdivp\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(a), "u"(b) : "st(1)", "memory");
  return {r, sw};
}

inline UnitResult<long double> negate(long double a) {
  long double r;
  std::uint16_t sw;
  asm volatile("fnclex\n\tfchs\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(a) : "memory");
  return {r, sw};
}

// fcompp signals invalid for every not-a-number, quiet ones included.
// Condition codes: a > b none; a < b C0; a = b C3; unordered C0, C2 and C3.
inline std::uint16_t compare(long double a, long double b) {
  std::uint16_t sw;
  asm volatile("fnclex\n\tfcompp\n\tfnstsw %0" : "=a"(sw) : "t"(a), "u"(b) : "st", "st(1)", "memory");
  return sw;
}

inline UnitResult<float> store_single(long double x) {
  float r;
  std::uint16_t sw;
  asm volatile("fnclex\n\tfstps %0\n\tfnstsw %1" : "=m"(r), "=a"(sw) : "t"(x) : "st", "memory");
  return {r, sw};
}

inline UnitResult<double> store_double(long double x) {
  double r;
  std::uint16_t sw;
  asm volatile("fnclex\n\tfstpl %0\n\tfnstsw %1" : "=m"(r), "=a"(sw) : "t"(x) : "st", "memory");
  return {r, sw};
}

// Rounds by the current rounding control (to nearest in the run's environment).
inline UnitResult<std::int16_t> store_int16(long double x) {
  std::int16_t r;
  std::uint16_t sw;
  asm volatile("fnclex\n\tfistps %0\n\tfnstsw %1" : "=m"(r), "=a"(sw) : "t"(x) : "st", "memory");
  return {r, sw};
}

// Truncates toward 0 for this one conversion, then rounds to nearest again.
inline UnitResult<std::int32_t> truncate_int32(long double x) {
  std::int32_t r;
  std::uint16_t sw;
  const std::uint16_t chop = control_chop;
  const std::uint16_t nearest = control_nearest;
  asm volatile("fnclex\n\tfldcw %2\n\tfistpl %0\n\tfldcw %3\n\tfnstsw %1"
               : "=m"(r), "=a"(sw)
               : "m"(chop), "m"(nearest), "t"(x)
               : "st", "memory");
  return {r, sw};
}

inline UnitResult<long double> round_to_whole(long double x) {
  long double r;
  std::uint16_t sw;
  asm volatile("fnclex\n\tfrndint\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(x) : "memory");
  return {r, sw};
}

// Rounds toward minus infinity for this one instruction, then to nearest again.
inline UnitResult<long double> round_down_to_whole(long double x) {
  long double r;
  std::uint16_t sw;
  const std::uint16_t down = control_down;
  const std::uint16_t nearest = control_nearest;
  asm volatile("fnclex\n\tfldcw %2\n\tfrndint\n\tfldcw %3\n\tfnstsw %1"
               : "=t"(r), "=a"(sw)
               : "m"(down), "m"(nearest), "0"(x)
               : "memory");
  return {r, sw};
}

inline UnitResult<long double> square_root(long double x) {
  long double r;
  std::uint16_t sw;
  asm volatile("fnclex\n\tfsqrt\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(x) : "memory");
  return {r, sw};
}

// The unit's own ln 2 and log2 e, rounded to nearest.
inline long double ln2() {
  long double r;
  asm volatile("fldln2" : "=t"(r) : : "memory");
  return r;
}

inline long double log2e() {
  long double r;
  asm volatile("fldl2e" : "=t"(r) : : "memory");
  return r;
}

// y * log2 x in one rounding; x > 0.
inline UnitResult<long double> y_log2_x(long double y, long double x) {
  long double r;
  std::uint16_t sw;
  asm volatile("fnclex\n\tfyl2x\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(x), "u"(y) : "st(1)", "memory");
  return {r, sw};
}

// y * log2(1 + t) in one rounding; |t| < 1 - sqrt(2)/2.
inline UnitResult<long double> y_log2_1p(long double y, long double t) {
  long double r;
  std::uint16_t sw;
  asm volatile("fnclex\n\tfyl2xp1\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(t), "u"(y) : "st(1)", "memory");
  return {r, sw};
}

// 2^x - 1; -1 <= x <= 1.
inline UnitResult<long double> exp2_minus_1(long double x) {
  long double r;
  std::uint16_t sw;
  asm volatile("fnclex\n\tf2xm1\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(x) : "memory");
  return {r, sw};
}

// x * 2^n for a whole n.
inline UnitResult<long double> scale(long double x, long double n) {
  long double r;
  std::uint16_t sw;
  asm volatile("fnclex\n\tfscale\n\tfnstsw %1" : "=t"(r), "=a"(sw) : "0"(x), "u"(n) : "memory");
  return {r, sw};
}

// Steps whose flags nobody reads: the compiled operation is the same
// instruction (the control word rounds to nearest, to 64 bits), and cheaper
// than an asm statement that clears and reads the flags. A comparison gives
// the condition codes of compare.
inline long double add_unflagged(long double a, long double b) { return a + b; }
inline long double multiply_unflagged(long double a, long double b) { return a * b; }
inline long double divide_unflagged(long double a, long double b) { return a / b; }
inline long double round_to_whole_unflagged(long double x) {
  long double r;
  asm("frndint" : "=t"(r) : "0"(x));
  return r;
}
inline std::uint16_t compare_unflagged(long double a, long double b) {
  if (__builtin_isunordered(a, b)) return c0_flag | c2_flag | c3_flag;
  if (a < b) return c0_flag;
  return a == b ? c3_flag : 0;
}
inline float store_single_unflagged(long double x) { return static_cast<float>(x); }
inline double store_double_unflagged(long double x) { return static_cast<double>(x); }

// The same instructions with neither the fnclex nor the fnstsw, for a
// computation checked once: the unit's flags are sticky, so every flag these
// steps raise stays in the status word until the next clear, and one read at
// the computation's end (sticky_status) shows whether any of them raised one.
// Reading the status word after every step stalls the unit's pipeline; these
// leave it alone. kept is the software unit's word; here the unit's own
// status register keeps the flags, and kept only gathers what a clearing step
// read before it cleared (see sticky_status).
inline long double add_sticky(long double a, long double b, std::uint16_t& /*kept*/) {
  long double r;
  asm volatile("faddp" : "=t"(r) : "0"(a), "u"(b) : "st(1)", "memory");
  return r;
}

inline long double subtract_sticky(long double a, long double b, std::uint16_t& /*kept*/) {
  long double r;
  asm volatile("fsubp" : "=t"(r) : "0"(a), "u"(b) : "st(1)", "memory");
  return r;
}

inline long double multiply_sticky(long double a, long double b, std::uint16_t& /*kept*/) {
  long double r;
  asm volatile("fmulp" : "=t"(r) : "0"(a), "u"(b) : "st(1)", "memory");
  return r;
}

inline long double divide_sticky(long double a, long double b, std::uint16_t& /*kept*/) {
  long double r;
  asm volatile("fdivp" : "=t"(r) : "0"(a), "u"(b) : "st(1)", "memory");
  return r;
}

// fcomip flags invalid and denormal exactly as fcompp does (invalid for every
// NaN, quiet ones included) but gives its verdict in the processor's flags,
// not in the status word, so the comparison needs no fnstsw either. Returns
// the condition codes compare would: a > b none; a < b C0; a = b C3;
// unordered C0, C2 and C3.
inline std::uint16_t compare_sticky(long double a, long double b, std::uint16_t& /*kept*/) {
  bool zero;
  bool parity;
  bool carry;
  asm volatile("fcomip %%st(1), %%st\n\tfstp %%st(0)"
               : "=@ccz"(zero), "=@ccp"(parity), "=@ccc"(carry)
               : "t"(a), "u"(b)
               : "st", "st(1)", "memory");
  if (parity) return c0_flag | c2_flag | c3_flag;
  if (zero) return c3_flag;
  return carry ? c0_flag : 0;
}

inline float store_single_sticky(long double x, std::uint16_t& /*kept*/) {
  float r;
  asm volatile("fstps %0" : "=m"(r) : "t"(x) : "st", "memory");
  return r;
}

inline long double y_log2_x_sticky(long double y, long double x, std::uint16_t& /*kept*/) {
  long double r;
  asm volatile("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)", "memory");
  return r;
}

inline long double y_log2_1p_sticky(long double y, long double t, std::uint16_t& /*kept*/) {
  long double r;
  asm volatile("fyl2xp1" : "=t"(r) : "0"(t), "u"(y) : "st(1)", "memory");
  return r;
}

inline long double square_root_sticky(long double x, std::uint16_t& /*kept*/) {
  long double r;
  asm volatile("fsqrt" : "=t"(r) : "0"(x) : "memory");
  return r;
}

// Truncates toward 0 for this one conversion, then rounds to nearest again.
inline std::int32_t truncate_int32_sticky(long double x, std::uint16_t& /*kept*/) {
  std::int32_t r;
  const std::uint16_t chop = control_chop;
  const std::uint16_t nearest = control_nearest;
  asm volatile("fldcw %1\n\tfistpl %0\n\tfldcw %2" : "=m"(r) : "m"(chop), "m"(nearest), "t"(x) : "st", "memory");
  return r;
}

// What the sticky steps since the last clear raised, with the flags kept:
// read before a step that clears the flags, and at the end.
inline std::uint16_t sticky_status(std::uint16_t kept) {
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=a"(sw) : : "memory");
  return static_cast<std::uint16_t>(kept | sw);
}

inline std::uint16_t status_word() {
  std::uint16_t sw;
  asm volatile("fnstsw %0" : "=a"(sw) : : "memory");
  return sw;
}

inline void clear_flags() { asm volatile("fnclex" : : : "memory"); }

inline void set_control_word(std::uint16_t word) {
  asm volatile("fldcw %0" : : "m"(word) : "memory");
}

// Empties the register stack too. Only for a frame in which no long double value
// lives in a register: the caller of an out-of-line function holds none there.
inline void initialise() { asm volatile("fninit" : : : "memory"); }

inline void wait() { asm volatile("fwait" : : : "memory"); }

}  // namespace hardware
}  // namespace kelvo::x87
