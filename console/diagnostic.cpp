// The C1 controls are refused in their UTF-8 form too (U+0080..U+009F): some
// terminals act on them as they act on ESC sequences.
#include "console/diagnostic.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/descriptor_write.h"
#include "text/decimal_text.h"

namespace kelvo {
namespace {

void append_hex(std::string& out, unsigned char byte) {
  constexpr char digits[] = "0123456789ABCDEF";
  out += "\\x";
  out += digits[byte >> 4];
  out += digits[byte & 0xF];
}

// The length of the well-formed UTF-8 character starting at text[i] (2 to 4),
// or 0: no overlong forms, no surrogates, nothing above U+10FFFF, no C1.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  // Plain char may be signed, so without the cast bytes from 0x80 up would compare as negative.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = 0xA0;  // U+0080..U+009F are the C1 controls
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After E0 a second byte below A0 would be an overlong form; after ED one above 9F would be a
    // surrogate. F0 and F4 below are narrowed likewise, against overlong forms and values past
    // U+10FFFF.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must precede the reads of the later bytes, which a cut-off character lacks.
  if (i + length > text.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  return length;
}

template <typename Number>
std::string shortest_text(Number value) {
  char digits[text::decimal_room];
  std::string written(digits, text::write_shortest(std::begin(digits), std::end(digits), value));
  // "1e+30" becomes "1e30"; a negative exponent keeps its sign.
  if (const std::size_t plus = written.find("e+"); plus != std::string::npos) written.erase(plus + 1, 1);
  return written;
}

}  // namespace

// Kept apart from the double overload: 0.1f gives "0.1" here, but widened first it would give
// "0.10000000149011612".
std::string message_number(float value) { return shortest_text(value); }
std::string message_number(double value) { return shortest_text(value); }

std::string diagnostic_line(std::string_view what) {
  std::string line = "kelvo: ";
  line += what;
  return line;
}

std::string output_failure_line(int error_number) {
  return diagnostic_line(std::string("cannot write the output: ") + std::strerror(error_number));
}

bool reader_gone(int error_number) { return error_number == EPIPE; }

void write_diagnostic_line(std::string_view line) {
  std::string text(line);
  text += '\n';
  platform::write_fully(platform::standard_error, text);
}

std::string quoted_input(std::string_view input) {
  std::string out;
  std::size_t i = 0;
  while (i < input.size()) {
    // Tested only where a character starts, so one that begins at byte 63 is still shown whole,
    // and up to 67 input bytes can appear. The limit counts input, not the longer escaped text.
    if (i >= max_shown_input_bytes) {
      out += "...";
      break;
    }
    const auto c = static_cast<unsigned char>(input[i]);
    if (c >= 0x20 && c < 0x7F) {
      // Doubled so that a typed backslash and n differ from an escaped line feed.
      if (c == '\\') out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == 0x1B) {
      out += "\\033";
    } else if (const std::size_t length = utf8_length(input, i); length != 0) {
      out.append(input, i, length);
      i += length;
      continue;
    } else {
      // Only this byte is consumed and the next is judged afresh: C2 9B, a C1 control, comes out
      // as \xC2\x9B.
      append_hex(out, c);
    }
    ++i;
  }
  return out;
}

}  // namespace kelvo
