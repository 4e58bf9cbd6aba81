// The chart's layout and drawing. Pixels: a 1100 x 640 canvas, the plot area
// on the left with the density scale on its right, the legend beside it. The
// frequency axis is linear in log10(f), so a straight piece of the noise
// model is a straight line here and a curve's stated range can be split
// exactly between two samples by linear interpolation in pixels.
//
// Text extents are estimated from the number of glyphs (0.62 em a glyph,
// 0.68 in bold, as wide as the digits of the usual sans-serif faces or
// wider; ascent 0.8 em, descent 0.25 em), and every label is placed by
// those boxes, kept 2 pixels clear of every line and other label.
#include "plot/noise_chart.h"

#include "plot/svg_text.h"
#include "text/decimal_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

namespace kelvo {
namespace {

constexpr double canvas_width = 1100;
constexpr double canvas_height = 640;
constexpr double plot_left = 84;
constexpr double plot_top = 70;
constexpr double plot_right = 720;
constexpr double plot_bottom = 550;
constexpr double legend_left = 814;
// 274 pixels, which leaves a 12-pixel margin at the canvas's right edge; append_legend_text wraps
// its lines to this.
constexpr double legend_width = canvas_width - legend_left - 12;

constexpr std::string_view font_family = "DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif";

// Business, residential, rural, quiet rural, galactic: vermilion, orange,
// bluish green, blue and reddish purple of the Okabe-Ito set (its yellow and
// sky blue are too light on white for thin lines).
constexpr std::array<std::string_view, 5> curve_colours = {"#D55E00", "#E69F00", "#009E73",
                                                           "#0072B2", "#CC79A7"};

// The second cue: each environment's marker shape along its curve, the same
// order as the colours.
enum class MarkerShape { circle, square, triangle_up, diamond, triangle_down };
constexpr std::array<MarkerShape, 5> curve_markers = {MarkerShape::circle, MarkerShape::square,
                                                      MarkerShape::triangle_up, MarkerShape::diamond,
                                                      MarkerShape::triangle_down};
constexpr double marker_spacing = 52;  // pixels between a curve's markers
constexpr double marker_size = 4;      // half the marker's width

// The decile bands' hatching, one angle per environment, so that where the
// bands lie over each other each one's lines keep their direction.
constexpr std::array<int, 5> hatch_angles = {45, -45, 0, 90, 20};

constexpr std::string_view outside_dashes = "7 5";
constexpr double tick_label_size = 12;
constexpr double mark_label_size = 12;
constexpr double split_label_size = 11;
constexpr double clearance = 2;  // pixels between a label and anything else
constexpr double split_notch = 16;  // the band split's mark below the top edge

std::string_view colour_of(const ChartCurve& curve) { return curve_colours[curve.colour % curve_colours.size()]; }
MarkerShape marker_of(const ChartCurve& curve) { return curve_markers[curve.colour % curve_markers.size()]; }

// ---- numbers as the chart writes them

std::string superscript(int e) {
  static constexpr std::array<std::string_view, 10> digits = {"⁰", "¹", "²", "³", "⁴",
                                                               "⁵", "⁶", "⁷", "⁸", "⁹"};
  std::string out = e < 0 ? "⁻" : "";
  // The sign is already written, so only the magnitude is turned into digits: -12 gives "⁻", then
  // "¹²".
  const std::string n = std::to_string(e < 0 ? -e : e);
  for (const char c : n) out += digits[static_cast<std::size_t>(c - '0')];
  return out;
}

// The decimal exponent of |v| > 0 after rounding to six digits.
int decimal_exponent(double v) {
  char buffer[32];
  // The exponent is read from the rounded text because a logarithm would disagree near a power of
  // ten: 999999.7 is written as 1.00000e+06 and gives 6, where the floor of its log10 is 5.
  const char* end = text::write_scientific(buffer, buffer + sizeof buffer, std::fabs(v), 5);
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  int e = 0;
  const std::size_t at = text.find('e');
  // std::from_chars accepts a minus sign but no plus, so a plus is stepped over while a minus
  // stays part of the number.
  std::from_chars(text.data() + at + (text[at + 1] == '+' ? 2 : 1), text.data() + text.size(), e);
  return e;
}

// The significant digits of a decimal text as the decimal text writes it
// ("-1.5e-07", "0.00012", "12345678"), without trailing zeros, and the
// decimal exponent of the first.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

DecimalDigits read_digits(std::string_view text) {
  DecimalDigits d;
  int before_point = 0;
  bool point = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e'; ++i) {
    const char c = text[i];
    if (c == '.') point = true;
    if (c < '0' || c > '9') continue;
    if (d.digits.empty() && c == '0') {
      if (point) --before_point;
      continue;
    }
    d.digits += c;
    if (!point) ++before_point;
  }
  int e = 0;
  if (i + 1 < text.size()) std::from_chars(text.data() + i + (text[i + 1] == '+' ? 2 : 1), text.data() + text.size(), e);
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  d.exponent = before_point - 1 + e;
  return d;
}

// At most three significant digits of a finite v other than 0, with the
// exponent of the same rounding (9.996e10 is 10¹¹, not 10×10¹⁰). The
// shortest digits when they are no more: a subnormal has fewer digits than
// its exact value shows (5e-324 holds 4.94...e-324), and dividing it by a
// power of ten that underflows cannot find them.
DecimalDigits three_digits(double v) {
  char buffer[text::decimal_room];
  // The text by its length: emscripten's C++ library has no string_view
  // from two pointers.
  const auto written = [&](const char* end) { return std::string_view(buffer, static_cast<std::size_t>(end - buffer)); };
  DecimalDigits d = read_digits(written(text::write_shortest(buffer, buffer + sizeof buffer, v)));
  if (d.digits.size() <= 3) return d;
  return read_digits(written(text::write_scientific(buffer, buffer + sizeof buffer, v, 2)));
}

// Up to six significant digits, never an exponent: 0.3, 144.5, 1000; from
// 10^7 and below 10^-5 a power of ten to three ("10⁹", "2.5×10⁻⁸").
std::string plain_number(double v) {
  if (!std::isfinite(v)) return v > 0 ? "∞" : v < 0 ? "-∞" : "?";
  if (v == 0) return "0";
  const int e = decimal_exponent(v);
  char buffer[400];
  if (e >= -5 && e < 7) {
    const int decimals = std::max(0, 5 - e);
    std::string digits(buffer, text::write_fixed(buffer, buffer + sizeof buffer, v, decimals));
    if (digits.find('.') != std::string::npos) {
      while (digits.back() == '0') digits.pop_back();
      if (digits.back() == '.') digits.pop_back();
    }
    return digits == "-0" ? "0" : digits;
  }
  const DecimalDigits d = three_digits(v);
  std::string m = v < 0 ? "-" : "";
  if (d.digits == "1") return m + "10" + superscript(d.exponent);
  m += d.digits.front();
  if (d.digits.size() > 1) m += "." + d.digits.substr(1);
  return m + "×10" + superscript(d.exponent);
}

// ---- axes

bool usable_frequency(double mhz) { return std::isfinite(mhz) && mhz > 0; }

// The mapping from data to pixels, filled by choose_axes and then only read. x_of and y_of divide
// by the width of the log10 and dB ranges, so neither may be empty; choose_axes widens one that
// would be.
struct Axes {
  double f_from = 0.3, f_to = 1000;  // MHz at the left and right edge
  double log_from = 0, log_to = 1;   // their log10
  double db_from = 0, db_to = 100;  // dB at the bottom and top edge
  double db_step = 10;              // between horizontal grid lines
};

// Takes log10 of the frequency, not MHz. On an axis from 0.1 to 1000 MHz the logs run from -1 to
// 3, so 10 MHz (log 1) lies halfway, at 84 + 0.5 * 636 = 402.
double x_of(const Axes& a, double log_mhz) {
  return plot_left + (log_mhz - a.log_from) / (a.log_to - a.log_from) * (plot_right - plot_left);
}

// Pixels count downwards while dB count upwards, hence the subtraction: on an axis from 0 to 100
// dB, 25 dB lies at 550 - 0.25 * 480 = 430.
double y_of(const Axes& a, double db) {
  return plot_bottom - (db - a.db_from) / (a.db_to - a.db_from) * (plot_bottom - plot_top);
}

std::size_t point_count(const NoiseChart& chart, const ChartCurve& curve) {
  // The two lists are paired by index, so the shorter one decides; a surplus frequency or value is
  // ignored and never indexed.
  return std::min(chart.frequencies_mhz.size(), curve.noise_factor_db.size());
}

// The smallest of 1, 2, 5 times a power of ten that is at least raw.
double nice_step(double raw) {
  // raw must be above zero for the logarithm. For 0.7 the magnitude is 0.1, the candidates are
  // 0.1, 0.2, 0.5 and 1, and 1 is taken. The relative slack of 1e-12 keeps a value that is a
  // rounding error above 5 from jumping to 10.
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0, 10.0})
    if (m * magnitude >= raw * (1 - 1e-12)) return m * magnitude;
  return 10 * magnitude;
}

