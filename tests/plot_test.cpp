// The noise chart, read back with a real XML parser (xmllint): well-formed,
// the curves' data equal to the input, the solid and dashed pieces meeting
// exactly at the ends of a curve's stated range, text escaped, and odd input
// still a well-formed picture.
#include "plot/noise_chart.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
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

// The five environments over a log sweep from the straight lines, two bands.
NoiseChart sample_chart(int points) {
  struct Row {
    const char* name;
    double c_low, d_low, c_high, d_high, from, to;
  };
  const Row rows[] = {
      {"BUSINESS", 76.8, 27.7, 49.2, 15.8, 0.3, 1000},  {"RESIDENTAL", 72.5, 27.7, 45.2, 15.8, 0.3, 1000},
      {"RURAL", 67.2, 27.7, 39.3, 15.8, 0.3, 1000},     {"QUIET RURAL", 53.6, 28.6, 26.0, 16.3, 0.3, 30},
      {"GALACTIC", 52.0, 23.0, 52.0, 23.0, 10, 1000},
  };
  NoiseChart chart;
  chart.bandwidth_khz = 2.5;
  for (int i = 0; i < points; ++i)
    chart.frequencies_mhz.push_back(0.3 * std::pow(1000 / 0.3, static_cast<double>(i) / (points - 1)));
  for (int r = 0; r < 5; ++r) {
    ChartCurve c{rows[r].name, {}, rows[r].from, rows[r].to, std::nullopt};
    for (const double f : chart.frequencies_mhz)
      c.noise_factor_db.push_back(f > 200 ? rows[r].c_high - rows[r].d_high * std::log10(f)
                                          : rows[r].c_low - rows[r].d_low * std::log10(f));
    if (r < 3) c.decile_band = ChartBand{decile_spread(r + 1)->upper_db, decile_spread(r + 1)->lower_db};
    chart.curves.push_back(c);
  }
  chart.density_line = ChartLine{34, "Fa 34 dB"};
  chart.receiver_line = ChartLine{10, "NF 10 dB"};
  return chart;
}

TEST(NoiseChart, HoldsTheFiveCurvesWithTheirExactValues) {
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
  EXPECT_EQ(svg.string("//*[@class='receiver-line']/@data-noise-factor-db"), "10");
  for (const char* text : {"Frequency (MHz)", "Noise factor Fa (dB above kT0)", "Fa 34 dB", "NF 10 dB",
                           "1000", "BUSINESS", "GALACTIC"})
    EXPECT_EQ(svg.count("//*[local-name()='text'][.='" + std::string(text) + "']"), 1) << text;
  EXPECT_NE(svg.string("//*[local-name()='title']").find("bandwidth 2.5 kHz"), std::string::npos);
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
    NoiseChart chart;
    chart.frequencies_mhz = c.mhz;
    chart.band_split_mhz.reset();
    ChartCurve line{"line", {}, c.from, c.to, std::nullopt};
    for (const double f : c.mhz) line.noise_factor_db.push_back(50 - 20 * std::log10(f));
    chart.curves.push_back(line);
    const ParsedChart svg(noise_chart_svg(chart));
    ASSERT_TRUE(svg.well_formed());

    const std::string paths = curve(1) + "/*[local-name()='path']";
    ASSERT_EQ(svg.count(paths), static_cast<int>(c.pieces.size()));
    // The axis: x of the decade ticks 1 and 10, from their labels.
    auto tick_x = [&](const char* label) {
      return std::stod(svg.string("//*[local-name()='text'][.='" + std::string(label) + "']/@x"));
    };
    const double x1 = tick_x(c.mhz.size() == 2 && c.mhz[0] == 100 ? "100" : "1");
    const double decade = tick_x(c.mhz.size() == 2 && c.mhz[0] == 100 ? "1000" : "10") - x1;
    const double log_origin = c.mhz.size() == 2 && c.mhz[0] == 100 ? 2 : 0;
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

// Decades carry the labels; a sweep of less than two decades labels its
// minor ticks where they have room, and one narrower than those its ends.
TEST(NoiseChart, FrequencyAxisLabels) {
  struct Case {
    double from, to;
    std::string labels;
  };
  const Case cases[] = {
      {0.3, 1000, "1 10 100 1000"},
      {0.01, 0.3, "0.01 0.1"},
      {0.02, 0.3, "0.02 0.03 0.04 0.05 0.06 0.08 0.1 0.2 0.3"},
      {150, 300, "200 300"},
      {144, 146, "144 146"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels);
    NoiseChart chart;
    chart.frequencies_mhz = {c.from, c.to};
    chart.curves.push_back({"x", {10, 0}, c.from, c.to, std::nullopt});
    const ParsedChart svg(noise_chart_svg(chart));
    std::string labels;
    const int n = svg.count("//*[@class='x-tick']");
    for (int k = 1; k <= n; ++k)
      labels += (k > 1 ? " " : "") + svg.string("(//*[@class='x-tick'])[" + std::to_string(k) + "]");
    EXPECT_EQ(labels, c.labels);
  }
}

TEST(NoiseChart, EscapesNamesAndLabels) {
  NoiseChart chart = sample_chart(5);
  chart.curves[0].name = "<B&R \"city\" 'x'>";
  chart.receiver_line = ChartLine{10, "NF < 10 & \"low\""};
  const std::string text = noise_chart_svg(chart);
  EXPECT_EQ(text.find("<B&R"), std::string::npos);
  const ParsedChart svg(text);
  ASSERT_TRUE(svg.well_formed());
  EXPECT_EQ(svg.string(curve(1) + "/@data-name"), chart.curves[0].name);
  EXPECT_EQ(svg.count("//*[local-name()='text'][.=concat('NF < 10 & ', '\\\"low\\\"')]"), 1);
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NoiseChart chart;
    chart.frequencies_mhz = c.mhz;
    chart.curves.push_back({"x", c.db, 1, 1000, ChartBand{2, 2}});
    const ParsedChart svg(noise_chart_svg(chart));
    ASSERT_TRUE(svg.well_formed());
    EXPECT_EQ(svg.count(curve(1) + "/*[local-name()='path']"), c.paths);
    EXPECT_EQ(svg.count(curve(1) + "/*[local-name()='circle']"), c.dots);
  }
}

}  // namespace
}  // namespace kelvo
