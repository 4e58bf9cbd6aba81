// The picture engine: the text scan before and after a field, the parse of one
// field into a NumberField, and the writers that turn digits into the field's
// text. The digits come from decimal_integer as one 18-digit integer and its
// exponent; the rounding to the field's positions and the decimal carry happen
// once, in round_places, in integers, and only the digits the field shows are
// ever written.
//
// Buffer: the text of a call is appended to a std::string with no bound (the
// print item reuses one held with the picture, so a run does not allocate per
// field). Its length is the picture's text plus the field, and a field is
// never more than its picture width plus a '%' mark, up to 19 integer digits
// with their commas and an exponent part, so the picture itself bounds the
// work. A layout holds at most 19 digits and a carry; the zeros around them,
// however many a field asks for, are counts.
#include "console/fixed_field.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "console/decimal_digits.h"

namespace kelvo {
namespace {

// Where a field's scan ended; the field itself is written in place, into the
// record that keeps it.
struct FieldScan {
  bool ok = false;
  std::size_t end = 0;  // first picture character after the field
};

struct TextScan {
  bool ok = false;
  std::size_t at = 0;  // where the field starts (leading text) or the next position (trailing)
};

constexpr int digit_string_length = max_decimal_digits;
constexpr int min_caret_run = 3;
constexpr int max_caret_run = 6;

// Whether the two characters at i are `pair`.
bool holds(std::string_view picture, std::size_t i, const char (&pair)[3]) {
  return i + 1 < picture.size() && picture[i] == pair[0] && picture[i + 1] == pair[1];
}

bool begins_field_before(std::string_view picture, std::size_t i) {
  switch (picture[i]) {
    case '#': case '.': case '+': case ',': case '!': case '&': case '\\':
      return true;
    default:
      return holds(picture, i, "**") || holds(picture, i, "$$");
  }
}

// After a field only these starts count, so that text such as a lone '.' or
// '+' between two fields is copied.
bool begins_field_after(std::string_view picture, std::size_t i) {
  const char c = picture[i];
  if (c == '#' || c == '!' || c == '&') return true;
  return holds(picture, i, "+#") || holds(picture, i, "+.") || holds(picture, i, ".#") ||
         holds(picture, i, "**") || holds(picture, i, "$$") || holds(picture, i, ",.") ||
         holds(picture, i, ",,") || holds(picture, i, "\\\\") || holds(picture, i, "\\ ");
}

// Finds where the field after literal text from i begins. A '_' as the last
// character fails; so does a '^' met before any digit position.
TextScan scan_leading_text(std::string_view picture, std::size_t i) {
  while (i < picture.size()) {
    const char c = picture[i];
    if (c == '_') {
      if (i + 1 == picture.size()) return {};
      i += 2;
    } else if (c == '^') {
      return {};
    } else if (begins_field_before(picture, i)) {
      return {true, i};
    } else {
      ++i;
    }
  }
  return {};
}

// Finds where the literal text after a field ends: at the next field, or at
// the end of the picture.
TextScan scan_trailing_text(std::string_view picture, std::size_t i) {
  while (i < picture.size()) {
    if (picture[i] == '_') {
      if (i + 1 == picture.size()) return {};
      i += 2;
    } else if (begins_field_after(picture, i)) {
      return {true, i};
    } else {
      ++i;
    }
  }
  return {true, i};
}

// Appends the literal text [from, to) that a scan found: each '_' stands for
// the character after it, the runs between them go in whole.
void copy_literal_text(std::string_view picture, std::size_t from, std::size_t to, std::string& out) {
  while (from < to) {
    const std::size_t escape = std::min(picture.find('_', from), to);
    out.append(picture.data() + from, escape - from);
    if (escape == to) return;
    out += picture[escape + 1];
    from = escape + 2;
  }
}

// '!' and '&' are one character; '\' takes its blanks and closing '\' with it
// when they are there.
FieldScan parse_text_mark(std::string_view picture, std::size_t i, NumberField& f) {
  FieldScan scan{true, i + 1};
  f = NumberField{};
  f.kind = FieldKind::text_mark;
  if (picture[i] == '\\') {
    std::size_t j = i + 1;
    while (j < picture.size() && picture[j] == ' ') ++j;
    if (j < picture.size() && picture[j] == '\\') scan.end = j + 1;
  }
  return scan;
}

// The field that begins at i. Fields begun by anything but '#' or ',' need a
// '#' of their own; carets need a '#' before them and a run of 3 to 6.
FieldScan parse_number_field(std::string_view picture, std::size_t i, NumberField& f) {
  const char first = picture[i];
  f = NumberField{};
  const auto at = [&](std::size_t k) { return k < picture.size() ? picture[k] : '\0'; };
  if (at(i) == '+') {
    f.lead_sign = true;
    ++i;
  }
  if (holds(picture, i, "**")) {
    f.fill = '*';
    f.integer_positions += 2;
    i += 2;
    if (at(i) == '$') {
      f.currency = true;
      ++i;
    }
  } else if (holds(picture, i, "$$")) {
    f.currency = true;
    f.integer_positions += 1;
    i += 2;
  }
  // Runs of '#' at a time, then the ',' or '.' that may follow one.
  bool has_digit = false;
  for (;;) {
    const std::size_t run = i;
    while (i < picture.size() && picture[i] == '#') ++i;
    if (i != run) {
      (f.point ? f.fraction_positions : f.integer_positions) += static_cast<int>(i - run);
      has_digit = true;
    }
    const char c = at(i);
    if (c == ',' && !f.point) {
      ++f.integer_positions;
      f.thousands = true;
    } else if (c == '.' && !f.point) {
      f.point = true;
    } else {
      break;
    }
    ++i;
  }
  int carets = 0;
  for (; at(i) == '^'; ++i) ++carets;
  if (carets > 0) {
    if (!has_digit || carets < min_caret_run || carets > max_caret_run) return {};
    f.exponent_width = carets;
  }
  if (!f.lead_sign && (at(i) == '+' || at(i) == '-')) {
    f.trailing_sign = at(i) == '+' ? TrailingSign::plus : TrailingSign::minus;
    ++i;
  }
  if (!has_digit && first != ',') return {};
  return {true, i};
}

FieldScan parse_field(std::string_view picture, std::size_t i, NumberField& f) {
  const char c = picture[i];
  if (c == '!' || c == '&' || c == '\\') return parse_text_mark(picture, i, f);
  return parse_number_field(picture, i, f);
}

// Places past a field's end that its writers may scribble on: they store in
// blocks of 8 to 24 bytes, left to right, and the text is cut back to the
// field's end after, so every byte a block stores past where it ends is
// stored again by the next writer or cut.
constexpr std::size_t scribble_room = 32;

// c over [p, p + n), in 8-byte blocks.
void fill_blocks(char* p, std::size_t n, char c) {
  char block[8];
  std::memset(block, c, sizeof block);
  for (std::size_t i = 0; i < n; i += sizeof block) std::memcpy(p + i, block, sizeof block);
}

// x / 10^q for each q of the table, a division by a constant each, which
// compiles to a multiplication: a shorter wait than a division by a variable.
template <std::size_t... q>
constexpr auto dividers(std::index_sequence<q...>) {
  return std::array<std::uint64_t (*)(std::uint64_t), sizeof...(q)>{
      [](std::uint64_t x) { return x / whole_powers_of_ten[q]; }...};
}
constexpr auto divided_by_power_of_ten = dividers(std::make_index_sequence<whole_powers_of_ten.size()>());

// The digits of v, two at a time, ending just before `end`, over '0's already
// there: as many as v has, not the '0's in front of them.
void write_digits_before(char* end, std::uint64_t v) {
  for (; v >= 10; v /= 100) {
    end -= 2;
    std::memcpy(end, &digit_pairs[static_cast<std::size_t>(2 * (v % 100))], 2);
  }
  if (v != 0) end[-1] = static_cast<char>('0' + v);
}

// The digit positions of a layout: `zeros` '0's, then `value` written with
// `count` digits ('0's in front of it included), then '0's without end. Only
// the 18 working digits, or fewer once rounded, and a carry are ever held; the
// zeros in front and behind, as many as a field asks for, are counts.
struct PlacedDigits {
  int zeros = 0;
  std::uint64_t value = 0;
  int count = 0;  // 0..19; value is 0 when count is
};

PlacedDigits generated_places(std::uint64_t working_integer, int zeros) {
  return {zeros, working_integer, decimal_integer_digits};
}

// Keeps positions [0, kept), rounded half up on the position after them alone.
// Returns true when the carry ran out of position 0: the positions are then
// '1' followed by `kept` '0's, one more than kept.
bool round_places(PlacedDigits& p, int kept) {
  const int kept_digits = kept - p.zeros;
  if (kept_digits < 0) {  // the next position is a '0' in front: all kept are '0'
    p.count = 0;
    p.value = 0;
    return false;
  }
  if (kept_digits >= p.count) return false;  // nothing but '0's after them
  // Half a unit of the last kept digit added: the next digit is 5 or more
  // exactly when the sum reaches the next unit.
  const auto dropped = static_cast<std::size_t>(p.count - kept_digits);
  p.value = divided_by_power_of_ten[dropped](p.value + whole_powers_of_ten[dropped] / 2);
  p.count = kept_digits;
  if (p.value != whole_powers_of_ten[static_cast<std::size_t>(kept_digits)]) return false;
  // The carry ran out of the digits: it lands on the '0' in front of them, or
  // in a new first position. Either way a '1' now leads the digits.
  ++p.count;
  if (p.zeros == 0) return true;
  --p.zeros;
  return false;
}

// The parts of the field between the sign or '$' and a trailing sign.
struct NumberBody {
  PlacedDigits places;
  int integer_end = 0;        // the integer part is positions [0, integer_end)
  int fraction_end = 0;       // the fraction is positions [integer_end, fraction_end)
  bool zero_integer = false;  // a lone '0' stands for an empty integer part
  bool grouped = false;       // the integer part in groups of three, split by ','
  std::array<char, 16> exponent{};  // 'E', sign and digits of an int; or nothing
  int exponent_size = 0;
  bool marked = false;
  int extra_width = 0;        // widening the layout itself calls for
};

int integer_length(const NumberBody& body) {
  if (body.zero_integer) return 1;
  if (body.grouped && body.integer_end > 0) return body.integer_end + (body.integer_end - 1) / 3;
  return body.integer_end;
}

// "00" to "99" as two characters in the low bytes of a word, the first lowest.
constexpr std::array<std::uint16_t, 100> pair_words = [] {
  std::array<std::uint16_t, 100> words{};
  for (int i = 0; i < 100; ++i) {
    words[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
  }
  return words;
}();

// The eight digits of v < 10^8, '0's in front included, as a word whose low
// byte holds the first: four pairs looked up side by side.
inline std::uint64_t eight_digits(std::uint64_t v) {
  const auto high = static_cast<std::uint32_t>(v / 10000);
  const auto low = static_cast<std::uint32_t>(v % 10000);
  const auto pair = [](std::uint32_t i) { return std::uint64_t{pair_words[i]}; };
  return pair(high / 100) | pair(high % 100) << 16 | pair(low / 100) << 32 | pair(low % 100) << 48;
}

// Stores a word of characters, its low byte first.
void store_chars(char* out, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t reversed = 0;
    for (int i = 0; i < 8; ++i, word >>= 8) reversed = reversed << 8 | (word & 0xff);
    word = reversed;
  }
  std::memcpy(out, &word, sizeof word);
}

// v < 10^16 as 16 digits, '0's in front included, in two words of characters
// worked in registers; `count` <= 16 is how many of the last digits are used.
class DigitWords {
 public:
  static constexpr int digits = 16;

