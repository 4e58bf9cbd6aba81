// The free format, in place and as a string, and the two number items. The choice between plain and
// exponent notation and both layouts live here; the digits and their rounding
// are decimal_digits'.
#include "console/free_format.h"

#include <string_view>

#include "console/decimal_digits.h"

namespace kelvo {
namespace {

// Appends to a FreeNumberText; the longest text fits, as counted there.
struct TextWriter {
  FreeNumberText& text;
  void put(char c) { text.chars[text.size++] = c; }
  void put(std::string_view s) {
    for (const char c : s) put(c);
  }
  void put_zeros(int count) {
    for (int i = 0; i < count; ++i) put('0');
  }
};

// s significant digits d (no trailing zeros), 0.d x 10^e.
void put_plain(TextWriter& out, std::string_view d, int e) {
  const int s = static_cast<int>(d.size());
  if (e >= s) {
    out.put(d);
    out.put_zeros(e - s);
  } else if (e > 0) {
    out.put(d.substr(0, static_cast<std::size_t>(e)));
    out.put('.');
    out.put(d.substr(static_cast<std::size_t>(e)));
  } else {
    out.put('.');
    out.put_zeros(-e);
    out.put(d);
  }
}

void put_exponent_form(TextWriter& out, std::string_view d, int e) {
  out.put(d[0]);
  if (d.size() > 1) {
    out.put('.');
    out.put(d.substr(1));
  }
  const int shown = e - 1;  // never 0 here: plain notation covers 1 <= |x| < 10
  out.put('E');
  out.put(shown > 0 ? '+' : '-');
  // An Extended exponent has four digits at most; the room is generous.
  char digits[8];
  int count = 0;
  for (int magnitude = shown > 0 ? shown : -shown; magnitude > 0; magnitude /= 10) {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
  }
  while (count > 0) out.put(digits[--count]);
}

void print_number_item(PrintStream& stream, ArithmeticEnvironment& env, Extended value, int n,
                       std::uint32_t place) {
  check_user_break(stream);
  const FreeNumberText text = free_number_text(value, n);
  if (text.size == 0) raise_run_error(env, ErrorNumber::overflow, place);
  write_item(stream, text.view());
}

}  // namespace

FreeNumberText free_number_text(Extended value, int n) {
  FreeNumberText text;
  const DecimalDigits dd = decimal_digits(value, n);
  if (!dd.finite) return text;

  TextWriter out{text};
  std::string_view d(dd.digits.data(), static_cast<std::size_t>(dd.count));
  while (!d.empty() && d.back() == '0') d.remove_suffix(1);
  if (d.empty()) {
    out.put(" 0 ");
    return text;
  }

  out.put(dd.negative ? '-' : ' ');
  const int s = static_cast<int>(d.size());
  const int e = dd.exponent;
  if (e <= n && s - e <= n) {
    put_plain(out, d, e);
  } else {
    put_exponent_form(out, d, e);
  }
  out.put(' ');
  return text;
}

std::optional<std::string> format_free_number(Extended value, int n) {
  const FreeNumberText text = free_number_text(value, n);
  if (text.size == 0) return std::nullopt;
  return std::string(text.view());
}

void print_single(PrintStream& stream, ArithmeticEnvironment& env, Extended value, std::uint32_t place) {
  print_number_item(stream, env, value, single_item_digits, place);
}

void print_double(PrintStream& stream, ArithmeticEnvironment& env, Extended value, std::uint32_t place) {
  print_number_item(stream, env, value, double_item_digits, place);
}

}  // namespace kelvo
