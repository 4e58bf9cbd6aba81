// The crossover records: one per chosen environment, its key, the frequency
// where its median noise factor meets the system's own noise, and whether
// that is the step at 200 MHz. In CSV and TSV with a header row, in JSON Lines
// as objects, and in the table as a block to read; a crossing that does not
// exist is an empty field, null, or "none".
#pragma once

#include <string>

#include "machine/machine_format.h"
#include "sweep/crossover.h"

namespace kelvo::machine {

// level_db: the system's own noise above kT0 that the records are for (the
// table's heading names it).
void append_crossover_header(std::string& out, Format format, double level_db);
void append_crossover_record(std::string& out, Format format, std::size_t environment,
                             const sweep::Crossover& crossover);

}  // namespace kelvo::machine
