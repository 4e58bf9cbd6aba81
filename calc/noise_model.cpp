// The two coefficient sets. Coefficients are the nearest Singles of the
// decimal values (76.8f is 76.80000305...), and every field of every row is
// written on each load, also where the sets agree.
#include "calc/noise_model.h"

#include <cassert>

namespace kelvo {
namespace {

struct RowValues {
  Single c;
  Single d;
  std::string_view name;
  std::string_view label;
  double low_mhz;
  double high_mhz;
};

using BandSet = std::array<RowValues, environment_rows>;

// Each row gives c - d*log10(f MHz): BUSINESS at 100 MHz is 76.8 - 27.7*2 = 21.4 dB above kT0.
// Both sets must keep the header's row order, since rows are reached by number alone.
constexpr BandSet low_band = {{
    {76.8f, 27.7f, "BUSINESS", ".3-250 MHz", 0.3, 250},
    {72.5f, 27.7f, "RESIDENTAL", ".3-250 MHz", 0.3, 250},
    {67.2f, 27.7f, "RURAL", ".3-250 MHz", 0.3, 250},
    {53.6f, 28.6f, "QUIET RURAL", ".3-30 MHz", 0.3, 30},
    {52.0f, 23.0f, "GALACTIC", "10-200 MHz", 10, 200},
}};

// QUIET RURAL keeps its .3-30 MHz range here, so in_stated_range is false for it at every
// frequency that selects this set.
constexpr BandSet high_band = {{
    {49.2f, 15.8f, "BUSINESS", "200-1000 MHz", 200, 1000},
    {45.2f, 15.8f, "RESIDENTAL", "200-1000 MHz", 200, 1000},
    {39.3f, 15.8f, "RURAL", "200-1000 MHz", 200, 1000},
    {26.0f, 16.3f, "QUIET RURAL", ".3-30 MHz", 0.3, 30},
    {52.0f, 23.0f, "GALACTIC", "200-1000 MHz", 200, 1000},
}};

void load_set(NoiseModelTable& table, const BandSet& set) {
  for (std::size_t i = 0; i < set.size(); ++i) {
    EnvironmentRow& row = table.rows[i];
    row.intercept_db = set[i].c;
    row.slope_db_per_decade = set[i].d;
    row.name = set[i].name;
    row.range_label = set[i].label;
    row.range_low_mhz = set[i].low_mhz;
    row.range_high_mhz = set[i].high_mhz;
  }
}

}  // namespace

void load_low_band_set(NoiseModelTable& table) { load_set(table, low_band); }
void load_high_band_set(NoiseModelTable& table) { load_set(table, high_band); }

bool selects_high_band(Single frequency_mhz) { return frequency_mhz > 200; }

// Switches upwards only: at 200 MHz or below, a high set loaded earlier stays in place, so a
// reused table needs load_low_band_set first.
void select_band(NoiseModelTable& table, Single frequency_mhz) {
  if (selects_high_band(frequency_mhz)) load_high_band_set(table);
}

// The reference points into table, so loading another set later changes what it shows.
const EnvironmentRow& table_row(const NoiseModelTable& table, int row) {
  assert(row >= 1 && row <= environment_rows);
  return table.rows[static_cast<std::size_t>(row - 1)];
}

// The Single nearest 0.3 is about 0.300000012, just above the binary64 0.3, so an entry of 0.3 MHz
// counts as inside.
bool in_stated_range(const EnvironmentRow& row, Single frequency_mhz) {
  return frequency_mhz >= row.range_low_mhz && frequency_mhz <= row.range_high_mhz;
}

}  // namespace kelvo
