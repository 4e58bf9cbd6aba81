// The chart run: the request's sweep (by default the model's 0.3-1000 MHz)
// computed point by point through the same loop as the machine formats, so
// that each curve holds the very values the CSV writes, then drawn and
// written to its file in one piece. Nothing goes to standard output; a point
// that raises an error or a file that cannot be written is one line on
// standard error and status 1, and no file is written or replaced.
#include <algorithm>
#include <array>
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
// the union of the row's ranges in the two coefficient sets.
std::vector<ChartCurve> empty_curves(std::size_t points) {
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
                     .decile_band = std::nullopt};
    if (row <= man_made_rows) {
      const std::optional<DecileSpread> spread = decile_spread(row);
      if (spread) curve.decile_band = ChartBand{spread->upper_db, spread->lower_db};
    }
    curve.noise_factor_db.reserve(points);
    curves.push_back(std::move(curve));
  }
  return curves;
}

}  // namespace

ProgramResult run_plot(const RunRequest& request) {
  RunRequest plotted = request;
  plotted.sweep = plotted_range(request);
  const auto points = static_cast<std::size_t>(plotted.sweep->points);

  NoiseChart chart;
  chart.frequencies_mhz.reserve(points);
  chart.curves = empty_curves(points);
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
  if (failure) {
    write_error_line(point_failure_line(*failure));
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
    chart.receiver_line = ChartLine{nf_db, "Receiver noise figure " + label_number(nf_db) + " dB"};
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
