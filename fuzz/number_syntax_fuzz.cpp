// Fuzz target for the number syntax: any bytes as an entry's text. Beyond
// running clean under the sanitizers, a scan must keep to its text, read its
// own prefix back the same (the first character that does not fit ends the
// number, so nothing after it may change the result), and agree with the C
// library's conversions wherever those read the same syntax.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "console/number_syntax.h"
#include "fuzz/fuzz_input.h"
#include "tests/host_long_double.h"

namespace {

using kelvo::Extended;
using kelvo::NumberScan;
using kelvo::NumberStatus;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The exponent of a decimal number is at the end of what the scan used. With
// more than 4 digits the scanner holds its magnitude at 9999, which the C
// library does not, so such numbers are left out of the comparison.
bool exponent_fits_comparison(std::string_view number) {
  std::size_t i = number.size();
  while (i > 0 && is_digit(number[i - 1])) --i;
  const std::size_t digits = number.size() - i;
  if (i > 0 && (number[i - 1] == '+' || number[i - 1] == '-')) --i;
  const bool exponent = i > 0 && std::string_view("EeDd").find(number[i - 1]) != std::string_view::npos;
  return !exponent || digits <= 4;
}

// At most 18 digits and a power of ten up to 10^27 are exact in Extended, so
// such a number meets a single rounding and must be the correctly rounded
// value: "ddd.fff E x" is the integer dddfff times 10^(x - the f digits).
bool rounds_once(std::string_view number) {
  std::size_t i = 0;
  if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
  int digits = 0;
  int fraction_digits = 0;
  bool point = false;
  for (; i < number.size() && (is_digit(number[i]) || number[i] == '.'); ++i) {
    if (number[i] == '.') {
      point = true;
      continue;
    }
    ++digits;
    if (point) ++fraction_digits;
  }
  int exponent = 0;
  bool negative_exponent = false;
  if (i < number.size()) ++i;  // the exponent letter
  if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative_exponent = number[i++] == '-';
  for (; i < number.size(); ++i) {
    exponent = exponent * 10 + (number[i] - '0');
    if (exponent > 100) return false;
  }
  const int power = (negative_exponent ? -exponent : exponent) - fraction_digits;
  return digits <= 18 && power >= -27 && power <= 27;
}

// A decimal number keeps 18 significant digits and rounds once, so it lies
// within 10^-17 (relative) of the correctly rounded value: 2^-55 leaves room
// for the scaling's own rounding.
void check_decimal(std::string_view number, const NumberScan& scan) {
  if (scan.status != NumberStatus::number || kelvo::classify(scan.value) == kelvo::ExtendedClass::zero ||
      !exponent_fits_comparison(number) || !kelvo::host_long_double_is_wide)
    return;
  std::string text(number);
  for (char& c : text)
    if (c == 'D' || c == 'd') c = 'E';
  errno = 0;
  const long double expected = std::strtold(text.c_str(), nullptr);
  if (errno != 0 || !std::isnormal(expected)) return;
  FUZZ_CHECK(kelvo::sign_bit(scan.value) == std::signbit(expected));
  // The library's own rounding is the 80-bit one only where long double is
  // that format; elsewhere (binary128) its result is merely closer.
  if (std::numeric_limits<long double>::digits == 64 && rounds_once(number)) {
    FUZZ_CHECK(kelvo::fuzz::same_bits(scan.value, kelvo::ext(expected)));
  } else {
    FUZZ_CHECK(std::fabs(kelvo::host(scan.value) - expected) <= std::fabs(expected) * 0x1p-55L);
  }
}

// "&H", "&O", "&Q", "&B" or a bare "&" (octal), then the digits the scan used.
void check_radix(std::string_view number, const NumberScan& scan) {
  std::size_t first_digit = 1;
  int radix = 8;
  if (number.size() > 1) {
    switch (number[1]) {
      case 'H': case 'h': radix = 16; first_digit = 2; break;
      case 'O': case 'o': case 'Q': case 'q': first_digit = 2; break;
      case 'B': case 'b': radix = 2; first_digit = 2; break;
      default: break;
    }
  }
  const std::string digits(number.substr(first_digit));
  if (digits.empty()) {
    FUZZ_CHECK(scan.status == NumberStatus::no_digits && kelvo::fuzz::same_bits(scan.value, Extended{}));
    return;
  }
  const unsigned long expected = std::strtoul(digits.c_str(), nullptr, radix);
  if (expected > 0xFFFF) {
    FUZZ_CHECK(scan.status == NumberStatus::out_of_range && kelvo::fuzz::same_bits(scan.value, Extended{}));
    return;
  }
  FUZZ_CHECK(scan.status == NumberStatus::number);
  const long as_signed = expected >= 0x8000 ? static_cast<long>(expected) - 0x10000 : static_cast<long>(expected);
  FUZZ_CHECK(kelvo::fuzz::same_bits(scan.value, kelvo::extended_from_integer(as_signed)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const NumberScan scan = kelvo::parse_number_text(text);

  FUZZ_CHECK(scan.used <= text.size());
  FUZZ_CHECK(kelvo::is_finite(scan.value));
  FUZZ_CHECK(scan.status != NumberStatus::no_digits || kelvo::classify(scan.value) == kelvo::ExtendedClass::zero);
  FUZZ_CHECK(scan.status != NumberStatus::number || scan.used > 0);

  const std::string_view number = text.substr(0, scan.used);
  const NumberScan again = kelvo::parse_number_text(number);
  FUZZ_CHECK(again.used == scan.used);
  FUZZ_CHECK(again.status == scan.status);
  FUZZ_CHECK(kelvo::fuzz::same_bits(again.value, scan.value));

  if (!number.empty() && number[0] == '&') {
    check_radix(number, scan);
  } else {
    check_decimal(number, scan);
  }
  return 0;
}