// The comparisons are strict: a split on the very edge of the axis counts as outside and gets
// neither a notch nor a step. A true result also means that band_split_mhz holds a value, which
// curve_runs and lay_out_marks rely on when they dereference it.
bool split_inside(const NoiseChart& chart, const Axes& a) {
  if (!chart.band_split_mhz || !usable_frequency(*chart.band_split_mhz)) return false;
  const double ls = std::log10(*chart.band_split_mhz);
  return ls > a.log_from && ls < a.log_to;
}

// Fixes the frequency range first and the dB range second, because whether the split's values
// count depends on the split lying inside the frequency range. Unusable frequencies and values
// that are not finite are passed over.
Axes choose_axes(const NoiseChart& chart) {
  Axes a;
  double f_min = INFINITY, f_max = -INFINITY;
  for (const double f : chart.frequencies_mhz) {
    if (!usable_frequency(f)) continue;
    f_min = std::min(f_min, f);
    f_max = std::max(f_max, f);
  }
  // The limits started at opposite infinities, so they are still crossed only when no frequency
  // was usable; a default sweep then keeps the axis drawable.
  if (f_min > f_max) {
    f_min = 0.3;
    f_max = 1000;
  }
  a.f_from = f_min;
  a.f_to = f_max;
  a.log_from = std::log10(f_min);
  a.log_to = std::log10(f_max);
  // For a single frequency of 10 MHz the logs become 0.5 and 1.5, so the axis runs from about 3.16
  // to 31.6 MHz. Without this x_of would divide by zero.
  if (!(a.log_to > a.log_from)) {  // one frequency: a decade around it
    a.log_from -= 0.5;
    a.log_to += 0.5;
    a.f_from = std::pow(10.0, a.log_from);
    a.f_to = std::pow(10.0, a.log_to);
  }

  double lo = INFINITY, hi = -INFINITY;
  auto take = [&](double db) {
    if (!std::isfinite(db)) return;
    lo = std::min(lo, db);
    hi = std::max(hi, db);
  };
  const bool split = split_inside(chart, a);
  for (const ChartCurve& curve : chart.curves) {
    auto take_value = [&](double v) {
      take(v);
      // The decile values are distances from the median, so the band's own edges are measured too:
      // a median of 50 with 10 above and 7 below extends the range to 60 and 43. Otherwise the
      // outline could leave the plot.
      if (curve.decile_band && std::isfinite(v)) {
        take(v + curve.decile_band->upper_db);
        take(v - curve.decile_band->lower_db);
      }
    };
    const std::size_t n = point_count(chart, curve);
    for (std::size_t i = 0; i < n; ++i)
      if (usable_frequency(chart.frequencies_mhz[i])) take_value(curve.noise_factor_db[i]);
    // The values on either side of the step may lie beyond every sample, since the split need not
    // be a sampled frequency.
    if (split && curve.at_split && n > 0) {
      take_value(curve.at_split->below_db);
      take_value(curve.at_split->above_db);
    }
  }
  // The horizontal lines widen the range as well, so a density or receiver line far from the
  // curves still falls inside the plot.
  if (chart.density_line) take(chart.density_line->noise_factor_db);
  if (chart.receiver && chart.receiver->own_noise_db) take(*chart.receiver->own_noise_db);
  if (lo > hi) {
    lo = 0;
    hi = 100;
  }
  // About 14 divisions or fewer, and a little room so that nothing runs
  // along the frame.
  const double span = std::max(hi - lo, 1e-9 * std::max(1.0, std::fabs(hi)));
  // With values from 12 to 75 the span is 63, a fourteenth of it is 4.5 and the step becomes 5. A
  // fortieth of the span, 1.575, is added at each end before rounding outwards to whole steps,
  // which gives 10 to 80. The span is held above zero because nice_step takes its logarithm.
  a.db_step = nice_step(span / 14);
  a.db_from = std::floor((lo - span / 40) / a.db_step) * a.db_step;
  a.db_to = std::ceil((hi + span / 40) / a.db_step) * a.db_step;
  if (!(a.db_to > a.db_from)) {
    a.db_from -= a.db_step;
    a.db_to += a.db_step;
  }
  if (!std::isfinite(a.db_to - a.db_from)) {  // values near the largest double
    a.db_from = -1e307;
    a.db_to = 1e307;
    a.db_step = 2e306;
  }
  return a;
}

// ---- boxes and what they must keep clear of

double text_width(std::string_view text, double size, bool bold) {
  // Counting bytes would overstate any text beyond ASCII: "10⁹" is five bytes but three glyphs, so
  // at size 12 its width is 0.62 * 12 * 3 = 22.32 pixels.
  std::size_t glyphs = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++glyphs;  // not a UTF-8 continuation
  return (bold ? 0.68 : 0.62) * size * static_cast<double>(glyphs);
}

