// The C++ library's own conversions.
#include "text/decimal_text.h"

#include <charconv>

namespace kelvo::text {

char* write_shortest(char* first, char* last, double value) { return std::to_chars(first, last, value).ptr; }
char* write_shortest(char* first, char* last, float value) { return std::to_chars(first, last, value).ptr; }

char* write_fixed(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::fixed, precision).ptr;
}

char* write_scientific(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::scientific, precision).ptr;
}

char* write_general(char* first, char* last, double value, int precision) {
  return std::to_chars(first, last, value, std::chars_format::general, precision).ptr;
}

}  // namespace kelvo::text
