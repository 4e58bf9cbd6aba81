// Starting the built program through the POSIX shell.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/read_file.h"

namespace kelvo::testing_support {

// Arguments reach the program as the bytes given.
inline constexpr bool arguments_pass_any_byte = true;

inline int process_id() { return static_cast<int>(::getpid()); }

// Runs binary (through the emulator, when it is cross-compiled) with args,
// standard input from input_file and the variables added to its environment;
// what it wrote on standard output and standard error, and its exit status
// (-1 when it did not exit). The variables go through env(1): the shell takes
// no assignment to a name that starts with a digit.
inline int run_program(const std::string& emulator, const std::string& binary, const std::vector<std::string>& args,
                       const std::string& input_file, const std::vector<std::pair<std::string, std::string>>& variables,
                       std::string& output, std::string& error) {
  const std::filesystem::path error_file =
      std::filesystem::temp_directory_path() / ("kelvo_err_" + std::to_string(process_id()));
  std::string command;
  if (!variables.empty()) {
    command = "env";
    for (const auto& [name, value] : variables) command += " '" + name + '=' + value + "'";
    command += ' ';
  }
  command += emulator + " '" + binary + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " < '" + input_file + "' 2> '" + error_file.string() + "'";

  int status = -1;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  error = read_file(error_file);
  std::filesystem::remove(error_file);
  return status;
}

}  // namespace kelvo::testing_support
