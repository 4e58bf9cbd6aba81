// format_free_number and the two number items. The choice between plain and
// exponent notation and both layouts live here; the digits and their rounding
// are decimal_digits'.
#include "console/free_format.h"

#include <string_view>

#include "console/decimal_digits.h"

namespace kelvo {
namespace {

// s significant digits d (no trailing zeros), 0.d x 10^e.
void append_plain(std::string& text, std::string_view d, int e) {
  const int s = static_cast<int>(d.size());
  if (e >= s) {
    text += d;
    text.append(static_cast<std::size_t>(e - s), '0');
  } else if (e > 0) {
    text += d.substr(0, static_cast<std::size_t>(e));
    text += '.';
    text += d.substr(static_cast<std::size_t>(e));
  } else {
    text += '.';
    text.append(static_cast<std::size_t>(-e), '0');
    text += d;
  }
}

void append_exponent_form(std::string& text, std::string_view d, int e) {
  text += d[0];
  if (d.size() > 1) {
    text += '.';
    text += d.substr(1);
  }
  const int shown = e - 1;  // never 0 here: plain notation covers 1 <= |x| < 10
  text += 'E';
  text += shown > 0 ? '+' : '-';
  text += std::to_string(shown > 0 ? shown : -shown);
}

void print_number_item(PrintStream& stream, ArithmeticEnvironment& env, Extended value, int n,
                       std::uint32_t place) {
  check_user_break(stream);
  const std::optional<std::string> text = format_free_number(value, n);
  if (!text) raise_run_error(env, ErrorNumber::overflow, place);
  write_item(stream, *text);
}

}  // namespace

std::optional<std::string> format_free_number(Extended value, int n) {
  const DecimalDigits dd = decimal_digits(value, n);
  if (!dd.finite) return std::nullopt;

  std::string_view d(dd.digits.data(), static_cast<std::size_t>(dd.count));
  while (!d.empty() && d.back() == '0') d.remove_suffix(1);
  if (d.empty()) return std::string(" 0 ");

  std::string text(1, dd.negative ? '-' : ' ');
  const int s = static_cast<int>(d.size());
  const int e = dd.exponent;
  if (e <= n && s - e <= n) {
    append_plain(text, d, e);
  } else {
    append_exponent_form(text, d, e);
  }
  text += ' ';
  return text;
}

void print_single(PrintStream& stream, ArithmeticEnvironment& env, Extended value, std::uint32_t place) {
  print_number_item(stream, env, value, single_item_digits, place);
}

void print_double(PrintStream& stream, ArithmeticEnvironment& env, Extended value, std::uint32_t place) {
  print_number_item(stream, env, value, double_item_digits, place);
}

}  // namespace kelvo
