// Runs the built program as a shell would: arguments, a file or text on
// standard input, and what comes out on standard output, standard error and
// as the exit status.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/read_file.h"
// The system's part: how the program is started (tests/support/SYSTEM).
#include "program_launch.h"

namespace kelvo::testing_support {

struct ProgramOutcome {
  std::string output;
  std::string error;
  int status = -1;  // the exit status; -1 when the program did not exit
};

// Environment variables set for one run, on top of the test's own.
using Variables = std::vector<std::pair<std::string, std::string>>;

// Standard input comes from input_file.
inline ProgramOutcome run_program_with_file(const std::vector<std::string>& args,
                                            const std::filesystem::path& input_file,
                                            const Variables& variables = {}) {
  ProgramOutcome outcome;
  // KELVO_EMULATOR is empty unless the program was cross-compiled.
  outcome.status = run_program(KELVO_EMULATOR, KELVO_BINARY, args, input_file.string(), variables, outcome.output,
                               outcome.error);
  return outcome;
}

inline ProgramOutcome run_program_with_input(const std::vector<std::string>& args, const std::string& input,
                                             const Variables& variables = {}) {
  const std::filesystem::path in =
      std::filesystem::temp_directory_path() / ("kelvo_in_" + std::to_string(process_id()));
  std::ofstream(in, std::ios::binary) << input;
  ProgramOutcome outcome = run_program_with_file(args, in, variables);
  std::filesystem::remove(in);
  return outcome;
}

}  // namespace kelvo::testing_support
