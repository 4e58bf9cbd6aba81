// The entry point: opens this process's console (terminal or byte streams),
// runs one dialogue, and ends with its exit status once the terminal has been
// given back.
#include <cstring>
#include <string>

#include "calc/calculator.h"
#include "platform/process_console.h"

int main() {
  using namespace kelvo;
  platform::ensure_standard_descriptors();
  const StartSettings settings = read_start_settings();
  auto console = platform::open_process_console();
  platform::Display& display = console->display();
  RunOutcome outcome;
  try {
    outcome = run_calculator(display, console->keyboard(), settings);
  } catch (const platform::OutputClosed&) {
    outcome = {1, {}};
  }
  // Output lost at any point, the last write at close-down included, fails
  // the run; close_down is safe to repeat.
  display.close_down();
  if (const int error = display.output_error(); error != 0) {
    outcome = {1, std::string("kelvo: cannot write the output: ") + std::strerror(error)};
  }
  if (!outcome.diagnostic.empty()) console->write_diagnostic(outcome.diagnostic);
  console.reset();
  return outcome.exit_status;
}
