// The picture engine: the text scan before and after a field, the parse of one
// field into a NumberField, and the writers that turn digits into the field's
// text. The digits and their exponent come from decimal_digits (19 digits, the
// 19th always '0'); the rounding to the field and the decimal carry happen once,
// in round_digit_string.
//
// Buffer: the text of a call is appended to a std::string with no bound (the
// print item reuses one held with the picture, so a run does not allocate per
// field). Its length is the picture's text plus the field, and a field is
// never more than its picture width plus a '%' mark, up to 19 integer digits
// with their commas and an exponent part, so the picture itself bounds the
// work. The layouts copy only the digits up to the rounding digit, which for
// the usual fields fit a short string's own storage.
#include "console/fixed_field.h"

#include <algorithm>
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

// Keeps the first `kept` digits of s, rounded half up on the digit after them
// alone (missing digits count as '0'). Returns true when the carry ran out of
// the first digit: s is then "1" followed by `kept` zeros, one digit longer.
bool round_digit_string(std::string& s, std::size_t kept) {
  if (s.size() <= kept) s.resize(kept + 1, '0');
  const char next = s[kept];
  s.resize(kept);
  if (!round_digits_half_up(s.data(), kept, next)) return false;
  s.insert(s.begin(), '1');
  return true;
}

std::string group_by_thousands(const std::string& digits) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// 'E', the sign, and |exponent| with leading zeros to min_digits (more digits
// when it needs them).
std::string exponent_text(int exponent, int min_digits) {
  std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  if (static_cast<int>(digits.size()) < min_digits) {
    digits.insert(0, static_cast<std::size_t>(min_digits) - digits.size(), '0');
  }
  return std::string("E") + (exponent < 0 ? '-' : '+') + digits;
}

// The parts of the field between the sign or '$' and a trailing sign.
struct NumberBody {
  std::string integer;   // already grouped when the field groups
  std::string fraction;
  std::string exponent;  // "" or "E+17"
  bool marked = false;
  int extra_width = 0;   // widening the layout itself calls for
};

// The first digits of `all` up to the rounding digit after `kept` digits,
// once `zeros` zeros stand in front of them: the rest cannot change the layout.
std::string rounding_prefix(std::string_view all, std::size_t kept, std::size_t zeros) {
  const std::size_t needed = kept + 1 > zeros ? kept + 1 - zeros : 0;
  return std::string(all.substr(0, needed));
}

NumberBody fixed_body(const NumberField& f, std::string_view all, int e, int digit_room) {
  const int fraction = f.fraction_positions;
  std::string digits;
  if (e <= 0) {  // below 1: zeros in front; more than F + 1 of them cannot matter
    const auto zeros = static_cast<std::size_t>(std::min(-e, fraction + 1));
    digits = rounding_prefix(all, static_cast<std::size_t>(fraction), zeros);
    digits.insert(0, zeros, '0');
    e = 0;
  } else {
    digits = rounding_prefix(all, static_cast<std::size_t>(e + fraction), 0);
  }
  if (round_digit_string(digits, static_cast<std::size_t>(e + fraction))) ++e;
  NumberBody body;
  body.integer = digits.substr(0, static_cast<std::size_t>(e));
  body.fraction = digits.substr(static_cast<std::size_t>(e), static_cast<std::size_t>(fraction));
  if (body.integer.empty() && (digit_room >= 1 || fraction == 0)) body.integer = "0";
  if (f.thousands) body.integer = group_by_thousands(body.integer);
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
NumberBody mantissa_body(const NumberField& f, std::string_view all, int e, MantissaShape shape) {
  const int fraction = f.fraction_positions;
  int integer_digits = shape.integer_digits;
  if (integer_digits + fraction == 0) integer_digits = 1;
  NumberBody body;
  int exponent = 0;
  if (shape.zero) {
    body.integer = integer_digits > 0 ? "0" : "";
    body.fraction.assign(static_cast<std::size_t>(fraction), '0');
  } else {
    const auto kept = static_cast<std::size_t>(integer_digits + fraction);
    std::string digits = rounding_prefix(all, kept, 0);
    const bool carried = round_digit_string(digits, kept);
    if (carried) digits.pop_back();
    exponent = e - integer_digits + (carried ? 1 : 0);
    body.integer = digits.substr(0, static_cast<std::size_t>(integer_digits));
    body.fraction = digits.substr(static_cast<std::size_t>(integer_digits));
  }
  body.exponent = exponent_text(exponent, shape.min_exponent_digits);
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
  out += body.integer;
  if (f.point) out += '.';
  out += body.fraction;
  out += body.exponent;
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
    const int extra = static_cast<int>(body.exponent.size()) - f.exponent_width;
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
    body.extra_width = static_cast<int>(body.exponent.size());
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