// The box of a text written at (x, baseline) with the anchor given.
ChartBox text_box(double x, double baseline, std::string_view text, double size, bool bold,
                  std::string_view anchor) {
  const double w = text_width(text, size, bold);
  // Any anchor other than "middle" and "end" is taken as a start. "10⁹" at size 12, centred on x =
  // 100 with its baseline at 570, gives a box from 88.84 to 111.16 and from 560.4 to 573.
  const double left = anchor == "middle" ? x - w / 2 : anchor == "end" ? x - w : x;
  return {left, baseline - 0.8 * size, left + w, baseline + 0.25 * size};
}

ChartBox grown(const ChartBox& b, double by) { return {b.left - by, b.top - by, b.right + by, b.bottom + by}; }

bool overlap(const ChartBox& p, const ChartBox& q) {
  // Boxes that only touch do not overlap. Two boxes each grown by 3 therefore pass when they are
  // exactly 6 pixels apart.
  return p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
}

// Whether the segment meets the box (Liang-Barsky clipping).
bool segment_meets(const ChartBox& b, ChartPoint p, ChartPoint q) {
  // t0 to t1 is the part of the segment, as fractions from p to q, not yet ruled out. Each edge of
  // the box can only narrow it, and the segment misses the box once the interval is empty.
  double t0 = 0, t1 = 1;
  const double dx = q.x - p.x, dy = q.y - p.y;
  // Each row holds the movement towards one edge and the room left before it: a point at t is
  // within that edge while t * step <= room. For a box from 0 to 10 both ways and a segment from
  // (-5, 5) to (15, 5), the left edge gives t0 = 0.25 and the right edge t1 = 0.75, so they meet.
  const double edges[4][2] = {{-dx, p.x - b.left}, {dx, b.right - p.x}, {-dy, p.y - b.top}, {dy, b.bottom - p.y}};
  for (const auto& [step, room] : edges) {
    // A segment parallel to an edge never crosses it, and dividing by its step would fail. It is
    // either beyond the edge throughout or not limited by it; room 0 counts as meeting, so a label
    // touching a line is rejected.
    if (step == 0) {
      if (room < 0) return false;
      continue;
    }
    const double t = room / step;
    if (step < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  return true;
}

bool polyline_meets(const ChartBox& b, const std::vector<ChartPoint>& points) {
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    if (segment_meets(b, points[i], points[i + 1])) return true;
  // A single point forms no segment and is tested as one of zero length. An empty list meets
  // nothing.
  return points.size() == 1 && segment_meets(b, points[0], points[0]);
}

// ---- the frequency axis

struct TickCandidate {
  double log_mhz;
  double mhz;
};

// Labelled ticks: decades first (every stride-th where decades are
// crowded), then the stated ranges' ends and the marked frequencies, then 2
// and 5 in each decade; where that leaves fewer than three, evenly spaced
// round values, then the sweep's ends. A candidate whose label would come
// within 6 pixels of one taken is left out.
void lay_out_frequency_axis(const NoiseChart& chart, const Axes& a, ChartLayout& layout) {
  // A range end of 0.3 labels a sweep from the Single nearest 0.3.
  const double eps = 1e-7;
  auto in_sweep = [&](double lf) { return lf >= a.log_from - eps && lf <= a.log_to + eps; };
  const double baseline = plot_bottom + 20;
  auto take = [&](double lf, double mhz) {
    if (!in_sweep(lf)) return;
    const double x = x_of(a, lf);
    const std::string text = frequency_label(mhz);
    const ChartBox box = text_box(x, baseline, text, tick_label_size, false, "middle");
    for (const ChartTick& t : layout.frequency_ticks)
      if (overlap(grown(box, 3), grown(t.box, 3))) return;
    layout.frequency_ticks.push_back({x, text, box});
  };
  const int first = static_cast<int>(std::ceil(a.log_from - eps));
  const int last = static_cast<int>(std::floor(a.log_to + eps));
  const double decade_px = (plot_right - plot_left) / (a.log_to - a.log_from);
  int stride = 1;
  for (const int s : {1, 2, 5, 10, 20, 50, 100, 200, 500}) {
    stride = s;
    if (decade_px * s >= 56) break;
  }
  for (int k = first; k <= last; ++k)
    if (k % stride == 0) take(k, std::pow(10.0, k));
  if (stride == 1) {
    std::vector<double> ends = chart.marked_frequencies_mhz;
    for (const ChartCurve& curve : chart.curves) {
      ends.push_back(curve.inside_from_mhz);
      ends.push_back(curve.inside_to_mhz);
    }
    // The split first, since the curves step there; a range end too close
    // beside it (250) yields.
    if (chart.band_split_mhz && usable_frequency(*chart.band_split_mhz))
      take(std::log10(*chart.band_split_mhz), *chart.band_split_mhz);
    for (const double f : ends)
      if (usable_frequency(f)) take(std::log10(f), f);
    for (int k = first - 1; k <= last; ++k)
      for (const double m : {2.0, 5.0}) take(k + std::log10(m), m * std::pow(10.0, k));
  }
  const double f_from = a.f_from, f_to = a.f_to;
  if (layout.frequency_ticks.size() < 4) {
    const double step = nice_step((f_to - f_from) / 5);
    for (double k = std::ceil(f_from / step); k * step <= f_to * (1 + 1e-12); ++k)
      take(std::log10(k * step), k * step);
  }
  if (layout.frequency_ticks.size() < 2) {
    take(a.log_from, f_from);
    take(a.log_to, f_to);
  }
  std::sort(layout.frequency_ticks.begin(), layout.frequency_ticks.end(),
            [](const ChartTick& p, const ChartTick& q) { return p.at < q.at; });

  // Grid lines: 2..9 in each decade where they are more than 6 pixels
  // apart, and every labelled tick.
  if (decade_px * std::log10(10.0 / 9) > 6)
    for (int k = first - 1; k <= last; ++k)
      for (int m = 1; m <= 9; ++m) {
        const double lf = k + std::log10(static_cast<double>(m));
        if (in_sweep(lf)) layout.frequency_grid.push_back(x_of(a, lf));
      }
  for (const ChartTick& t : layout.frequency_ticks) layout.frequency_grid.push_back(t.at);
}

void lay_out_db_axes(const Axes& a, ChartLayout& layout) {
  // Both limits are multiples of the step, so the quotient is whole except for rounding error,
  // which lround removes. From 10 to 80 in fives that is 14 steps and 15 ticks. Above 100 steps
  // neither scale gets ticks.
  const long steps = std::lround((a.db_to - a.db_from) / a.db_step);
  for (long i = 0; i <= steps && steps <= 100; ++i) {
    // Each value is computed from its index rather than by repeated addition, so rounding errors
    // do not build up along the axis.
    const double db = a.db_from + static_cast<double>(i) * a.db_step;
    const double y = y_of(a, db);
    const std::string text = plain_number(db);
    layout.noise_factor_ticks.push_back({y, text, text_box(plot_left - 10, y + 4, text, tick_label_size, false, "end")});
  }
  // The density scale, its own round values: Fa - 204 dBW/Hz.
  const double first = std::ceil((a.db_from - 204) / a.db_step);
  // The densities are rounded on their own scale, so they fall between the noise factor's grid
  // lines. For an axis from 10 to 80 dB in fives, -194 is rounded up to -190, which stands at 14
  // dB, and the last tick is -125, at 79 dB.
  for (long i = 0; i <= steps + 1 && steps <= 100; ++i) {
    const double density = (first + static_cast<double>(i)) * a.db_step;
    if (density + 204 > a.db_to + a.db_step * 1e-9) break;
    const double y = y_of(a, density + 204);
    const std::string text = plain_number(density);
    layout.density_ticks.push_back({y, text, text_box(plot_right + 10, y + 4, text, tick_label_size, false, "start")});
  }
}

// ---- curves

struct Vertex {
  double log_mhz, db;
};

// The stated range on the log axis. Both ends belong to it, so a sample exactly at an end counts
// as inside.
struct RangeInLog {
  double from = 0, to = 0;
  bool contains(double log_mhz) const { return from <= log_mhz && log_mhz <= to; }
};

RangeInLog stated_range(const ChartCurve& curve) {
  // The two ends may be given in either order; contains needs the lower one first.
  const double lo = std::min(curve.inside_from_mhz, curve.inside_to_mhz);
  const double hi = std::max(curve.inside_from_mhz, curve.inside_to_mhz);
  return {std::log10(lo), std::log10(hi)};
}

bool usable_point(const NoiseChart& chart, const ChartCurve& curve, std::size_t i) {
  return usable_frequency(chart.frequencies_mhz[i]) && std::isfinite(curve.noise_factor_db[i]);
}

// The runs of usable samples, with the step's points where a segment
// reaches past the split: a sample at the split itself has the value below
// it, so only the value above is added beside it.
std::vector<std::vector<Vertex>> curve_runs(const NoiseChart& chart, const ChartCurve& curve, bool split) {
  // With a split at 250, samples at 200 and 300 become 200, below, above, 300; the same pair in
  // descending order becomes 300, above, below, 200. Samples at 250 and 300 become 250, above,
  // 300. The vertices stay in axis units until lay_out_curve turns them into pixels.
  const std::size_t n = point_count(chart, curve);
  std::vector<std::vector<Vertex>> runs;
  bool open = false;
  // Both values must be finite, or a vertex without a position would enter the run. Without a step
  // the neighbouring samples are joined directly across the split.
  const bool step = split && curve.at_split && std::isfinite(curve.at_split->below_db) &&
                    std::isfinite(curve.at_split->above_db);
  for (std::size_t i = 0; i < n; ++i) {
    // A gap ends the run, and the next usable sample starts a new one, so the curve is interrupted
    // there rather than bridged.
    if (!usable_point(chart, curve, i)) {
      open = false;
      continue;
    }
    if (!open) runs.emplace_back();
    open = true;
    const double f = chart.frequencies_mhz[i];
    runs.back().push_back({std::log10(f), curve.noise_factor_db[i]});
    if (!step || i + 1 >= n || !usable_point(chart, curve, i + 1)) continue;
    const double s = *chart.band_split_mhz, next = chart.frequencies_mhz[i + 1];
    const double ls = std::log10(s);
    const Vertex below{ls, curve.at_split->below_db}, above{ls, curve.at_split->above_db};
    // One bound is inclusive and the other strict, so that a sample exactly at the split triggers
    // the step in only one of its two segments. For 200, 250, 300 with a split at 250 the first
    // segment adds nothing and the second adds the value above.
    if (f <= s && s < next) {  // ascending
      if (f != s) runs.back().push_back(below);
      runs.back().push_back(above);
    } else if (next <= s && s < f) {  // descending
      runs.back().push_back(above);
      if (next != s) runs.back().push_back(below);
    }
  }
  return runs;
}

// Consecutive pieces of one kind join into one.
void add_piece(std::vector<ChartPiece>& pieces, ChartPoint p, ChartPoint q, bool inside) {
  // A piece is continued only when the kind matches and the new segment starts exactly where the
  // last one ended. Otherwise a new piece begins with p itself, so an inside and an outside piece
  // meet at the crossing without a gap.
  if (pieces.empty() || pieces.back().inside != inside || pieces.back().points.back().x != p.x ||
      pieces.back().points.back().y != p.y)
    pieces.push_back({inside, {p}});
  pieces.back().points.push_back(q);
}

// One segment between two vertices, cut where it crosses an end of the range.
void add_segment(std::vector<ChartPiece>& pieces, const Axes& a, const RangeInLog& range, Vertex p, Vertex q) {
  const ChartPoint pp{x_of(a, p.log_mhz), y_of(a, p.db)}, pq{x_of(a, q.log_mhz), y_of(a, q.db)};
  // With equal frequencies the divisions below would be by zero, and there is nothing to cut: the
  // whole vertical piece is on one side.
  if (p.log_mhz == q.log_mhz) {  // the step at the split
    add_piece(pieces, pp, pq, range.contains(p.log_mhz));
    return;
  }
  // Room for the start, at most two crossings and the end. The first entry is the start at t = 0,
  // hence the count of 1.
  std::array<double, 4> cuts{0, 0, 0, 0};
  std::size_t count = 1;
  // Crossings are fractions of the way from p to q on the log axis. From log 1 to 2 with a range
  // of 1.3 to 1.7 the cuts are 0, 0.3, 0.7 and 1, which gives outside, inside, outside. In a
  // descending sweep the two come out reversed, and the swap restores ascending order.
  double t_from = (range.from - p.log_mhz) / (q.log_mhz - p.log_mhz);
  double t_to = (range.to - p.log_mhz) / (q.log_mhz - p.log_mhz);
  if (t_from > t_to) std::swap(t_from, t_to);
  for (const double t : {t_from, t_to})
    if (t > 0 && t < 1) cuts[count++] = t;
  cuts[count++] = 1;
  auto at = [&](double t) { return ChartPoint{pp.x + t * (pq.x - pp.x), pp.y + t * (pq.y - pp.y)}; };
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const double t0 = cuts[i], t1 = cuts[i + 1];
    // Both crossings coincide when the range is a single frequency; the empty piece between them
    // is dropped.
    if (t1 <= t0) continue;
    // The middle of the piece decides its kind. Its ends will not do, since an end at a crossing
    // belongs to the range whichever side the piece is on.
    add_piece(pieces, at(t0), at(t1), range.contains(p.log_mhz + (t0 + t1) / 2 * (q.log_mhz - p.log_mhz)));
  }
}

// The curve's markers at every marker_spacing pixels of x, each curve
// offset from the others so that markers of curves close together do not
// sit on each other; y on the run's polyline there (not on the step's
// vertical).
void place_markers(const std::vector<ChartPoint>& run, std::size_t colour, std::vector<ChartPoint>& markers) {
  const double offset = 14 + static_cast<double>(colour % 5) * (marker_spacing / 5);
  for (double x = plot_left + offset; x < plot_right; x += marker_spacing)
    for (std::size_t i = 0; i + 1 < run.size(); ++i) {
      const ChartPoint p = run[i], q = run[i + 1];
      if (p.x == q.x || x < std::min(p.x, q.x) || x > std::max(p.x, q.x)) continue;
      markers.push_back({x, p.y + (x - p.x) / (q.x - p.x) * (q.y - p.y)});
      break;
    }
}

ChartCurveLayout lay_out_curve(const NoiseChart& chart, const ChartCurve& curve, const Axes& a, bool split) {
  ChartCurveLayout layout;
  if (curve.crossover_mhz && usable_frequency(*curve.crossover_mhz) && chart.receiver &&
      chart.receiver->own_noise_db) {
    const double lf = std::log10(*curve.crossover_mhz);
    if (lf >= a.log_from - 1e-9 && lf <= a.log_to + 1e-9)
      layout.crossover = ChartPoint{x_of(a, lf), y_of(a, *chart.receiver->own_noise_db)};
  }
  const RangeInLog range = stated_range(curve);
  for (const std::vector<Vertex>& run : curve_runs(chart, curve, split)) {
    std::vector<ChartPoint>& points = layout.runs.emplace_back();
    for (const Vertex& v : run) points.push_back({x_of(a, v.log_mhz), y_of(a, v.db)});
    if (run.size() == 1) {
      layout.dots.push_back({points.front(), range.contains(run.front().log_mhz)});
      continue;
    }
    for (std::size_t i = 0; i + 1 < run.size(); ++i) add_segment(layout.pieces, a, range, run[i], run[i + 1]);
    place_markers(points, curve.colour, layout.markers);
    if (curve.decile_band) {
      std::vector<ChartPoint>& outline = layout.band_outlines.emplace_back();
      for (const Vertex& v : run) outline.push_back({x_of(a, v.log_mhz), y_of(a, v.db + curve.decile_band->upper_db)});
      for (std::size_t j = run.size(); j-- > 0;)
        outline.push_back({x_of(a, run[j].log_mhz), y_of(a, run[j].db - curve.decile_band->lower_db)});
      outline.push_back(outline.front());
    }
  }
  return layout;
}

// ---- the lines and their labels

// Without losses the receiver's own noise; behind losses the system's, with
// what went into it.
std::string own_noise_label(const ChartReceiver& receiver) {
  char buffer[400];
  const double own = *receiver.own_noise_db;
  const std::string magnitude(buffer, text::write_fixed(buffer, buffer + sizeof buffer, std::fabs(own), 1));
  const bool below = own < 0 && magnitude != "0.0";
  const std::string level = magnitude + " dB " + (below ? "below" : "above") + " kT0";
  const std::string nf = "NF " + plain_number(receiver.noise_figure_db) + " dB";
  if (receiver.losses.empty()) return "Receiver's own noise, " + nf + ": " + level;
  return "System's own noise, " + nf + ", " + receiver.losses + ": " + level;
}

// frequency_label already carries "GHz" above 1000, so "MHz" is added only up to that limit.
std::string split_label(double mhz) { return "band split " + frequency_label(mhz) + (mhz > 1000 ? "" : " MHz"); }

// What a label must keep clear of: every curve and mark line, the labels
// placed so far; where it can, also the decile bands' outlines.
struct Obstacles {
  // The lines are borrowed, not copied; the vectors they point to must stay where they are while
  // the labels are placed.
  std::vector<const std::vector<ChartPoint>*> lines;
  std::vector<const std::vector<ChartPoint>*> band_outlines;
  std::vector<ChartBox> labels;
};

bool clear_of(const ChartBox& box, const Obstacles& o, bool with_bands) {
  // The margin counts against the frame as well, so a label keeps the same distance from the
  // plot's edges as from lines and other labels.
  const ChartBox b = grown(box, clearance);
  if (b.left < plot_left || b.right > plot_right || b.top < plot_top || b.bottom > plot_bottom) return false;
  for (const auto* line : o.lines)
    if (polyline_meets(b, *line)) return false;
  for (const ChartBox& label : o.labels)
    if (overlap(b, label)) return false;
  if (with_bands)
    for (const auto* outline : o.band_outlines)
      if (polyline_meets(b, *outline)) return false;
  return true;
}

// The first candidate clear of everything, else the first clear of all but
// the bands' outlines, else none.
std::optional<ChartBox> first_clear(const std::vector<ChartBox>& candidates, const Obstacles& o) {
  // All candidates are tried under the strict rule before the first is tried under the looser one,
  // so a distant spot clear of the bands wins over a near one that crosses an outline.
  for (const bool with_bands : {true, false})
    for (const ChartBox& box : candidates)
      if (clear_of(box, o, with_bands)) return box;
  return std::nullopt;
}

void lay_out_marks(const NoiseChart& chart, const Axes& a, ChartLayout& layout) {
  if (chart.density_line) {
    const double y = y_of(a, chart.density_line->noise_factor_db);
    layout.marks.push_back({"density-line", chart.density_line->noise_factor_db, {plot_left, y}, {plot_right, y},
                            chart.density_line->label, std::nullopt, std::nullopt});
  }
  if (chart.receiver && chart.receiver->own_noise_db) {
    const double y = y_of(a, *chart.receiver->own_noise_db);
    layout.marks.push_back({"receiver-line", *chart.receiver->own_noise_db, {plot_left, y}, {plot_right, y},
                            own_noise_label(*chart.receiver), std::nullopt, std::nullopt});
  }
  // The split is a notch down from the top edge: the curves' steps show it
  // below, and a line across the plot would leave no room for the labels.
  if (split_inside(chart, a)) {
    const double x = x_of(a, std::log10(*chart.band_split_mhz));
    layout.marks.push_back({"band-split", *chart.band_split_mhz, {x, plot_top}, {x, plot_top + split_notch},
                            split_label(*chart.band_split_mhz), std::nullopt, std::nullopt});
  }

  Obstacles obstacles;
  std::vector<std::vector<ChartPoint>> mark_lines;
  for (const ChartMark& mark : layout.marks) mark_lines.push_back({mark.from, mark.to});
  for (const auto& line : mark_lines) obstacles.lines.push_back(&line);
  for (const ChartCurveLayout& curve : layout.curves) {
    for (const auto& run : curve.runs) obstacles.lines.push_back(&run);
    for (const auto& outline : curve.band_outlines) obstacles.band_outlines.push_back(&outline);
  }
  // A horizontal line's label above or below it, from its right end
  // leftwards; the split's beside it, from the top down.
  for (ChartMark& mark : layout.marks) {
    std::vector<ChartBox> candidates;
    const bool split = mark.css_class == "band-split";
    const double size = split ? split_label_size : mark_label_size;
    const double w = text_width(mark.label, size, false), h = 1.05 * size;
    if (split) {
      for (double top = plot_top + 3; top + h <= plot_bottom - 4; top += 4)
        for (const double left : {mark.from.x + 5, mark.from.x - 5 - w}) candidates.push_back({left, top, left + w, top + h});
    } else {
      for (double right = plot_right - 6; right - w >= plot_left + 6; right -= 4)
        for (const double top : {mark.from.y - 5 - h, mark.from.y + 5}) candidates.push_back({right - w, top, right, top + h});
    }
    mark.label_box = first_clear(candidates, obstacles);
    if (mark.label_box) obstacles.labels.push_back(*mark.label_box);
    else if (!split) mark.key = ChartPoint{plot_right - 9, mark.from.y};
  }
}

// ---- writing

void append_polyline(std::string& out, const std::vector<ChartPoint>& points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    out += i == 0 ? "M" : " L";
    append_point(out, points[i].x, points[i].y);
  }
}

