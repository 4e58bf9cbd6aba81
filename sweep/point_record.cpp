/*
 * Builds a point's record from its computed figures, and computes those figures with the error
 * flags checked once, falling back to the exact path. checked_point supplies the figures,
 * point_record derives each environment's results from them, and point_failure_line puts a point's
 * error into words. What does not vary by environment is worked out before the loop over them.
 */
#include "sweep/point_record.h"
#include "runtime/arithmetic.h"

#include "calc/error_places.h"
#include "console/diagnostic.h"
#include "text/decimal_text.h"

namespace kelvo::sweep {

PointRecord point_record(const PointFigures& figures, const Entries& entries) {
  PointRecord record{.figures = figures, .environments = {}};
  const std::optional<Receiver>& receiver = entries.receiver;
  // What the receiver's figures share across the environments, worked once.
  std::optional<ReceiverNoise> noise;
  if (receiver)
    noise = receiver_noise(receiver->noise_figure_db, static_cast<double>(figures.bandwidth_khz), entries.losses,
                           entries.with_temperature);
  std::optional<DegradationLimit> limit;
  if (entries.max_degradation_db) limit = degradation_limit(*entries.max_degradation_db, entries.losses);
  for (std::size_t i = 0; i < record.environments.size(); ++i) {
    EnvironmentRecord& e = record.environments[i];
    const double fa_db = extended_to_double(figures.environments[i].noise_factor_db);
    // Deciles are worked out with or without a receiver; a null pointer stands for none.
    e.deciles = decile_figures(static_cast<int>(i) + 1, fa_db, noise ? &*noise : nullptr);
    if (noise) e.receiver = receiver_figures(fa_db, *noise, figures.bandwidth_khz, receiver->snr_db);
    if (limit) e.max_receiver_nf_db = max_receiver_nf_db(fa_db, *limit);
  }
  return record;
}

PointRecord point_record(const PointFigures& figures, const std::optional<Receiver>& receiver) {
  Entries entries;
  entries.receiver = receiver;
  return point_record(figures, entries);
}

PointFigures checked_point(CalculatorRun& run, const PointEntries& entries,
                           const std::optional<PointConstants>& constants) {
  begin_checking_once(run.arith);
  bool raised = false;
  PointFigures figures;
  try {
    figures = constants ? compute_point_from(run, *constants, entries.frequency_mhz) : compute_point(run, entries);
  } catch (const RunError&) {
    raised = true;  // what it raised is the exact path's to tell
  }
  // end_checking_once stands first so that it runs even after a caught error; with the operands
  // swapped, short-circuiting would skip it and leave the checking begun above open.
  if (end_checking_once(run.arith) && !raised) return figures;
  // This run starts from the entries, not the constants, and lies outside the try, so its RunError
  // reaches the caller.
  return compute_point(run, entries);
}

std::string point_failure_line(const PointFailure& failure) {
  char text[text::decimal_room];
  // The returned end marks where the number stops, so the string below needs no terminator.
  char* end = text::write_shortest(std::begin(text), std::end(text), extended_to_double(failure.frequency_mhz));
  return diagnostic_line("at " + std::string(text, end) + " MHz: " + describe_run_error(failure.error));
}

}  // namespace kelvo::sweep
