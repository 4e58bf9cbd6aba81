// The picture engine: the text scan before and after a field, the parse of one
// field into a NumberField, and the writers that turn digits into the field's
// text. The digits and their exponent come from decimal_digits (19 digits, the
// 19th always '0'); the rounding to the field and the decimal carry happen once,
// in round_places.
//
// Buffer: the text of a call is appended to a std::string with no bound (the
// print item reuses one held with the picture, so a run does not allocate per
// field). Its length is the picture's text plus the field, and a field is
// never more than its picture width plus a '%' mark, up to 19 integer digits
// with their commas and an exponent part, so the picture itself bounds the
// work. A layout holds the 19 generated digits and a carry in place; the
// zeros around them, however many a field asks for, are counts.
#include "console/fixed_field.h"

#include <algorithm>
#include <array>
#include <string>

#include "console/decimal_digits.h"

namespace kelvo {
namespace {

enum class FieldKind { number, text_mark };
enum class TrailingSign { none, plus, minus };

// What the scan found; the layout writers read nothing else of the picture.
struct NumberField {
  FieldKind kind = FieldKind::number;
  int integer_positions = 0;   // I: '#' and ',' left of the point, "**" 2, "$$" 1
  int fraction_positions = 0;  // F: '#' right of the point
  bool point = false;
  char fill = ' ';
  bool currency = false;
  bool lead_sign = false;
  TrailingSign trailing_sign = TrailingSign::none;
  bool thousands = false;
  int exponent_width = 0;  // X: 0, or 3..6 carets

