// SVG text: escaping, the two number forms, and the elements the chart uses.
#include "plot/svg_text.h"

#include "text/decimal_text.h"

namespace kelvo {

// Works byte by byte: the bytes of a multi-byte UTF-8 character are all 0x80 or above and pass
// through unchanged. The cast to unsigned char matters for them, since with a signed char they
// would be negative, compare below 0x20 and turn into spaces.
void append_escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Control characters other than tab and line breaks are not allowed
        // in XML at all, not even as references.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
          out += ' ';
        else
          out += c;
    }
  }
}

void append_shortest(std::string& out, double value) {
  char buffer[text::decimal_room];
  // The second argument marks how much of the buffer was written, so no terminating null is
  // needed.
  out.append(buffer, text::write_shortest(buffer, buffer + sizeof buffer, value));
}

// Pixels with two decimals. Layout keeps them on the canvas; the clamp only
// bounds the text for values no layout can place.
void append_pixels(std::string& out, double value) {
  // Written as a negated comparison so that NaN, for which every comparison is false, also becomes
  // -1e6; with value <= -1e6 it would pass both tests.
  if (!(value > -1e6)) value = -1e6;
  if (value > 1e6) value = 1e6;
  char buffer[text::decimal_room];
  out.append(buffer, text::write_fixed(buffer, buffer + sizeof buffer, value, 2));
}

std::string label_number(double value) {
  char buffer[text::decimal_room];
  return std::string(buffer, text::write_general(buffer, buffer + sizeof buffer, value, 6));
}

void append_point(std::string& out, double x, double y) {
  append_pixels(out, x);
  out += ',';
  append_pixels(out, y);
}

void append_number_list(std::string& out, const std::vector<double>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The separator goes before each value but the first, so an empty list adds nothing.
    if (i) out += ' ';
    append_shortest(out, values[i]);
  }
}

// Only the text itself is escaped; anchor, fill and extra_attributes go out as they are and must
// already be valid markup.
void append_text(std::string& out, double x, double y, std::string_view text, const TextStyle& style,
                 std::string_view extra_attributes) {
  out += "<text x=\"";
  append_pixels(out, x);
  out += "\" y=\"";
  append_pixels(out, y);
  out += "\" font-size=\"";
  append_pixels(out, style.size);
  out += "\" text-anchor=\"";
  out += style.anchor;
  out += "\" fill=\"";
  out += style.fill;
  out += '"';
  if (style.bold) out += " font-weight=\"bold\"";
  // paint-order puts the stroke beneath the fill, so the white outline doesn't eat into the
  // letters.
  if (style.halo)
    out += " stroke=\"#fff\" stroke-width=\"4\" stroke-linejoin=\"round\" paint-order=\"stroke\"";
  out += extra_attributes;
  out += '>';
  append_escaped(out, text);
  out += "</text>\n";
}

// Coordinates appear in the order given. The space before attributes is added here, so unlike
// append_text's extra_attributes they need no leading one.
void append_shape(std::string& out, std::string_view tag,
                  std::initializer_list<std::pair<std::string_view, double>> coordinates,
                  std::string_view attributes) {
  out += '<';
  out += tag;
  for (const auto& [name, value] : coordinates) {
    out += ' ';
    out += name;
    out += "=\"";
    append_pixels(out, value);
    out += '"';
  }
  out += ' ';
  out += attributes;
  out += "/>\n";
}

void append_line(std::string& out, double x1, double y1, double x2, double y2, std::string_view attributes) {
  append_shape(out, "line", {{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}}, attributes);
}

// Width and height are clamped as numbers of their own, independently of x and y.
void append_rect(std::string& out, double x, double y, double width, double height,
                 std::string_view attributes) {
  append_shape(out, "rect", {{"x", x}, {"y", y}, {"width", width}, {"height", height}}, attributes);
}

}  // namespace kelvo
