// The entry point: the whole program runs in run_program, which gives the
// console back before it returns; an interrupted run then ends the process
// by SIGINT itself, so that the shell sees the interrupt.
#include "cli/program.h"
#include "platform/process_console.h"
#include "platform/terminal.h"

int main(int argc, char* argv[]) {
  // Before anything else is opened, so that no file or pipe of ours can take
  // the place of a closed standard stream.
  kelvo::platform::ensure_standard_descriptors();
  const kelvo::cli::ProgramResult result = kelvo::cli::run_program(argc, argv);
  if (result.interrupted) kelvo::platform::end_by_interrupt();
  return result.exit_status;
}
