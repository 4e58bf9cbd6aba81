// The chart's layout and drawing. Pixels: a 1000 x 620 canvas, the plot area
// on the left, the legend to its right. The frequency axis is linear in
// log10(f), so a straight piece of the noise model is a straight line here and
// a curve's stated range can be split exactly between two samples by linear
// interpolation in pixels.
#include "plot/noise_chart.h"

#include "plot/svg_text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace kelvo {
namespace {

constexpr double canvas_width = 1000;
constexpr double canvas_height = 620;
constexpr double plot_left = 84;
constexpr double plot_top = 70;
constexpr double plot_right = 760;
constexpr double plot_bottom = 540;

constexpr std::string_view font_family = "DejaVu Sans, Liberation Sans, Arial, Helvetica, sans-serif";

// Business, residential, rural, quiet rural, galactic; further curves repeat.
constexpr std::array<std::string_view, 5> curve_colours = {"#c62828", "#ef6c00", "#2e7d32",
                                                           "#1565c0", "#6a1b9a"};

constexpr std::string_view outside_dashes = "7 5";

// ---- axes

bool usable_frequency(double mhz) { return std::isfinite(mhz) && mhz > 0; }

struct Axes {
  double log_from = 0, log_to = 1;  // log10 MHz at the left and right edge
  double db_from = 0, db_to = 100;  // dB at the bottom and top edge
  double db_step = 10;              // between horizontal grid lines
};

double x_of(const Axes& a, double log_mhz) {
  return plot_left + (log_mhz - a.log_from) / (a.log_to - a.log_from) * (plot_right - plot_left);
}

double y_of(const Axes& a, double db) {
  return plot_bottom - (db - a.db_from) / (a.db_to - a.db_from) * (plot_bottom - plot_top);
}

std::size_t point_count(const NoiseChart& chart, const ChartCurve& curve) {
  return std::min(chart.frequencies_mhz.size(), curve.noise_factor_db.size());
}

// The smallest of 1, 2, 5 times a power of ten that is at least raw.
double nice_step(double raw) {
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0, 10.0})
    if (m * magnitude >= raw) return m * magnitude;
  return 10 * magnitude;
}

