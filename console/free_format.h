// The free format of printed numbers (a sign position, at most N significant
// digits, a point where needed, an exponent when plain notation would need more
// than N digits on either side of the point, one trailing blank) and the two
// number items that print it. The digits are decimal_digits' (the generator's
// integer, cut in place); placing the text on the screen is the print stream's.
//
//   N = 7:  10 -> " 10 ", -0.001f -> "-.001 ", 12345678 -> " 1.234568E+7 "
//   N = 15: 1e15 -> " 1E+15 ", 1.0L/3 -> " .333333333333333 "
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/print_stream.h"
#include "runtime/extended.h"
#include "runtime/run_error.h"

namespace kelvo {

inline constexpr int single_item_digits = 7;
inline constexpr int double_item_digits = 15;

// The text of one number in place: 3 to n + 9 characters for n up to 19 (a
// sign, n digits, a point, "E-4951" and the blank), so printing a number
// needs no allocation.
struct FreeNumberText {
  std::array<char, 32> chars{};
  std::size_t size = 0;  // 0 for an infinity or a NaN
  std::string_view view() const { return {chars.data(), size}; }
};

// n is 7 or 15 (any of 1..19 works). Empty for an infinity or a NaN.
FreeNumberText free_number_text(Extended value, int n);

// The same as a string: nullopt for an infinity or a NaN.
std::optional<std::string> format_free_number(Extended value, int n);

// The number items: the user break first, then error 6 with place for a value
// that is not finite (nothing printed), else the text as one item under the fit
// rule.
void print_single(PrintStream& stream, ArithmeticEnvironment& env, Extended value,
                  std::uint32_t place = 0);
void print_double(PrintStream& stream, ArithmeticEnvironment& env, Extended value,
                  std::uint32_t place = 0);

}  // namespace kelvo
