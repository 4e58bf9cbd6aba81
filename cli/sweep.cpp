/*
 * Translates a parsed request into what the sweep and its row writers take: a frequency range, the
 * optional entries, and a row layout. An optional the request lacks stays unset in the entries.
 * The layout is built from those same entries, so its column flags agree with the values the sweep
 * is given.
 */
#include "cli/sweep.h"
#include "runtime/arithmetic.h"

#include "sweep/environments.h"

namespace kelvo::cli {

// A frequencies file wins over a sweep, and a sweep over the single frequency. The list must not
// be empty, and without file or sweep the frequency must be present, since neither is tested here.
sweep::Range sweep_range(const RunRequest& request) {
  if (request.frequencies_file)
    return {.from_mhz = request.frequency_list.front(), .to_mhz = request.frequency_list.back(),
            .points = static_cast<std::int64_t>(request.frequency_list.size()), .list = request.frequency_list};
  if (request.sweep) return {request.sweep->from_mhz, request.sweep->to_mhz, request.sweep->points};
  return {request.frequency->value, request.frequency->value, 1};
}

sweep::Entries sweep_entries(const RunRequest& request) {
  sweep::Entries entries;
  if (request.bandwidth) entries.bandwidth_khz = request.bandwidth->value;
  if (request.noise) entries.noise_dbw_hz = request.noise->value;
  if (request.losses) {
    entries.losses = *request.losses;
    entries.with_temperature = true;
  }
  if (request.max_degradation_db) entries.max_degradation_db = extended_to_double(request.max_degradation_db->value);
  // An SNR counts only beside a noise figure; without one it is dropped.
  if (request.receiver_nf_db) {
    entries.receiver = sweep::Receiver{
        .noise_figure_db = extended_to_double(request.receiver_nf_db->value),
        .snr_db = request.snr_db ? extended_to_double(request.snr_db->value) : default_snr_db};
  }
  return entries;
}

machine::Layout machine_layout(const RunRequest& request) {
  const sweep::Entries entries = sweep_entries(request);
  // The value_or fallbacks only fill fields whose flag is false.
  return {.format = request.format.value_or(machine::Format::csv),
          .with_report = entries.noise_dbw_hz.has_value(),
          .with_receiver = entries.receiver.has_value(),
          .environments = sweep::environment_set(request.environment_rows),
          .receiver = entries.receiver.value_or(sweep::Receiver{}),
          .with_temperature = entries.with_temperature,
          .with_max_receiver_nf = entries.max_degradation_db.has_value(),
          .losses = entries.losses,
          .max_degradation_db = entries.max_degradation_db.value_or(0)};
}

}  // namespace kelvo::cli
