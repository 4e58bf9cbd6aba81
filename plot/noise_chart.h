// The noise chart: the environments' noise factor against frequency as an SVG
// picture, from plain series. A pure function of its input (no files, no
// global state); writing the text somewhere is the caller's business.
//
// What the picture shows: frequency on a logarithmic axis over the sweep's
// range, labelled at 1, 2 and 5 in each decade and at the stated ranges' ends
// in plain numbers (GHz above 1000 MHz); noise factor in dB above kT0 on the
// left, the same heights as a noise density in dBW/Hz (Fa - 204) on the right;
// each curve solid inside its environment's stated range and dashed outside,
// with a vertical step at the band split where the caller gives the model's
// two values there. Each environment has a colour of the Okabe-Ito set, which
// readers with any common colour-vision deficiency tell apart, and a marker
// shape of its own along its curve, so that the curves part without colour
// too. Each decile band is hatched at its own angle and outlined, never
// filled, so that three bands over each other stay readable. The entered
// density's line and the system's own-noise line (the receiver behind its
// losses, labelled with what went into it) are labelled where a label finds
// room clear of every line and other label; where none is found, a key
// marker at the line's right end points to the legend, which names every
// line. Where the system's own noise is drawn, each curve's crossover (the
// frequency where its median meets that level) is marked on it. The title
// names no bandwidth, since no curve depends on it; the legend gives the
// density's noise power in the bandwidth.
//
// The drawing is laid out first (noise_chart_layout), as pixels and texts a
// test can measure, then written. Besides the drawing, the data are carried
// as attributes written as the shortest decimal that reads back to the same
// double, so a reader recovers the exact values: the chart's
// data-frequency-mhz on the curves group, and on each curve group data-name,
// data-noise-factor-db and data-inside-mhz (the stated range). Drawn
// coordinates are pixels with two decimals.
//
// The text grows by roughly 60 bytes per point and curve: a caller that
// allows long sweeps limits the points it plots.
#pragma once

#include <cstddef>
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

// The model's two values at exactly the band split: by the coefficients
// below it and by those above.
struct ChartSplitValues {
  double below_db = 0;
  double above_db = 0;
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
  std::optional<ChartBand> decile_band;  // shaded and outlined when given
  // The environment's colour, 0..4 (business, residential, rural, quiet
  // rural, galactic), so that a curve keeps it whichever curves are drawn.
  std::size_t colour = 0;
  // Where given and the split lies inside the sweep, the curve steps there
  // from the one value to the other; otherwise it runs straight from the
  // sample below the split to the one above.
  std::optional<ChartSplitValues> at_split;
  // Where the median meets the system's own noise (marked where the chart
  // draws that line and the frequency lies inside the sweep); at_step where
  // the lines jump across the level at the band split.
  std::optional<double> crossover_mhz;
  bool crossover_at_step = false;
};

struct ChartLine {
  double noise_factor_db = 0;
  std::string label;
  std::string legend_note;  // added in the legend (the noise power in the bandwidth, say)
};

// The receiver: its noise figure, and the system's own noise f - fa above
// kT0 (10*log10(fr - 1) without losses), empty where it is none (no line is
// drawn then; the legend says why). losses names the losses and their
// temperatures in front of the receiver ("antenna loss 3 dB at 290 K"),
// empty without any: the line is then the receiver's own noise.
struct ChartReceiver {
  double noise_figure_db = 0;
  std::optional<double> own_noise_db;
  std::string losses;
};

struct NoiseChart {
  // The sweep, in MHz, in the order drawn (ascending or descending); a
  // frequency not above 0 or not finite leaves a gap.
  std::vector<double> frequencies_mhz;
  std::vector<ChartCurve> curves;       // the environments drawn, in the legend's order
  std::optional<double> bandwidth_khz;  // for the legend's noise power, never the title
  std::optional<double> band_split_mhz = 200.0;  // marked when inside the sweep
  // Further frequencies that the axis labels where they fit (the table's
  // range ends, say); the curves' stated ranges are labelled anyway.
  std::vector<double> marked_frequencies_mhz;
  std::optional<ChartLine> density_line;  // the entered density's noise factor
  std::optional<ChartReceiver> receiver;
};

// ---- the layout, in pixels (y down)

struct ChartBox {
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct ChartPoint {
  double x = 0, y = 0;
};

// A tick label on one of the axes, its tick at x (frequency) or y (dB).
struct ChartTick {
  double at = 0;
  std::string text;
  ChartBox box;  // the text's estimated extent
};

// A curve as a polyline through its samples (and the step's two points at
// the split), in runs between gaps; and as drawn, pieces solid inside the
// stated range, dashed outside.
struct ChartPiece {
  bool inside = false;
  std::vector<ChartPoint> points;
};

// A sample without a usable neighbour, drawn as a dot.
struct ChartDot {
  ChartPoint at;
  bool inside = false;
};

struct ChartCurveLayout {
  std::vector<std::vector<ChartPoint>> runs;
  std::vector<ChartPiece> pieces;
  std::vector<ChartDot> dots;
  std::vector<std::vector<ChartPoint>> band_outlines;  // one closed polygon per run
  std::vector<ChartPoint> markers;                     // the curve's shape, spaced along it
  std::optional<ChartPoint> crossover;                 // on the curve, at the system's noise
};

// A horizontal line across the plot, or the band split's vertical one, and
// its label where one has room (empty otherwise).
struct ChartMark {
  std::string css_class;  // density-line, receiver-line, band-split
  double value = 0;       // dB for a horizontal line, MHz for the split
  ChartPoint from, to;
  std::string label;
  std::optional<ChartBox> label_box;
  // No room in the plot: a key marker at the line's right end, repeated in
  // the legend beside the label.
  std::optional<ChartPoint> key;
};

struct ChartLayout {
  ChartBox plot;
  std::vector<ChartTick> frequency_ticks;  // labelled, left to right
  std::vector<double> frequency_grid;      // x of every vertical grid line
  std::vector<ChartTick> noise_factor_ticks;  // left axis, dB above kT0
  std::vector<ChartTick> density_ticks;       // right axis, dBW/Hz
  std::vector<ChartCurveLayout> curves;
  std::vector<ChartMark> marks;
  std::string title;
};

ChartLayout noise_chart_layout(const NoiseChart& chart);

// The whole SVG document. A curve with fewer values than there are
// frequencies is drawn over the frequencies it has values for.
std::string noise_chart_svg(const NoiseChart& chart);

// A frequency as the axis writes it: a plain number of MHz up to 1000
// ("0.3", "250", "1000"), then of GHz ("2 GHz"); a power of ten with
// superscript digits from 10^7 and below 10^-5 ("10⁻⁹").
std::string frequency_label(double mhz);

// A bandwidth for the title: kHz below 1000 kHz, then MHz, then GHz ("2.5
// MHz"), plain as frequency_label writes numbers.
std::string bandwidth_label(double khz);

}  // namespace kelvo
