// Starting the built program through the POSIX shell.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace kelvo::testing_support {

// Arguments reach the program as the bytes given.
inline constexpr bool arguments_pass_any_byte = true;

inline int process_id() { return static_cast<int>(::getpid()); }

// The command line that starts binary (through the emulator, when it is
// cross-compiled) with args, standard input from input_file and standard
// error into error_file.
inline std::string program_command(const std::string& emulator, const std::string& binary,
                                   const std::vector<std::string>& args, const std::string& input_file,
                                   const std::string& error_file) {
  std::string command = emulator + " '" + binary + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  return command + " < '" + input_file + "' 2> '" + error_file + "'";
}

// Runs a command line; what it wrote on standard output, and its exit status
// (-1 when it did not exit).
inline int run_command(const std::string& command, std::string& output) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  const int raw = ::pclose(pipe);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace kelvo::testing_support
