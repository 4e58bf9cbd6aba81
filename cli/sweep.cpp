#include "cli/sweep.h"

namespace kelvo::cli {

sweep::Range sweep_range(const RunRequest& request) {
  if (request.sweep) return {request.sweep->from_mhz, request.sweep->to_mhz, request.sweep->points};
  return {request.frequency->value, request.frequency->value, 1};
}

sweep::Entries sweep_entries(const RunRequest& request) {
  sweep::Entries entries{.bandwidth_khz = request.bandwidth->value, .noise_dbw_hz = std::nullopt, .receiver = std::nullopt};
  if (request.noise) entries.noise_dbw_hz = request.noise->value;
  if (request.receiver_nf_db) {
    entries.receiver = sweep::Receiver{
        .noise_figure_db = static_cast<double>(request.receiver_nf_db->value),
        .snr_db = request.snr_db ? static_cast<double>(request.snr_db->value) : default_snr_db};
  }
  return entries;
}

}  // namespace kelvo::cli
