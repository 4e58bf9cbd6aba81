// The frequencies of a run: a sweep's points evenly spaced in log10
// frequency, or one frequency, the same on every processor.
#pragma once

#include <cstdint>
#include <span>

#include "runtime/extended.h"

namespace kelvo::sweep {

// points frequencies from from_mhz to to_mhz, both ends included and exact;
// one point is the frequency from_mhz alone. Ends of a sweep of two points or
// more are above 0. Or, where list is not empty, its frequencies in its
// order (points is its size; the list outlives the range's use).
struct Range {
  Extended from_mhz{};
  Extended to_mhz{};
  std::int64_t points = 1;
  std::span<const Extended> list{};
};

// A range with its log10 ends worked out once for all its points.
struct FrequencyGrid {
  Range range;
  Extended log_from{};
  Extended log_step{};  // log10 of the ratio of neighbours
};

FrequencyGrid frequency_grid(const Range& range);

// Point index (0 .. points - 1): the ends exactly, between them
// 10^(log_from + log_step * index), each step rounded once to the 80-bit
// format, to nearest.
Extended grid_frequency(const FrequencyGrid& grid, std::int64_t index);

}  // namespace kelvo::sweep