Axes choose_axes(const NoiseChart& chart) {
  Axes a;
  double f_min = INFINITY, f_max = -INFINITY;
  for (const double f : chart.frequencies_mhz) {
    if (!usable_frequency(f)) continue;
    f_min = std::min(f_min, f);
    f_max = std::max(f_max, f);
  }
  if (f_min > f_max) {
    f_min = 0.3;
    f_max = 1000;
  }
  a.log_from = std::log10(f_min);
  a.log_to = std::log10(f_max);
  if (!(a.log_to > a.log_from)) {  // one frequency: a decade around it
    a.log_from -= 0.5;
    a.log_to += 0.5;
  }

  double lo = INFINITY, hi = -INFINITY;
  auto take = [&](double db) {
    if (!std::isfinite(db)) return;
    lo = std::min(lo, db);
    hi = std::max(hi, db);
  };
  for (const ChartCurve& curve : chart.curves) {
    const std::size_t n = point_count(chart, curve);
    for (std::size_t i = 0; i < n; ++i) {
      if (!usable_frequency(chart.frequencies_mhz[i])) continue;
      const double v = curve.noise_factor_db[i];
      take(v);
      if (curve.decile_band && std::isfinite(v)) {
        take(v + curve.decile_band->upper_db);
        take(v - curve.decile_band->lower_db);
      }
    }
  }
  if (chart.density_line) take(chart.density_line->noise_factor_db);
  if (chart.receiver_line) take(chart.receiver_line->noise_factor_db);
  if (lo > hi) {
    lo = 0;
    hi = 100;
  }
  // About 14 divisions or fewer, and a little room so that nothing runs
  // along the frame.
  const double span = std::max(hi - lo, 1e-9 * std::max(1.0, std::fabs(hi)));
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

std::string decade_label(int k) {
  if (k < -4 || k > 6) return "1e" + std::to_string(k);
  return label_number(std::pow(10.0, k));
}

// The frequency ticks' labels: decades first, then, where fewer than two
// decades are inside, the minor ticks in the order 5, 2, 3, 4, 6, 7, 8, 9, then
// the sweep's ends; each only where it keeps clear of those already taken.
struct TickLabel {
  double x;
  std::string text;
};

void take_label(std::vector<TickLabel>& labels, double x, std::string text) {
  constexpr double clearance = 44;  // pixels between label centres
  for (const TickLabel& l : labels)
    if (std::fabs(l.x - x) < clearance) return;
  labels.push_back({x, std::move(text)});
}

void append_grid_and_ticks(std::string& out, const Axes& a) {
  const double eps = 1e-9;
  const int first = static_cast<int>(std::ceil(a.log_from - eps));
  const int last = static_cast<int>(std::floor(a.log_to + eps));
  const int decades = last - first + 1;
  const bool minor = a.log_to - a.log_from <= 12;
  auto in_sweep = [&](double lf) { return lf >= a.log_from - eps && lf <= a.log_to + eps; };
  std::vector<TickLabel> labels;

  // Vertical grid: minor lines 2..9 in each decade, decade lines stronger.
  for (int k = first - 1; k <= last && minor; ++k) {
    for (int m = 2; m <= 9; ++m) {
      const double lf = k + std::log10(static_cast<double>(m));
      if (!in_sweep(lf)) continue;
      const double x = x_of(a, lf);
      append_line(out, x, plot_top, x, plot_bottom, "stroke=\"#ececec\" stroke-width=\"1\"");
      append_line(out, x, plot_bottom, x, plot_bottom + 4, "stroke=\"#333\" stroke-width=\"1\"");
    }
  }
  const int stride = std::max(1, (decades + 11) / 12);  // at most about 12 decade labels
  for (int k = first; k <= last; ++k) {
    const double x = x_of(a, k);
    append_line(out, x, plot_top, x, plot_bottom, "stroke=\"#cfcfcf\" stroke-width=\"1\"");
    append_line(out, x, plot_bottom, x, plot_bottom + 7, "stroke=\"#333\" stroke-width=\"1.2\"");
    if ((k - first) % stride == 0) take_label(labels, x, decade_label(k));
  }
  if (decades < 2) {
    for (const int m : {5, 2, 3, 4, 6, 7, 8, 9})
      for (int k = first - 1; k <= last; ++k) {
        const double lf = k + std::log10(static_cast<double>(m));
        if (in_sweep(lf)) take_label(labels, x_of(a, lf), label_number(m * std::pow(10.0, k)));
      }
  }
  if (labels.size() < 2) {
    for (const double lf : {a.log_from, a.log_to}) {
      const std::size_t before = labels.size();
      take_label(labels, x_of(a, lf), label_number(std::pow(10.0, lf)));
      if (labels.size() > before)
        append_line(out, labels.back().x, plot_bottom, labels.back().x, plot_bottom + 7,
                    "stroke=\"#333\" stroke-width=\"1.2\"");
    }
  }
  std::sort(labels.begin(), labels.end(), [](const TickLabel& p, const TickLabel& q) { return p.x < q.x; });
  for (const TickLabel& l : labels)
    append_text(out, l.x, plot_bottom + 22, l.text, {12, "middle", "#333"}, " class=\"x-tick\"");

  // Horizontal grid and the noise factor's ticks.
  const long steps = std::lround((a.db_to - a.db_from) / a.db_step);
  for (long i = 0; i <= steps && steps <= 100; ++i) {
    const double db = a.db_from + static_cast<double>(i) * a.db_step;
    const double y = y_of(a, db);
    append_line(out, plot_left, y, plot_right, y,
                db == 0 ? "stroke=\"#b0b0b0\" stroke-width=\"1\"" : "stroke=\"#e2e2e2\" stroke-width=\"1\"");
    append_line(out, plot_left - 6, y, plot_left, y, "stroke=\"#333\" stroke-width=\"1.2\"");
    append_text(out, plot_left - 10, y + 4, label_number(db == 0 ? 0.0 : db), {12, "end", "#333"});
  }
}

// ---- curves

struct PixelPoint {
  double x = 0, y = 0;
};

// A curve as paths: a new path wherever the style changes or a gap falls.
class CurvePaths {
 public:
  explicit CurvePaths(std::string& out) : out_(out) {}
  ~CurvePaths() { close(); }
  CurvePaths(const CurvePaths&) = delete;
  CurvePaths& operator=(const CurvePaths&) = delete;

  void piece(PixelPoint p, PixelPoint q, bool inside) {
    if (!open_ || inside != inside_) {
      close();
      out_ += inside ? "<path class=\"inside\" d=\"M" : "<path class=\"outside\" stroke-dasharray=\"";
      if (!inside) {
        out_ += outside_dashes;
        out_ += "\" d=\"M";
      }
      append_point(out_, p.x, p.y);
      out_ += " L";
      open_ = true;
      inside_ = inside;
    } else {
      out_ += ' ';
    }
    append_point(out_, q.x, q.y);
  }

  void gap() { close(); }

 private:
  void close() {
    if (open_) out_ += "\"/>\n";
    open_ = false;
  }

  std::string& out_;
  bool open_ = false;
  bool inside_ = false;
};

struct RangeInLog {
  double from = 0, to = 0;
  bool contains(double log_mhz) const { return from <= log_mhz && log_mhz <= to; }
};

RangeInLog stated_range(const ChartCurve& curve) {
  const double lo = std::min(curve.inside_from_mhz, curve.inside_to_mhz);
  const double hi = std::max(curve.inside_from_mhz, curve.inside_to_mhz);
  return {std::log10(lo), std::log10(hi)};
}

bool usable_point(const NoiseChart& chart, const ChartCurve& curve, std::size_t i) {
  return usable_frequency(chart.frequencies_mhz[i]) && std::isfinite(curve.noise_factor_db[i]);
}

// One segment between two samples, cut where it crosses an end of the range.
void append_segment(CurvePaths& paths, const Axes& a, const RangeInLog& range, double la, double ya,
                    double lb, double yb) {
  // The cuts in order along the segment: 0, the range's ends inside it, 1.
  std::array<double, 4> cuts{0, 0, 0, 0};
  std::size_t count = 1;
  double t_from = (range.from - la) / (lb - la);
  double t_to = (range.to - la) / (lb - la);
  if (t_from > t_to) std::swap(t_from, t_to);
  for (const double t : {t_from, t_to})
    if (t > 0 && t < 1) cuts[count++] = t;
  cuts[count++] = 1;
  const double xa = x_of(a, la), xb = x_of(a, lb);
  const double pa = y_of(a, ya), pb = y_of(a, yb);
  auto at = [&](double t) { return PixelPoint{xa + t * (xb - xa), pa + t * (pb - pa)}; };
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const double t0 = cuts[i], t1 = cuts[i + 1];
    if (t1 <= t0) continue;
    paths.piece(at(t0), at(t1), range.contains(la + (t0 + t1) / 2 * (lb - la)));
  }
}

