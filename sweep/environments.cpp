#include "sweep/environments.h"

#include <algorithm>

namespace kelvo::sweep {

StatedRange stated_range_over_bands(int row) {
  NoiseModelTable low;
  load_low_band_set(low);
  NoiseModelTable high = low;
  select_band(high, 1000);
  const EnvironmentRow& a = table_row(low, row);
  const EnvironmentRow& b = table_row(high, row);
  return {std::min(a.range_low_mhz, b.range_low_mhz), std::max(a.range_high_mhz, b.range_high_mhz)};
}

}  // namespace kelvo::sweep
