// The noise chart. On its layout: the frequency axis's labelled ticks and
// their positions, the step at the band split, the density scale, the
// receiver's line, and the labels' boxes clear of every line and other label
// (a geometric check over several charts). On the SVG, read back with a real
// XML parser (xmllint): well-formed, the curves' data equal to the input, the
// solid and dashed pieces meeting exactly at the ends of a curve's stated
// range, text escaped, and odd input still a well-formed picture.
#include "plot/noise_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "receiver/receiver_figures.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// The chart in a file, and queries on it through xmllint.
class ParsedChart {
 public:
  explicit ParsedChart(const std::string& svg) {
    static int serial = 0;
    file_ = (fs::temp_directory_path() /
             ("kelvo_plot_test_" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + ".svg"))
                .string();
    std::ofstream(file_) << svg;
  }
  ~ParsedChart() { fs::remove(file_); }
  ParsedChart(const ParsedChart&) = delete;
  ParsedChart& operator=(const ParsedChart&) = delete;

  bool well_formed() const { return std::system(("xmllint --noout " + file_).c_str()) == 0; }

  // The string value of an XPath expression; elements are matched by local
  // name, since the document's names are in the SVG namespace.
  std::string string(const std::string& expr) const {
    const std::string command = "xmllint --xpath \"string(" + expr + ")\" " + file_;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    if (!out.empty() && out.back() == '\n') out.pop_back();  // xmllint ends the value with one
    return out;
  }
  int count(const std::string& expr) const { return std::stoi(string("count(" + expr + ")")); }

 private:
  std::string file_;
};

std::string curve(int k) { return "(//*[@class='curve'])[" + std::to_string(k) + "]"; }

std::vector<double> numbers(const std::string& text) {
  std::vector<double> values;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    if (*p == ' ' || *p == ',' || *p == 'M' || *p == 'L') {
      ++p;
      continue;
    }
    double v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ec != std::errc()) break;
    values.push_back(v);
    p = r.ptr;
  }
  return values;
}

struct Point {
  double x, y;
};

std::vector<Point> path_points(const std::string& d) {
  const std::vector<double> v = numbers(d);
  std::vector<Point> points;
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) points.push_back({v[i], v[i + 1]});
  return points;
}

struct Row {
  const char* name;
  double c_low, d_low, c_high, d_high, from, to;
};

// Where each environment's straight lines meet the receiver's own noise in
// 0.3-1000 MHz (solved here, not found on the chart): the low band's line up
// to 200 MHz, else the high band's above it, else the step if it jumps
// across the level.
void add_crossovers(NoiseChart& chart, const Row (&rows)[5]) {
  if (!chart.receiver || !chart.receiver->own_noise_db) return;
  const double level = *chart.receiver->own_noise_db;
  for (int r = 0; r < 5; ++r) {
    ChartCurve& c = chart.curves[static_cast<std::size_t>(r)];
    c.crossover_mhz.reset();
    c.crossover_at_step = false;
    const double low = std::pow(10.0, (rows[r].c_low - level) / rows[r].d_low);
    const double high = std::pow(10.0, (rows[r].c_high - level) / rows[r].d_high);
    if (low >= 0.3 && low <= 200) c.crossover_mhz = low;
    else if (high > 200 && high <= 1000) c.crossover_mhz = high;
    else if ((c.at_split->below_db - level) * (c.at_split->above_db - level) < 0) {
      c.crossover_mhz = 200;
      c.crossover_at_step = true;
    }
  }
}

// The five environments over a log sweep from the straight lines, two bands,
// with the model's two values at the split.
const Row sample_rows[5] = {
      {"BUSINESS", 76.8, 27.7, 49.2, 15.8, 0.3, 1000},  {"RESIDENTAL", 72.5, 27.7, 45.2, 15.8, 0.3, 1000},
      {"RURAL", 67.2, 27.7, 39.3, 15.8, 0.3, 1000},     {"QUIET RURAL", 53.6, 28.6, 26.0, 16.3, 0.3, 30},
      {"GALACTIC", 52.0, 23.0, 52.0, 23.0, 10, 1000},
};

NoiseChart sample_chart(int points, double from = 0.3, double to = 1000) {
  const Row (&rows)[5] = sample_rows;
  NoiseChart chart;
  chart.bandwidth_khz = 2.5;
  for (int i = 0; i < points; ++i)
    chart.frequencies_mhz.push_back(from * std::pow(to / from, static_cast<double>(i) / (points - 1)));
  for (int r = 0; r < 5; ++r) {
    ChartCurve c{rows[r].name, {}, rows[r].from, rows[r].to, std::nullopt, static_cast<std::size_t>(r),
                 ChartSplitValues{rows[r].c_low - rows[r].d_low * std::log10(200.0),
                                  rows[r].c_high - rows[r].d_high * std::log10(200.0)},
                 std::nullopt, false};
    for (const double f : chart.frequencies_mhz)
      c.noise_factor_db.push_back(f > 200 ? rows[r].c_high - rows[r].d_high * std::log10(f)
                                          : rows[r].c_low - rows[r].d_low * std::log10(f));
    if (r < 3) c.decile_band = ChartBand{decile_spread(r + 1)->upper_db, decile_spread(r + 1)->lower_db};
    chart.curves.push_back(c);
  }
  chart.marked_frequencies_mhz = {0.3, 10, 30, 200, 250, 1000};
  chart.density_line = ChartLine{34, "Fa 34 dB", ""};
  chart.receiver = ChartReceiver{10, receiver_own_noise_db(10), ""};
  add_crossovers(chart, rows);
  return chart;
}