void append_grid_and_axes(std::string& out, const ChartLayout& layout) {
  for (const double x : layout.frequency_grid)
    append_line(out, x, plot_top, x, plot_bottom, "stroke=\"#e4e4e4\" stroke-width=\"1\"");
  for (const ChartTick& t : layout.frequency_ticks) {
    append_line(out, t.at, plot_bottom, t.at, plot_bottom + 6, "stroke=\"#333\" stroke-width=\"1.2\"");
    // The position, size and anchor repeat those used for the tick's box in
    // lay_out_frequency_axis; a change to one needs the same change in the other, or the spacing
    // is judged on the wrong place.
    append_text(out, t.at, plot_bottom + 20, t.text, {tick_label_size, "middle", "#333"}, " class=\"x-tick\"");
  }
  for (const ChartTick& t : layout.noise_factor_ticks) {
    // The zero line is recognised by its label and drawn darker than the others.
    append_line(out, plot_left, t.at, plot_right, t.at,
                t.text == "0" ? "stroke=\"#b0b0b0\" stroke-width=\"1\"" : "stroke=\"#e8e8e8\" stroke-width=\"1\"");
    append_line(out, plot_left - 6, t.at, plot_left, t.at, "stroke=\"#333\" stroke-width=\"1.2\"");
    append_text(out, plot_left - 10, t.at + 4, t.text, {tick_label_size, "end", "#333"}, " class=\"y-tick\"");
  }
  for (const ChartTick& t : layout.density_ticks) {
    append_line(out, plot_right, t.at, plot_right + 6, t.at, "stroke=\"#333\" stroke-width=\"1.2\"");
    append_text(out, plot_right + 10, t.at + 4, t.text, {tick_label_size, "start", "#333"}, " class=\"density-tick\"");
  }
}

