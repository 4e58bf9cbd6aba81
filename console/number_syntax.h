// The number syntax of keyboard entries: one scanner that reads a number from
// the start of a text and reports its value, the characters it used and
// whether it found a number. It never fails: text that is not a number reads
// as 0. Where the text comes from (the line editor) and how the value is
// stored (rounding to Single, overflow errors) are left to the callers.
//
// Vocabulary:
//   radix number    '&' then H/h (16), O/o or Q/q (8), B/b (2) or nothing
//                   (8, the character is not used), then digits 0-9 and
//                   letters of either case as 10..35, each below the radix;
//                   unsigned 16 bits read back as signed ("&HFFFF" is -1).
//   decimal number  [+|-] digits with at most one '.', then optionally
//                   E/e/D/d [+|-] digits ("1e" is 1, "1D2" is 100).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "runtime/extended.h"

namespace kelvo {

enum class NumberStatus {
  number,        // at least one digit was read
  no_digits,     // the value is 0 (negative zero after a '-')
  out_of_range,  // saturated to 2^127, flushed to 0, or a radix number past 65535
};

struct NumberScan {
  Extended value{};
  std::size_t used = 0;  // characters of the number, never more than the text holds
  NumberStatus status = NumberStatus::no_digits;
};

// Reads one number from the start of text; the first character that does not
// fit the syntax ends it and is not used ("1.5.5" uses 3, "+-5" uses 1).
NumberScan parse_number_text(std::string_view text);

// The value when the whole text is one number in range: no blank, sign or
// other character around it ("10k", "1,5", " 1" and "" are not numbers).
std::optional<Extended> parse_whole_number(std::string_view text);

}  // namespace kelvo
