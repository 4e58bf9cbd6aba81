// The frequencies of a sweep.
#pragma once

#include <cstdint>

#include "cli/run_request.h"

namespace kelvo::cli {

// Point index (0 .. points - 1) of the range: evenly spaced in log10
// frequency, the first and the last exactly the range's ends.
Extended sweep_frequency(const SweepRange& range, std::int64_t index);

}  // namespace kelvo::cli