void append_curve(std::string& out, const NoiseChart& chart, const ChartCurve& curve, const Axes& a,
                  std::string_view colour) {
  const std::size_t n = point_count(chart, curve);
  const RangeInLog range = stated_range(curve);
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
  {
    CurvePaths paths(out);
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (!usable_point(chart, curve, i) || !usable_point(chart, curve, i + 1)) {
        paths.gap();
        continue;
      }
      append_segment(paths, a, range, std::log10(chart.frequencies_mhz[i]), curve.noise_factor_db[i],
                     std::log10(chart.frequencies_mhz[i + 1]), curve.noise_factor_db[i + 1]);
    }
  }
  // A sample with no usable neighbour is a dot: filled inside the range,
  // open outside.
  for (std::size_t i = 0; i < n; ++i) {
    if (!usable_point(chart, curve, i)) continue;
    if ((i > 0 && usable_point(chart, curve, i - 1)) || (i + 1 < n && usable_point(chart, curve, i + 1)))
      continue;
    const double lf = std::log10(chart.frequencies_mhz[i]);
    const bool inside = range.contains(lf);
    append_shape(out, "circle", {{"cx", x_of(a, lf)}, {"cy", y_of(a, curve.noise_factor_db[i])}, {"r", 3.5}},
                 inside ? "class=\"inside\" fill=\"" + std::string(colour) + "\""
                        : std::string("class=\"outside\" fill=\"#fff\""));
  }
  out += "</g>\n";
}

