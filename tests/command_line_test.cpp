// The built program's command line: options and their errors, the screen run
// with answers given in advance, and what reaches standard output, standard
// error and the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/run_request.h"
#include "program_runner.h"

namespace {

using kelvo::testing_support::read_file;
using Outcome = kelvo::testing_support::ProgramOutcome;

Outcome run_kelvo(const std::vector<std::string>& args, const std::string& input = "") {
  return kelvo::testing_support::run_program_with_input(args, input);
}

std::string fixture(const std::string& name) {
  return read_file(std::filesystem::path(KELVO_FIXTURES) / name);
}

// Every usage error: one line naming the option and its value with a hint,
// nothing on standard output, status 2.
TEST(CommandLine, UsageErrorsWriteOneLineAndExitTwo) {
  struct Row {
    std::vector<std::string> args;
    std::string line;
  };
  const std::string hint = " (try 'kelvo --help')\n";
  const Row rows[] = {
      {{"-f", "abc"}, "kelvo: invalid value 'abc' for -f: not a number"},
      {{"--frequency=1,5"}, "kelvo: invalid value '1,5' for --frequency: not a number"},
      {{"--bandwidth", "10k"}, "kelvo: invalid value '10k' for --bandwidth: not a number"},
      {{"-n", ""}, "kelvo: invalid value '' for -n: not a number"},
      {{"-f", " 100"}, "kelvo: invalid value ' 100' for -f: not a number"},
      {{"-f"}, "kelvo: option '-f' needs a value"},
      {{"--noise"}, "kelvo: option '--noise' needs a value"},
      {{"-x"}, "kelvo: unknown option '-x'"},
      {{"--frequence=3"}, "kelvo: unknown option '--frequence'"},
      {{"--version=2"}, "kelvo: option '--version' takes no value"},
      {{"--", "-f", "100"}, "kelvo: unexpected argument '-f'"},
      {{"--format=xml"}, "kelvo: invalid value 'xml' for --format: expected screen, csv, tsv or json"},
      {{"--sweep", "0:10:3"}, "kelvo: invalid value '0:10:3' for --sweep: FROM and TO must be above 0 MHz"},
      {{"--sweep", "1:-10:3"}, "kelvo: invalid value '1:-10:3' for --sweep: FROM and TO must be above 0 MHz"},
      {{"--sweep", "1:10:1"},
       "kelvo: invalid value '1:10:1' for --sweep: POINTS must be a whole number from 2 to 10000000"},
      {{"--sweep", "1:10:1e7.5"},
       "kelvo: invalid value '1:10:1e7.5' for --sweep: FROM, TO and POINTS must be numbers"},
      {{"--sweep", "1:10:10000001"},
       "kelvo: invalid value '1:10:10000001' for --sweep: POINTS must be a whole number from 2 to 10000000"},
      {{"--sweep", "1:10:2.5"},
       "kelvo: invalid value '1:10:2.5' for --sweep: POINTS must be a whole number from 2 to 10000000"},
      {{"--sweep", "1:10"}, "kelvo: invalid value '1:10' for --sweep: expected FROM:TO:POINTS"},
      {{"--format", "csv", "-b", "10"}, "kelvo: a machine format needs --frequency or --sweep"},
      {{"--format", "json", "-f", "100"}, "kelvo: a machine format needs --bandwidth"},
      {{"--sweep", "1:10:3", "-f", "5", "-b", "10"}, "kelvo: --sweep and --frequency exclude each other"},
      {{"--sweep", "1:10:3", "-b", "10", "--format", "screen"},
       "kelvo: --sweep needs a machine format (csv, tsv or json)"},
      {{"--receiver-nf", "-0.5"},
       "kelvo: invalid value '-0.5' for --receiver-nf: the noise figure must be 0 dB or more"},
      {{"--receiver-nf=6dB"}, "kelvo: invalid value '6dB' for --receiver-nf: not a number"},
      {{"--snr", "ten"}, "kelvo: invalid value 'ten' for --snr: not a number"},
      {{"--plot="}, "kelvo: invalid value '' for --plot: expected a file name"},
      {{"--plot"}, "kelvo: option '--plot' needs a value"},
      {{"-f", "100", "-b", "10", "--receiver-nf", "6"}, "kelvo: --receiver-nf needs a machine format or --plot"},
      {{"--format", "csv", "-f", "100", "-b", "10", "--snr", "3"}, "kelvo: --snr needs --receiver-nf"},
      {{"--plot", "x.svg", "-n", "-170"}, "kelvo: --plot needs --bandwidth"},
      {{"--plot", "x.svg", "-b", "10", "-f", "100"}, "kelvo: --plot and --frequency exclude each other"},
      {{"--plot", "x.svg", "-b", "10", "--format", "csv"}, "kelvo: --plot and --format exclude each other"},
      {{"--plot", "x.svg", "-b", "10", "--receiver-nf", "6", "--snr", "3"}, "kelvo: --snr does not go with --plot"},
      {{"--plot", "x.svg", "-b", "10", "--sweep", "1:10:100001"},
       "kelvo: invalid value '1:10:100001' for --sweep: a chart takes at most 100000 POINTS"},
      {{"--plot", "x.svg", "-b", "10", "--sweep", "100:100.000001:3"},
       "kelvo: invalid value '100:100.000001:3' for --sweep: a chart needs FROM and TO apart"},
  };
  for (const Row& row : rows) {
    const Outcome outcome = run_kelvo(row.args, "100\n10\n-170\n");
    const std::string what = row.args.empty() ? "" : row.args[0];
    EXPECT_EQ(outcome.status, 2) << what;
    EXPECT_EQ(outcome.output, "") << what;
    EXPECT_EQ(outcome.error, row.line + hint) << what;
  }
  EXPECT_FALSE(std::filesystem::exists("x.svg"));  // refused before anything ran
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  for (const char* option : {"-h", "--help"}) {
    const Outcome outcome = run_kelvo({option, "-f", "abc"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output.rfind("Usage: kelvo [OPTION]...\n", 0), 0u) << outcome.output;
    EXPECT_NE(outcome.output.find("README"), std::string::npos);
    EXPECT_EQ(outcome.error, "");
  }
  for (const char* option : {"-V", "--version"}) {
    const Outcome outcome = run_kelvo({option});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output.rfind("kelvo 1.0\narithmetic: ", 0), 0u) << outcome.output;
    EXPECT_EQ(std::count(outcome.output.begin(), outcome.output.end(), '\n'), 2);
  }
}

// The answers given as options are typed into the dialogue: the screen is
// byte for byte what the same lines piped in give, whatever the option form.
TEST(CommandLine, GivenAnswersRunTheDialogueAsIfTyped) {
  const std::string worked = fixture("worked_example.out");
  const std::vector<std::vector<std::string>> forms = {
      {"-f", "100", "-b", "10", "-n", "-170"},
      {"--frequency=100", "--bandwidth", "10", "--noise=-170", "--"},
      {"-f100", "-b10", "-n-170", "--format", "screen"},
  };
  for (const auto& args : forms) {
    const Outcome outcome = run_kelvo(args);
    EXPECT_EQ(outcome.output, worked) << args[0];
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.error, "");
  }
  // An answer not given is asked for and read as usual.
  EXPECT_EQ(run_kelvo({"-b", "10"}, "100\n-170\n").output, worked);
  EXPECT_EQ(run_kelvo({"-n", "-170"}, "100\n10\n").output, worked);
}

