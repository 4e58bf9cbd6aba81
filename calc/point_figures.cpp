// The dialogue's stages in their order, on values instead of typed lines.
#include "calc/point_figures.h"

namespace kelvo {
namespace {

// The report's figures once run_received_noise_report has run.
ReportFigures report_figures(CalculatorRun& run) {
  // Copies stored values, except the signal, which is multiplied afresh from noise_microvolts, so
  // the voltage must already be in run.values.
  const CalculatorValues& v = run.values;
  return {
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
}

}  // namespace

CalculatorRun open_computing_run(const StartSettings& settings) {
  return open_run({}, settings);
}

PointFigures compute_point(CalculatorRun& run, const PointEntries& entries) {
  run.values = {};
  // An earlier point above 200 MHz can leave the high set in the table, and select_band never goes
  // back, so each point starts from the low set.
  load_low_band_set(run.table);
  CalculatorValues& v = run.values;
  v.frequency_mhz = store_entry(run, entries.frequency_mhz, Place::frequency_entry);
  v.bandwidth_khz = store_entry(run, entries.bandwidth_khz, Place::bandwidth_entry);
  run_environment_table(run, Lines::skip);
  PointFigures point{.frequency_mhz = v.frequency_mhz,
                   .bandwidth_khz = v.bandwidth_khz,
                   .environments = run.environments,
                   .report = std::nullopt};
  // Tests presence, not value: a noise entry of 0 still gets a report.
  if (!entries.noise_dbw_hz) return point;

  v.noise_dbw_hz = store_entry(run, *entries.noise_dbw_hz, Place::noise_entry);
  // With 10 kHz and -150 dBW/Hz the noise factor is 54 dB, the bandwidth about 40 dB and the noise
  // power about -110 dBW or -80 dBm, which is some 22.4 microvolts across 50 ohms.
  run_received_noise_report(run, Lines::skip);
  point.report = report_figures(run);
  return point;
}

std::optional<PointConstants> point_constants(CalculatorRun& run, const PointEntries& entries) {
  begin_checking_once(run.arith);
  std::optional<PointConstants> constants;
  try {
    constants = PointConstants{.table = table_constants(run, entries.bandwidth_khz), .report = std::nullopt};
    if (entries.noise_dbw_hz) {
      // report_constants reads the bandwidth and the noise from run.values, so both must be there
      // before the call.
      run.values.bandwidth_khz = constants->table.bandwidth_khz;
      run.values.noise_dbw_hz = store_entry(run, *entries.noise_dbw_hz, Place::noise_entry);
      constants->report = report_constants(run);
    }
  } catch (const RunError&) {
    // Swallowed here so that end_checking_once below still ends the checking begun above; the
    // caller sees only an empty result.
    constants.reset();
  }
  if (!end_checking_once(run.arith)) constants.reset();
  return constants;
}

// compute_point's stages on the constants.
PointFigures compute_point_from(CalculatorRun& run, const PointConstants& constants, Extended frequency_mhz) {
  CalculatorValues& v = run.values;
  v.frequency_mhz = store_entry(run, frequency_mhz, Place::frequency_entry);
  v.bandwidth_khz = constants.table.bandwidth_khz;
  run_environment_table_from(run, constants.table);
  PointFigures point{.frequency_mhz = v.frequency_mhz,
                     .bandwidth_khz = v.bandwidth_khz,
                     .environments = run.environments,
                     .report = std::nullopt};
  if (!constants.report) return point;

  // Overwrites run.values with the constants' copy, all but the frequency, then works out what
  // depends on it; the report's noise_dbw_hz comes from that copy.
  run_received_noise_report_from(run, *constants.report);
  point.report = report_figures(run);
  return point;
}

}  // namespace kelvo
