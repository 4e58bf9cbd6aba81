// The chart run: the request's sweep (by default the model's 0.3-1000 MHz)
// computed point by point through the same loop as the machine formats, so
// that each curve holds the very values the CSV writes, then drawn and
// written to its file in one piece. Nothing goes to standard output; a point
// that raises an error or a file that cannot be written is one line on
// standard error and status 1, and no file is written or replaced.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "calc/noise_model.h"
#include "cli/program.h"
#include "cli/sweep.h"
#include "platform/file_output.h"
#include "plot/noise_chart.h"
#include "plot/svg_text.h"
#include "receiver/receiver_figures.h"

namespace kelvo::cli {
namespace {

constexpr std::array<std::string_view, environment_rows> legend_names = {
    "Business", "Residential", "Rural", "Quiet rural", "Galactic"};

// Rows with a decile band drawn: the man-made environments.
constexpr int man_made_rows = 3;

// The chart's own sweep when the request has none.
SweepRange plotted_range(const RunRequest& request) {
  if (request.sweep) return *request.sweep;
  return {.from_mhz = 0.3L, .to_mhz = 1000, .points = default_plot_points};
}

// One curve per environment, empty, with its stated range over both bands:
// the union of the row's ranges in the two coefficient sets; the axis also
// marks the ends of each set's ranges.
std::vector<ChartCurve> empty_curves(std::size_t points, std::vector<double>& range_ends) {
  NoiseModelTable low;
  load_low_band_set(low);
  NoiseModelTable high = low;
  select_band(high, 1000);
  std::vector<ChartCurve> curves;
  for (int row = 1; row <= environment_rows; ++row) {
    const EnvironmentRow& a = table_row(low, row);
    const EnvironmentRow& b = table_row(high, row);
    ChartCurve curve{.name = std::string(legend_names[static_cast<std::size_t>(row - 1)]),
                     .noise_factor_db = {},
                     .inside_from_mhz = std::min(a.range_low_mhz, b.range_low_mhz),
                     .inside_to_mhz = std::max(a.range_high_mhz, b.range_high_mhz),
                     .decile_band = std::nullopt,
                     .colour = static_cast<std::size_t>(row - 1),
                     .at_split = std::nullopt};
    for (const EnvironmentRow* r : {&a, &b}) {
      range_ends.push_back(r->range_low_mhz);
      range_ends.push_back(r->range_high_mhz);
    }
    if (row <= man_made_rows) {
      const std::optional<DecileSpread> spread = decile_spread(row);
      if (spread) curve.decile_band = ChartBand{spread->upper_db, spread->lower_db};
    }
    curve.noise_factor_db.reserve(points);
    curves.push_back(std::move(curve));
  }
  return curves;
}

// The model's values at exactly 200 MHz by both coefficient sets, so that the
// curves step there: the point at 200 MHz has the low band's; the next Single
// above it, the first that selects the high band, stands for the high band's
// value at 200 (they differ by some 10^-6 dB).
std::optional<PointFailure> add_split_values(const RunRequest& request, std::vector<ChartCurve>& curves) {
  RunRequest split = request;
  split.sweep = SweepRange{.from_mhz = 200, .to_mhz = std::nextafter(200.0f, 1000.0f), .points = 2};
  std::vector<SweepPoint> points;
  const std::optional<PointFailure> failure =
      compute_points(split, read_start_settings(), 0, 2, [&](const SweepPoint& point) { points.push_back(point); });
  if (failure || points.size() != 2) return failure;
  for (std::size_t k = 0; k < curves.size(); ++k)
    curves[k].at_split = ChartSplitValues{static_cast<double>(points[0].environments[k].noise_factor_db),
                                          static_cast<double>(points[1].environments[k].noise_factor_db)};
  return std::nullopt;
}

}  // namespace

ProgramResult run_plot(const RunRequest& request) {
  RunRequest plotted = request;
  plotted.sweep = plotted_range(request);
  const auto points = static_cast<std::size_t>(plotted.sweep->points);

  NoiseChart chart;
  chart.frequencies_mhz.reserve(points);
  chart.curves = empty_curves(points, chart.marked_frequencies_mhz);
  std::optional<ReportFigures> report;
  const std::optional<PointFailure> failure =
      compute_points(plotted, read_start_settings(), 0, plotted.sweep->points, [&](const SweepPoint& point) {
        chart.bandwidth_khz = point.bandwidth_khz;
        chart.frequencies_mhz.push_back(point.frequency_mhz);
        // As the machine formats write the noise factor: rounded to a double.
        for (std::size_t k = 0; k < chart.curves.size(); ++k)
          chart.curves[k].noise_factor_db.push_back(static_cast<double>(point.environments[k].noise_factor_db));
        if (!report) report = point.report;
      });
  const std::optional<PointFailure> split_failure = failure ? failure : add_split_values(plotted, chart.curves);
  if (split_failure) {
    write_error_line(point_failure_line(*split_failure));
    return {1, false};
  }
  // The density's noise factor does not depend on the frequency. A short
  // label finds room clear of the curves more often.
  if (report) {
    const std::string label = "Noise " + label_number(report->noise_dbw_hz) + " dBW/Hz: Fa " +
                              label_number(report->noise_factor_db) + " dB";
    chart.density_line = ChartLine{report->noise_factor_db, label};
  }
  if (request.receiver_nf_db) {
    const auto nf_db = static_cast<double>(request.receiver_nf_db->value);
    chart.receiver = ChartReceiver{nf_db, receiver_own_noise_db(nf_db)};
  }

  const platform::FileOutputStatus status =
      platform::write_file_atomically(*request.plot_file, noise_chart_svg(chart));
  if (!status.ok()) {
    write_error_line("kelvo: " + platform::file_output_message(*request.plot_file, status));
    return {1, false};
  }
  return {0, false};
}

}  // namespace kelvo::cli