std::string hatch_id(std::size_t colour) { return "hatch-" + std::to_string(colour % curve_colours.size()); }

// One hatching pattern per environment colour: thin lines of the colour at
// the environment's angle, nothing between them.
void append_hatch_patterns(std::string& out, const NoiseChart& chart) {
  std::array<bool, curve_colours.size()> wanted{};
  for (const ChartCurve& curve : chart.curves)
    if (curve.decile_band) wanted[curve.colour % curve_colours.size()] = true;
  if (std::none_of(wanted.begin(), wanted.end(), [](bool w) { return w; })) return;
  out += "<defs>\n";
  for (std::size_t c = 0; c < wanted.size(); ++c) {
    if (!wanted[c]) continue;
    out += "<pattern id=\"" + hatch_id(c) +
           "\" patternUnits=\"userSpaceOnUse\" width=\"7\" height=\"7\" patternTransform=\"rotate(" +
           std::to_string(hatch_angles[c]) + ")\"><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"7\" stroke=\"";
    out += curve_colours[c];
    out += "\" stroke-width=\"1.1\" stroke-opacity=\"0.55\"/></pattern>\n";
  }
  out += "</defs>\n";
}

std::string band_style(const ChartCurve& curve) {
  const std::string colour(colour_of(curve));
  return "fill=\"url(#" + hatch_id(curve.colour) + ")\" stroke=\"" + colour +
         "\" stroke-width=\"1.2\" stroke-dasharray=\"2 2\"";
}

