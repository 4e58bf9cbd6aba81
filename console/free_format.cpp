// The free format, in place and as a string, and the two number items. The
// choice between plain and exponent notation and both layouts live here; the
// digits come from the generator's 18-digit integer, cut to N digits and
// written two at a time, in integers.
#include "console/free_format.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/decimal_digits.h"

namespace kelvo {
namespace {

// The last `count` digits of v, '0's in front included, ending just before
// `end`, two at a time.
void put_digits(char* end, std::uint64_t v, int count) {
  for (; count >= 2; count -= 2, v /= 100) {
    end -= 2;
    std::memcpy(end, &digit_pairs[static_cast<std::size_t>(2 * (v % 100))], 2);
  }
  if (count == 1) end[-1] = static_cast<char>('0' + v % 10);
}

// q has s digits and no trailing '0': the value's magnitude is 0.q x 10^e.
// Plain notation places the point (or '0's) around the digits.
std::size_t put_plain(char* out, std::uint64_t q, int s, int e) {
  if (e >= s) {
    put_digits(out + s, q, s);
    std::memset(out + s, '0', static_cast<std::size_t>(e - s));
    return static_cast<std::size_t>(e);
  }
  if (e > 0) {
    const std::uint64_t scale = whole_powers_of_ten[static_cast<std::size_t>(s - e)];
    put_digits(out + e, q / scale, e);
    out[e] = '.';
    put_digits(out + s + 1, q % scale, s - e);
    return static_cast<std::size_t>(s + 1);
  }
  out[0] = '.';
  std::memset(out + 1, '0', static_cast<std::size_t>(-e));
  put_digits(out + 1 - e + s, q, s);
  return static_cast<std::size_t>(1 - e + s);
}

std::size_t put_exponent_form(char* out, std::uint64_t q, int s, int e) {
  std::size_t size = 0;
  if (s > 1) {
    const std::uint64_t scale = whole_powers_of_ten[static_cast<std::size_t>(s - 1)];
    out[0] = static_cast<char>('0' + q / scale);
    out[1] = '.';
    put_digits(out + s + 1, q % scale, s - 1);
    size = static_cast<std::size_t>(s + 1);
  } else {
    out[0] = static_cast<char>('0' + q);
    size = 1;
  }
  const int shown = e - 1;  // never 0 here: plain notation covers 1 <= |x| < 10
  out[size++] = 'E';
  out[size++] = shown > 0 ? '+' : '-';
  // An Extended exponent has four digits at most.
  const int magnitude = shown > 0 ? shown : -shown;
  const int digits = magnitude >= 1000 ? 4 : magnitude >= 100 ? 3 : magnitude >= 10 ? 2 : 1;
  put_digits(out + size + static_cast<std::size_t>(digits), static_cast<std::uint64_t>(magnitude), digits);
  return size + static_cast<std::size_t>(digits);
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
  const DecimalInteger y = decimal_integer(value);
  if (!y.finite) return text;
  if (y.digits == 0) {
    std::memcpy(text.chars.data(), " 0 ", 3);
    text.size = 3;
    return text;
  }
  // The digit generator's cut, in integers: the first n of y's 18 digits,
  // rounded half up on digit n + 1 alone; from 18 on, y as it is.
  std::uint64_t q = y.digits;
  int s = decimal_integer_digits;
  int e = y.exponent;
  if (n < decimal_integer_digits) {
    q = (q / whole_powers_of_ten[static_cast<std::size_t>(decimal_integer_digits - 1 - n)] + 5) / 10;
    s = n;
    if (q == whole_powers_of_ten[static_cast<std::size_t>(n)]) {  // the carry ran out of the first digit
      q = 1;
      s = 1;
      ++e;
    }
  }
  // Trailing '0's go: by eight, then four, two and one.
  while (q % 100000000 == 0) {
    q /= 100000000;
    s -= 8;
  }
  if (q % 10000 == 0) {
    q /= 10000;
    s -= 4;
  }
  if (q % 100 == 0) {
    q /= 100;
    s -= 2;
  }
  if (q % 10 == 0) {
    q /= 10;
    s -= 1;
  }

  char* out = text.chars.data();
  out[0] = y.negative ? '-' : ' ';
  std::size_t size = 1;
  if (e <= n && s - e <= n) {
    size += put_plain(out + 1, q, s, e);
  } else {
    size += put_exponent_form(out + 1, q, s, e);
  }
  out[size++] = ' ';
  text.size = size;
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
