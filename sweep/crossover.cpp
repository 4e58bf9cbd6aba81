// Each line falls (or rises) monotonically, so it meets the level at most
// once; the frequency where it does is worked out in double-double and taken
// where it lies in its band. The low band's line holds up to and at
// 200 MHz, the high band's above it.
#include "sweep/crossover.h"

#include "calc/noise_model.h"

namespace kelvo::sweep {
namespace {

NoiseLine line_of(void (*load)(NoiseModelTable&), int row) {
  NoiseModelTable table;
  load(table);
  const EnvironmentRow& r = table_row(table, row);
  return {static_cast<double>(r.intercept_db), static_cast<double>(r.slope_db_per_decade)};
}

}  // namespace

Crossover crossover(int environment_row, const std::optional<dd::DoubleDouble>& level_db) {
  if (!level_db) return {};
  const NoiseLine low = line_of(load_low_band_set, environment_row);
  const NoiseLine high = line_of(load_high_band_set, environment_row);
  const int at_start = line_above_level(low, *level_db, span_from_mhz);
  if (at_start == 0) return {span_from_mhz, false};
  if (const std::optional<double> f = line_meets_level_mhz(low, *level_db);
      f && *f > span_from_mhz && *f <= band_split_mhz)
    return {*f, false};
  const int below_split = line_above_level(low, *level_db, band_split_mhz);
  const int above_split = line_above_level(high, *level_db, band_split_mhz);
  if (above_split != below_split) return {band_split_mhz, true};
  if (const std::optional<double> f = line_meets_level_mhz(high, *level_db);
      f && *f > band_split_mhz && *f <= span_to_mhz)
    return {*f, false};
  return {};
}

}  // namespace kelvo::sweep
