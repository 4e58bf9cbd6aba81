// Starting the built program through cmd.exe. The test program itself runs
// under the emulator, when there is one, so the program it starts is a
// native child of it and the emulator is not named.
#pragma once

#include <process.h>
#include <stdio.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kelvo::testing_support {

// Arguments go through cmd and the Unicode command line: a line break or a byte that is not
// UTF-8 cannot reach the program as given.
inline constexpr bool arguments_pass_any_byte = false;

inline int process_id() { return ::_getpid(); }

inline std::string program_command(const std::string&, const std::string& binary,
                                   const std::vector<std::string>& args, const std::string& input_file,
                                   const std::string& error_file) {
  auto quoted = [](const std::string& word) { return '"' + word + '"'; };
  std::string command = quoted(std::filesystem::path(binary).make_preferred().string());
  for (const std::string& arg : args) command += ' ' + quoted(arg);
  return command + " < " + quoted(input_file) + " 2> " + quoted(error_file);
}

// cmd /c drops the first and the last quote of a line that starts with one:
// the whole line goes in one more pair.
inline int run_command(const std::string& command, std::string& output) {
  FILE* pipe = ::_popen(('"' + command + '"').c_str(), "rb");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  return ::_pclose(pipe);
}

}  // namespace kelvo::testing_support
