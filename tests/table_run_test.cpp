// The table format through the built program: what the command line asks for
// (the frequencies, the environments, the receiver's NF and S/N, the report)
// reaches the blocks, which are those the table format lays out for the
// same records computed here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/table_format.h"
#include "program_runner.h"
#include "tests/point_entries.h"

namespace kelvo {
namespace {

struct Case {
  std::vector<std::string> args;
  std::vector<Extended> frequencies_mhz;
  std::optional<Written> noise_dbw_hz;
  std::optional<sweep::Receiver> receiver;
  sweep::EnvironmentSet environments = sweep::all_environments;
};

std::string expected_blocks(const Case& c) {
  const machine::Layout layout{.format = machine::Format::table,
                               .with_report = c.noise_dbw_hz.has_value(),
                               .with_receiver = c.receiver.has_value(),
                               .environments = c.environments,
                               .receiver = c.receiver.value_or(sweep::Receiver{})};
  CalculatorRun run = open_computing_run({});
  std::string text;
  for (const Extended frequency : c.frequencies_mhz)
    machine::append_record(text, layout,
                           sweep::point_record(compute_point(run, entries(frequency, 10, c.noise_dbw_hz)), c.receiver));
  return text;
}

TEST(TableRun, BlocksForWhatTheCommandLineAsks) {
  const Case cases[] = {
      {{"--format", "table", "-f", "14.2", "-b", "10", "-n", "-160", "--receiver-nf", "6", "--snr", "12"},
       {typed("14.2")},
       -160,
       sweep::Receiver{.noise_figure_db = 6, .snr_db = 12}},
      // A noise figure of -0 dB is the receiver of 0 dB.
      {{"--format=table", "--sweep", "1:1000:2", "-b", "10", "--environment", "galactic,rural", "--receiver-nf",
        "-0"},
       {1_ext, 1000_ext},
       std::nullopt,
       sweep::Receiver{.noise_figure_db = 0, .snr_db = default_snr_db},
       {false, false, true, false, true}},
  };
  for (const Case& c : cases) {
    const testing_support::ProgramOutcome outcome = testing_support::run_program_with_input(c.args, "");
    EXPECT_EQ(outcome.status, 0) << c.args[1];
    EXPECT_EQ(outcome.error, "") << c.args[1];
    EXPECT_EQ(outcome.output, expected_blocks(c)) << c.args[1];
  }
}

}  // namespace
}  // namespace kelvo
