#include "sweep/point_record.h"

#include <charconv>

#include "calc/error_places.h"

namespace kelvo::sweep {

PointRecord point_record(const PointFigures& figures, const std::optional<Receiver>& receiver) {
  PointRecord record{.figures = figures, .environments = {}};
  const std::optional<double> noise_figure_db =
      receiver ? std::optional(receiver->noise_figure_db) : std::nullopt;
  for (std::size_t i = 0; i < record.environments.size(); ++i) {
    EnvironmentRecord& e = record.environments[i];
    const double fa_db = static_cast<double>(figures.environments[i].noise_factor_db);
    e.deciles = decile_figures(static_cast<int>(i) + 1, fa_db, noise_figure_db);
    if (receiver)
      e.receiver = receiver_figures(fa_db, receiver->noise_figure_db, figures.bandwidth_khz, receiver->snr_db);
  }
  return record;
}

PointFigures checked_point(CalculatorRun& run, const PointEntries& entries) {
  begin_checking_once(run.arith);
  bool raised = false;
  PointFigures figures;
  try {
    figures = compute_point(run, entries);
  } catch (const RunError&) {
    raised = true;  // what it raised is the exact path's to tell
  }
  if (end_checking_once(run.arith) && !raised) return figures;
  return compute_point(run, entries);
}

std::string point_failure_line(const PointFailure& failure) {
  char text[32];
  const auto result = std::to_chars(std::begin(text), std::end(text),
                                    static_cast<double>(failure.frequency_mhz));
  return "kelvo: at " + std::string(text, result.ptr) + " MHz: " + describe_run_error(failure.error);
}

}  // namespace kelvo::sweep
