// The entry point: the whole program runs in run_program, which gives the
// console back before it returns; an interrupted run then ends the process
// by SIGINT itself, so that the shell sees the interrupt.
#include <csignal>
#include <cstdlib>

#include "cli/program.h"

namespace {

// Stands in for the terminal layer's end by interrupt: the default
// disposition, the signal raised, 128 + SIGINT should it return.
[[noreturn]] void end_by_interrupt() {
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
  std::_Exit(128 + SIGINT);
}

}  // namespace

int main(int argc, char* argv[]) {
  const kelvo::cli::ProgramResult result = kelvo::cli::run_program(argc, argv);
  if (result.interrupted) end_by_interrupt();
  return result.exit_status;
}
