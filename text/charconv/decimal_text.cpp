// The C++ library's own conversions.
#include "text/decimal_text.h"

#include <charconv>

#include "text/shortest_digits.h"

namespace kelvo::text {
namespace {

// The common magnitudes in integers first, with the same characters.
template <typename Number>
char* shortest(char* first, char* last, Number value) {
  // The integer path takes no end pointer, so it runs just when decimal_room characters are free.
  // It returns null for a value outside its range, which then falls through to std::to_chars, as a
  // shorter buffer does.
  if (last - first >= decimal_room) {
    if (char* end = write_shortest_in_range(first, value)) return end;
  }
  return std::to_chars(first, last, value).ptr;
}

}  // namespace

char* write_shortest(char* first, char* last, double value) { return shortest(first, last, value); }
char* write_shortest(char* first, char* last, float value) { return shortest(first, last, value); }

char* write_fixed(char* first, char* last, double value, int precision) {
  // The whole part is written out in full: 1e300 takes 301 digits before the point. When the text
  // does not fit, the returned pointer is last.
  return std::to_chars(first, last, value, std::chars_format::fixed, precision).ptr;
}

char* write_scientific(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::scientific, precision).ptr;
}

char* write_general(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::general, precision).ptr;
}

}  // namespace kelvo::text