// The decile band: upper edge forwards, lower edge back, per run of samples.
void append_band(std::string& out, const NoiseChart& chart, const ChartCurve& curve, const Axes& a,
                 std::string_view colour) {
  const std::size_t n = point_count(chart, curve);
  const ChartBand band = *curve.decile_band;
  std::size_t i = 0;
  while (i < n) {
    if (!usable_point(chart, curve, i)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < n && usable_point(chart, curve, end)) ++end;
    if (end - i >= 2) {
      out += "<path class=\"decile-band\" fill=\"";
      out += colour;
      out += "\" fill-opacity=\"0.13\" stroke=\"none\" d=\"M";
      for (std::size_t j = i; j < end; ++j) {
        if (j > i) out += ' ';
        append_point(out, x_of(a, std::log10(chart.frequencies_mhz[j])),
                     y_of(a, curve.noise_factor_db[j] + band.upper_db));
      }
      for (std::size_t j = end; j-- > i;) {
        out += ' ';
        append_point(out, x_of(a, std::log10(chart.frequencies_mhz[j])),
                     y_of(a, curve.noise_factor_db[j] - band.lower_db));
      }
      out += " Z\"/>\n";
    }
    i = end;
  }
}

// ---- marks and labels

// Labels drawn over the plot area (the horizontal lines' and the band
// split's) go where they cover least: each has a few candidate boxes, and the
// first of the cheapest wins. Widths are estimated from the text's length, at
// about 0.62 em per glyph in bold and 0.58 em in regular weight.

constexpr double line_label_size = 12.5;
constexpr double split_label_size = 11;

struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool overlaps(const Box& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  bool inside_plot() const {
    return left >= plot_left && right <= plot_right && top >= plot_top && bottom <= plot_bottom;
  }
};

double text_width(std::string_view text, double size, bool bold) {
  std::size_t glyphs = 0;
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++glyphs;  // not a UTF-8 continuation
  return (bold ? 0.62 : 0.58) * size * static_cast<double>(glyphs);
}

// The number of curve segments that pass through the box.
int curves_through(const NoiseChart& chart, const Axes& a, const Box& box) {
  int crossings = 0;
  for (const ChartCurve& curve : chart.curves) {
    const std::size_t n = point_count(chart, curve);
    for (std::size_t i = 0; i + 1 < n; ++i) {
      if (!usable_point(chart, curve, i) || !usable_point(chart, curve, i + 1)) continue;
      double x0 = x_of(a, std::log10(chart.frequencies_mhz[i]));
      double x1 = x_of(a, std::log10(chart.frequencies_mhz[i + 1]));
      double y0 = y_of(a, curve.noise_factor_db[i]);
      double y1 = y_of(a, curve.noise_factor_db[i + 1]);
      if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
      }
      const double left = std::max(x0, box.left), right = std::min(x1, box.right);
      if (left > right) continue;
      // The segment's heights where it meets the box's sides.
      auto y_at = [&](double x) { return x1 > x0 ? y0 + (x - x0) / (x1 - x0) * (y1 - y0) : y0; };
      const double ya = y_at(left), yb = y_at(right);
      if (std::max(ya, yb) >= box.top && std::min(ya, yb) <= box.bottom) ++crossings;
    }
  }
  return crossings;
}

// What a label must not cover besides the curves: the labels placed so far
// and the horizontal and vertical lines drawn over the plot.
struct LabelObstacles {
  std::vector<Box> labels;
  std::vector<double> line_ys;
  std::optional<double> split_x;
};

int placement_cost(const NoiseChart& chart, const Axes& a, const LabelObstacles& obstacles, const Box& box) {
  int cost = curves_through(chart, a, box);
  for (const Box& other : obstacles.labels)
    if (box.overlaps(other)) cost += 1000;
  for (const double y : obstacles.line_ys)
    if (box.top <= y && y <= box.bottom) cost += 100;
  if (obstacles.split_x && box.left <= *obstacles.split_x && *obstacles.split_x <= box.right) cost += 100;
  return cost;
}

Box place_label(const NoiseChart& chart, const Axes& a, LabelObstacles& obstacles,
                const std::vector<Box>& candidates) {
  int best = -1;
  Box chosen = candidates.front();
  for (const Box& box : candidates) {
    if (!box.inside_plot()) continue;
    const int cost = placement_cost(chart, a, obstacles, box);
    if (best < 0 || cost < best) {
      best = cost;
      chosen = box;
    }
  }
  obstacles.labels.push_back(chosen);
  return chosen;
}

struct PlacedLine {
  const ChartLine* line = nullptr;
  std::string_view css_class;
  std::string_view attributes;
  double y = 0;
  Box label;
};