  bool explicit_sign() const { return lead_sign || trailing_sign != TrailingSign::none; }
  // W, the output width when nothing overflows.
  int width() const {
    return integer_positions + fraction_positions + (point ? 1 : 0) + (currency ? 1 : 0) +
           (explicit_sign() ? 1 : 0) + exponent_width;
  }
};

struct FieldScan {
  bool ok = false;
  NumberField field;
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

// Copies literal text from i until a field begins. A '_' as the last character
// fails; so does a '^' met before any digit position.
TextScan copy_leading_text(std::string_view picture, std::size_t i, std::string& out) {
  while (i < picture.size()) {
    const char c = picture[i];
    if (c == '_') {
      if (i + 1 == picture.size()) return {};
      out += picture[i + 1];
      i += 2;
    } else if (c == '^') {
      return {};
    } else if (begins_field_before(picture, i)) {
      return {true, i};
    } else {
      out += c;
      ++i;
    }
  }
  return {};
}

// Copies literal text after a field up to the next field; at the end of the
// picture the next position is 0.
TextScan copy_trailing_text(std::string_view picture, std::size_t i, std::string& out) {
  while (i < picture.size()) {
    if (picture[i] == '_') {
      if (i + 1 == picture.size()) return {};
      out += picture[i + 1];
      i += 2;
    } else if (begins_field_after(picture, i)) {
      return {true, i};
    } else {
      out += picture[i++];
    }
  }
  return {true, 0};
}

// '!' and '&' are one character; '\' takes its blanks and closing '\' with it
// when they are there.
FieldScan parse_text_mark(std::string_view picture, std::size_t i) {
  FieldScan scan{true, {}, i + 1};
  scan.field.kind = FieldKind::text_mark;
  if (picture[i] == '\\') {
    std::size_t j = i + 1;
    while (j < picture.size() && picture[j] == ' ') ++j;
    if (j < picture.size() && picture[j] == '\\') scan.end = j + 1;
  }
  return scan;
}

// The field that begins at i. Fields begun by anything but '#' or ',' need a
// '#' of their own; carets need a '#' before them and a run of 3 to 6.
FieldScan parse_number_field(std::string_view picture, std::size_t i) {
  const char first = picture[i];
  NumberField f;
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
  bool has_digit = false;
  for (;; ++i) {
    const char c = at(i);
    if (c == '#') {
      ++(f.point ? f.fraction_positions : f.integer_positions);
      has_digit = true;
    } else if (c == ',' && !f.point) {
      ++f.integer_positions;
      f.thousands = true;
    } else if (c == '.' && !f.point) {
      f.point = true;
    } else {
      break;
    }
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
  return {true, f, i};
}

FieldScan parse_field(std::string_view picture, std::size_t i) {
  const char c = picture[i];
  if (c == '!' || c == '&' || c == '\\') return parse_text_mark(picture, i);
  return parse_number_field(picture, i);
}

// The digit positions of a layout: `zeros` '0's, then digits[0, count), then
// '0's without end. Only the 19 generated digits and a carry are ever held;
// the zeros in front and behind, as many as a field asks for, are counts.
struct PlacedDigits {
  int zeros = 0;
  std::array<char, max_decimal_digits + 1> digits{};
  int count = 0;

  char at(int i) const {
    const int k = i - zeros;
    return k >= 0 && k < count ? digits[static_cast<std::size_t>(k)] : '0';
  }
};

// Keeps positions [0, kept), rounded half up on the position after them alone.
// Returns true when the carry ran out of position 0: the positions are then
// '1' followed by `kept` '0's, one more than kept.
bool round_places(PlacedDigits& p, int kept) {
  const int kept_digits = kept - p.zeros;
  if (kept_digits < 0) {  // the next position is a '0' in front: all kept are '0'
    p.count = 0;
    return false;
  }
  if (kept_digits >= p.count) return false;  // nothing but '0's after them
  const char next = p.digits[static_cast<std::size_t>(kept_digits)];
  p.count = kept_digits;
  if (!round_digits_half_up(p.digits.data(), static_cast<std::size_t>(kept_digits), next)) return false;
  // The carry ran out of the digits: it lands on the '0' in front of them, or
  // in a new first position. Either way a '1' now leads the digits.
  std::copy_backward(p.digits.begin(), p.digits.begin() + p.count, p.digits.begin() + p.count + 1);
  p.digits[0] = '1';
  ++p.count;
  if (p.zeros == 0) return true;
  --p.zeros;
  return false;
}

void append_places(std::string& out, const PlacedDigits& p, int from, int to) {
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(to - from));
  for (int i = from; i < to; ++i) out[start + static_cast<std::size_t>(i - from)] = p.at(i);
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

void append_integer(std::string& out, const NumberBody& body) {
  if (body.zero_integer) {
    out += '0';
    return;
  }
  for (int i = 0; i < body.integer_end; ++i) {
    if (body.grouped && i > 0 && (body.integer_end - i) % 3 == 0) out += ',';
    out += body.places.at(i);
  }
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

PlacedDigits generated_places(std::string_view digits, int zeros) {
  PlacedDigits p;
  p.zeros = zeros;
  std::copy(digits.begin(), digits.end(), p.digits.begin());
  p.count = static_cast<int>(digits.size());
  return p;
}

NumberBody fixed_body(const NumberField& f, std::string_view digits, int e, int digit_room) {
  const int fraction = f.fraction_positions;
  NumberBody body;
  // Below 1: zeros in front; more than F + 1 of them cannot matter.
  body.places = generated_places(digits, e <= 0 ? std::min(-e, fraction + 1) : 0);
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
NumberBody mantissa_body(const NumberField& f, std::string_view digits, int e, MantissaShape shape) {
  const int fraction = f.fraction_positions;
  int integer_digits = shape.integer_digits;
  if (integer_digits + fraction == 0) integer_digits = 1;
  NumberBody body;
  int exponent = 0;
  if (shape.zero) {
    body.integer_end = std::min(integer_digits, 1);  // a single '0', or none
  } else {
    body.places = generated_places(digits, 0);
    const bool carried = round_places(body.places, integer_digits + fraction);
    exponent = e - integer_digits + (carried ? 1 : 0);
    body.integer_end = integer_digits;
  }
  body.fraction_end = body.integer_end + fraction;
  set_exponent(body, exponent, shape.min_exponent_digits);
  return body;
}

// Appends sign, '$', body and trailing sign right-aligned in the field, filled
// on the left; a text longer than the field widens it and takes the '%' mark.
void compose_field(std::string& out, const NumberField& f, bool negative, const NumberBody& body) {
  // The number goes straight after what out holds; its fill goes in front once its length is known.
  const std::size_t start = out.size();
  if (f.lead_sign) {
    out += negative ? '-' : '+';
  } else if (negative && f.trailing_sign == TrailingSign::none) {
    out += '-';
  }
  if (f.currency) out += '$';
  append_integer(out, body);
  if (f.point) out += '.';
  append_places(out, body.places, body.integer_end, body.fraction_end);
  out.append(body.exponent.data(), static_cast<std::size_t>(body.exponent_size));
  if (f.trailing_sign == TrailingSign::plus) out += negative ? '-' : '+';
  if (f.trailing_sign == TrailingSign::minus) out += negative ? '-' : ' ';

  const std::size_t length = out.size() - start;
  std::size_t width = static_cast<std::size_t>(f.width() + body.extra_width);
  bool marked = body.marked || f.kind == FieldKind::text_mark;
  if (length > width) {
    width = length;
    marked = true;
  }
  out.insert(start, width - length, f.fill);
  if (marked) out.insert(start, 1, '%');
}

// The letters, then blanks over the rest of the field's width; no sign, no mark.
void not_finite_field(std::string& out, const NumberField& f, std::string_view letters) {
  out += letters;
  const int rest = f.width() - static_cast<int>(letters.size());
  if (rest > 0) out.append(static_cast<std::size_t>(rest), ' ');
}

void lay_out(std::string& out, const NumberField& f, Extended value) {
  DecimalDigits dd = decimal_digits(value, max_decimal_digits);
  if (!dd.finite) return not_finite_field(out, f, dd.not_finite_letters);
  dd.digits.back() = '0';
  const std::string_view digits(dd.digits.data(), digit_string_length);
  const bool zero = digits.find_first_not_of('0') == std::string_view::npos;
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
  // A negative value gives one integer position to its '-'; a lone "#" has none
  // to give, keeps its digit and overflows.
  const bool sign_takes_position = dd.negative && !f.explicit_sign();
  const int digit_room =
      sign_takes_position && !(integer == 1 && fraction == 0) ? std::max(integer - 1, 0) : integer;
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

}  // namespace

void set_fixed_picture(FixedPicture& current, std::string_view picture) {
  current.picture.assign(picture);
  current.position = 0;
}

bool append_fixed_field(std::string& text, std::string_view picture, std::size_t& position, Extended value) {
  if (position >= picture.size()) return false;
  const std::size_t start = text.size();
  const auto fail = [&] {
    text.resize(start);
    return false;
  };
  const TextScan before = copy_leading_text(picture, position, text);
  if (!before.ok) return fail();
  const FieldScan field = parse_field(picture, before.at);
  if (!field.ok) return fail();
  lay_out(text, field.field, value);
  const TextScan after = copy_trailing_text(picture, field.end, text);
  if (!after.ok) return fail();
  position = after.at;
  return true;
}

FixedFieldResult format_fixed_field(std::string_view picture, std::size_t position, Extended value) {
  FixedFieldResult result{false, {}, position};
  result.ok = append_fixed_field(result.text, picture, result.position, value);
  return result;
}

void print_fixed(PrintStream& stream, FixedPicture& current, ArithmeticEnvironment& env,
                 Extended value, std::uint32_t place) {
  current.text.clear();
  if (!append_fixed_field(current.text, current.picture, current.position, value)) {
    raise_run_error(env, ErrorNumber::bad_argument, place);
  }
  print_text(stream, current.text);
}

}  // namespace kelvo
