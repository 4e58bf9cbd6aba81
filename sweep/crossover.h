// Where an environment's median noise factor meets the system's own noise
// within the model's span, 0.3-1000 MHz: from the model's lines, the set up
// to 200 MHz and the set above, not from a grid of points. Below the first
// such frequency the site's noise is above the system's own (or below it)
// the whole way.
#pragma once

#include <optional>

#include "receiver/receiver_figures.h"

namespace kelvo::sweep {

inline constexpr double span_from_mhz = 0.3;
inline constexpr double span_to_mhz = 1000;
inline constexpr double band_split_mhz = 200;

struct Crossover {
  // The lowest frequency of the span where the median noise factor meets the
  // level or jumps across it; empty where it stays on one side.
  std::optional<double> mhz;
  // The lines do not meet the level: the step at 200 MHz jumps across it.
  bool at_step = false;
};

// For environment row 1..5; an empty level (a system with no noise of its
// own) is never met.
Crossover crossover(int environment_row, const std::optional<dd::DoubleDouble>& level_db);

}  // namespace kelvo::sweep