  DigitWords() = default;
  DigitWords(std::uint64_t v, int count) {
    constexpr std::uint64_t ten_to_8 = 100000000;
    if (count > 8) {
      words_[0] = eight_digits(v / ten_to_8);
      words_[1] = eight_digits(v % ten_to_8);
    } else {
      words_[1] = eight_digits(v);
    }
  }

  // The eight digits from digit j on; zero bytes past the sixteenth.
  std::uint64_t at(int j) const {
    if (j >= digits) return 0;
    if (j >= 8) return words_[1] >> (8 * (j - 8));
    if (j == 0) return words_[0];
    return words_[0] >> (8 * j) | words_[1] << (64 - 8 * j);
  }

  // Writes n <= 16 digits from digit j on at out and returns their end;
  // scribbles up to 8 places past it.
  char* write(char* out, int j, int n) const {
    store_chars(out, at(j));
    if (n > 8) store_chars(out + 8, at(j + 8));
    return out + n;
  }

 private:
  std::array<std::uint64_t, 2> words_{};
};

// The positions of a field as text. Where they are value alone, '0's in
// front included, and 16 at most (an unmarked fixed field, and most rounded
// mantissas), they are two words of digits worked in registers, and a part of
// the field is one or two word stores. Otherwise a run of 64 characters holds
// the '0's in front, the digits and '0's behind, wherever the digits end
// within 40 positions, so that a part is one block copy; beyond, the '0's
// around the digits are counts.
class PositionText {
 public:
  PositionText(const PlacedDigits& p, int end) : zeros_(p.zeros), count_(p.count) {
    if ((p.count == 0 || p.zeros + p.count == end) && end <= DigitWords::digits) {
      in_words_ = true;
      first_ = DigitWords::digits - end;
      words_ = DigitWords(p.value, end);
      return;
    }
    std::memset(chars_.data(), '0', chars_.size());
    const int digits_end = p.zeros + p.count;
    in_run_ = digits_end <= run_end;
    first_ = in_run_ ? run_end - digits_end : -p.zeros;
    write_digits_before(chars_.data() + first_ + digits_end, p.value);
  }

