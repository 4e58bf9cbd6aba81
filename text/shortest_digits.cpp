// The value is scaled to a decimal exponent e10 at which the rounding
// interval's ends and the value itself are whole numbers of some 10 to 19
// digits (vm <= vr <= vp), each the exact floor of the scaled value, from a
// 128-bit product with a power of 5 and a shift. Digits then come off the
// right while the ends still differ above them, tracking whether all digits
// removed from the value and from the lower end were zeros, which decides a
// tie and whether the lower end itself may be the result. The scale is the
// one at which the general conversion starts, with its facts about which of
// the three can be whole there, so that the digits are the same.
#include "text/shortest_digits.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/wide_integer.h"

namespace kelvo::text {
namespace {

// floor(m * 5^i / 2^shift) for 0 <= shift < 128, the quotient below 2^64.
std::uint64_t scaled_floor(std::uint64_t m, std::uint64_t power_of_5, int shift) {
  const wide::U128 p = wide::multiply(m, power_of_5);
  if (shift == 0) return p.low;
  if (shift >= 64) return p.high >> (shift - 64);
  return (p.low >> shift) | (p.high << (64 - shift));
}

constexpr std::uint64_t power_of_5(int i) {
  std::uint64_t p = 1;
  while (i-- > 0) p *= 5;
  return p;
}

constexpr auto powers_of_5 = [] {
  struct Table {
    std::uint64_t p[28];
  } table{};
  for (int i = 0; i < 28; ++i) table.p[i] = power_of_5(i);
  return table;
}();

// floor(e * log10(5)) for 0 <= e <= 3528.
int log10_of_power_of_5(int e) { return static_cast<int>((static_cast<std::uint32_t>(e) * 732923u) >> 20); }

bool multiple_of_power_of_2(std::uint64_t value, int p) { return (value & ((std::uint64_t{1} << p) - 1)) == 0; }

struct Decimal {
  std::uint64_t digits;
  int exponent;  // the value is digits * 10^exponent
};

// The scaled value and ends with what is known of their removed digits.
struct Scaled {
  std::uint64_t vr, vp, vm;
  int e10;
  bool vr_trailing_zeros = false;
  bool vm_trailing_zeros = false;
  std::uint8_t last_removed_digit = 0;
};

[[gnu::always_inline]] inline Decimal shorten(Scaled s, bool accept_bounds) {
  int removed = 0;
  if (!s.vr_trailing_zeros && !s.vm_trailing_zeros) {
    // Neither the value nor the lower end is whole: no tie, and the lower
    // end is never the result. Two digits at a time while both may go.
    while (s.vp / 100 > s.vm / 100) {
      s.last_removed_digit = static_cast<std::uint8_t>(s.vr % 100 / 10);
      s.vr /= 100;
      s.vp /= 100;
      s.vm /= 100;
      removed += 2;
    }
    if (s.vp / 10 > s.vm / 10) {
      s.last_removed_digit = static_cast<std::uint8_t>(s.vr % 10);
      s.vr /= 10;
      s.vp /= 10;
      s.vm /= 10;
      ++removed;
    }
    const bool up = s.vr == s.vm || s.last_removed_digit >= 5;
    return {s.vr + (up ? 1 : 0), s.e10 + removed};
  }
  // One digit off all three, keeping what is known of those removed.
  const auto remove_digit = [&s, &removed] {
    s.vr_trailing_zeros &= s.last_removed_digit == 0;
    s.last_removed_digit = static_cast<std::uint8_t>(s.vr % 10);
    s.vr /= 10;
    s.vp /= 10;
    s.vm /= 10;
    ++removed;
  };
  while (s.vp / 10 > s.vm / 10) {
    s.vm_trailing_zeros &= s.vm % 10 == 0;
    remove_digit();
  }
  // A whole lower end that is accepted may itself be shorter.
  if (s.vm_trailing_zeros) {
    while (s.vm % 10 == 0) remove_digit();
  }
  // A value exactly halfway rounds to an even last digit.
  if (s.vr_trailing_zeros && s.last_removed_digit == 5 && s.vr % 2 == 0) s.last_removed_digit = 4;
  const bool up = (s.vr == s.vm && (!accept_bounds || !s.vm_trailing_zeros)) || s.last_removed_digit >= 5;
  return {s.vr + (up ? 1 : 0), s.e10 + removed};
}

// A float 2^-40 <= x < 2^25: its binary exponent e2 below -2, the scale 10^q
// below the value's ulp.
Decimal float_decimal(std::uint32_t bits) {
  const std::uint32_t fraction = bits & 0x7fffffu;
  const int biased = static_cast<int>((bits >> 23) & 0xff);
  const std::uint64_t m2 = fraction | 0x800000u;
  const int e2 = biased - 127 - 23 - 2;
  const bool accept_bounds = m2 % 2 == 0;
  const std::uint64_t mv = 4 * m2;
  const std::uint64_t mp = mv + 2;
  const std::uint64_t mm = mv - 1 - (fraction != 0 || biased <= 1 ? 1 : 0);
  const int q = log10_of_power_of_5(-e2);
  const int i = -e2 - q;
  Scaled s{.vr = 0, .vp = 0, .vm = 0, .e10 = q + e2};
  if (q == 0) {
    s.vr = mv * powers_of_5.p[i];
    s.vp = mp * powers_of_5.p[i];
    s.vm = mm * powers_of_5.p[i];
  } else {
    s.vr = scaled_floor(mv, powers_of_5.p[i], q);
    s.vp = scaled_floor(mp, powers_of_5.p[i], q);
    s.vm = scaled_floor(mm, powers_of_5.p[i], q);
    // Where no digit may come off, the first one below is still wanted.
    if ((s.vp - 1) / 10 <= s.vm / 10)
      s.last_removed_digit = static_cast<std::uint8_t>(scaled_floor(mv, powers_of_5.p[i + 1], q - 1) % 10);
  }
  if (q <= 1) {
    s.vr_trailing_zeros = true;
    if (accept_bounds) {
      s.vm_trailing_zeros = fraction != 0 || biased <= 1;
    } else {
      --s.vp;
    }
  } else {
    s.vr_trailing_zeros = multiple_of_power_of_2(mv, q - 1);
  }
  return shorten(s, accept_bounds);
}

// A double 2^-20 <= x < 2^30: e2 from -74 to -25, so that q from 16 to 50
// and i from 9 to 24.
Decimal double_decimal(std::uint64_t bits) {
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t m2 = fraction | (std::uint64_t{1} << 52);
  const int e2 = biased - 1023 - 52 - 2;
  const bool accept_bounds = m2 % 2 == 0;
  const std::uint64_t mv = 4 * m2;
  const std::uint64_t mp = mv + 2;
  const std::uint64_t mm = mv - 1 - (fraction != 0 || biased <= 1 ? 1 : 0);
  const int q = log10_of_power_of_5(-e2) - 1;
  const int i = -e2 - q;
  // At q >= 2 neither end is whole: mp and mm have at most one factor 2.
  Scaled s{.vr = scaled_floor(mv, powers_of_5.p[i], q),
           .vp = scaled_floor(mp, powers_of_5.p[i], q),
           .vm = scaled_floor(mm, powers_of_5.p[i], q),
           .e10 = q + e2,
           .vr_trailing_zeros = multiple_of_power_of_2(mv, q)};
  return shorten(s, accept_bounds);
}

constexpr char two_digits[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr auto powers_of_10 = [] {
  struct Table {
    std::uint64_t p[20];
  } table{};
  std::uint64_t p = 1;
  for (int i = 0; i < 20; ++i, p *= 10) table.p[i] = p;
  return table;
}();

// The digits of v > 0: from its bit length, one short at most.
int digit_count(std::uint64_t v) {
  const int guess = (std::bit_width(v) * 1233) >> 12;  // 1233 / 4096 ~ log10(2)
  return guess + (v >= powers_of_10.p[guess] ? 1 : 0);
}

// The eight digits of v < 10^8, leading zeros included, as characters in a
// word, the first in its low byte: the two halves of four digits side by side
// in 32-bit lanes, each split into pairs in 16-bit lanes and each pair into
// bytes, every split a multiplication by the reciprocal for all lanes at once.
// No lane carries into the next: x * 10486 >> 20 is x / 100 for x < 10^4,
// x * 103 >> 10 is x / 10 for x < 100, and neither product leaves its lane.
[[gnu::always_inline]] inline std::uint64_t eight_digit_characters(std::uint32_t v) {
  const std::uint64_t halves = (v / 10000) | (std::uint64_t{v % 10000} << 32);
  const std::uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007f0000007fu;
  const std::uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
  const std::uint64_t tens = ((pairs * 103) >> 10) & 0x000f000f000f000fu;
  const std::uint64_t digits = tens | ((pairs - tens * 10) << 8);
  return digits + 0x3030303030303030u;
}

// The word's eight characters at at, the low byte first, whatever the
// processor's byte order: one store. Byte by byte, the compiler merges the
// stores only where no other store of the group overlaps them, which the
// point's split defeats.
[[gnu::always_inline]] inline void put_characters(char* at, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &word, sizeof word);
    return;
  }
  at[0] = static_cast<char>(word);
  at[1] = static_cast<char>(word >> 8);
  at[2] = static_cast<char>(word >> 16);
  at[3] = static_cast<char>(word >> 24);
  at[4] = static_cast<char>(word >> 32);
  at[5] = static_cast<char>(word >> 40);
  at[6] = static_cast<char>(word >> 48);
  at[7] = static_cast<char>(word >> 56);
}

// A group of eight digits (the word's low byte first) whose first is the
// number's digit p, at first; with a point after the number's first split
// digits, where split <= p, one place further right, and where the point
// falls within the group, split around it (or before it, with the point). Each store writes eight
// characters, of which some may lie past the group's digits.
[[gnu::always_inline]] inline void put_group(char* first, std::uint64_t word, int p, int split) {
  if (split <= p) {
    if (split == p) first[p] = '.';
    put_characters(first + p + 1, word);
    return;
  }
  put_characters(first + p, word);
  if (split < p + 8) {
    first[split] = '.';
    put_characters(first + split + 1, word >> (8 * (split - p)));
  }
}

// The n digits of v at first, a point after the first point of them where
// point < n: in groups of eight from the right, the first group's leading
// zeros shifted out. The groups are stored from the left, so that what a
// store writes past its digits (up to seven bytes, within the text's room)
// is the next store's place or free room.
[[gnu::always_inline]] inline void put_digits(char* first, std::uint64_t v, int n, int point) {
  const int split = point < n ? point : 64;
  if (n <= 8) {
    put_group(first, eight_digit_characters(static_cast<std::uint32_t>(v)) >> (8 * (8 - n)), 0, split);
    return;
  }
  const auto low = static_cast<std::uint32_t>(v % 100000000);
  const std::uint64_t high = v / 100000000;
  if (n <= 16) {
    put_group(first, eight_digit_characters(static_cast<std::uint32_t>(high)) >> (8 * (16 - n)), 0, split);
  } else {
    put_group(first, eight_digit_characters(static_cast<std::uint32_t>(high / 100000000)) >> (8 * (24 - n)), 0,
              split);
    put_group(first, eight_digit_characters(static_cast<std::uint32_t>(high % 100000000)), n - 16, split);
  }
  put_group(first, eight_digit_characters(low), n - 8, split);
}

[[gnu::always_inline]] inline char* write_decimal(char* at, bool negative, Decimal d) {
  if (negative) *at++ = '-';
  const int n = digit_count(d.digits);
  const int x = d.exponent + n - 1;  // the exponent of the first digit
  const int ax = x < 0 ? -x : x;
  const int scientific = n + (n > 1 ? 1 : 0) + 2 + (ax >= 100 ? 3 : 2);
  const int plain = d.exponent >= 0 ? n + d.exponent : (-d.exponent < n ? n + 1 : 2 - d.exponent);
  if (plain <= scientific) {
    if (d.exponent >= 0) {
      put_digits(at, d.digits, n, n);
      for (int k = 0; k < d.exponent; ++k) at[n + k] = '0';
    } else if (-d.exponent < n) {
      put_digits(at, d.digits, n, n + d.exponent);
    } else {
      at[0] = '0';
      at[1] = '.';
      for (int k = 0; k < -d.exponent - n; ++k) at[2 + k] = '0';
      put_digits(at + plain - n, d.digits, n, n);
    }
    return at + plain;
  }
  if (n > 1) {
    put_digits(at, d.digits, n, 1);
    at += n + 1;
  } else {
    *at++ = static_cast<char>('0' + d.digits);
  }
  *at++ = 'e';
  *at++ = x < 0 ? '-' : '+';
  if (ax >= 100) *at++ = static_cast<char>('0' + ax / 100);
  at[0] = two_digits[static_cast<std::size_t>(ax % 100) * 2];
  at[1] = two_digits[static_cast<std::size_t>(ax % 100) * 2 + 1];
  return at + 2;
}

}  // namespace

char* write_shortest_in_range(char* first, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int binade = static_cast<int>((bits >> 23) & 0xff) - 127;
  if (binade < shortest_float_low_binade || binade >= shortest_float_high_binade) return nullptr;
  return write_decimal(first, (bits >> 31) != 0, float_decimal(bits));
}

char* write_shortest_in_range(char* first, double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int binade = static_cast<int>((bits >> 52) & 0x7ff) - 1023;
  if (binade < shortest_double_low_binade || binade >= shortest_double_high_binade) return nullptr;
  return write_decimal(first, (bits >> 63) != 0, double_decimal(bits));
}

}  // namespace kelvo::text
