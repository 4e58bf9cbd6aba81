// The environments of the noise model under the names the program uses
// outside the dialogue, and the facts of each that hold over the whole
// frequency range rather than one coefficient set.
#pragma once

#include <array>
#include <string_view>

#include "calc/noise_model.h"

namespace kelvo::sweep {

struct Environment {
  std::string_view key;    // the machine formats' column prefix
  std::string_view title;  // the chart's legend
  bool man_made = false;   // the chart shades a man-made environment's decile band
};

// Rows 1..environment_rows of the model, in its order.
inline constexpr std::array<Environment, environment_rows> environments = {{
    {"business", "Business", true},
    {"residential", "Residential", true},
    {"rural", "Rural", true},
    {"quiet_rural", "Quiet rural", true},
    {"galactic", "Galactic", false},
}};

// The row's stated range over both coefficient sets (the union of the two),
// both ends included.
struct StatedRange {
  double from_mhz = 0;
  double to_mhz = 0;
};

StatedRange stated_range_over_bands(int row);

}  // namespace kelvo::sweep