  char at(int i) const {
    if (in_words_) return static_cast<char>(words_.at(first_ + i) & 0xff);
    if (in_run_ && first_ + i < static_cast<int>(chars_.size())) return chars_[static_cast<std::size_t>(first_ + i)];
    return i >= zeros_ && i < zeros_ + count_ ? chars_[static_cast<std::size_t>(first_ + i)] : '0';
  }

  // Writes positions [from, to) at out and returns their end; scribbles up to
  // 24 places past it.
  char* write(char* out, int from, int to) const {
    if (to <= from) return out;
    if (in_words_) return words_.write(out, first_ + from, to - from);
    if (in_run_ && first_ + from + block <= static_cast<int>(chars_.size())) {
      std::memcpy(out, &chars_[static_cast<std::size_t>(first_ + from)], block);
      if (to - from <= block) return out + (to - from);
      out += block;
      from += block;
    }
    const int digits_begin = std::clamp(zeros_, from, to);
    const int digits_end = std::clamp(zeros_ + count_, from, to);
    fill_blocks(out, static_cast<std::size_t>(digits_begin - from), '0');
    if (digits_begin < digits_end) {
      std::memcpy(out + (digits_begin - from), &chars_[static_cast<std::size_t>(first_ + digits_begin)], block);
    }
    fill_blocks(out + (digits_end - from), static_cast<std::size_t>(to - digits_end), '0');
    return out + (to - from);
  }

