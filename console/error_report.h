// The one-line report of a run-time error: "Error", the number, and where the
// error surfaced, on a fresh line below the print position, with no line end
// after it.
#pragma once

#include "console/print_stream.h"
#include "runtime/run_error.h"

namespace kelvo {

void write_error_report(PrintStream& stream, const RunError& error);

}  // namespace kelvo
