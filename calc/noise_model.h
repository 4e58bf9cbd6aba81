// The environment noise model: for five receiving environments the straight
// line c - d*log10(f MHz) in dB above kT0, with one coefficient set up to
// 200 MHz and another above. The table only holds the coefficients, names and
// range labels; the dialogue computes with them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "runtime/extended.h"

namespace kelvo {

struct EnvironmentRow {
  std::string_view name;         // printed first on the row's line
  std::string_view range_label;  // the frequency range the coefficients hold for
  Single intercept_db = 0;       // c: the noise factor above kT0 at 1 MHz
  Single slope_db_per_decade = 0;  // d: dB per decade of frequency
  // The range_label as numbers, both ends included, for the machine formats.
  double range_low_mhz = 0;
  double range_high_mhz = 0;
};

// Whether frequency_mhz lies inside the row's stated range.
bool in_stated_range(const EnvironmentRow& row, Single frequency_mhz);

inline constexpr int environment_rows = 5;

// Rows are numbered 1 to 5: BUSINESS, RESIDENTAL, RURAL, QUIET RURAL, GALACTIC.
struct NoiseModelTable {
  std::array<EnvironmentRow, environment_rows> rows;
};

void load_low_band_set(NoiseModelTable& table);
void load_high_band_set(NoiseModelTable& table);

// Whether frequency_mhz takes the high-band set: 200 < frequency_mhz,
// compared exactly. No lower or upper limit is checked.
bool selects_high_band(Single frequency_mhz);

// Loads the high-band set where selects_high_band; otherwise leaves the
// table as it is.
void select_band(NoiseModelTable& table, Single frequency_mhz);

// Row 1..5, which the caller guarantees (asserted): the dialogue's loop
// counter runs from 1 to environment_rows and nothing else subscripts.
const EnvironmentRow& table_row(const NoiseModelTable& table, int row);

}  // namespace kelvo
