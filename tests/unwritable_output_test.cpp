// The built program's output into a full disk and into a reader that goes
// away, through the POSIX shell's pipes, FIFOs and /dev/full.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "program_runner.h"

namespace {

using kelvo::testing_support::read_file;

// Output that cannot be written ends a machine run with status 1 and the
// reason; a reader that goes away is one such output.
TEST(CommandLine, UnwritableOutputIsStatusOne) {
  const std::string kelvo = std::string(KELVO_EMULATOR) + " '" + KELVO_BINARY + "'";
  const std::string err = (std::filesystem::temp_directory_path() /
                           ("kelvo_full_" + std::to_string(::getpid()))).string();
  const int full = std::system((kelvo + " --format csv -f 100 -b 10 > /dev/full 2> " + err).c_str());
  EXPECT_TRUE(WIFEXITED(full) && WEXITSTATUS(full) == 1) << full;
  EXPECT_EQ(read_file(err), "kelvo: cannot write the output: No space left on device\n");
  const int closed = std::system(
      ("bash -c \"set -o pipefail; " + kelvo + " --sweep 1:1000:1000000 -b 10 | head -c 1 > /dev/null\" 2> " + err)
          .c_str());
  EXPECT_TRUE(WIFEXITED(closed) && WEXITSTATUS(closed) == 1) << closed;
  EXPECT_EQ(read_file(err), "kelvo: cannot write the output: Broken pipe\n");
  std::filesystem::remove(err);
}

// --help and --version into a reader that is gone: status 1 and one line,
// as every run mode reports it, not a death by SIGPIPE. The pipe is a FIFO
// whose one reader closes before the program starts, so the first write
// fails whatever the timing.
TEST(CommandLine, HelpIntoAClosedPipeIsStatusOne) {
  const std::string kelvo = std::string(KELVO_EMULATOR) + " '" + KELVO_BINARY + "'";
  const std::string work = (std::filesystem::temp_directory_path() / ("kelvo_gone_" + std::to_string(::getpid()))).string();
  for (const char* option : {"--help", "--version"}) {
    const std::string command = "mkfifo '" + work + ".fifo' && exec 3<>'" + work + ".fifo' 4>'" + work +
                                ".fifo' 3<&- && rm '" + work + ".fifo' && exec " + kelvo + " " + option +
                                " >&4 4>&- 2>'" + work + ".err'";
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << option << " " << status;
    EXPECT_EQ(read_file(work + ".err"), "kelvo: cannot write the output: Broken pipe\n") << option;
    std::filesystem::remove(work + ".err");
  }
}

}  // namespace
