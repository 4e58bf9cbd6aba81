// The built program's machine output into a full disk and into a reader that
// goes away, through the POSIX shell's pipes and /dev/full.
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

}  // namespace
