// The entry point: the whole program runs in run_program, which gives the
// console back before it returns; an interrupted run then ends the process
// as the system's programs end after a user break (by SIGINT on POSIX), so
// that the shell sees the interrupt, and a run whose output lost its reader
// ends as a filter does then (by SIGPIPE on POSIX).
#include <string>
#include <vector>

#include "cli/program.h"
#include "platform/process_console.h"
#include "platform/program_arguments.h"
#include "platform/terminal.h"

int main(int argc, char* argv[]) {
  // Before anything else is opened, so that no file or pipe of ours can take
  // the place of a closed standard stream.
  kelvo::platform::ensure_standard_descriptors();
  kelvo::platform::ignore_file_size_signal();
  std::vector<std::string> arguments = kelvo::platform::program_arguments(argc, argv);
  std::vector<char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const kelvo::cli::ProgramResult result =
      kelvo::cli::run_program(static_cast<int>(arguments.size()), pointers.data());
  if (result.interrupted) kelvo::platform::end_by_interrupt();
  if (result.reader_gone) kelvo::platform::end_by_broken_pipe();
  return result.exit_status;
}
