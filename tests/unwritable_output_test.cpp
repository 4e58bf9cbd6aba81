// The built program's output into a full disk and into a reader that goes
// away, through the POSIX shell's pipes, FIFOs and /dev/full.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "program_runner.h"

namespace {

using kelvo::testing_support::read_file;

std::string kelvo_command() { return std::string(KELVO_EMULATOR) + " '" + KELVO_BINARY + "'"; }

std::string scratch(const char* what) {
  return (std::filesystem::temp_directory_path() / (std::string(what) + std::to_string(::getpid()))).string();
}

// Every way the program writes standard output, with its input where it
// reads one.
struct Writer {
  const char* what;
  std::string arguments;
  const char* input;  // typed answers for the dialogue, or empty
};

const Writer writers[] = {
    {"a sweep", "--sweep 1:1000:1000 -b 10", ""},
    {"a table", "--format table --sweep 1:1000:1000 -b 10", ""},
    {"the dialogue", "", "100\\n10\\n-170\\n"},
    {"the dialogue from options", "-f 100 -b 10 -n -170", ""},
    {"a chart on standard output", "--plot - -b 10", ""},
    {"the crossovers", "--crossover --receiver-nf 6", ""},
    {"--help", "--help", ""},
    {"--version", "--version", ""},
};

// Output that cannot be written for any cause but a reader that went away
// ends the run with status 1 and the reason.
TEST(CommandLine, FullDiskIsStatusOneWithItsLine) {
  const std::string err = scratch("kelvo_full_");
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    const std::string command = "printf '" + std::string(w.input) + "' | " + kelvo_command() + " " + w.arguments +
                                " > /dev/full 2> " + err;
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(read_file(err), "kelvo: cannot write the output: No space left on device\n");
  }
  std::filesystem::remove(err);
}

// A reader that went away ends every run as a filter ends then: by SIGPIPE,
// with nothing on standard error. The pipe is a FIFO whose one reader closes
// before the program starts, so the first write fails whatever the timing.
TEST(CommandLine, GoneReaderEndsQuietlyBySigpipe) {
  const std::string work = scratch("kelvo_gone_");
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    const std::string command = "mkfifo '" + work + ".fifo' && exec 3<>'" + work + ".fifo' 4>'" + work +
                                ".fifo' 3<&- && rm '" + work + ".fifo' && printf '" + w.input + "' | " +
                                kelvo_command() + " " + w.arguments + " >&4 4>&- 2>'" + work + ".err'" +
                                "; echo \\$? > '" + work + ".status'";
    std::system(("sh -c \"" + command + "\"").c_str());
    EXPECT_EQ(read_file(work + ".status"), std::to_string(128 + SIGPIPE) + "\n");
    EXPECT_EQ(read_file(work + ".err"), "");
    std::filesystem::remove(work + ".err");
    std::filesystem::remove(work + ".status");
  }
}

// A reader that leaves in the middle of a long sweep, with the workers
// running: the same quiet end, and `set -o pipefail` sees the signal.
TEST(CommandLine, ReaderLeavingMidSweepEndsQuietly) {
  const std::string err = scratch("kelvo_head_");
  const int closed = std::system(("bash -c \"set -o pipefail; " + kelvo_command() +
                                  " --sweep 1:1000:1000000 -b 10 | head -c 1 > /dev/null\" 2> " + err)
                                     .c_str());
  EXPECT_TRUE(WIFEXITED(closed) && WEXITSTATUS(closed) == 128 + SIGPIPE) << closed;
  EXPECT_EQ(read_file(err), "");
  std::filesystem::remove(err);
}

}  // namespace
