// The entry point: opens this process's console (terminal or byte streams),
// runs one dialogue, and ends with its exit status once the terminal has been
// given back.
#include "calc/calculator.h"
#include "platform/process_console.h"

int main() {
  using namespace kelvo;
  const StartSettings settings = read_start_settings();
  auto console = platform::open_process_console();
  RunOutcome outcome;
  try {
    outcome = run_calculator(console->display(), console->keyboard(), settings);
  } catch (const platform::OutputClosed&) {
    // Nobody is reading any more: end as a failed run, terminal restored.
    outcome = {1, {}};
  }
  if (!outcome.diagnostic.empty()) console->write_diagnostic(outcome.diagnostic);
  console.reset();
  return outcome.exit_status;
}