// One straight line in log f over the frequencies, with no split.
NoiseChart one_line(std::vector<double> mhz, double from, double to) {
  NoiseChart chart;
  chart.frequencies_mhz = std::move(mhz);
  chart.band_split_mhz.reset();
  ChartCurve line{"line", {}, from, to, std::nullopt, 0, std::nullopt, std::nullopt, false};
  for (const double f : chart.frequencies_mhz) line.noise_factor_db.push_back(50 - 20 * std::log10(f));
  chart.curves.push_back(line);
  return chart;
}

// ---- geometry for the checks: written apart from the chart's own

bool boxes_overlap(const ChartBox& p, const ChartBox& q) {
  return p.left < q.right && q.left < p.right && p.top < q.bottom && q.top < p.bottom;
}

ChartBox grown(const ChartBox& b, double by) { return {b.left - by, b.top - by, b.right + by, b.bottom + by}; }

bool inside(const ChartBox& b, ChartPoint p) {
  return p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom;
}

double cross(ChartPoint o, ChartPoint a, ChartPoint b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool segments_cross(ChartPoint p, ChartPoint q, ChartPoint r, ChartPoint s) {
  const double d1 = cross(r, s, p), d2 = cross(r, s, q), d3 = cross(p, q, r), d4 = cross(p, q, s);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto on = [](ChartPoint a, ChartPoint b, ChartPoint c) {  // c on segment ab, given collinear
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
           c.y <= std::max(a.y, b.y);
  };
  return (d1 == 0 && on(r, s, p)) || (d2 == 0 && on(r, s, q)) || (d3 == 0 && on(p, q, r)) ||
         (d4 == 0 && on(p, q, s));
}

// A segment meets a box when an end is inside or it crosses an edge.
bool segment_meets_box(ChartPoint p, ChartPoint q, const ChartBox& b) {
  if (inside(b, p) || inside(b, q)) return true;
  const ChartPoint corners[4] = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
  for (int i = 0; i < 4; ++i)
    if (segments_cross(p, q, corners[i], corners[(i + 1) % 4])) return true;
  return false;
}

bool polyline_meets_box(const std::vector<ChartPoint>& points, const ChartBox& b) {
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    if (segment_meets_box(points[i], points[i + 1], b)) return true;
  return points.size() == 1 && inside(b, points[0]);
}

// A frequency label's value in MHz ("2 GHz" is 2000).
double label_mhz(const std::string& text) {
  const bool ghz = text.ends_with(" GHz");
  return std::stod(text.substr(0, ghz ? text.size() - 4 : text.size())) * (ghz ? 1000 : 1);
}

std::string joined(const std::vector<ChartTick>& ticks) {
  std::string out;
  for (const ChartTick& t : ticks) out += (out.empty() ? "" : " ") + t.text;
  return out;
}

// The labelled ticks: 1, 2 and 5 in each decade and the range ends where
// their labels have room, round values within a narrow sweep, GHz above
// 1000 MHz, powers of ten on a very wide axis; each tick where its value
// falls on the log axis, and no two labels within 6 pixels.
TEST(NoiseChart, FrequencyAxisTicks) {
  struct Case {
    double from, to;
    std::string labels;
  };
  const Case cases[] = {
      // The split is labelled, where the curves step; 250 beside it yields.
      {0.3, 1000, "0.3 0.5 1 2 5 10 20 30 50 100 200 500 1000"},
      {144, 146, "144 144.5 145 145.5 146"},
      {0.3, 0.5, "0.3 0.35 0.4 0.45 0.5"},
      {150, 300, "150 200 250 300"},
      {250, 1000, "250 400 500 600 800 1000"},
      {500, 1e5, "500 1000 2 GHz 5 GHz 10 GHz 20 GHz 50 GHz 100 GHz"},
      {1e-40, 1e38, "10⁻⁴⁰ 10⁻³⁰ 10⁻²⁰ 10⁻¹⁰ 1 10⁷ GHz 10¹⁷ GHz 10²⁷ GHz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    NoiseChart chart = sample_chart(2, c.from, c.to);
    const ChartLayout layout = noise_chart_layout(chart);
    EXPECT_EQ(joined(layout.frequency_ticks), c.labels);
    const double width = layout.plot.right - layout.plot.left;
    for (std::size_t i = 0; i < layout.frequency_ticks.size(); ++i) {
      const ChartTick& t = layout.frequency_ticks[i];
      EXPECT_EQ(t.text.find('e'), std::string::npos) << t.text;
      if (t.text.find("10") == 0 && t.text.size() > 2 && !std::isdigit(static_cast<unsigned char>(t.text[2])))
        continue;  // a power of ten, its place checked by the ones beside it
      const double x = layout.plot.left + std::log10(label_mhz(t.text) / c.from) / std::log10(c.to / c.from) * width;
      EXPECT_NEAR(t.at, x, 1e-6) << t.text;
      if (i > 0) {
        EXPECT_FALSE(boxes_overlap(grown(t.box, 3), grown(layout.frequency_ticks[i - 1].box, 3)))
            << layout.frequency_ticks[i - 1].text << " and " << t.text;
      }
    }
  }
}

// The dB scale holds every value drawn, a decile band's edges among them, in
// steps of 1, 2 or 5 times a power of ten (a span of exactly 14 steps of 1 dB
// takes steps of 1); a lone frequency gets a decade around it.
TEST(NoiseChart, ScalesFitWhatIsDrawn) {
  NoiseChart exact = one_line({10, 100}, 1, 1000);
  exact.curves[0].noise_factor_db = {0, 14};
  const ChartLayout steps_of_one = noise_chart_layout(exact);
  EXPECT_EQ(steps_of_one.noise_factor_ticks.front().text, "-1");
  EXPECT_EQ(steps_of_one.noise_factor_ticks.back().text, "15");
  EXPECT_EQ(steps_of_one.noise_factor_ticks.size(), 17u);

  NoiseChart banded = one_line({10, 100}, 1, 1000);
  banded.curves[0].noise_factor_db = {20, 34};
  banded.curves[0].decile_band = ChartBand{6, 6};
  const ChartLayout with_band = noise_chart_layout(banded);
  EXPECT_LE(std::stod(with_band.noise_factor_ticks.front().text), 14);
  EXPECT_GE(std::stod(with_band.noise_factor_ticks.back().text), 40);

  const ChartLayout lone = noise_chart_layout(one_line({10}, 1, 1000));
  EXPECT_EQ(joined(lone.frequency_ticks), "5 10 20 30");
}

TEST(NoiseChart, PlainNumbersInLabelsAndTitle) {
  const std::pair<double, const char*> frequencies[] = {
      {0.3, "0.3"}, {1000, "1000"}, {2000, "2 GHz"}, {1e-5, "0.00001"}, {1e-9, "10⁻⁹"}, {2.5e12, "2.5×10⁹ GHz"},
      // Three digits and their exponent from the same rounding; a subnormal's own digits.
      {9.996e13, "10¹¹ GHz"}, {1.23456e-10, "1.23×10⁻¹⁰"}, {5e-324, "5×10⁻³²⁴"}, {1e-320, "10⁻³²⁰"},
      {4.9e-300, "4.9×10⁻³⁰⁰"}, {2.2250738585072014e-308, "2.23×10⁻³⁰⁸"},
      // Six significant digits.
      {144.125, "144.125"}, {0.123456, "0.123456"}};
  for (const auto& [mhz, text] : frequencies) EXPECT_EQ(frequency_label(mhz), text);
  const std::pair<double, const char*> bandwidths[] = {
      {10, "10 kHz"}, {0.5, "0.5 kHz"}, {2500, "2.5 MHz"}, {3e6, "3 GHz"}, {1e30, "10²⁴ GHz"}};
  for (const auto& [khz, text] : bandwidths) EXPECT_EQ(bandwidth_label(khz), text);
  // No curve depends on the bandwidth: the title never names one.
  NoiseChart chart = sample_chart(3);
  chart.bandwidth_khz = 1e30;
  EXPECT_EQ(noise_chart_layout(chart).title, "Man-made and galactic radio noise");
  chart.bandwidth_khz.reset();
  EXPECT_EQ(noise_chart_layout(chart).title, "Man-made and galactic radio noise");
}

// Where a segment reaches past the split, the curve runs to the value below
// the split at the split, up or down to the value above it, then on; a
// sample at the split itself has the value below. Both directions; no step
// without the values or with the split outside the sweep.
TEST(NoiseChart, StepAtTheBandSplit) {
  struct Case {
    const char* what;
    std::vector<double> mhz;
    bool with_values;
    std::vector<double> values_at_200;  // the run's values at x(200), in order
    std::size_t run_points;
  };
  const Case cases[] = {
      {"ascending", {100, 150, 250, 400}, true, {10, 20}, 6},
      {"descending", {400, 250, 150, 100}, true, {20, 10}, 6},
      {"a sample at the split", {100, 200, 400}, true, {10, 20}, 4},
      {"descending onto the split", {400, 200, 100}, true, {20, 10}, 4},
      {"two points", {150, 300}, true, {10, 20}, 4},
      {"without the values", {100, 150, 250, 400}, false, {}, 4},
      {"the split outside the sweep", {250, 400}, true, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NoiseChart chart = one_line(c.mhz, 0.3, 1000);
    chart.band_split_mhz = 200;
    // The sample at 200 itself has the low band's value.
    for (std::size_t i = 0; i < c.mhz.size(); ++i)
      chart.curves[0].noise_factor_db[i] = c.mhz[i] <= 200 ? 10 : 20;
    if (c.with_values) chart.curves[0].at_split = ChartSplitValues{10, 20};
    chart.curves[0].decile_band = ChartBand{3, 3};
    const ChartLayout layout = noise_chart_layout(chart);
    ASSERT_EQ(layout.curves[0].runs.size(), 1u);
    const std::vector<ChartPoint>& run = layout.curves[0].runs[0];
    EXPECT_EQ(run.size(), c.run_points);
    // The left scale from its ticks: y of 10 and 20 dB.
    auto y_of = [&](double db) {
      const ChartTick& a = layout.noise_factor_ticks.front();
      const ChartTick& b = layout.noise_factor_ticks.back();
      const double da = std::stod(a.text), db_ = std::stod(b.text);
      return a.at + (db - da) / (db_ - da) * (b.at - a.at);
    };
    const double x200 = layout.plot.left + std::log10(200 / *std::min_element(c.mhz.begin(), c.mhz.end())) /
                                               std::log10(*std::max_element(c.mhz.begin(), c.mhz.end()) /
                                                          *std::min_element(c.mhz.begin(), c.mhz.end())) *
                                               (layout.plot.right - layout.plot.left);
    std::vector<double> at_split;
    for (const ChartPoint& p : run)
      if (std::fabs(p.x - x200) < 1e-6) at_split.push_back(p.y);
    ASSERT_EQ(at_split.size(), c.values_at_200.size());
    for (std::size_t k = 0; k < at_split.size(); ++k) EXPECT_NEAR(at_split[k], y_of(c.values_at_200[k]), 1e-6);
    // Each drawn piece starts where the one before it ended, and the band's
    // outline has the step too (both edges).
    const std::vector<ChartPiece>& pieces = layout.curves[0].pieces;
    for (std::size_t k = 1; k < pieces.size(); ++k) {
      EXPECT_EQ(pieces[k].points.front().x, pieces[k - 1].points.back().x);
      EXPECT_EQ(pieces[k].points.front().y, pieces[k - 1].points.back().y);
    }
    ASSERT_EQ(layout.curves[0].band_outlines.size(), 1u);
    EXPECT_EQ(layout.curves[0].band_outlines[0].size(), 2 * run.size() + 1);
  }
}

// The density scale on the right: round values of Fa - 204 dBW/Hz at the
// heights of Fa on the left. The receiver's line at its own noise, labelled
// with both numbers; none at NF 0, where the legend says why.
TEST(NoiseChart, DensityScaleAndReceiverLine) {
  NoiseChart chart = sample_chart(41);
  struct Case {
    double nf_db;
    const char* label;  // empty: no line
  };
  const Case cases[] = {
      {6, "Receiver's own noise, NF 6 dB: 4.7 dB above kT0"},
      {40, "Receiver's own noise, NF 40 dB: 40.0 dB above kT0"},
      {3, "Receiver's own noise, NF 3 dB: 0.0 dB above kT0"},
      {1, "Receiver's own noise, NF 1 dB: 5.9 dB below kT0"},
      {0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nf_db);
    chart.receiver = ChartReceiver{c.nf_db, receiver_own_noise_db(c.nf_db), ""};
    const ChartLayout layout = noise_chart_layout(chart);
    const ChartTick& a = layout.noise_factor_ticks.front();
    const ChartTick& b = layout.noise_factor_ticks.back();
    auto y_of = [&](double db) {
      return a.at + (db - std::stod(a.text)) / (std::stod(b.text) - std::stod(a.text)) * (b.at - a.at);
    };
    ASSERT_GE(layout.density_ticks.size(), 5u);
    for (const ChartTick& t : layout.density_ticks) EXPECT_NEAR(t.at, y_of(std::stod(t.text) + 204), 1e-6) << t.text;
    const auto line = std::find_if(layout.marks.begin(), layout.marks.end(),
                                   [](const ChartMark& m) { return m.css_class == "receiver-line"; });
    if (!*c.label) {
      EXPECT_EQ(line, layout.marks.end());
      EXPECT_NE(noise_chart_svg(chart).find(">Receiver NF 0 dB: it adds no"), std::string::npos);
      continue;
    }
    ASSERT_NE(line, layout.marks.end());
    EXPECT_EQ(line->label, c.label);
    EXPECT_EQ(line->value, *receiver_own_noise_db(c.nf_db));
    EXPECT_NEAR(line->from.y, y_of(line->value), 1e-6);
  }
}

// Every label placed over the plot stays inside it and clear of every curve,
// every drawn line (also its own) and every other label, by more than a
// pixel; the axes' labels do not overlap each other. Over the charts that
// crowd labels: lines close together, a flat narrow sweep, two points, a
// sweep above the split, a line on a curve.
TEST(NoiseChart, LabelsKeepClearOfLinesAndOtherLabels) {
  struct Case {
    const char* what;
    NoiseChart chart;
    int labels_at_least;  // placed over the plot
  };
  auto with_lines = [](NoiseChart chart, double density_fa_db, double nf_db) {
    chart.density_line = ChartLine{density_fa_db, "Noise " + std::to_string(static_cast<int>(density_fa_db - 204)) +
                                                      " dBW/Hz: Fa " + std::to_string(static_cast<int>(density_fa_db)) +
                                                      " dB", ""};
    chart.receiver = ChartReceiver{nf_db, receiver_own_noise_db(nf_db), ""};
    add_crossovers(chart, sample_rows);
    return chart;
  };
  std::vector<Case> cases;
  cases.push_back({"the whole range", with_lines(sample_chart(141), 34, 10), 3});
  cases.push_back({"density and own noise 0.5 dB apart", with_lines(sample_chart(141), 10, 10), 1});
  cases.push_back({"NF 0", with_lines(sample_chart(141), 34, 0), 2});
  cases.push_back({"NF 40", with_lines(sample_chart(141), 34, 40), 2});
  cases.push_back({"two points across the split", with_lines(sample_chart(2, 150, 300), 34, 6), 1});
  cases.push_back({"a flat narrow sweep", with_lines(sample_chart(20, 144, 146), 34, 6), 1});
  cases.push_back({"above the split", with_lines(sample_chart(50, 250, 1000), 4, 3), 0});
  cases.push_back({"a line along a curve", with_lines(sample_chart(141), 50, 20), 0});
  NoiseChart descending = with_lines(sample_chart(141), 34, 6);
  std::reverse(descending.frequencies_mhz.begin(), descending.frequencies_mhz.end());
  for (ChartCurve& c : descending.curves) std::reverse(c.noise_factor_db.begin(), c.noise_factor_db.end());
  cases.push_back({"descending", descending, 1});

  // KELVO_PLOT_DUMP=DIR writes each of these charts there, to look at.
  const char* dump = std::getenv("KELVO_PLOT_DUMP");
  int serial = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (dump) std::ofstream(fs::path(dump) / ("crowded_" + std::to_string(++serial) + ".svg")) << noise_chart_svg(c.chart);
    const ChartLayout layout = noise_chart_layout(c.chart);
    std::vector<ChartBox> placed;
    for (const ChartMark& mark : layout.marks)
      if (mark.label_box) placed.push_back(*mark.label_box);
    EXPECT_GE(static_cast<int>(placed.size()), c.labels_at_least);
    // A line's label is placed every time: over the plot, or where it has
    // no room there, in the legend with a key at the line's right end.
    for (const ChartMark& mark : layout.marks) {
      if (mark.css_class == "band-split") continue;
      EXPECT_NE(mark.label_box.has_value(), mark.key.has_value()) << mark.css_class;
      if (mark.key) {
        EXPECT_NEAR(mark.key->y, mark.from.y, 1e-9);
        EXPECT_GT(mark.key->x, layout.plot.right - 20);
      }
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const ChartBox box = grown(placed[i], 1);
      EXPECT_TRUE(box.left >= layout.plot.left && box.right <= layout.plot.right && box.top >= layout.plot.top &&
                  box.bottom <= layout.plot.bottom);
      for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(boxes_overlap(box, placed[j])) << i << " and " << j;
      for (const ChartMark& mark : layout.marks)
        EXPECT_FALSE(segment_meets_box(mark.from, mark.to, box)) << "label " << i << " on " << mark.css_class;
      for (std::size_t k = 0; k < layout.curves.size(); ++k)
        for (const auto& run : layout.curves[k].runs)
          EXPECT_FALSE(polyline_meets_box(run, box)) << "label " << i << " on curve " << k;
    }
    for (const std::vector<ChartTick>* axis : {&layout.frequency_ticks, &layout.noise_factor_ticks, &layout.density_ticks})
      for (std::size_t i = 1; i < axis->size(); ++i)
        EXPECT_FALSE(boxes_overlap((*axis)[i].box, (*axis)[i - 1].box)) << (*axis)[i].text;
  }
}

TEST(NoiseChart, HoldsTheCurvesWithTheirExactValues) {
  const NoiseChart chart = sample_chart(61);
  const ParsedChart svg(noise_chart_svg(chart));
  ASSERT_TRUE(svg.well_formed());
  EXPECT_EQ(numbers(svg.string("//*[@class='curves']/@data-frequency-mhz")), chart.frequencies_mhz);
  ASSERT_EQ(svg.count("//*[@class='curve']"), 5);
  for (int k = 1; k <= 5; ++k) {
    const ChartCurve& c = chart.curves[static_cast<std::size_t>(k - 1)];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(svg.string(curve(k) + "/@data-name"), c.name);
    EXPECT_EQ(numbers(svg.string(curve(k) + "/@data-noise-factor-db")), c.noise_factor_db);
    EXPECT_EQ(numbers(svg.string(curve(k) + "/@data-inside-mhz")),
              (std::vector<double>{c.inside_from_mhz, c.inside_to_mhz}));
  }
  // Bands for the three man-made environments, the split, both lines, and
  // the words a reader needs.
  EXPECT_EQ(svg.count("//*[@class='decile-band']"), 3);
  EXPECT_EQ(svg.string("//*[@class='band-split']/@data-mhz"), "200");
  EXPECT_EQ(svg.string("//*[@class='density-line']/@data-noise-factor-db"), "34");
  EXPECT_EQ(numbers(svg.string("//*[@class='receiver-line']/@data-noise-factor-db")),
            std::vector<double>{*receiver_own_noise_db(10)});
  for (const char* text : {"Frequency (MHz)", "Noise factor Fa (dB above kT0)", "Noise density (dBW/Hz)",
                           "Fa 34 dB", "BUSINESS", "GALACTIC"})
    EXPECT_GE(svg.count("//*[local-name()='text'][.='" + std::string(text) + "']"), 1) << text;
  EXPECT_NE(noise_chart_svg(chart).find(">Receiver&apos;s own noise, NF 10 dB: 9.5 dB above kT0</text>"),
            std::string::npos);
  EXPECT_EQ(svg.string("//*[local-name()='title']"), "Man-made and galactic radio noise");
}

// Behind losses the line is the system's own noise, labelled with what
// went into it; a label too long for the plot goes to the legend with the
// line's key, both in the picture. Each curve's crossover sits on its curve
// at the line's height; none is drawn outside the sweep or without a line.
TEST(NoiseChart, SystemLineAndCrossovers) {
  NoiseChart chart = sample_chart(141);
  chart.receiver->losses = "antenna loss 3 dB at 290 K, line loss 2 dB at 320 K";
  ChartLayout layout = noise_chart_layout(chart);
  const auto line = std::find_if(layout.marks.begin(), layout.marks.end(),
                                 [](const ChartMark& m) { return m.css_class == "receiver-line"; });
  ASSERT_NE(line, layout.marks.end());
  EXPECT_EQ(line->label, "System's own noise, NF 10 dB, antenna loss 3 dB at 290 K, line loss 2 dB at 320 K: "
                         "9.5 dB above kT0");
  ASSERT_TRUE(line->key.has_value());
  const std::string text = noise_chart_svg(chart);
  EXPECT_EQ(ParsedChart(text).count("//*[@class='line-key']"), 2);  // at the line and in the legend
  EXPECT_NE(text.find("meets system noise at "), std::string::npos);

  for (std::size_t k = 0; k < chart.curves.size(); ++k) {
    SCOPED_TRACE(chart.curves[k].name);
    ASSERT_TRUE(chart.curves[k].crossover_mhz.has_value());
    ASSERT_TRUE(layout.curves[k].crossover.has_value());
    const ChartPoint at = *layout.curves[k].crossover;
    EXPECT_NEAR(at.y, line->from.y, 1e-9);
    // On the curve: the run's height at that x, between its samples, within
    // the straight lines' sampling error.
    const std::vector<ChartPoint>& run = layout.curves[k].runs.at(0);
    bool found = false;
    for (std::size_t i = 0; i + 1 < run.size() && !found; ++i)
      if (run[i].x <= at.x && at.x <= run[i + 1].x && run[i].x != run[i + 1].x) {
        const double y = run[i].y + (at.x - run[i].x) / (run[i + 1].x - run[i].x) * (run[i + 1].y - run[i].y);
        EXPECT_NEAR(y, at.y, 0.5);
        found = true;
      }
    EXPECT_TRUE(found);
  }
  const ParsedChart svg(text);
  EXPECT_EQ(svg.count("//*[@class='crossover']"), 5);
  EXPECT_EQ(numbers(svg.string("(//*[@class='crossover'])[1]/@data-mhz")),
            std::vector<double>{*chart.curves[0].crossover_mhz});

  // A sweep above every crossover but business's, and no line at all.
  NoiseChart high = sample_chart(41, 250, 1000);
  layout = noise_chart_layout(high);
  for (std::size_t k = 0; k < high.curves.size(); ++k)
    EXPECT_EQ(layout.curves[k].crossover.has_value(), *high.curves[k].crossover_mhz >= 250) << high.curves[k].name;
  high.receiver.reset();
  layout = noise_chart_layout(high);
  for (const ChartCurveLayout& curve : layout.curves) EXPECT_FALSE(curve.crossover.has_value());
}

// The second cue besides colour: each curve's own marker shape, spaced along
// it and on it; and the decile bands hatched at angles of their own, with
// no translucent fill to stack.
TEST(NoiseChart, MarkersAndHatchedBands) {
  const NoiseChart chart = sample_chart(141);
  const ChartLayout layout = noise_chart_layout(chart);
  for (std::size_t k = 0; k < chart.curves.size(); ++k) {
    const ChartCurveLayout& c = layout.curves[k];
    EXPECT_GE(c.markers.size(), 8u) << k;
    for (std::size_t m = 1; m < c.markers.size(); ++m) EXPECT_GT(std::fabs(c.markers[m].x - c.markers[m - 1].x), 40);
    for (const ChartPoint& p : c.markers) {
      ChartBox around{p.x - 0.01, p.y - 0.01, p.x + 0.01, p.y + 0.01};
      EXPECT_TRUE(polyline_meets_box(c.runs.at(0), grown(around, 0.05))) << k << " at " << p.x;
    }
  }
  const ParsedChart svg(noise_chart_svg(chart));
  std::set<std::string> shapes;
  for (int k = 1; k <= 5; ++k) {
    const std::string first = "(" + curve(k) + "/*[@class='markers']/*)[1]";
    // A shape's outline relative to its place: the element, and a path's
    // corner count.
    const std::string tag = svg.string("local-name(" + first + ")");
    const std::string d = svg.string(first + "/@d");
    shapes.insert(tag + std::to_string(std::count(d.begin(), d.end(), 'L')) +
                  (d.empty() ? "" : std::to_string(path_points(d)[0].y < path_points(d)[1].y)));
  }
  EXPECT_EQ(shapes.size(), 5u);
  EXPECT_EQ(svg.count("//*[@class='decile-band'][@fill-opacity]"), 0);
  std::set<std::string> fills, angles;
  for (int k = 1; k <= 3; ++k) {
    const std::string fill = svg.string("(//*[@class='decile-band'])[" + std::to_string(k) + "]/@fill");
    fills.insert(fill);
    const std::string id = fill.substr(5, fill.size() - 6);  // url(#id)
    angles.insert(svg.string("//*[local-name()='pattern'][@id='" + id + "']/@patternTransform"));
  }
  EXPECT_EQ(fills.size(), 3u);
  EXPECT_EQ(angles.size(), 3u);
}

// Solid inside the stated range, dashed outside, with the pieces meeting
// exactly at the range's ends, which are placed by the axis's own decade ticks.
TEST(NoiseChart, SolidInsideTheStatedRangeDashedOutside) {
  struct Case {
    const char* what;
    std::vector<double> mhz;
    double from, to;
    std::vector<std::string> pieces;  // classes in drawing order
  };
  const Case cases[] = {
      {"ascending, one end on a sample", {1, 3.1622776601683795, 10, 31.622776601683793, 100}, 10, 30,
       {"outside", "inside", "outside"}},
      {"descending", {100, 31.622776601683793, 10, 3.1622776601683795, 1}, 10, 30,
       {"outside", "inside", "outside"}},
      {"both ends inside one segment", {1, 100}, 10, 30, {"outside", "inside", "outside"}},
      {"range reversed by the caller", {1, 100}, 30, 10, {"outside", "inside", "outside"}},
      {"all inside", {1, 10, 100}, 1, 100, {"inside"}},
      {"range beyond the sweep", {100, 1000}, 0.3, 30, {"outside"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ParsedChart svg(noise_chart_svg(one_line(c.mhz, c.from, c.to)));
    ASSERT_TRUE(svg.well_formed());

    const std::string paths = curve(1) + "/*[local-name()='path']";
    ASSERT_EQ(svg.count(paths), static_cast<int>(c.pieces.size()));
    // The axis: x of the decade ticks 1 and 10, from their labels.
    auto tick_x = [&](const char* label) {
      return std::stod(svg.string("//*[@class='x-tick'][.='" + std::string(label) + "']/@x"));
    };
    const bool high = c.mhz.size() == 2 && c.mhz[0] == 100;
    const double x1 = tick_x(high ? "100" : "1");
    const double decade = tick_x(high ? "1000" : "10") - x1;
    const double log_origin = high ? 2 : 0;
    auto x_of = [&](double mhz) { return x1 + (std::log10(mhz) - log_origin) * decade; };

    std::vector<Point> all;
    for (std::size_t k = 0; k < c.pieces.size(); ++k) {
      const std::string piece = "(" + paths + ")[" + std::to_string(k + 1) + "]";
      EXPECT_EQ(svg.string(piece + "/@class"), c.pieces[k]);
      EXPECT_EQ(svg.string(piece + "/@stroke-dasharray").empty(), c.pieces[k] == "inside");
      const std::vector<Point> points = path_points(svg.string(piece + "/@d"));
      ASSERT_GE(points.size(), 2u);
      // Each piece starts where the one before it ended.
      if (!all.empty()) {
        EXPECT_NEAR(points.front().x, all.back().x, 1e-9);
        EXPECT_NEAR(points.front().y, all.back().y, 1e-9);
      }
      all.insert(all.end(), points.begin(), points.end());
      if (c.pieces[k] == "inside" && c.pieces.size() == 3) {
        const bool ascending = c.mhz.front() < c.mhz.back();
        const double lo = std::min(c.from, c.to), hi = std::max(c.from, c.to);
        EXPECT_NEAR(points.front().x, x_of(ascending ? lo : hi), 0.011);
        EXPECT_NEAR(points.back().x, x_of(ascending ? hi : lo), 0.011);
      }
    }
    // Whole curve: its ends are the first and last samples, and the cuts lie
    // on the straight line (this test's line is straight in log f).
    EXPECT_NEAR(all.front().x, x_of(c.mhz.front()), 0.011);
    EXPECT_NEAR(all.back().x, x_of(c.mhz.back()), 0.011);
    const double slope = (all.back().y - all.front().y) / (all.back().x - all.front().x);
    for (const Point& p : all) EXPECT_NEAR(p.y, all.front().y + (p.x - all.front().x) * slope, 0.02);
  }
}

// The caller chooses the environments drawn; each keeps its colour, and
// only the bands of those drawn are shaded.
TEST(NoiseChart, ChosenEnvironmentsKeepTheirColours) {
  NoiseChart chart = sample_chart(21);
  chart.curves = {chart.curves[4], chart.curves[1]};  // galactic, residential
  const ParsedChart svg(noise_chart_svg(chart));
  ASSERT_TRUE(svg.well_formed());
  EXPECT_EQ(svg.string(curve(1) + "/@stroke"), "#CC79A7");
  EXPECT_EQ(svg.string(curve(2) + "/@stroke"), "#E69F00");
  EXPECT_EQ(svg.count("//*[@class='decile-band']"), 1);
  EXPECT_EQ(svg.string("//*[@class='decile-band']/@stroke"), "#E69F00");
}

TEST(NoiseChart, EscapesNamesAndLabels) {
  NoiseChart chart = sample_chart(5);
  chart.curves[0].name = "<B&R \"city\" 'x'>";
  chart.density_line = ChartLine{10, "NF < 10 & \"low\"", ""};
  const std::string text = noise_chart_svg(chart);
  EXPECT_EQ(text.find("<B&R"), std::string::npos);
  const ParsedChart svg(text);
  ASSERT_TRUE(svg.well_formed());
  EXPECT_EQ(svg.string(curve(1) + "/@data-name"), chart.curves[0].name);
  EXPECT_GE(svg.count("//*[local-name()='text'][.=concat('NF < 10 & ', '\\\"low\\\"')]"), 1);
}

// Gaps, single samples and empty input: still a well-formed picture, with a
// gap wherever a value or a frequency is unusable.
TEST(NoiseChart, OddInputStaysWellFormed) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::vector<double> mhz;
    std::vector<double> db;
    int paths, dots;
  };
  const Case cases[] = {
      {"no data", {}, {}, 0, 0},
      {"one frequency", {100}, {20}, 0, 1},
      {"a value missing in the middle", {1, 2, 3, 4, 5}, {10, 9, nan, 7, 6}, 2, 0},
      {"an isolated sample between gaps", {1, 2, 3, 4, 5}, {10, inf, 8, nan, 6}, 0, 3},
      {"a frequency of 0", {0, 1, 10}, {99, 10, 9}, 1, 0},
      {"fewer values than frequencies", {1, 10, 100}, {10, 9}, 1, 0},
      {"huge values", {1, 10}, {1e300, -1e300}, 1, 0},
      {"a step to a value that is not finite", {100, 300}, {10, 9}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NoiseChart chart;
    chart.frequencies_mhz = c.mhz;
    chart.curves.push_back({"x", c.db, 1, 1000, ChartBand{2, 2}, 0, ChartSplitValues{5, nan}, std::nullopt, false});
    chart.receiver = ChartReceiver{0, std::nullopt, ""};
    const ParsedChart svg(noise_chart_svg(chart));
    ASSERT_TRUE(svg.well_formed());
    EXPECT_EQ(svg.count(curve(1) + "/*[local-name()='path']"), c.paths);
    EXPECT_EQ(svg.count(curve(1) + "/*[local-name()='circle']"), c.dots);
  }
}

}  // namespace
}  // namespace kelvo
