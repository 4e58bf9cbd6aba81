// Fuzz target for the picture engine. Input: 10 bytes of an 80-bit value
// (significand, then sign and exponent: any pattern, unnormals and
// pseudo-denormals included), one byte choosing the start position, then the
// picture as any bytes. The target walks the picture's fields as print_fixed
// does and lays out the value in each.
//
// Each call is checked against the same call for two values that show the
// field at exactly its width: +0 (in fields with carets) and 10^-30 (in all
// others; zero has one integer digit, which overflows a field that has none).
// Whether the picture fails, and where the next field starts, depend on the
// picture alone; a finite value's text is never narrower than the width, and
// is wider only behind a '%' mark and by at most an overflow's digits; "NAN"
// or "INF" fill the width or widen a narrower field to their own length.
// The digits the fields are made of are checked against the value too.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "console/decimal_digits.h"
#include "console/fixed_field.h"
#include "fuzz/fuzz_input.h"
#include "tests/host_long_double.h"

namespace {

using kelvo::Extended;
using kelvo::operator""_ext;
using kelvo::FixedFieldResult;

// The most a finite value can add to the width: 19 integer digits and their
// six commas in a one-position field, a '-' that found no position, the '%',
// and at most six characters of an exponent that did not fit ("E+4951").
constexpr std::size_t widest_overflow = 19 + 6 + 1 + 1 + 6;
constexpr std::size_t not_finite_letters = 3;

std::size_t common_prefix(const std::string& a, const std::string& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

// 0.d1...d18 x 10^E is the magnitude to a few units of the 18th digit (the
// scaling to 18 digits rounds more than once); every value with a zero
// exponent field (zero, denormals, pseudo-denormals) shows as all '0' with
// exponent 1, and no other value does.
void check_digits(Extended value, const kelvo::DecimalDigits& dd) {
  if (!dd.finite) return;
  const std::string digits(dd.digits.data(), kelvo::max_decimal_digits);
  const bool zero_exponent = kelvo::fuzz::biased_exponent(value) == 0;
  const bool all_zero = digits.find_first_not_of('0') == std::string::npos;
  FUZZ_CHECK(all_zero == zero_exponent);
  if (all_zero) {
    FUZZ_CHECK(!dd.negative && dd.exponent == 1);
    return;
  }
  FUZZ_CHECK(digits[0] != '0');
  FUZZ_CHECK(dd.negative == kelvo::sign_bit(value));
  // The top decade rounded up to 18 digits reads as infinity; where long
  // double is binary64 the digits cannot be read back closely enough.
  if (dd.exponent >= 4932 || !kelvo::host_long_double_is_wide) return;
  const std::string text = "0." + digits.substr(0, 18) + "e" + std::to_string(dd.exponent);
  const long double shown = std::strtold(text.c_str(), nullptr);
  const long double size = std::fabs(kelvo::host(value));
  FUZZ_CHECK(std::fabs(shown - size) <= size * 0x1p-53L);
}

void check_field(std::string_view picture, std::size_t position, bool finite, const FixedFieldResult& r) {
  const FixedFieldResult zero = kelvo::format_fixed_field(picture, position, 0_ext);
  const FixedFieldResult tiny = kelvo::format_fixed_field(picture, position, 0x1p-100_ext);
  FUZZ_CHECK(tiny.ok == zero.ok && tiny.position == zero.position);
  const FixedFieldResult& narrow = tiny.text.size() < zero.text.size() ? tiny : zero;
  FUZZ_CHECK(r.ok == narrow.ok);
  FUZZ_CHECK(r.position == narrow.position);
  if (!r.ok) {
    FUZZ_CHECK(r.position == position);
    FUZZ_CHECK(r.text.empty());
    return;
  }
  FUZZ_CHECK(r.position == 0 || (r.position > position && r.position < picture.size()));
  FUZZ_CHECK(r.text.size() >= narrow.text.size());
  if (!finite) {
    FUZZ_CHECK(r.text.size() <= narrow.text.size() + not_finite_letters - 1);
    return;
  }
  FUZZ_CHECK(r.text.size() <= narrow.text.size() + widest_overflow);
  // Both texts share the literal text before the field, so a mark that widens
  // the field stands no later than where they part.
  if (r.text.size() > narrow.text.size()) {
    FUZZ_CHECK(r.text.find('%') <= common_prefix(r.text, narrow.text));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvo::fuzz::InputReader input(data, size);
  const Extended value = input.extended();
  const std::uint8_t start = input.byte();
  const std::string_view picture = input.rest();
  const kelvo::DecimalDigits digits = kelvo::decimal_digits(value, kelvo::max_decimal_digits);
  check_digits(value, digits);
  const bool finite = digits.finite;

  // Any start, one past the end included (a failure).
  const std::size_t first = start % (picture.size() + 1);
  check_field(picture, first, finite, kelvo::format_fixed_field(picture, first, value));

  // Every field of the picture in turn from its start, as print_fixed walks
  // it; each step moves on, so the walk ends.
  std::size_t position = 0;
  for (;;) {
    const FixedFieldResult r = kelvo::format_fixed_field(picture, position, value);
    check_field(picture, position, finite, r);
    if (!r.ok || r.position == 0) break;
    position = r.position;
  }
  return 0;
}