void append_band(std::string& out, const ChartCurve& curve, const ChartCurveLayout& layout) {
  for (const auto& outline : layout.band_outlines) {
    out += "<path class=\"decile-band\" " + band_style(curve) + " d=\"";
    append_polyline(out, outline);
    out += " Z\"/>\n";
  }
}

void append_marker(std::string& out, MarkerShape shape, ChartPoint at, std::string_view colour,
                   std::string_view extra = {}) {
  const double r = marker_size, x = at.x, y = at.y;
  std::string style = "fill=\"" + std::string(colour) + "\" stroke=\"#fff\" stroke-width=\"0.9\"";
  if (!extra.empty()) style += " " + std::string(extra);
  if (shape == MarkerShape::circle) {
    append_shape(out, "circle", {{"cx", x}, {"cy", y}, {"r", r}}, style);
    return;
  }
  std::vector<ChartPoint> corners;
  switch (shape) {
    case MarkerShape::square: corners = {{x - r * 0.9, y - r * 0.9}, {x + r * 0.9, y - r * 0.9}, {x + r * 0.9, y + r * 0.9}, {x - r * 0.9, y + r * 0.9}}; break;
    case MarkerShape::triangle_up: corners = {{x, y - r * 1.2}, {x + r * 1.1, y + r * 0.8}, {x - r * 1.1, y + r * 0.8}}; break;
    case MarkerShape::diamond: corners = {{x, y - r * 1.25}, {x + r, y}, {x, y + r * 1.25}, {x - r, y}}; break;
    case MarkerShape::triangle_down: corners = {{x, y + r * 1.2}, {x + r * 1.1, y - r * 0.8}, {x - r * 1.1, y - r * 0.8}}; break;
    case MarkerShape::circle: break;
  }
  out += "<path " + style + " d=\"";
  append_polyline(out, corners);
  out += " Z\"/>\n";
}

// The crossover: a black ring around the point where the curve meets the
// system's own noise, its colour's dot inside.
void append_crossover(std::string& out, const ChartCurve& curve, ChartPoint at) {
  out += "<g class=\"crossover\" data-name=\"";
  append_escaped(out, curve.name);
  out += "\" data-mhz=\"";
  append_shortest(out, *curve.crossover_mhz);
  out += "\">\n";
  append_shape(out, "circle", {{"cx", at.x}, {"cy", at.y}, {"r", 6.5}}, "fill=\"#fff\" stroke=\"#111\" stroke-width=\"2\"");
  append_shape(out, "circle", {{"cx", at.x}, {"cy", at.y}, {"r", 2.6}}, "fill=\"" + std::string(colour_of(curve)) + "\"");
  out += "</g>\n";
}