 private:
  static constexpr int run_end = 40;
  static constexpr int block = 24;

  int zeros_;
  int count_;
  bool in_words_ = false;
  bool in_run_ = false;
  int first_ = 0;  // where position 0 is, or would be, in the words or in chars_
  DigitWords words_;
  std::array<char, run_end + block> chars_;
};

char* write_integer(char* out, const NumberBody& body, const PositionText& text) {
  if (body.zero_integer) {
    *out = '0';
    return out + 1;
  }
  if (!body.grouped) return text.write(out, 0, body.integer_end);
  for (int i = 0; i < body.integer_end; ++i) {
    if (i > 0 && (body.integer_end - i) % 3 == 0) *out++ = ',';
    *out++ = text.at(i);
  }
  return out;
}

// 'E', the sign, and |exponent| with leading zeros to min_digits (more digits
// when it needs them).
void set_exponent(NumberBody& body, int exponent, int min_digits) {
  char digits[12];
  int count = 0;
  for (long magnitude = exponent < 0 ? -static_cast<long>(exponent) : exponent; magnitude > 0 || count < std::max(min_digits, 1);
       magnitude /= 10) {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
  }
  body.exponent[0] = 'E';
  body.exponent[1] = exponent < 0 ? '-' : '+';
  body.exponent_size = 2;
  while (count > 0) body.exponent[static_cast<std::size_t>(body.exponent_size++)] = digits[--count];
}

NumberBody fixed_body(const NumberField& f, std::uint64_t working_integer, int e, int digit_room) {
  const int fraction = f.fraction_positions;
  NumberBody body;
  // Below 1: zeros in front; more than F + 1 of them cannot matter.
  body.places = generated_places(working_integer, e <= 0 ? std::min(-e, fraction + 1) : 0);
  e = std::max(e, 0);
  if (round_places(body.places, e + fraction)) ++e;
  body.integer_end = e;
  body.fraction_end = e + fraction;
  body.zero_integer = e == 0 && (digit_room >= 1 || fraction == 0);
  body.grouped = f.thousands;
  return body;
}

struct MantissaShape {
  int integer_digits = 0;       // digits before the point, the first not '0'
  bool zero = false;            // the value is 0: all digits '0', exponent 0
  int min_exponent_digits = 2;  // the exponent's digits, more when it needs them
};

// A mantissa of shape.integer_digits digits and F fraction digits, with the
// exponent that makes up the value. A mantissa needs one digit at least, so
// an empty one borrows an integer digit (and overflows).
NumberBody mantissa_body(const NumberField& f, std::uint64_t working_integer, int e, MantissaShape shape) {
  const int fraction = f.fraction_positions;
  int integer_digits = shape.integer_digits;
  if (integer_digits + fraction == 0) integer_digits = 1;
  NumberBody body;
  int exponent = 0;
  if (shape.zero) {
    body.integer_end = std::min(integer_digits, 1);  // a single '0', or none
  } else {
    body.places = generated_places(working_integer, 0);
    const bool carried = round_places(body.places, integer_digits + fraction);
    exponent = e - integer_digits + (carried ? 1 : 0);
    body.integer_end = integer_digits;
  }
  body.fraction_end = body.integer_end + fraction;
  set_exponent(body, exponent, shape.min_exponent_digits);
  return body;
}

// A field's frame: the '%' mark, the fill, the sign or '$' in front of the
// body, and a trailing sign after it. The length is known before a byte is
// written, so the text goes straight into place, in blocks.
struct FieldFrame {
  std::size_t start = 0;  // where the field begins in the text
  std::size_t size = 0;   // its characters, the mark included
  // Where they are written: a field of a usual width here, to be appended
  // whole, a wider one in the text itself.
  char* base = nullptr;
  std::array<char, 64> local;
};

// Makes room for a field whose body (what lies between the sign or '$' and a
// trailing sign) has body_length characters, writes what goes in front of the
// body right-aligned in the field, filled on the left, and returns where the
// body goes; a text longer than the field widens it and takes the '%' mark.
char* open_field(std::string& out, const NumberField& f, bool negative, int body_length, int extra_width,
                 bool marked, FieldFrame& frame) {
  const bool sign_first = f.lead_sign || (negative && f.trailing_sign == TrailingSign::none);
  const std::size_t length = static_cast<std::size_t>((sign_first ? 1 : 0) + (f.currency ? 1 : 0) + body_length +
                                                      (f.trailing_sign != TrailingSign::none ? 1 : 0));
  std::size_t width = static_cast<std::size_t>(f.width() + extra_width);
  marked = marked || f.kind == FieldKind::text_mark;
  if (length > width) {
    width = length;
    marked = true;
  }
  frame.start = out.size();
  frame.size = width + (marked ? 1 : 0);
  // The fill in front is in place already.
  if (frame.size + scribble_room <= frame.local.size()) {
    frame.base = frame.local.data();
    fill_blocks(frame.base, frame.size, f.fill);
  } else {
    out.append(frame.size + scribble_room, f.fill);
    frame.base = out.data() + frame.start;
  }
  char* p = frame.base;
  if (marked) *p++ = '%';
  p += width - length;
  if (sign_first) *p++ = negative ? '-' : '+';
  if (f.currency) *p++ = '$';
  return p;
}

// Writes the trailing sign at p, the body's end, and ends the text with the
// field.
[[gnu::always_inline]] inline void close_field(std::string& out, const NumberField& f, bool negative, char* p, const FieldFrame& frame) {
  if (f.trailing_sign == TrailingSign::plus) *p = negative ? '-' : '+';
  if (f.trailing_sign == TrailingSign::minus) *p = negative ? '-' : ' ';
  if (frame.base == frame.local.data()) {
    out.append(frame.base, frame.size);
  } else {
    out.resize(frame.start + frame.size);
  }
}

void compose_field(std::string& out, const NumberField& f, bool negative, const NumberBody& body) {
  const PositionText text(body.places, body.fraction_end);
  FieldFrame frame;
  const int body_length = integer_length(body) + (f.point ? 1 : 0) + (body.fraction_end - body.integer_end) +
                          body.exponent_size;
  char* p = open_field(out, f, negative, body_length, body.extra_width, body.marked, frame);
  p = write_integer(p, body, text);
  if (f.point) *p++ = '.';
  p = text.write(p, body.integer_end, body.fraction_end);
  std::memcpy(p, body.exponent.data(), body.exponent.size());
  p += body.exponent_size;
  close_field(out, f, negative, p, frame);
}

// An ungrouped fixed field whose positions are the integer V, '0's in front
// included, within 16 digits: its integer part is the first `integer` of them.
void compose_plain_field(std::string& out, const NumberField& f, bool negative, std::uint64_t positions,
                         int integer, bool zero_integer) {
  const int fraction = f.fraction_positions;
  const int end = integer + fraction;
  const DigitWords words(positions, end);
  FieldFrame frame;
  const int body_length = (zero_integer ? 1 : integer) + (f.point ? 1 : 0) + fraction;
  char* p = open_field(out, f, negative, body_length, 0, false, frame);
  if (zero_integer) {
    *p++ = '0';
  } else if (integer > 0) {
    p = words.write(p, DigitWords::digits - end, integer);
  }
  if (f.point) *p++ = '.';
  if (fraction > 0) p = words.write(p, DigitWords::digits - fraction, fraction);
  close_field(out, f, negative, p, frame);
}

// The letters, then blanks over the rest of the field's width; no sign, no mark.
void not_finite_field(std::string& out, const NumberField& f, std::string_view letters) {
  out += letters;
  const int rest = f.width() - static_cast<int>(letters.size());
  if (rest > 0) out.append(static_cast<std::size_t>(rest), ' ');
}

// The usual field's positions straight from the value's bits: X = |value| *
// 10^F worked exactly (the significand times 10^F in 32-bit halves, F <= 9),
// then V = floor(X + 1/2). The digit generator reaches its V from an 18-digit
// y that is within one unit of its 18th digit of the exact value, so the two
// agree wherever X lies more than 10^(t-18) from a half, t the digits V keeps;
// below 2^39, t is 12 at most, and a margin of 2^-16 around each half covers
// it. Inside the margin, at and beyond 2^39, and for any value but a normal
// non-zero one, false: the generator decides.
[[gnu::always_inline]] inline bool exactly_rounded_positions(ExtendedBits bits, int fraction, std::uint64_t& positions) {
  constexpr int most_fraction = 9;   // 10^F < 2^30
  constexpr int least_shift = 25;    // X < 2^39 needs |value| < 2^(64 - 25)
  constexpr int margin_bits = 16;
  if (fraction > most_fraction || bits.biased_exponent == 0 ||
      bits.biased_exponent == extended_all_ones_exponent || (bits.significand & extended_integer_bit) == 0) {
    return false;
  }
  const int shift = 63 + extended_exponent_bias - static_cast<int>(bits.biased_exponent);  // |value| = m / 2^shift
  if (shift < least_shift) return false;
  const std::uint64_t power = whole_powers_of_ten[static_cast<std::size_t>(fraction)];
  const std::uint64_t upper = (bits.significand >> 32) * power;
  const std::uint64_t lower = (bits.significand & 0xffffffffu) * power;
  std::uint64_t low = lower + (upper << 32);  // m * 10^F = high:low, below 2^94
  std::uint64_t high = (upper >> 32) + (low < lower ? 1 : 0);
  int point = shift;
  if (point > 63) {
    // 63 bits below the point are kept; what falls off lies far inside the margin.
    const int r = point - 63;
    if (r >= 128) {
      low = 0;
      high = 0;
    } else if (r >= 64) {
      low = high >> (r - 64);
      high = 0;
    } else {
      low = low >> r | high << (64 - r);
      high >>= r;
    }
    point = 63;
  }
  if ((high >> (point - least_shift)) != 0) return false;  // X >= 2^39
  const std::uint64_t whole = high << (64 - point) | low >> point;
  const std::uint64_t part = low & ((std::uint64_t{1} << point) - 1);
  const std::uint64_t half = std::uint64_t{1} << (point - 1);
  const std::uint64_t distance = part > half ? part - half : half - part;
  if (distance <= std::uint64_t{1} << (point - margin_bits)) return false;
  positions = whole + (part > half ? 1 : 0);
  return true;
}

// The fixed field of the positions V: its integer part is what V has beyond
// the F fraction digits, as the generator's rounding finds it too.
void compose_positions(std::string& out, const NumberField& f, bool negative, std::uint64_t positions,
                       int digit_room) {
  const int fraction = f.fraction_positions;
  // V's digits: floor(log10 2^bits) or one less, from its bit length, and one
  // comparison (none for V = 0).
  const int guess = std::min((static_cast<int>(std::bit_width(positions)) * 1233) >> 12, decimal_integer_digits);
  const int digits = guess + (positions >= whole_powers_of_ten[static_cast<std::size_t>(guess)] ? 1 : 0);
  const int integer = std::clamp(digits - fraction, 0, decimal_integer_digits - fraction);
  const bool zero_integer = integer == 0 && (digit_room >= 1 || fraction == 0);
  if (!f.thousands && integer + fraction <= DigitWords::digits) {
    return compose_plain_field(out, f, negative, positions, integer, zero_integer);
  }
  NumberBody body;
  body.places = {0, positions, integer + fraction};
  body.integer_end = integer;
  body.fraction_end = integer + fraction;
  body.zero_integer = zero_integer;
  body.grouped = f.thousands;
  compose_field(out, f, negative, body);
}

// A negative value gives one integer position to its '-'; a lone "#" has none
// to give, keeps its digit and overflows.
int fixed_digit_room(const NumberField& f, bool negative) {
  const int integer = f.integer_positions;
  const bool sign_takes_position = negative && !f.explicit_sign();
  return sign_takes_position && !(integer == 1 && f.fraction_positions == 0) ? std::max(integer - 1, 0) : integer;
}

[[gnu::always_inline]] inline void lay_out(std::string& out, const NumberField& f, ExtendedBits value) {
  std::uint64_t positions = 0;
  if (f.exponent_width == 0 && exactly_rounded_positions(value, f.fraction_positions, positions)) {
    return compose_positions(out, f, value.sign, positions, fixed_digit_room(f, value.sign));
  }
  const DecimalInteger dd = decimal_integer(value);
  if (!dd.finite) return not_finite_field(out, f, dd.not_finite_letters);
  const std::uint64_t digits = dd.digits;
  const bool zero = digits == 0;
  const int e = dd.exponent;
  const int integer = f.integer_positions;
  const int fraction = f.fraction_positions;

  if (f.exponent_width > 0) {
    // One integer position always stays free for a sign unless the field has its own.
    const int digit_room = f.explicit_sign() ? integer : std::max(integer - 1, 0);
    const int exponent_digits = f.exponent_width - 2;
    NumberBody body = mantissa_body(
        f, digits, e,
        {.integer_digits = digit_room, .zero = zero, .min_exponent_digits = exponent_digits});
    // The extra digits widen the field, whatever the sign position holds.
    const int extra = body.exponent_size - f.exponent_width;
    if (extra > 0) {
      body.marked = true;
      body.extra_width = extra;
    }
    return compose_field(out, f, dd.negative, body);
  }
  const int digit_room = fixed_digit_room(f, dd.negative);
  // Past 18 fraction positions the test stops growing, so zero and small
  // values stay in fixed notation with '0's beyond the generated digits.
  if (e + std::min(fraction, 18) > digit_string_length) {
    NumberBody body =
        mantissa_body(f, digits, e, {.integer_digits = digit_room, .zero = zero, .min_exponent_digits = 2});
    body.marked = true;
    body.extra_width = body.exponent_size;
    return compose_field(out, f, dd.negative, body);
  }
  compose_field(out, f, dd.negative, fixed_body(f, digits, e, digit_room));
}

// A picture is a few characters: compared in place in blocks of 8 or 4, the
// last block overlapping the one before, not by a library call.
template <typename Block>
Block block_at(std::string_view s, std::size_t i) {
  Block block;
  std::memcpy(&block, s.data() + i, sizeof block);
  return block;
}

template <typename Block>
bool same_blocks(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  for (std::size_t i = 0; i + sizeof(Block) < n; i += sizeof(Block)) {
    if (block_at<Block>(a, i) != block_at<Block>(b, i)) return false;
  }
  return block_at<Block>(a, n - sizeof(Block)) == block_at<Block>(b, n - sizeof(Block));
}

bool same_text(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a.size() >= sizeof(std::uint64_t)) return same_blocks<std::uint64_t>(a, b);
  if (a.size() >= sizeof(std::uint32_t)) return same_blocks<std::uint32_t>(a, b);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

ScannedField scan_fixed_field(std::string_view picture, std::size_t position) {
  ScannedField scan;
  scan.position = position;
  if (position >= picture.size()) return scan;
  const TextScan before = scan_leading_text(picture, position);
  if (!before.ok) return scan;
  const FieldScan field = parse_field(picture, before.at, scan.field);
  if (!field.ok) return scan;
  const TextScan after = scan_trailing_text(picture, field.end);
  if (!after.ok) return scan;
  scan.ok = true;
  scan.field_begin = before.at;
  scan.field_end = field.end;
  scan.text_end = after.at;
  scan.next = after.at < picture.size() ? after.at : 0;
  return scan;
}

namespace {

// append_scanned_field, inlined into the callers that hold a scan.
[[gnu::always_inline]] inline void append_scanned(std::string& text, std::string_view picture,
                                                  const ScannedField& scan, Extended value) {
  if (scan.position < scan.field_begin) copy_literal_text(picture, scan.position, scan.field_begin, text);
  lay_out(text, scan.field, extended_bits(value));
  if (scan.field_end < scan.text_end) copy_literal_text(picture, scan.field_end, scan.text_end, text);
}

}  // namespace

void append_scanned_field(std::string& text, std::string_view picture, const ScannedField& scan, Extended value) {
  append_scanned(text, picture, scan, value);
}

void set_fixed_picture(FixedPicture& current, std::string_view picture) {
  if (!same_text(current.picture, picture)) {
    current.picture.assign(picture);
    current.scan_held = false;
  }
  current.position = 0;
}

bool append_fixed_field(std::string& text, std::string_view picture, std::size_t& position, Extended value) {
  const ScannedField scan = scan_fixed_field(picture, position);
  if (!scan.ok) return false;
  append_scanned(text, picture, scan, value);
  position = scan.next;
  return true;
}

FixedFieldResult format_fixed_field(std::string_view picture, std::size_t position, Extended value) {
  FixedFieldResult result{false, {}, position};
  result.ok = append_fixed_field(result.text, picture, result.position, value);
  return result;
}

bool format_fixed(FixedPicture& current, Extended value) {
  if (!current.scan_held || current.scan.position != current.position) {
    current.scan = scan_fixed_field(current.picture, current.position);
    current.scan_held = true;
  }
  current.text.clear();
  if (!current.scan.ok) return false;
  append_scanned(current.text, current.picture, current.scan, value);
  current.position = current.scan.next;
  return true;
}

void print_fixed(PrintStream& stream, FixedPicture& current, ArithmeticEnvironment& env,
                 Extended value, std::uint32_t place) {
  if (!format_fixed(current, value)) raise_run_error(env, ErrorNumber::bad_argument, place);
  print_text(stream, current.text);
}

}  // namespace kelvo
