/*
 * Turns a parsed request into the sweep's inputs and the layout of its rows; the layout is built
 * from the same entries, so its optional columns follow the values given.
 */
#include "cli/sweep.h"
#include "runtime/arithmetic.h"

#include "sweep/environments.h"

namespace kelvo::cli {

sweep::Range sweep_range(const RunRequest& request) {
  if (request.sweep) return {request.sweep->from_mhz, request.sweep->to_mhz, request.sweep->points};
  // The frequency must be present here, as it is read unchecked; 7 MHz becomes the range 7 to 7
  // with 1 point.
  return {request.frequency->value, request.frequency->value, 1};
}

sweep::Entries sweep_entries(const RunRequest& request) {
  sweep::Entries entries{.bandwidth_khz = request.bandwidth->value, .noise_dbw_hz = std::nullopt, .receiver = std::nullopt};
  if (request.noise) entries.noise_dbw_hz = request.noise->value;
  // The noise figure alone creates the receiver: an S/N given without it is dropped.
  if (request.receiver_nf_db) {
    entries.receiver = sweep::Receiver{
        .noise_figure_db = extended_to_double(request.receiver_nf_db->value),
        .snr_db = request.snr_db ? extended_to_double(request.snr_db->value) : default_snr_db};
  }
  return entries;
}

namespace {

machine::Format machine_format(OutputFormat format) {
  switch (format) {
    case OutputFormat::table: return machine::Format::table;
    case OutputFormat::tsv: return machine::Format::tsv;
    case OutputFormat::json: return machine::Format::json;
    // CSV and screen both end here.
    default: return machine::Format::csv;
  }
}

}  // namespace

machine::Layout machine_layout(const RunRequest& request) {
  const sweep::Entries entries = sweep_entries(request);
  // Without a noise figure the receiver is a default-constructed filler, which with_receiver =
  // false marks as not given.
  return {.format = machine_format(request.format),
          .with_report = entries.noise_dbw_hz.has_value(),
          .with_receiver = entries.receiver.has_value(),
          .environments = sweep::environment_set(request.environment_rows),
          .receiver = entries.receiver.value_or(sweep::Receiver{})};
}

}  // namespace kelvo::cli
