// One frequency's figures without the dialogue: the same stores, checks and
// arithmetic as the dialogue with these entries, run without printing, and
// kept as one plain record, which a sweep point's record carries
// (sweep/point_record.h).
#pragma once

#include <array>
#include <optional>

#include "calc/calculator.h"

namespace kelvo {

// The entries as typed values, before they are stored as Singles.
struct PointEntries {
  Extended frequency_mhz{};
  Extended bandwidth_khz{};
  std::optional<Extended> noise_dbw_hz;  // without it, the table only
};

// The received-noise report's figures, in the report's order.
struct ReportFigures {
  Single noise_dbw_hz = 0;  // the entry as stored
  Single noise_factor_db = 0;
  Single bandwidth_db = 0;
  Single noise_power_dbw = 0;
  Single noise_power_dbm = 0;
  Single noise_microvolts = 0;
  Extended signal_microvolts{};  // 3.17 times the noise voltage, never stored
  Single field_uv_per_m = 0;
  Single field_dbu = 0;
  Single power_density_mw_m2 = 0;
  Single power_density_dbm_m2 = 0;
};

struct PointFigures {
  Single frequency_mhz = 0;
  Single bandwidth_khz = 0;
  std::array<EnvironmentFigures, environment_rows> environments;  // rows 1..5 in order
  std::optional<ReportFigures> report;
};

// A run for computing points: no display, the arithmetic as the settings say.
CalculatorRun open_computing_run(const StartSettings& settings);

// Computes one point on run, which may have computed others before: every
// value is worked out anew from the entries. A raised error unwinds as
// RunError with the number and place the dialogue would report.
PointFigures compute_point(CalculatorRun& run, const PointEntries& entries);

// What the points of a sweep share besides the frequency, worked out once:
// the table's constants for the bandwidth, and with a noise entry the
// report's.
struct PointConstants {
  TableConstants table;
  std::optional<ReportConstants> report;
};

// The constants of these entries (their frequency unused), checked once:
// empty where a step of theirs flags or raises an error, which leaves each
// point to take every step itself.
std::optional<PointConstants> point_constants(CalculatorRun& run, const PointEntries& entries);

// A point at frequency_mhz from the constants, for a computation checked
// once and redone by compute_point when it is not clean
// (run_environment_table_from): where no step flags, compute_point's figures.
PointFigures compute_point_from(CalculatorRun& run, const PointConstants& constants, Extended frequency_mhz);

}  // namespace kelvo
