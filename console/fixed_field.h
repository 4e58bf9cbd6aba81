// Fixed-point fields: the current picture of the print stream, the scan that
// finds the next number field in it, the layout of a value in that field, and
// print_fixed. The digits come from decimal_digits; placing the text (fit rule,
// user break) is print_text's.
//
// Picture vocabulary:
//   #        one digit position            .      the decimal point (one per field)
//   +        first: lead sign '+'/'-'; last: trailing sign '+'/'-'
//   -        last: trailing '-' for a negative value, blank otherwise
//   **       first: '*' fill, two digit positions   (a single '*' is text)
//   $$       first: floating '$', one digit position (a single '$' is text)
//   **$      first: '*' fill and floating '$'
//   ,        left of the point: one digit position, digits grouped by threes
//   ^^^..^^  3 to 6 after the digits: exponent form, 'E', sign, 1..4 digits
//   ! & \    text-field marks: a number meeting one shows as "%" and its digits
//   _        the next character is text
//   %        not a picture character: the mark in front of an overflowing field
// Before the first field a lone '.' or '+' begins a field too (and fails
// without a '#'), and a '^' fails; after a field only '#', '!', '&' and the
// pairs "+#" "+." ".#" "**" "$$" ",." ",," "\\" "\ " begin the next one.
// Every other character is copied. Examples: "####.#" lays out -170.5 as
// "-170.5" and -999.95f as "%-1000.0"; "+###.#" 12.34 as " +12.3".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/print_stream.h"
#include "runtime/extended.h"
#include "runtime/run_error.h"

namespace kelvo {

enum class FieldKind { number, text_mark };
enum class TrailingSign { none, plus, minus };

// What the scan of a field found; its layout reads nothing else of the picture.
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

// The scan of the picture from `position`: literal text [position,
// field_begin), the field, literal text [field_end, text_end), and where the
// next field's scan starts. It depends on the picture and position alone, so a
// caller that formats through one picture again and again may keep it.
struct ScannedField {
  bool ok = false;  // false: no usable number field (error 5)
  std::size_t position = 0;
  std::size_t field_begin = 0;
  std::size_t field_end = 0;
  std::size_t text_end = 0;
  std::size_t next = 0;  // 0 after the last field
  NumberField field;
};

ScannedField scan_fixed_field(std::string_view picture, std::size_t position);

// Appends the text of a successful scan with value in its field.
void append_scanned_field(std::string& text, std::string_view picture, const ScannedField& scan, Extended value);

struct FixedPicture {
  std::string picture;       // a private copy; empty before the first set_fixed_picture
  std::size_t position = 0;  // where the search for the next field starts
  std::string text;          // the last printed field's text, kept so its storage is reused
  ScannedField scan;         // the last scan, kept while the picture stays the same
  bool scan_held = false;
};

// Starts at the picture's first field; nothing is checked here. The same
// picture as before keeps its scans, so a statement that sets its picture
// each time it runs scans it once.
void set_fixed_picture(FixedPicture& current, std::string_view picture);

struct FixedFieldResult {
  bool ok = false;            // false: no usable number field (error 5)
  std::string text;           // literal text, the field, literal text up to the next field
  std::size_t position = 0;   // start of the next field, 0 after the last; unchanged on failure
};

// Pure. Any bytes of any length give a text or a failure; the text is never
// more than a few dozen characters longer than the picture.
FixedFieldResult format_fixed_field(std::string_view picture, std::size_t position, Extended value);

// The same, appending the text to `text` and moving `position` on; on failure
// both are left as they were.
bool append_fixed_field(std::string& text, std::string_view picture, std::size_t& position, Extended value);

// Formats value through the current picture into current.text and moves on
// to the next field. False, with the text empty and the position as it was,
// when there is no usable field.
bool format_fixed(FixedPicture& current, Extended value);

// Formats value through the current picture and moves on to the next field,
// then prints the text as one text item. A failure raises error 5 with place,
// prints nothing and leaves the position as it was.
void print_fixed(PrintStream& stream, FixedPicture& current, ArithmeticEnvironment& env,
                 Extended value, std::uint32_t place = 0);

}  // namespace kelvo
