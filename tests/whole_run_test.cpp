// Whole runs of the built program through pipes: each fixture is the typed
// lines (NAME.in), the expected output byte for byte (NAME.out) and, when the
// run must fail, its exit status (NAME.status).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they lie on disk, which the byte-for-byte comparison needs. A
// file that cannot be opened reads as empty text.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Outcome {
  std::string output;
  // -1 marks a run without an exit status: the pipe did not open, or a signal ended the program.
  // Real exit statuses are not negative.
  int status = -1;
};

Outcome run_with_input(const fs::path& input) {
  // The emulator stands outside the quotes so that the shell splits it into a command and
  // arguments, or drops it when empty.
  const std::string command = std::string(KELVO_EMULATOR) + " '" + KELVO_BINARY + "' < '" + input.string() + "'";
  Outcome outcome;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return outcome;
  char buffer[4096];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) outcome.output.append(buffer, n);
  const int raw = pclose(pipe);
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

std::vector<std::string> fixture_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(KELVO_FIXTURES))
    if (entry.path().extension() == ".in") names.push_back(entry.path().stem().string());
  // Directory order is unspecified; sorting keeps the test order stable.
  std::sort(names.begin(), names.end());
  return names;
}

class WholeRun : public testing::TestWithParam<std::string> {};

TEST_P(WholeRun, MatchesFixture) {
  const fs::path base = fs::path(KELVO_FIXTURES) / GetParam();
  const Outcome outcome = run_with_input(base.string() + ".in");
  EXPECT_EQ(outcome.output, read_file(base.string() + ".out"));
  const fs::path status_file = base.string() + ".status";
  const int expected_status = fs::exists(status_file) ? std::stoi(read_file(status_file)) : 0;
  EXPECT_EQ(outcome.status, expected_status);
}

// Each fixture's stem becomes its test name, which GoogleTest limits to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, WholeRun, testing::ValuesIn(fixture_names()),
                         [](const testing::TestParamInfo<std::string>& param_info) { return param_info.param; });

}  // namespace
