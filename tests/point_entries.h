// A point's entries as a test table writes them: whole numbers, long double
// literals or Extended values (tests/host_long_double.h).
#pragma once

#include <optional>
#include <string_view>

#include "calc/point_figures.h"
#include "console/number_syntax.h"
#include "tests/host_long_double.h"

namespace kelvo {

inline PointEntries entries(Written frequency_mhz, Written bandwidth_khz, std::optional<Written> noise_dbw_hz = std::nullopt) {
  return {frequency_mhz, bandwidth_khz, noise_dbw_hz ? std::optional<Extended>(*noise_dbw_hz) : std::nullopt};
}

// A number as the command line reads it: a typed decimal rounded once.
inline Extended typed(std::string_view text) { return *parse_whole_number(text); }

}  // namespace kelvo
