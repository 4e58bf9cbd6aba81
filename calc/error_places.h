// What stopped a run, in plain words, for the line on standard error that
// accompanies the screen's error report: one table of the calculator's
// places, every place that can raise, with what its statement needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/run_error.h"

namespace kelvo {

// The words for a place, or an empty view for a place the calculator has not.
std::string_view place_description(std::uint32_t place);

// "error 5 at 2186: the frequency must be above 0 MHz"; a place the table
// lacks, or none, leaves the words out.
std::string describe_run_error(const RunError& error);

}  // namespace kelvo
