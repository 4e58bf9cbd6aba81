// The chart run: the request's sweep (by default the model's 0.3-1000 MHz)
// computed through the same records as the machine formats, so that each
// curve holds the very values the CSV writes, then drawn and written to its
// file in one piece, or with "-" to standard output in one write. Nothing
// else goes to standard output; a point that raises an error or a file that
// cannot be written is one line on standard error and status 1, and no file
// is written or replaced. A reader of the chart that went away ends the run
// quietly, as it ends every run.
#include <cmath>
#include <string>

#include "cli/program.h"
#include "runtime/arithmetic.h"
#include "cli/sweep.h"
#include "platform/descriptor_write.h"
#include "platform/file_output.h"
#include "platform/terminal.h"
#include "plot/noise_chart.h"
#include "plot/svg_text.h"
#include "sweep/crossover.h"
#include "sweep/environments.h"

namespace kelvo::cli {
namespace {

// The chart's own sweep when the request has none.
sweep::Range plotted_range(const RunRequest& request) {
  if (request.sweep) return sweep_range(request);
  // 0.3 as a typed number reads: 3 / 10, rounded once.
  return {.from_mhz = extended_quotient(extended_from_integer(3), extended_from_integer(10)),
          .to_mhz = extended_from_integer(1000),
          .points = default_plot_points};
}

// One curve per chosen environment, empty, in its own colour, with its
// stated range over both bands and, for a man-made environment with a decile
// spread, its band; the axis also marks the ends of each band's ranges.
std::vector<ChartCurve> empty_curves(std::size_t points, const sweep::EnvironmentSet& chosen,
                                     std::vector<double>& range_ends) {
  std::vector<ChartCurve> curves;
  for (int row = 1; row <= environment_rows; ++row) {
    const auto index = static_cast<std::size_t>(row - 1);
    if (!chosen[index]) continue;
    const sweep::Environment& environment = sweep::environments[index];
    const sweep::StatedRange inside = sweep::stated_range_over_bands(row);
    ChartCurve curve{.name = std::string(environment.title),
                     .noise_factor_db = {},
                     .inside_from_mhz = inside.from_mhz,
                     .inside_to_mhz = inside.to_mhz,
                     .decile_band = std::nullopt,
                     .colour = index,
                     .at_split = std::nullopt,
                     .crossover_mhz = std::nullopt,
                     .crossover_at_step = false};
    for (const sweep::StatedRange& band : sweep::stated_ranges_by_band(row)) {
      range_ends.push_back(band.from_mhz);
      range_ends.push_back(band.to_mhz);
    }
    if (environment.man_made) {
      if (const std::optional<DecileSpread> spread = decile_spread(row))
        curve.decile_band = ChartBand{spread->upper_db, spread->lower_db};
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
std::optional<sweep::PointFailure> add_split_values(const sweep::Entries& entries, std::vector<ChartCurve>& curves,
                                                    const std::vector<std::size_t>& shown) {
  const sweep::FrequencyGrid split = sweep::frequency_grid(
      {.from_mhz = extended_from_integer(200), .to_mhz = extended_from_single(std::nextafter(200.0f, 1000.0f)), .points = 2});
  std::vector<PointFigures> points;
  const std::optional<sweep::PointFailure> failure = sweep::compute_records(
      split, entries, read_start_settings(), 0, 2,
      [&](const sweep::PointRecord& record) { points.push_back(record.figures); });
  if (failure || points.size() != 2) return failure;
  for (std::size_t k = 0; k < curves.size(); ++k)
    curves[k].at_split = ChartSplitValues{extended_to_double(points[0].environments[shown[k]].noise_factor_db),
                                          extended_to_double(points[1].environments[shown[k]].noise_factor_db)};
  return std::nullopt;
}

// The chart's text to its file, or to standard output for "-".
ProgramResult write_chart(const std::string& target, const std::string& svg) {
  // SIGPIPE ignored, a reader that went away (of standard output, or of a
  // FIFO or socket named as the file) shows as EPIPE, and the run ends
  // quietly after it as the machine formats' run does: a chart piped into a
  // program that stopped reading is no failure to report.
  platform::ignore_broken_pipe();
  if (target == "-") {
    if (const int error = platform::write_fully(platform::standard_output, svg); error != 0)
      return output_failed(error);
    return {success_status, false};
  }
  const platform::FileOutputStatus status = platform::write_file_atomically(target, svg);
  if (status.failed_step == platform::FileStep::write && reader_gone(status.error_number))
    return {.exit_status = failure_status, .interrupted = false, .reader_gone = true};
  if (!status.ok()) {
    write_diagnostic_line(diagnostic_line(platform::file_output_message(quoted_input(target), status)));
    return {failure_status, false};
  }
  return {success_status, false};
}

// The losses in front of the receiver as the system line's label names them;
// empty without any.
std::string losses_text(const Losses& losses) {
  std::string text;
  auto add = [&](const char* what, double db, double kelvin) {
    if (db == 0) return;
    text += (text.empty() ? "" : ", ") + std::string(what) + " " + label_number(db) + " dB at " + label_number(kelvin) +
            " K";
  };
  add("antenna loss", losses.antenna_loss_db, losses.antenna_temperature_k);
  add("line loss", losses.line_loss_db, losses.line_temperature_k);
  return text;
}

}  // namespace

ProgramResult run_plot(const RunRequest& request) {
  const sweep::FrequencyGrid grid = sweep::frequency_grid(plotted_range(request));
  const sweep::Entries entries = sweep_entries(request);
  const auto points = static_cast<std::size_t>(grid.range.points);

  NoiseChart chart;
  chart.frequencies_mhz.reserve(points);
  const sweep::EnvironmentSet chosen = sweep::environment_set(request.environment_rows);
  chart.curves = empty_curves(points, chosen, chart.marked_frequencies_mhz);
  std::vector<std::size_t> shown;  // the environment of each curve
  for (std::size_t e = 0; e < chosen.size(); ++e)
    if (chosen[e]) shown.push_back(e);
  std::optional<ReportFigures> report;
  const std::optional<sweep::PointFailure> failure = sweep::compute_records(
      grid, entries, read_start_settings(), 0, grid.range.points, [&](const sweep::PointRecord& record) {
        if (!request.bandwidth_defaulted) chart.bandwidth_khz = record.figures.bandwidth_khz;
        chart.frequencies_mhz.push_back(record.figures.frequency_mhz);
        // As the machine formats write the noise factor: rounded to a double.
        for (std::size_t k = 0; k < chart.curves.size(); ++k)
          chart.curves[k].noise_factor_db.push_back(
              extended_to_double(record.figures.environments[shown[k]].noise_factor_db));
        if (!report) report = record.figures.report;
      });
  const std::optional<sweep::PointFailure> split_failure =
      failure ? failure : add_split_values(entries, chart.curves, shown);
  if (split_failure) {
    write_diagnostic_line(sweep::point_failure_line(*split_failure));
    return {failure_status, false};
  }
  // The density's noise factor does not depend on the frequency. A short
  // label finds room clear of the curves more often.
  // The bandwidth changes none of the curves, only the density's noise power.
  if (report) {
    const std::string label = "Noise " + label_number(report->noise_dbw_hz) + " dBW/Hz: Fa " +
                              label_number(report->noise_factor_db) + " dB";
    const std::string power = chart.bandwidth_khz ? label_number(report->noise_power_dbw) + " dBW in " +
                                                        bandwidth_label(*chart.bandwidth_khz)
                                                  : std::string();
    chart.density_line = ChartLine{report->noise_factor_db, label, power};
  }
  if (entries.receiver) {
    const double nf_db = entries.receiver->noise_figure_db;
    // Behind losses the line is the system's own noise, not the receiver's,
    // and the crossovers are where each median meets it, as --crossover
    // writes them.
    const std::optional<dd::DoubleDouble> own = system_own_noise_db(nf_db, entries.losses);
    chart.receiver = ChartReceiver{nf_db, own ? std::optional<double>(own->hi) : std::nullopt,
                                   losses_text(entries.losses)};
    for (std::size_t k = 0; k < chart.curves.size(); ++k) {
      const sweep::Crossover crossing = sweep::crossover(static_cast<int>(shown[k]) + 1, own);
      chart.curves[k].crossover_mhz = crossing.mhz;
      chart.curves[k].crossover_at_step = crossing.at_step;
    }
  }

  return write_chart(*request.plot_file, noise_chart_svg(chart));
}

}  // namespace kelvo::cli