// A line's key where its label found no room: a black pointer at its right
// end, the same as beside the label in the legend.
void append_key(std::string& out, ChartPoint at) {
  const std::vector<ChartPoint> corners = {{at.x - 6, at.y}, {at.x + 5, at.y - 6}, {at.x + 5, at.y + 6}};
  out += "<path class=\"line-key\" fill=\"#111\" stroke=\"#fff\" stroke-width=\"1\" d=\"";
  append_polyline(out, corners);
  out += " Z\"/>\n";
}

void append_curve(std::string& out, const ChartCurve& curve, const ChartCurveLayout& layout) {
  const std::string_view colour = colour_of(curve);
  out += "<g class=\"curve\" data-name=\"";
  append_escaped(out, curve.name);
  out += "\" data-noise-factor-db=\"";
  append_number_list(out, curve.noise_factor_db);
  out += "\" data-inside-mhz=\"";
  append_shortest(out, curve.inside_from_mhz);
  out += ' ';
  append_shortest(out, curve.inside_to_mhz);
  out += "\" fill=\"none\" stroke=\"";
  out += colour;
  out += "\" stroke-width=\"2.4\" stroke-linejoin=\"round\" stroke-linecap=\"butt\">\n";
  for (const ChartPiece& piece : layout.pieces) {
    out += piece.inside ? "<path class=\"inside\" d=\"" : "<path class=\"outside\" stroke-dasharray=\"";
    if (!piece.inside) {
      out += outside_dashes;
      out += "\" d=\"";
    }
    append_polyline(out, piece.points);
    out += "\"/>\n";
  }
  // A dot is filled inside the range, open outside.
  for (const ChartDot& dot : layout.dots)
    append_shape(out, "circle", {{"cx", dot.at.x}, {"cy", dot.at.y}, {"r", 3.5}},
                 dot.inside ? "class=\"inside\" fill=\"" + std::string(colour) + "\""
                            : std::string("class=\"outside\" fill=\"#fff\""));
  if (!layout.markers.empty()) {
    out += "<g class=\"markers\">\n";
    for (const ChartPoint& at : layout.markers) append_marker(out, marker_of(curve), at, colour);
    out += "</g>\n";
  }
  out += "</g>\n";
}

// Shared by the plot and the legend, so a line and its key look the same. Any class other than the
// two named gets the band split's style.
std::string_view mark_style(const ChartMark& mark) {
  if (mark.css_class == "density-line") return "stroke=\"#111\" stroke-width=\"1.6\" stroke-dasharray=\"12 3 2 3\"";
  if (mark.css_class == "receiver-line") return "stroke=\"#111\" stroke-width=\"1.8\"";
  return "stroke=\"#555\" stroke-width=\"2\"";
}

void append_marks(std::string& out, const ChartLayout& layout) {
  for (const ChartMark& mark : layout.marks) {
    out += "<g class=\"" + mark.css_class + "\" ";
    // The attribute's name states the unit of the value: a split is a frequency, the other marks
    // are noise factors.
    out += mark.css_class == "band-split" ? "data-mhz=\"" : "data-noise-factor-db=\"";
    append_shortest(out, mark.value);
    out += "\">\n";
    append_line(out, mark.from.x, mark.from.y, mark.to.x, mark.to.y, mark_style(mark));
    out += "</g>\n";
  }
}

// Over the curves, with a white outline.
void append_mark_labels(std::string& out, const ChartLayout& layout) {
  for (const ChartMark& mark : layout.marks) {
    if (!mark.label_box) continue;
    const bool split = mark.css_class == "band-split";
    const double size = split ? split_label_size : mark_label_size;
    // The box stores its top, while text is placed by its baseline, which lies 0.8 of the size
    // lower. The start anchor matches the box's left edge.
    append_text(out, mark.label_box->left, mark.label_box->top + 0.8 * size, mark.label,
                {size, "start", split ? "#444" : "#111", false, true}, " class=\"mark-label\"");
  }
}

// Words onto lines no wider than width.
std::vector<std::string> wrapped(std::string_view text, double size, double width) {
  // Starting with one empty line means that back() is valid from the first word on, and that empty
  // text still yields one line.
  std::vector<std::string> lines{""};
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    std::string candidate = lines.back().empty() ? std::string(word) : lines.back() + " " + std::string(word);
    // A word wider than the limit is not broken; it gets a line of its own.
    if (!lines.back().empty() && text_width(candidate, size, false) > width) lines.emplace_back(word);
    else lines.back() = std::move(candidate);
    at = end + 1;
  }
  return lines;
}

std::string range_text(const ChartCurve& curve) {
  const double lo = std::min(curve.inside_from_mhz, curve.inside_to_mhz);
  const double hi = std::max(curve.inside_from_mhz, curve.inside_to_mhz);
  return "stated range " + frequency_label(lo) + "\u2013" + frequency_label(hi) + (hi > 1000 ? "" : " MHz");
}

double append_legend_text(std::string& out, double x, double y, std::string_view text, double size,
                          std::string_view fill) {
  // The width left shrinks by the text's indent: 40 pixels in, 234 remain, which at size 11 is
  // room for 34 glyphs. The return value is the baseline after the last line, from which the
  // caller continues.
  for (const std::string& line : wrapped(text, size, legend_width - (x - legend_left))) {
    append_text(out, x, y, line, {size, "start", fill});
    y += size * 1.25;
  }
  return y;
}

// What the legend says of a curve's crossover, or empty without a line.
std::string crossover_text(const NoiseChart& chart, const ChartCurve& curve) {
  if (!chart.receiver || !chart.receiver->own_noise_db) return {};
  const std::string whose = chart.receiver->losses.empty() ? "receiver" : "system";
  if (!curve.crossover_mhz) return "never meets " + whose + " noise in 0.3\u20131000 MHz";
  char buffer[64];
  const std::string at(buffer, text::write_general(buffer, buffer + sizeof buffer, *curve.crossover_mhz, 4));
  if (curve.crossover_at_step) return "steps across " + whose + " noise at " + at + " MHz";
  return "meets " + whose + " noise at " + at + " MHz";
}

