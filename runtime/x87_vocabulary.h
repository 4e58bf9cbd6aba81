// The words shared by the unit's interface and both its implementations: the
// status word's flags and condition codes, the control words, and an
// operation's value with the status word it left.
#pragma once

#include <cstdint>

namespace kelvo::x87 {

// Status word flags.
inline constexpr std::uint16_t invalid_flag = 0x0001;
inline constexpr std::uint16_t denormal_flag = 0x0002;
inline constexpr std::uint16_t zero_divide_flag = 0x0004;
inline constexpr std::uint16_t overflow_flag = 0x0008;
inline constexpr std::uint16_t underflow_flag = 0x0010;
inline constexpr std::uint16_t inexact_flag = 0x0020;
// The flags that are errors here; denormal, underflow and inexact never are.
inline constexpr std::uint16_t trapped_flags = invalid_flag | zero_divide_flag | overflow_flag;
// Condition codes set by a comparison.
inline constexpr std::uint16_t c0_flag = 0x0100;
inline constexpr std::uint16_t c2_flag = 0x0400;
inline constexpr std::uint16_t c3_flag = 0x4000;

inline constexpr std::uint16_t control_nearest = 0x037F;
inline constexpr std::uint16_t control_down = 0x077F;
inline constexpr std::uint16_t control_chop = 0x0F7F;

template <typename T>
struct UnitResult {
  T value;
  std::uint16_t status;
};

}  // namespace kelvo::x87
