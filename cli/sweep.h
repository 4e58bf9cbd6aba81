// A request's frequencies and entries as the sweep takes them: the same for
// the machine formats and the chart; and the layout of its rows.
#pragma once

#include "cli/run_request.h"
#include "machine/machine_format.h"
#include "sweep/point_record.h"

namespace kelvo::cli {

// The request's sweep, or its one frequency as a range of one point.
sweep::Range sweep_range(const RunRequest& request);

// The request's bandwidth (which it has), noise density and receiver.
sweep::Entries sweep_entries(const RunRequest& request);

// The rows' format (the table or a machine format), their columns and
// environments, for a request that writes rows.
machine::Layout machine_layout(const RunRequest& request);

}  // namespace kelvo::cli
