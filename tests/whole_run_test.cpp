// Whole runs of the built program through pipes: each fixture is the typed
// lines (NAME.in), the expected output byte for byte (NAME.out) and, when the
// run must fail, its exit status (NAME.status).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"

namespace {

namespace fs = std::filesystem;
using kelvo::testing_support::read_file;

std::vector<std::string> fixture_names() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(KELVO_FIXTURES))
    if (entry.path().extension() == ".in") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class WholeRun : public testing::TestWithParam<std::string> {};

TEST_P(WholeRun, MatchesFixture) {
  const fs::path base = fs::path(KELVO_FIXTURES) / GetParam();
  const auto outcome = kelvo::testing_support::run_program_with_file({}, base.string() + ".in");
  EXPECT_EQ(outcome.output, read_file(base.string() + ".out"));
  const fs::path status_file = base.string() + ".status";
  const int expected_status = fs::exists(status_file) ? std::stoi(read_file(status_file)) : 0;
  EXPECT_EQ(outcome.status, expected_status);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, WholeRun, testing::ValuesIn(fixture_names()),
                         [](const testing::TestParamInfo<std::string>& param_info) { return param_info.param; });

}  // namespace