// An error report keeps its screen text; standard error, not the screen's
// terminal here, gets the plain line.
TEST(CommandLine, ErrorRowsKeepTheScreenAndAddOneLine) {
  const Outcome outcome = run_kelvo({"-f", "0", "-b", "10"});
  EXPECT_EQ(outcome.output, fixture("frequency_zero.out"));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.error, "kelvo: error 5 at 2186: the frequency must be above 0 MHz\n");

  const Outcome piped = run_kelvo({}, fixture("frequency_1e39.in"));
  EXPECT_EQ(piped.output, fixture("frequency_1e39.out"));
  EXPECT_EQ(piped.error, "kelvo: error 6 at 1074: the frequency is too large\n");
}

TEST(CommandLine, InputEndingBeforeAnEntryIsStatusOne) {
  const Outcome outcome = run_kelvo({"-f", "100"}, "");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.error, "kelvo: input ended before an answer to \"ENTER BANDWIDTH (KHZ)\"\n");
}

// In-process: what the record holds for the option forms.
TEST(CommandLine, ParsesIntoTheRequest) {
  char program[] = "kelvo";
  char sweep[] = "--sweep=&H10:1D3:5";
  char bandwidth[] = "-b";
  char bandwidth_value[] = "2.5";
  char* argv[] = {program, sweep, bandwidth, bandwidth_value, nullptr};
  for (int pass = 0; pass < 2; ++pass) {  // a second parse starts afresh
    const kelvo::cli::ParsedCommandLine parsed = kelvo::cli::parse_command_line(4, argv);
    ASSERT_EQ(parsed.usage_error, "");
    const kelvo::cli::RunRequest& r = parsed.request;
    EXPECT_EQ(r.format, kelvo::cli::OutputFormat::csv);  // a sweep implies csv
    ASSERT_TRUE(r.sweep && r.bandwidth);
    EXPECT_EQ(r.sweep->from_mhz, 16);
    EXPECT_EQ(r.sweep->to_mhz, 1000);
    EXPECT_EQ(r.sweep->points, 5);
    EXPECT_EQ(r.bandwidth->value, 2.5L);
    EXPECT_EQ(r.bandwidth->text, "2.5");
    EXPECT_FALSE(r.frequency || r.noise || r.receiver_nf_db || r.snr_db || r.plot_file);
  }

  char receiver[] = "--receiver-nf=&H6";
  char snr[] = "--snr";
  char snr_value[] = "-3";
  char format[] = "--format=json";
  char frequency[] = "-f1";
  char* receiver_argv[] = {program, receiver, snr, snr_value, format, frequency, bandwidth, bandwidth_value,
                           nullptr};
  const kelvo::cli::ParsedCommandLine with_receiver = kelvo::cli::parse_command_line(8, receiver_argv);
  ASSERT_EQ(with_receiver.usage_error, "");
  ASSERT_TRUE(with_receiver.request.receiver_nf_db && with_receiver.request.snr_db);
  EXPECT_EQ(with_receiver.request.receiver_nf_db->value, 6);
  EXPECT_EQ(with_receiver.request.snr_db->value, -3);

  char plot[] = "--plot";
  char plot_file[] = "-.svg";  // a value, though it starts with a dash
  char* plot_argv[] = {program, plot, plot_file, sweep, bandwidth, bandwidth_value, nullptr};
  const kelvo::cli::ParsedCommandLine plotted = kelvo::cli::parse_command_line(6, plot_argv);
  ASSERT_EQ(plotted.usage_error, "");
  EXPECT_EQ(plotted.request.plot_file, "-.svg");
  EXPECT_EQ(plotted.request.format, kelvo::cli::OutputFormat::screen);  // no rows: no machine format
  ASSERT_TRUE(plotted.request.sweep);
  EXPECT_EQ(plotted.request.sweep->points, 5);
}

}  // namespace
