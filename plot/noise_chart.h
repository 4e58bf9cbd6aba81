// The noise chart: the environments' noise factor against frequency as an SVG
// picture, from plain series. A pure function of its input (no files, no
// global state); writing the text somewhere is the caller's business.
//
// What the picture shows: frequency on a logarithmic axis over the sweep's
// range with decade ticks, noise factor in dB above kT0 on a linear axis that
// takes in every value drawn; each curve solid inside its environment's stated
// range and dashed outside; an environment's decile band shaded lightly; the
// band split marked; optional horizontal lines (the entered density, the
// receiver's noise figure) labelled; a legend and a title with the bandwidth.
//
// Besides the drawing, the data are carried as attributes written as the
// shortest decimal that reads back to the same double, so a reader recovers
// the exact values: the chart's data-frequency-mhz on the curves group, and on
// each curve group data-name, data-noise-factor-db and data-inside-mhz (the
// stated range). Drawn coordinates are pixels with two decimals.
//
// The text grows by roughly 60 bytes per point and curve: a caller that
// allows long sweeps limits the points it plots.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvo {

// Offsets of the deciles from the median: the band runs from
// Fa - lower_db to Fa + upper_db.
struct ChartBand {
  double upper_db = 0;
  double lower_db = 0;
};

struct ChartCurve {
  std::string name;  // as the legend shows it; any text, escaped on output
  // One value per frequency of the chart. A value that is not finite leaves
  // a gap.
  std::vector<double> noise_factor_db;
  // The stated range, both ends included, over the whole sweep (for a row
  // whose range differs between the bands, the union of the two).
  double inside_from_mhz = 0;
  double inside_to_mhz = 0;
  std::optional<ChartBand> decile_band;  // shaded when given
};

struct ChartLine {
  double noise_factor_db = 0;
  std::string label;  // drawn above the line's right end
};

struct NoiseChart {
  // The sweep, in MHz, in the order drawn (ascending or descending); a
  // frequency not above 0 or not finite leaves a gap.
  std::vector<double> frequencies_mhz;
  std::vector<ChartCurve> curves;  // at most the five environments' colours are distinct
  double bandwidth_khz = 0;        // for the title
  std::optional<double> band_split_mhz = 200.0;  // marked when inside the sweep
  std::optional<ChartLine> density_line;         // the entered density's noise factor
  std::optional<ChartLine> receiver_line;        // the receiver's noise figure
};

// The whole SVG document. A curve with fewer values than there are
// frequencies is drawn over the frequencies it has values for.
std::string noise_chart_svg(const NoiseChart& chart);

}  // namespace kelvo
