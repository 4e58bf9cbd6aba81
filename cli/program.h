// The whole program behind main: the command line, then the dialogue on this
// process's console, a machine-format run on standard output or a chart
// written to a file, and the exit status. Standard output carries nothing but
// the run's own output; every failure adds one line on standard error
// (console/diagnostic.h forms it and names the statuses).
#pragma once

#include <cstdint>
#include <string>

#include "cli/run_request.h"
#include "console/diagnostic.h"

namespace kelvo::cli {

struct ProgramResult {
  int exit_status = success_status;
  bool interrupted = false;  // a user break: main ends the process by SIGINT
  bool reader_gone = false;  // the output's reader went away: main ends as by SIGPIPE
};

// A write to standard output that failed with this errno: its line on
// standard error and status 1, or, where the reader has gone, no line and
// the quiet end.
ProgramResult output_failed(int error_number);

// One of parts even shares of a machine-format sweep, in the order of its
// points: part 0 holds the header and the first points, each later part the
// points after the one before it, so that the parts' standard outputs,
// joined in order up to the first that failed, are the whole run's. A
// share's points are the very points the whole sweep computes. Of any other
// run (a screen run, a chart, the crossovers) part 0 is the whole run and
// the others are empty.
struct SweepShare {
  std::int64_t part = 0;
  std::int64_t parts = 1;
};

// Returns once the console is given back.
ProgramResult run_program(int argc, char* const argv[], SweepShare share = {});

// The runs, for a request that parsed without a usage error.
ProgramResult run_screen(const RunRequest& request);
ProgramResult run_machine(const RunRequest& request, SweepShare share = {});
ProgramResult run_plot(const RunRequest& request);
ProgramResult run_crossover(const RunRequest& request);

}  // namespace kelvo::cli