struct PlacedSplit {
  double mhz = 0;
  double x = 0;
  Box label;
};

struct ChartLabels {
  std::vector<PlacedLine> lines;
  std::optional<PlacedSplit> split;
};

std::string split_label(double mhz) { return "band split " + label_number(mhz) + " MHz"; }

ChartLabels place_labels(const NoiseChart& chart, const Axes& a) {
  ChartLabels placed;
  LabelObstacles obstacles;
  if (chart.density_line)
    placed.lines.push_back({&*chart.density_line, "density-line",
                            "stroke=\"#111\" stroke-width=\"1.6\" stroke-dasharray=\"12 3 2 3\"",
                            y_of(a, chart.density_line->noise_factor_db), {}});
  if (chart.receiver_line)
    placed.lines.push_back({&*chart.receiver_line, "receiver-line", "stroke=\"#111\" stroke-width=\"1.8\"",
                            y_of(a, chart.receiver_line->noise_factor_db), {}});
  if (chart.band_split_mhz && usable_frequency(*chart.band_split_mhz)) {
    const double lf = std::log10(*chart.band_split_mhz);
    if (lf > a.log_from && lf < a.log_to) placed.split = PlacedSplit{*chart.band_split_mhz, x_of(a, lf), {}};
  }
  for (const PlacedLine& line : placed.lines) obstacles.line_ys.push_back(line.y);
  if (placed.split) obstacles.split_x = placed.split->x;

  // A line's label sits above or below it, at the right or the left end.
  for (PlacedLine& line : placed.lines) {
    const double w = text_width(line.line->label, line_label_size, true);
    std::vector<Box> candidates;
    for (const double top : {line.y - 18, line.y + 3})
      for (const double left : {plot_right - 8 - w, plot_left + 8})
        candidates.push_back({left, top, left + w, top + 15});
    std::erase_if(obstacles.line_ys, [&](double y) { return y == line.y; });
    line.label = place_label(chart, a, obstacles, candidates);
    obstacles.line_ys.push_back(line.y);
  }
  // The split's label beside the split, at the top or the bottom.
  if (placed.split) {
    const double x = placed.split->x;
    const double w = text_width(split_label(placed.split->mhz), split_label_size, false);
    std::vector<Box> candidates;
    for (const double top : {plot_top + 4, plot_bottom - 18})
      for (const double left : {x + 5, x - 5 - w}) candidates.push_back({left, top, left + w, top + 14});
    obstacles.split_x.reset();
    placed.split->label = place_label(chart, a, obstacles, candidates);
  }
  return placed;
}

void append_band_split(std::string& out, const ChartLabels& labels) {
  if (!labels.split) return;
  const PlacedSplit& split = *labels.split;
  out += "<g class=\"band-split\" data-mhz=\"";
  append_shortest(out, split.mhz);
  out += "\">\n";
  append_line(out, split.x, plot_top, split.x, plot_bottom,
              "stroke=\"#555\" stroke-width=\"1.2\" stroke-dasharray=\"2 3\"");
  out += "</g>\n";
}

void append_horizontal_lines(std::string& out, const ChartLabels& labels) {
  for (const PlacedLine& line : labels.lines) {
    out += "<g class=\"";
    out += line.css_class;
    out += "\" data-noise-factor-db=\"";
    append_shortest(out, line.line->noise_factor_db);
    out += "\">\n";
    append_line(out, plot_left, line.y, plot_right, line.y, line.attributes);
    out += "</g>\n";
  }
}

// Over the curves, with a white outline.
void append_labels(std::string& out, const ChartLabels& labels) {
  for (const PlacedLine& line : labels.lines)
    append_text(out, line.label.left, line.label.bottom - 4, line.line->label,
                {line_label_size, "start", "#111", true, true});
  if (labels.split)
    append_text(out, labels.split->label.left, labels.split->label.bottom - 3, split_label(labels.split->mhz),
                {split_label_size, "start", "#444", false, true});
}

std::string range_text(const ChartCurve& curve) {
  const double lo = std::min(curve.inside_from_mhz, curve.inside_to_mhz);
  const double hi = std::max(curve.inside_from_mhz, curve.inside_to_mhz);
  return "stated range " + label_number(lo) + "\u2013" + label_number(hi) + " MHz";
}

