// SVG text for the chart: escaping of any text for elements and attributes,
// numbers in two forms (data as the shortest decimal that reads back to the
// same double, pixels with two decimals), and the few elements drawn. Layout
// belongs to the chart.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvo {

// &, <, >, " and ' as references; control characters that XML does not
// allow at all become spaces.
void append_escaped(std::string& out, std::string_view text);

// The shortest decimal that reads back to the same double (text/decimal_text.h).
void append_shortest(std::string& out, double value);
void append_number_list(std::string& out, const std::vector<double>& values);  // space-separated

// Pixels with two decimals, clamped to +-1e6 so the text stays bounded.
void append_pixels(std::string& out, double value);
void append_point(std::string& out, double x, double y);  // "x,y"

// Up to six significant digits, as axis labels want them: 0.3, 1000, 2.5.
std::string label_number(double value);

struct TextStyle {
  double size = 13;
  std::string_view anchor = "start";
  std::string_view fill = "#222";
  bool bold = false;
  bool halo = false;  // a white outline, for text drawn over the curves
};

// A text element; extra_attributes are written as given and start with a
// space.
void append_text(std::string& out, double x, double y, std::string_view text, const TextStyle& style,
                 std::string_view extra_attributes = {});

// A shape element with its pixel coordinates, then attributes as written.
void append_shape(std::string& out, std::string_view tag,
                  std::initializer_list<std::pair<std::string_view, double>> coordinates,
                  std::string_view attributes);
void append_line(std::string& out, double x1, double y1, double x2, double y2, std::string_view attributes);
void append_rect(std::string& out, double x, double y, double width, double height,
                 std::string_view attributes);

}  // namespace kelvo
