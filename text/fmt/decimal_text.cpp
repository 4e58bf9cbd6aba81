// The conversions on {fmt} (header-only), for C++ libraries without a
// floating-point std::to_chars. {fmt} finds the shortest digits; their
// layout is decided here by std::to_chars's rule, which {fmt}'s own default
// does not follow (it writes 100000 where to_chars writes 1e+05).
#include "text/decimal_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace kelvo::text {
namespace {

char* copy_text(char* first, char* last, std::string_view text) {
  const auto n = std::min<std::ptrdiff_t>(last - first, static_cast<std::ptrdiff_t>(text.size()));
  return std::copy_n(text.data(), n, first);
}

// The shortest digits of a finite, non-zero value as {fmt} writes them by
// default (plain or with an exponent), as a digit string d1d2... and the
// exponent of d1; then laid out by the rule above.
template <typename Number>
char* shortest(char* first, char* last, Number value) {
  if (!std::isfinite(value) || value == 0) {
    if (std::isnan(value)) return copy_text(first, last, std::signbit(value) ? "-nan" : "nan");
    char buffer[decimal_room];
    const char* end = fmt::format_to(buffer, "{}", value);
    return copy_text(first, last, {buffer, static_cast<std::size_t>(end - buffer)});
  }
  char buffer[decimal_room];
  const char* end = fmt::format_to(buffer, "{}", value);
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t e = text.find('e');
  const std::string_view mantissa = text.substr(0, e);
  int exponent = e == std::string_view::npos ? 0 : std::stoi(std::string(text.substr(e + 1)));
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  // The mantissa's first digit stands at 10^(point - 1).
  exponent += static_cast<int>(point) - 1;
  std::string digits;
  for (const char c : mantissa) {
    if (c == '.') continue;
    if (digits.empty() && c == '0') {
      --exponent;  // a leading zero: the first digit stands one place lower
      continue;
    }
    digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());

  // Scientific: d[.ddd]e±XX, at least two exponent digits.
  std::string scientific(1, digits[0]);
  if (n > 1) scientific += '.' + digits.substr(1);
  const int magnitude = std::abs(exponent);
  scientific += exponent < 0 ? "e-" : "e+";
  if (magnitude < 10) scientific += '0';
  scientific += std::to_string(magnitude);

  // Plain: the digits with the point moved, zeros filled in.
  std::string plain;
  if (exponent >= n - 1) {
    // A whole number written plain shows all its digits, as %.0f does, not
    // the shortest ones padded with zeros.
    plain = fmt::format("{:.0f}", std::abs(value));
  } else if (exponent >= 0) {
    plain = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + '.' +
            digits.substr(static_cast<std::size_t>(exponent + 1));
  } else {
    plain = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  const std::string& chosen = plain.size() <= scientific.size() ? plain : scientific;
  return copy_text(first, last, (negative ? "-" : "") + chosen);
}

}  // namespace

char* write_shortest(char* first, char* last, double value) { return shortest(first, last, value); }
char* write_shortest(char* first, char* last, float value) { return shortest(first, last, value); }

char* write_fixed(char* first, char* last, double value, int precision) {
  char buffer[512];
  const auto result = fmt::format_to_n(buffer, sizeof buffer, "{:.{}f}", value, precision);
  return copy_text(first, last, {buffer, std::min(result.size, sizeof buffer)});
}

char* write_scientific(char* first, char* last, double value, int precision) {
  char buffer[decimal_room];
  const auto result = fmt::format_to_n(buffer, sizeof buffer, "{:.{}e}", value, precision);
  return copy_text(first, last, {buffer, std::min(result.size, sizeof buffer)});
}

char* write_general(char* first, char* last, double value, int precision) {
  char buffer[decimal_room];
  const auto result = fmt::format_to_n(buffer, sizeof buffer, "{:.{}g}", value, precision);
  return copy_text(first, last, {buffer, std::min(result.size, sizeof buffer)});
}

}  // namespace kelvo::text