void append_legend(std::string& out, const NoiseChart& chart) {
  const double x = plot_right + 26;
  double y = plot_top + 6;
  out += "<g class=\"legend\">\n";
  append_text(out, x, y, "Environment (median)", {13, "start", "#222", true});
  y += 24;
  bool any_band = false;
  for (std::size_t i = 0; i < chart.curves.size(); ++i) {
    const ChartCurve& curve = chart.curves[i];
    const std::string_view colour = curve_colours[i % curve_colours.size()];
    if (curve.decile_band) {
      any_band = true;
      append_rect(out, x, y - 11, 30, 14, "fill=\"" + std::string(colour) + "\" fill-opacity=\"0.13\"");
    }
    append_line(out, x, y - 4, x + 30, y - 4, "stroke=\"" + std::string(colour) + "\" stroke-width=\"2.4\"");
    append_text(out, x + 40, y, curve.name, {13, "start", "#222"});
    append_text(out, x + 40, y + 15, range_text(curve), {10.5, "start", "#666"});
    y += 38;
  }
  y += 4;
  append_line(out, x, y - 4, x + 30, y - 4,
              "stroke=\"#666\" stroke-width=\"2.4\" stroke-dasharray=\"7 5\"");
  append_text(out, x + 40, y, "outside the stated range", {11.5, "start", "#444"});
  y += 22;
  if (any_band) {
    append_rect(out, x, y - 11, 30, 14, "fill=\"#666\" fill-opacity=\"0.2\"");
    append_text(out, x + 40, y, "upper to lower decile", {11.5, "start", "#444"});
    append_text(out, x + 40, y + 14, "(exceeded 10 % to 90 %", {10.5, "start", "#666"});
    append_text(out, x + 40, y + 27, "of the time)", {10.5, "start", "#666"});
  }
  out += "</g>\n";
}

}  // namespace

std::string noise_chart_svg(const NoiseChart& chart) {
  const Axes a = choose_axes(chart);
  std::string out;
  out.reserve(8192 + chart.frequencies_mhz.size() * (chart.curves.size() + 1) * 64);

  const std::string title =
      "Man-made and galactic radio noise, bandwidth " + label_number(chart.bandwidth_khz) + " kHz";
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string width = std::to_string(static_cast<int>(canvas_width));
  const std::string height = std::to_string(static_cast<int>(canvas_height));
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" viewBox=\"0 0 " + width + ' ' + height +
         "\" width=\"" + width + "\" height=\"" + height + "\" font-family=\"" + std::string(font_family) +
         "\">\n<title>";
  append_escaped(out, title);
  out += "</title>\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n";

  append_grid_and_ticks(out, a);

  bool any_band = false;
  for (std::size_t i = 0; i < chart.curves.size(); ++i) {
    if (!chart.curves[i].decile_band) continue;
    any_band = true;
    append_band(out, chart, chart.curves[i], a, curve_colours[i % curve_colours.size()]);
  }
  const ChartLabels labels = place_labels(chart, a);
  append_band_split(out, labels);
  append_horizontal_lines(out, labels);

  out += "<g class=\"curves\" data-frequency-mhz=\"";
  append_number_list(out, chart.frequencies_mhz);
  out += "\">\n";
  for (std::size_t i = 0; i < chart.curves.size(); ++i)
    append_curve(out, chart, chart.curves[i], a, curve_colours[i % curve_colours.size()]);
  out += "</g>\n";
  append_labels(out, labels);

  append_rect(out, plot_left, plot_top, plot_right - plot_left, plot_bottom - plot_top,
              "fill=\"none\" stroke=\"#333\" stroke-width=\"1.2\"");
  append_text(out, plot_left, 34, title, {19, "start", "#111", true});
  append_text(out, plot_left, 56,
              any_band ? "Median noise factor of each environment; shading: its decile range"
                       : "Median noise factor of each environment",
              {12.5, "start", "#555"});
  append_text(out, (plot_left + plot_right) / 2, plot_bottom + 50, "Frequency (MHz)", {14, "middle", "#222"});
  const double y_mid = (plot_top + plot_bottom) / 2;
  append_text(out, 26, y_mid, "Noise factor Fa (dB above kT0)", {14, "middle", "#222"},
              " transform=\"rotate(-90 26 " + std::to_string(static_cast<int>(y_mid)) + ")\"");
  append_legend(out, chart);
  out += "</svg>\n";
  return out;
}

}  // namespace kelvo
