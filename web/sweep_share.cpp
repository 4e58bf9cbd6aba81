// The page's second way into the program, beside main: one share of a
// machine-format sweep (cli::SweepShare), so that the page's workers each
// compute a share of a long sweep and the page joins their outputs in order
// (web/kelvo-page.js). The native program has no use for it: its sweep's
// threads share one process.
#include <emscripten.h>

#include <string>
#include <vector>

#include "cli/program.h"
#include "platform/program_arguments.h"
#include "platform/terminal.h"

// As main, with the share: part (0 .. parts - 1) of parts.
extern "C" EMSCRIPTEN_KEEPALIVE int kelvo_sweep_share(int argc, char* argv[], int part, int parts) {
  std::vector<std::string> arguments = kelvo::platform::program_arguments(argc, argv);
  std::vector<char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const kelvo::cli::ProgramResult result = kelvo::cli::run_program(
      static_cast<int>(arguments.size()), pointers.data(), {.part = part, .parts = parts < 1 ? 1 : parts});
  if (result.interrupted) kelvo::platform::end_by_interrupt();
  if (result.reader_gone) kelvo::platform::end_by_broken_pipe();
  return result.exit_status;
}
