// The environments of the noise model under the names the program uses
// outside the dialogue, and the facts of each that hold over the whole
// frequency range rather than one coefficient set; and the choice of
// environments a user names.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// A choice of environments, by index (row - 1): true for each one shown.
using EnvironmentSet = std::array<bool, environment_rows>;
inline constexpr EnvironmentSet all_environments = {true, true, true, true, true};

// A list of environment names separated by commas, as a user types it: each
// a key above or the key with '-' for '_' ("quiet-rural"). The rows (1..5)
// come out ascending, each once, whatever the order and repeats of the list;
// a name that is no environment, or an empty one, leaves rows empty and says
// why in error.
struct EnvironmentNames {
  std::vector<int> rows;
  std::string error;  // empty when the list is good
};

EnvironmentNames parse_environment_names(std::string_view list);

// The names a user types, for messages and --help: "business, residential,
// rural, quiet-rural or galactic".
std::string typed_environment_names();

// The rows as a set; no rows given means every environment.
EnvironmentSet environment_set(const std::optional<std::vector<int>>& rows);

// The row's stated range over both coefficient sets (the union of the two),
// both ends included.
struct StatedRange {
  double from_mhz = 0;
  double to_mhz = 0;
};

StatedRange stated_range_over_bands(int row);

// The row's stated range in each coefficient set: below the band split, and
// above it.
std::array<StatedRange, 2> stated_ranges_by_band(int row);

}  // namespace kelvo::sweep
