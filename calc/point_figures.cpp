// The dialogue's stages in their order, on values instead of typed lines.
#include "calc/point_figures.h"

namespace kelvo {

CalculatorRun open_computing_run(const StartSettings& settings) {
  return open_run({}, settings);
}

PointFigures compute_point(CalculatorRun& run, const PointEntries& entries) {
  run.values = {};
  load_low_band_set(run.table);
  CalculatorValues& v = run.values;
  v.frequency_mhz = store_entry(run, entries.frequency_mhz, Place::frequency_entry);
  v.bandwidth_khz = store_entry(run, entries.bandwidth_khz, Place::bandwidth_entry);
  run_environment_table(run, Lines::skip);
  PointFigures point{.frequency_mhz = v.frequency_mhz,
                   .bandwidth_khz = v.bandwidth_khz,
                   .environments = run.environments,
                   .report = std::nullopt};
  if (!entries.noise_dbw_hz) return point;

  v.noise_dbw_hz = store_entry(run, *entries.noise_dbw_hz, Place::noise_entry);
  run_received_noise_report(run, Lines::skip);
  point.report = ReportFigures{
      .noise_dbw_hz = v.noise_dbw_hz,
      .noise_factor_db = v.noise_factor_db,
      .bandwidth_db = v.report_bandwidth_db,
      .noise_power_dbw = v.noise_power_dbw,
      .noise_power_dbm = v.noise_power_dbm,
      .noise_microvolts = v.noise_microvolts,
      .signal_microvolts = received_signal_microvolts(run),
      .field_uv_per_m = v.field_uv_per_m,
      .field_dbu = v.field_dbu,
      .power_density_mw_m2 = v.power_density_mw_m2,
      .power_density_dbm_m2 = v.power_density_dbm_m2,
  };
  return point;
}

}  // namespace kelvo
