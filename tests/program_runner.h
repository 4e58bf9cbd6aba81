// Runs the built program as a shell would: arguments, a file or text on
// standard input, and what comes out on standard output, standard error and
// as the exit status.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/read_file.h"

namespace kelvo::testing_support {

struct ProgramOutcome {
  std::string output;
  std::string error;
  int status = -1;  // the exit status; -1 when the program did not exit
};

// Standard input comes from input_file.
inline ProgramOutcome run_program_with_file(const std::vector<std::string>& args,
                                            const std::filesystem::path& input_file) {
  const std::filesystem::path err =
      std::filesystem::temp_directory_path() / ("kelvo_err_" + std::to_string(::getpid()));
  // KELVO_EMULATOR is empty unless the program was cross-compiled.
  std::string command = std::string(KELVO_EMULATOR) + " '" + KELVO_BINARY + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " < '" + input_file.string() + "' 2> '" + err.string() + "'";
  ProgramOutcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
  const int raw = pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.error = read_file(err);
  std::filesystem::remove(err);
  return outcome;
}

inline ProgramOutcome run_program_with_input(const std::vector<std::string>& args,
                                             const std::string& input) {
  const std::filesystem::path in =
      std::filesystem::temp_directory_path() / ("kelvo_in_" + std::to_string(::getpid()));
  std::ofstream(in, std::ios::binary) << input;
  ProgramOutcome outcome = run_program_with_file(args, in);
  std::filesystem::remove(in);
  return outcome;
}

}  // namespace kelvo::testing_support
