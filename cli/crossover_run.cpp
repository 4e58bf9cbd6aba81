// The crossover run: one record per chosen environment, written whole in one
// go; like the rows, into an output whose reader went away it ends quietly.
#include <string>

#include "cli/program.h"
#include "cli/sweep.h"
#include "machine/crossover_format.h"
#include "platform/descriptor_write.h"
#include "platform/terminal.h"
#include "runtime/arithmetic.h"
#include "sweep/crossover.h"
#include "sweep/environments.h"

namespace kelvo::cli {

ProgramResult run_crossover(const RunRequest& request) {
  const machine::Layout layout = machine_layout(request);
  const std::optional<dd::DoubleDouble> level =
      system_own_noise_db(layout.receiver.noise_figure_db, layout.losses);
  std::string out;
  machine::append_crossover_header(out, layout.format, level ? dd::rounded_sum({level->hi, level->lo}) : 0);
  for (std::size_t e = 0; e < sweep::environments.size(); ++e)
    if (layout.environments[e])
      machine::append_crossover_record(out, layout.format, e, sweep::crossover(static_cast<int>(e) + 1, level));
  platform::ignore_broken_pipe();
  if (const int error = platform::write_fully(platform::standard_output, out); error != 0) return output_failed(error);
  return {success_status, false};
}

}  // namespace kelvo::cli