void append_legend(std::string& out, const NoiseChart& chart, const ChartLayout& layout) {
  const double x = legend_left;
  double y = plot_top + 6;
  out += "<g class=\"legend\">\n";
  append_text(out, x, y, "Environment (median)", {13, "start", "#222", true});
  y += 24;
  bool any_band = false;
  for (const ChartCurve& curve : chart.curves) {
    const std::string colour(colour_of(curve));
    if (curve.decile_band) {
      any_band = true;
      append_rect(out, x, y - 11, 30, 14, band_style(curve));
    }
    append_line(out, x, y - 4, x + 30, y - 4, "stroke=\"" + colour + "\" stroke-width=\"2.4\"");
    append_marker(out, marker_of(curve), {x + 15, y - 4}, colour);
    append_text(out, x + 40, y, curve.name, {13, "start", "#222"});
    append_text(out, x + 40, y + 14, range_text(curve), {10.5, "start", "#666"});
    y += 30;
    if (const std::string crossing = crossover_text(chart, curve); !crossing.empty()) {
      if (curve.crossover_mhz) {
        append_shape(out, "circle", {{"cx", x + 46}, {"cy", y - 3.5}, {"r", 4.5}},
                     "fill=\"#fff\" stroke=\"#111\" stroke-width=\"1.6\"");
        y = append_legend_text(out, x + 56, y, crossing, 10.5, "#444") - 13.125;
      } else {
        y = append_legend_text(out, x + 40, y, crossing, 10.5, "#666") - 13.125;
      }
      y += 14;
    }
    y += 6;
  }
  y += 2;
  append_line(out, x, y - 4, x + 30, y - 4, "stroke=\"#666\" stroke-width=\"2.4\" stroke-dasharray=\"7 5\"");
  append_text(out, x + 40, y, "outside the stated range", {11.5, "start", "#444"});
  y += 22;
  if (any_band) {
    append_rect(out, x, y - 11, 30, 14, "fill=\"none\" stroke=\"#666\" stroke-dasharray=\"2 2\"");
    y = append_legend_text(out, x + 40, y,
                           "hatched, outlined: the upper to the lower decile, exceeded 10 % to 90 % of the time",
                           11, "#444") + 6;
  }
  for (const ChartMark& mark : layout.marks) {
    append_line(out, x, y - 4, x + 30, y - 4, mark_style(mark));
    if (mark.key) append_key(out, {x + 24, y - 4});
    std::string text = mark.label;
    if (mark.css_class == "band-split") text += ": the model's coefficients change, the curves step";
    if (mark.css_class == "density-line" && chart.density_line && !chart.density_line->legend_note.empty())
      text += "; " + chart.density_line->legend_note;
    y = append_legend_text(out, x + 40, y, text, 11, "#444") + 6;
  }
  if (chart.receiver && !chart.receiver->own_noise_db)
    append_legend_text(out, x, y,
                       "Receiver NF " + plain_number(chart.receiver->noise_figure_db) +
                           " dB: it adds no noise of its own, so there is no receiver line",
                       11, "#444");
  out += "</g>\n";
}

}  // namespace

std::string frequency_label(double mhz) {
  // 1000 itself stays in MHz and reads "1000", while 1500 reads "1.5 GHz". Up to that limit no
  // unit is added; the axis title or the caller supplies it.
  if (mhz > 1000) return plain_number(mhz / 1000) + " GHz";
  return plain_number(mhz);
}

std::string bandwidth_label(double khz) {
  // The unit follows the magnitude: 2700 kHz reads "2.7 MHz", and 1000000 kHz reads "1 GHz".
  if (std::fabs(khz) < 1000) return plain_number(khz) + " kHz";
  if (std::fabs(khz) < 1e6) return plain_number(khz / 1000) + " MHz";
  return plain_number(khz / 1e6) + " GHz";
}

ChartLayout noise_chart_layout(const NoiseChart& chart) {
  const Axes a = choose_axes(chart);
  ChartLayout layout;
  layout.plot = {plot_left, plot_top, plot_right, plot_bottom};
  lay_out_frequency_axis(chart, a, layout);
  lay_out_db_axes(a, layout);
  const bool split = split_inside(chart, a);
  for (const ChartCurve& curve : chart.curves) layout.curves.push_back(lay_out_curve(chart, curve, a, split));
  lay_out_marks(chart, a, layout);
  // The curves are the same at any bandwidth: it belongs with the density's
  // noise power, in the legend.
  layout.title = "Man-made and galactic radio noise";
  return layout;
}

std::string noise_chart_svg(const NoiseChart& chart) {
  const ChartLayout layout = noise_chart_layout(chart);
  std::string out;
  out.reserve(8192 + chart.frequencies_mhz.size() * (chart.curves.size() + 1) * 64);

  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string width = std::to_string(static_cast<int>(canvas_width));
  const std::string height = std::to_string(static_cast<int>(canvas_height));
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"0 0 " + width + ' ' + height +
         "\" width=\"" + width + "\" height=\"" + height + "\" font-family=\"" + std::string(font_family) +
         "\">\n<title>";
  append_escaped(out, layout.title);
  out += "</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";

  append_hatch_patterns(out, chart);
  append_grid_and_axes(out, layout);
  bool any_band = false;
  for (std::size_t i = 0; i < chart.curves.size(); ++i) {
    if (!chart.curves[i].decile_band) continue;
    any_band = true;
    append_band(out, chart.curves[i], layout.curves[i]);
  }
  append_marks(out, layout);

  out += "<g class=\"curves\" data-frequency-mhz=\"";
  append_number_list(out, chart.frequencies_mhz);
  out += "\">\n";
  for (std::size_t i = 0; i < chart.curves.size(); ++i) append_curve(out, chart.curves[i], layout.curves[i]);
  out += "</g>\n";
  for (std::size_t i = 0; i < chart.curves.size(); ++i)
    if (layout.curves[i].crossover) append_crossover(out, chart.curves[i], *layout.curves[i].crossover);
  for (const ChartMark& mark : layout.marks)
    if (mark.key) append_key(out, *mark.key);
  append_mark_labels(out, layout);

  append_rect(out, plot_left, plot_top, plot_right - plot_left, plot_bottom - plot_top,
              "fill=\"none\" stroke=\"#333\" stroke-width=\"1.2\"");
  append_text(out, plot_left, 34, layout.title, {19, "start", "#111", true});
  append_text(out, plot_left, 56,
              any_band ? "Median noise factor of each environment; hatched: its decile range"
                       : "Median noise factor of each environment",
              {12.5, "start", "#555"});
  append_text(out, (plot_left + plot_right) / 2, plot_bottom + 50, "Frequency (MHz)", {14, "middle", "#222"});
  const double y_mid = (plot_top + plot_bottom) / 2;
  append_text(out, 26, y_mid, "Noise factor Fa (dB above kT0)", {14, "middle", "#222"},
              " transform=\"rotate(-90 26 " + std::to_string(static_cast<int>(y_mid)) + ")\"");
  const int right_title_x = static_cast<int>(plot_right + 64);
  append_text(out, right_title_x, y_mid, "Noise density (dBW/Hz)", {14, "middle", "#222"},
              " transform=\"rotate(90 " + std::to_string(right_title_x) + ' ' +
                  std::to_string(static_cast<int>(y_mid)) + ")\"");
  append_legend(out, chart, layout);
  out += "</svg>\n";
  return out;
}

}  // namespace kelvo
