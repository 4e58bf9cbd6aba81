// The built program's command line: options and their errors, the screen run
// with answers given in advance, and what reaches standard output, standard
// error and the exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/option_table.h"
#include "cli/run_request.h"
#include "sweep/environments.h"
#include "tests/host_long_double.h"
#include "program_runner.h"

namespace {

using kelvo::testing_support::read_file;
using Outcome = kelvo::testing_support::ProgramOutcome;

Outcome run_kelvo(const std::vector<std::string>& args, const std::string& input = "",
                  const kelvo::testing_support::Variables& variables = {}) {
  return kelvo::testing_support::run_program_with_input(args, input, variables);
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
  const std::string expected_names = "expected business, residential, rural, quiet-rural or galactic";
  const Row rows[] = {
      {{"-f", "abc"}, "kelvo: invalid value 'abc' for -f: not a number"},
      {{"--frequency=1,5"}, "kelvo: invalid value '1,5' for --frequency: use a decimal point, not a comma"},
      {{"-n", "\u2212170"},
       "kelvo: invalid value '\u2212170' for -n: '\u2212' (U+2212) is not a minus sign here; use the ASCII '-'"},
      {{"--sweep", "1:1000:1,5"},
       "kelvo: invalid value '1:1000:1,5' for --sweep: POINTS: use a decimal point, not a comma"},
      {{"--bandwidth", "10q"}, "kelvo: invalid value '10q' for --bandwidth: not a number"},
      {{"--bandwidth", "kHz"}, "kelvo: invalid value 'kHz' for --bandwidth: not a number"},
      {{"-f", "1GHz"}, "kelvo: a unit on --frequency or --bandwidth needs a machine format"},
      {{"--format", "csv", "-f", "1", "-b", "10", "--antenna-loss", "3"},
       "kelvo: --antenna-loss needs --receiver-nf or --max-degradation"},
      {{"--format", "csv", "-f", "1", "-b", "10", "--line-loss", "1", "--antenna-loss", "3"},
       "kelvo: --line-loss needs --receiver-nf or --max-degradation"},
      {{"--format", "csv", "-f", "1", "-b", "10", "--receiver-nf", "6", "--line-temperature", "-1"},
       "kelvo: invalid value '-1' for --line-temperature: the temperature must be from 0 to 1e300 K"},
      {{"--format", "csv", "-f", "1", "-b", "10", "--receiver-nf", "6", "--antenna-loss", "2e300"},
       "kelvo: invalid value '2e300' for --antenna-loss: the loss must be from 0 to 1e300 dB"},
      {{"--format", "csv", "-f", "1", "-b", "10", "--max-degradation", "0"},
       "kelvo: invalid value '0' for --max-degradation: the degradation must be above 0 and at most 1e300 dB"},
      {{"--format", "csv", "-f", "1", "-b", "10", "--max-degradation", "1e-400"},
       "kelvo: invalid value '1e-400' for --max-degradation: the degradation must be above 0 and at most 1e300 dB"},
      {{"--crossover"}, "kelvo: --crossover needs --receiver-nf"},
      {{"--crossover", "--receiver-nf", "6", "--sweep", "1:2:2"},
       "kelvo: --crossover writes one record per environment: it excludes --frequency, --sweep and --frequencies"},
      {{"--receiver-nf", "6", "--antenna-loss", "1"}, "kelvo: --receiver-nf needs a machine format or --plot"},
      {{"--frequencies", "-", "-f", "1"}, "kelvo: --frequencies and --frequency exclude each other"},
      {{"-n", ""}, "kelvo: invalid value '' for -n: not a number"},
      {{"-f", " 100"}, "kelvo: invalid value ' 100' for -f: not a number"},
      {{"-f"}, "kelvo: option '-f' needs a value"},
      {{"--noise"}, "kelvo: option '--noise' needs a value"},
      {{"-x"}, "kelvo: unknown option '-x'"},
      // The option refused is named, wherever getopt stopped.
      {{"--format=csv", "-Zb", "1"}, "kelvo: unknown option '-Z'"},
      {{"-b1", "-fZ"}, "kelvo: invalid value 'Z' for -f: not a number"},
      {{"--s=3"}, "kelvo: option '--s' is ambiguous; it may be '--sweep' or '--snr'"},
      {{"--vers=3"}, "kelvo: option '--version' takes no value"},
      // Input in a message is quoted and cut: one line, no escape sequence.
      {{"-f", "1\n2\033[2J\x9b\xff\\"}, "kelvo: invalid value '1\\n2\\033[2J\\x9B\\xFF\\\\' for -f: not a number"},
      {{"--frequence\t"}, "kelvo: unknown option '--frequence\\t'"},
      {{"-f", std::string(100, 'x')}, "kelvo: invalid value '" + std::string(64, 'x') + "...' for -f: not a number"},
      // No operands: the first ends the scan, before the options after it.
      {{"x", "-f", "abc"}, "kelvo: unexpected argument 'x': kelvo takes no operands"},
      {{"--frequence=3"}, "kelvo: unknown option '--frequence'"},
      {{"--version=2"}, "kelvo: option '--version' takes no value"},
      {{"--", "-f", "100"}, "kelvo: unexpected argument '-f': kelvo takes no operands"},
      {{"--format=xml"}, "kelvo: invalid value 'xml' for --format: expected screen, csv, tsv, json or table"},
      {{"--environment", "rural,"},
       "kelvo: invalid value 'rural,' for --environment: an empty name; expected business, residential, rural, "
       "quiet-rural or galactic"},
      {{"--environment=galactic", "-f", "100", "-b", "10"}, "kelvo: --environment needs a machine format or --plot"},
      // The unknown name is quoted as the whole value is.
      {{"--environment", "rural,\033[31mX", "-f", "1", "-b", "1", "--format", "csv"},
       "kelvo: invalid value 'rural,\\033[31mX' for --environment: unknown environment '\\033[31mX'; " +
           expected_names},
      {{"--environment", "a\nb", "-f", "1", "-b", "1", "--format", "csv"},
       "kelvo: invalid value 'a\\nb' for --environment: unknown environment 'a\\nb'; " + expected_names},
      {{"--environment", "rural,\xFF", "--plot", "-"},
       "kelvo: invalid value 'rural,\\xFF' for --environment: unknown environment '\\xFF'; " + expected_names},
      {{"--environment", "rural," + std::string(200, 'q'), "--plot", "-"},
       "kelvo: invalid value 'rural," + std::string(58, 'q') + "...' for --environment: unknown environment '" +
           std::string(64, 'q') + "...'; " + expected_names},
      {{"--sweep", "0:10:3"}, "kelvo: invalid value '0:10:3' for --sweep: FROM must be above 0 MHz"},
      {{"--sweep", "1:-10:3"}, "kelvo: invalid value '1:-10:3' for --sweep: TO must be above 0 MHz"},
      {{"--sweep", "1:10:1"},
       "kelvo: invalid value '1:10:1' for --sweep: POINTS must be a whole number from 2 to 10000000"},
      {{"--sweep", "1:10:1e7.5"},
       "kelvo: invalid value '1:10:1e7.5' for --sweep: POINTS must be a number"},
      {{"--sweep", "1:10:10000001"},
       "kelvo: invalid value '1:10:10000001' for --sweep: POINTS must be a whole number from 2 to 10000000"},
      {{"--sweep", "1:10:2.5"},
       "kelvo: invalid value '1:10:2.5' for --sweep: POINTS must be a whole number from 2 to 10000000"},
      {{"--sweep", "1:10"}, "kelvo: invalid value '1:10' for --sweep: expected FROM:TO:POINTS"},
      {{"--format", "csv", "-b", "10"}, "kelvo: a machine format needs --frequency, --sweep or --frequencies"},
      {{"--format", "json", "-f", "100"}, "kelvo: a machine format needs --bandwidth"},
      {{"--sweep", "1:10:3", "-f", "5", "-b", "10"}, "kelvo: --sweep and --frequency exclude each other"},
      {{"--sweep", "1:10:3", "-b", "10", "--format", "screen"},
       "kelvo: --sweep needs a machine format (csv, tsv, json or table)"},
      {{"--receiver-nf", "-0.5"},
       "kelvo: invalid value '-0.5' for --receiver-nf: the noise figure must be from 0 to 1e300 dB"},
      // Figures that cannot stay finite are refused, and nothing that the
      // failure line could not name reaches a run that never prompts.
      {{"--format=csv", "-f", "1", "-b", "1", "--receiver-nf", "1e301"},
       "kelvo: invalid value '1e301' for --receiver-nf: the noise figure must be from 0 to 1e300 dB"},
      {{"--format=csv", "-f", "1", "-b", "1", "--receiver-nf", "6", "--snr", "-1e301"},
       "kelvo: invalid value '-1e301' for --snr: the S/N must be from -1e300 to 1e300 dB"},
      {{"--format=csv", "-f", "1e400", "-b", "1"},
       "kelvo: invalid value '1e400' for -f: too large (the largest single-precision number is about 3.4e38)"},
      {{"--format=json", "-f", "1", "--bandwidth", "1e-50"},
       "kelvo: invalid value '1e-50' for --bandwidth: too small for a single-precision number (it would be stored "
       "as 0)"},
      {{"--plot", "-", "-b", "1e-50"},
       "kelvo: invalid value '1e-50' for -b: too small for a single-precision number (it would be stored as 0)"},
      {{"--sweep", "1e-46:1:3", "-b", "1"},
       "kelvo: invalid value '1e-46:1:3' for --sweep: FROM: too small for a single-precision number (it would be "
       "stored as 0)"},
      {{"--receiver-nf=6dB"}, "kelvo: invalid value '6dB' for --receiver-nf: not a number"},
      {{"--snr", "ten"}, "kelvo: invalid value 'ten' for --snr: not a number"},
      {{"--plot="}, "kelvo: invalid value '' for --plot: expected a file name"},
      {{"--plot"}, "kelvo: option '--plot' needs a value"},
      {{"--plot", "x.png"},
       "kelvo: invalid value 'x.png' for --plot: the chart is SVG: give a name ending in .svg, or - for standard "
       "output"},
      // ".svg" alone names no chart but a hidden file.
      {{"--plot", ".svg"},
       "kelvo: invalid value '.svg' for --plot: the file needs a name of its own before .svg, such as chart.svg"},
      {{"--plot", "svg"},
       "kelvo: invalid value 'svg' for --plot: the chart is SVG: give a name ending in .svg, or - for standard "
       "output"},
      {{"-f", "100", "-b", "10", "--receiver-nf", "6"}, "kelvo: --receiver-nf needs a machine format or --plot"},
      {{"--format", "csv", "-f", "100", "-b", "10", "--snr", "3"}, "kelvo: --snr needs --receiver-nf"},
      {{"--plot", "x.svg", "-b", "10", "-f", "100"}, "kelvo: --plot and --frequency exclude each other"},
      {{"--plot", "x.svg", "-b", "10", "--format", "csv"}, "kelvo: --plot and --format exclude each other"},
      {{"--plot", "x.svg", "-b", "10", "--receiver-nf", "6", "--snr", "3"}, "kelvo: --snr does not go with --plot"},
      {{"--plot", "x.svg", "-b", "10", "--sweep", "1:10:20001"},
       "kelvo: invalid value '1:10:20001' for --sweep: a chart takes at most 20000 POINTS"},
      {{"--plot", "x.svg", "-b", "10", "--sweep", "100:100.000001:3"},
       "kelvo: invalid value '100:100.000001:3' for --sweep: a chart needs FROM and TO apart"},
  };
  for (const char* left : {"x.svg", ".svg"}) std::filesystem::remove(left);  // left by an earlier failing run
  // A value with a line break or a byte that is not UTF-8 can only be given
  // where arguments are bytes.
  const auto passes = [](const std::vector<std::string>& args) {
    return kelvo::testing_support::arguments_pass_any_byte ||
           std::none_of(args.begin(), args.end(), [](const std::string& arg) {
             return std::any_of(arg.begin(), arg.end(), [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte >= 0x80 || (byte < 0x20 && byte != '\t');
             });
           });
  };
  for (const Row& row : rows) {
    if (!passes(row.args)) continue;
    const Outcome outcome = run_kelvo(row.args, "100\n10\n-170\n");
    const std::string what = row.args.empty() ? "" : row.args[0];
    EXPECT_EQ(outcome.status, 2) << what;
    EXPECT_EQ(outcome.output, "") << what;
    EXPECT_EQ(outcome.error, row.line + hint) << what;
  }
  // Refused before anything ran.
  EXPECT_FALSE(std::filesystem::exists("x.svg"));
  EXPECT_FALSE(std::filesystem::exists(".svg"));
}

// A value is refused for what is wrong with it, naming that alone: a number
// the entry syntax reads but cannot hold is too large or too small, as its
// neighbours just inside are; one end of a sweep is named without the other;
// a chart's name needs a name of its own before ".svg", in a folder too.
TEST(CommandLine, RefusalsNameWhatIsWrong) {
  struct Row {
    std::vector<std::string> args;
    std::string why;  // after "invalid value 'VALUE' for OPTION: "
  };
  const std::string large = "too large (the largest single-precision number is about 3.4e38)";
  const std::string small = "too small for a single-precision number (it would be stored as 0)";
  const std::string no_name = "the file needs a name of its own before .svg, such as chart.svg";
  const Row rows[] = {
      // The neighbours inside the syntax's range, then the values past it.
      {{"--format=csv", "-b", "1", "-f", "1e4931"}, large},
      {{"--format=csv", "-b", "1", "-f", "1e-4931"}, small},
      {{"-f", "1e4932"}, large},
      {{"-f", "1.2e4932"}, large},
      {{"-f", "-1e4932"}, large},
      {{"-f", "1e-4932"}, small},
      {{"--format=csv", "-f", "1", "--bandwidth", "99E4931"}, large},
      {{"-n", "1e-4932"}, small},
      {{"-n", "-1e9999"}, large},
      {{"-f", "&H10000"}, "too large for a number with '&', which has 16 bits"},
      {{"--receiver-nf", "1e4932"}, "the noise figure must be from 0 to 1e300 dB"},
      {{"--receiver-nf", "-1e-4932"}, "the noise figure must be from 0 to 1e300 dB"},
      {{"--receiver-nf", "1e-4932"}, "too small to tell from 0 dB"},
      {{"--snr", "-1e4932"}, "the S/N must be from -1e300 to 1e300 dB"},
      {{"--snr", "1e-4932"}, "too small to tell from 0 dB"},
      // The end of a sweep that is wrong, or both when both are.
      {{"--sweep", "1:1e4000:3"}, "TO: " + large},
      {{"--sweep", "1e4000:1:3"}, "FROM: " + large},
      {{"--sweep", "1e4000:1e4000:3"}, "FROM and TO: " + large},
      {{"--sweep", "1:1e4932:3"}, "TO: " + large},
      {{"--sweep", "1e-4932:1:3"}, "FROM: " + small},
      {{"--sweep", "-1e4932:1:3"}, "FROM must be above 0 MHz"},
      {{"--sweep", "0:-1:3"}, "FROM and TO must be above 0 MHz"},
      {{"--sweep", "0:1e4000:3"}, "FROM must be above 0 MHz"},
      {{"--sweep", "1:ten:3"}, "TO must be a number"},
      {{"--sweep", "1:2:1e4932"}, "POINTS must be a whole number from 2 to 10000000"},
      // A chart's name.
      {{"--plot", ".svg"}, no_name},
      {{"--plot", ".SVG"}, no_name},
      {{"--plot", "sub/.svg"}, no_name},
      {{"--plot", "sub/"}, "the chart is SVG: give a name ending in .svg, or - for standard output"},
  };
  for (const Row& row : rows) {
    const std::string& option = row.args[row.args.size() - 2];
    const std::string& value = row.args.back();
    const Outcome outcome = run_kelvo(row.args, "100\n10\n-170\n");
    EXPECT_EQ(outcome.status, 2) << value;
    EXPECT_EQ(outcome.output, "") << value;
    EXPECT_EQ(outcome.error,
              "kelvo: invalid value '" + value + "' for " + option + ": " + row.why + " (try 'kelvo --help')\n");
  }
}

// A frequency or bandwidth given to a run that never prompts is refused when
// its store as a Single would overflow, and kept when the store rounds it
// down to the largest Single (3.4028235e38): the boundary is the store's
// midpoint 2^128 - 2^103, about 3.40282356779733e38. The same words hold on
// both sides of a double's own end (1.8e308). Each value is refused exactly
// where the dialogue, typed the same text, reports error 6 at the store.
TEST(CommandLine, ValuesBeyondASingleAreRefusedAtItsEnd) {
  const std::string too_large = "too large (the largest single-precision number is about 3.4e38)";
  struct Row {
    std::string frequency;
    bool refused;
  };
  const Row rows[] = {
      {"3.4e38", false},          {"3.4028235e38", false}, {"3.40282356e38", false},
      {"3.4028235677e38", false}, {"3.4028235678e38", true}, {"3.4028236e38", true},
      {"3.5e38", true},           {"1e39", true},           {"1.7e308", true},
      {"1.8e308", true},          {"1e4000", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.frequency);
    const Outcome outcome = run_kelvo({"--format", "csv", "-b", "10", "-f", row.frequency});
    const Outcome typed = run_kelvo({}, row.frequency + "\n10\n-170\n");
    EXPECT_EQ(typed.error.starts_with("kelvo: error 6 at 1074:"), row.refused) << typed.error;
    if (!row.refused) {
      EXPECT_EQ(outcome.status, 0) << outcome.error;
      continue;
    }
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.error,
              "kelvo: invalid value '" + row.frequency + "' for -f: " + too_large + " (try 'kelvo --help')\n");
  }
  // Units scale the value before the test.
  EXPECT_EQ(run_kelvo({"--format", "csv", "-b", "10", "-f", "3.4e35GHz"}).status, 0);
  EXPECT_EQ(run_kelvo({"--format", "csv", "-b", "10", "-f", "3.4e44Hz"}).status, 0);
  EXPECT_EQ(run_kelvo({"--format", "csv", "-b", "10", "-f", "3.5e35GHz"}).error,
            "kelvo: invalid value '3.5e35GHz' for -f: " + too_large + " (try 'kelvo --help')\n");
  // The other places such a value can be given.
  EXPECT_EQ(run_kelvo({"--sweep", "1:3.5e38:3", "-b", "10"}).error,
            "kelvo: invalid value '1:3.5e38:3' for --sweep: TO: " + too_large + " (try 'kelvo --help')\n");
  EXPECT_EQ(run_kelvo({"--plot", "-", "-b", "1e39"}).error,
            "kelvo: invalid value '1e39' for -b: " + too_large + " (try 'kelvo --help')\n");
  EXPECT_EQ(run_kelvo({"--format", "csv", "-f", "100", "-b", "-1e39"}).error,
            "kelvo: invalid value '-1e39' for -b: too large a negative number (the single-precision numbers end at "
            "about -3.4e38) (try 'kelvo --help')\n");
  EXPECT_EQ(run_kelvo({"--frequencies", "-", "-b", "10"}, "100\n3.5e38\n").error,
            "kelvo: invalid frequency '3.5e38' in standard input, line 2: " + too_large + " (try 'kelvo --help')\n");
  // The dialogue, with the same value as an answer, stores it and reports.
  const Outcome screen = run_kelvo({"-f", "3.5e38", "-b", "10"});
  EXPECT_EQ(screen.status, 1);
  EXPECT_EQ(screen.error, "kelvo: error 6 at 1074: the frequency is too large; the entry was '3.5e38'\n");
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  for (const char* option : {"-h", "--help"}) {
    const Outcome outcome = run_kelvo({option, "-f", "abc"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.output.rfind("Usage: kelvo [OPTION]...\n", 0), 0u) << outcome.output;
    EXPECT_NE(outcome.output.find("man kelvo"), std::string::npos);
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
  EXPECT_EQ(outcome.error,
            "kelvo: error 5 at 2186: the frequency must be above 0 MHz (a value below about 7e-46 is stored as 0); "
            "the entry was '0'\n");

  const Outcome piped = run_kelvo({}, fixture("frequency_1e39.in"));
  EXPECT_EQ(piped.output, fixture("frequency_1e39.out"));
  EXPECT_EQ(piped.error, "kelvo: error 6 at 1074: the frequency is too large; the entry was '1E39'\n");

  // The entry is quoted as any input in a message; a place that two entries
  // make fail together names neither.
  EXPECT_EQ(run_kelvo({}, "\x01\xFA\n10\n").error,
            "kelvo: error 5 at 2186: the frequency must be above 0 MHz (a value below about 7e-46 is stored as 0); "
            "the entry was '\\x01\\xFA'\n");
  EXPECT_EQ(run_kelvo({"-f", "1E30", "-b", "10", "-n", "-100"}).error,
            "kelvo: error 6 at 3546: the power density is out of range\n");
}

// The variable 87 read at start: N or F chooses the emulated unit, whose log
// of 0 is a division by zero (error 11); anything else (a small letter too)
// leaves the processor's.
TEST(CommandLine, Variable87ChoosesTheUnitThatReportsTheLogOfZero) {
  const std::string line =
      " at 2186: the frequency must be above 0 MHz (a value below about 7e-46 is stored as 0); the entry was '0'\n";
  const std::vector<std::pair<std::string, int>> cases = {{"N", 11}, {"FALSE", 11}, {"n", 5}, {"Y", 5}};
  for (const auto& [value, error] : cases) {
    const Outcome outcome = run_kelvo({}, "0\n10\n", {{"87", value}});
    EXPECT_EQ(outcome.status, 1) << value;
    const std::string number = std::to_string(error);
    EXPECT_NE(outcome.output.find("\nError " + number + " at pgm-ctr: 2186"), std::string::npos)
        << value << ":\n" << outcome.output;
    EXPECT_EQ(outcome.error, "kelvo: error " + number + line) << value;
  }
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
    EXPECT_EQ(r.format, kelvo::machine::Format::csv);  // a sweep implies csv
    ASSERT_TRUE(r.sweep && r.bandwidth);
    EXPECT_EQ(r.sweep->from_mhz, kelvo::extended_from_integer(16));
    EXPECT_EQ(r.sweep->to_mhz, kelvo::extended_from_integer(1000));
    EXPECT_EQ(r.sweep->points, 5);
    EXPECT_EQ(r.bandwidth->value, kelvo::ext(2.5L));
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
  EXPECT_EQ(with_receiver.request.receiver_nf_db->value, kelvo::extended_from_integer(6));
  EXPECT_EQ(with_receiver.request.snr_db->value, kelvo::extended_from_integer(-3));

  char plot[] = "--plot";
  char plot_file[] = "-.svg";  // a value, though it starts with a dash
  char* plot_argv[] = {program, plot, plot_file, sweep, bandwidth, bandwidth_value, nullptr};
  const kelvo::cli::ParsedCommandLine plotted = kelvo::cli::parse_command_line(6, plot_argv);
  ASSERT_EQ(plotted.usage_error, "");
  EXPECT_EQ(plotted.request.plot_file, "-.svg");
  EXPECT_EQ(plotted.request.format, std::nullopt);  // no rows: no machine format
  ASSERT_TRUE(plotted.request.sweep);
  EXPECT_EQ(plotted.request.sweep->points, 5);
}

// The option table in both directions: every row is in --help, in the man
// page's OPTIONS and in the completion's list, and every option that any of
// them names is a row. The value names of --format and --environment
// likewise in the completion.
TEST(CommandLine, OptionTableMatchesHelpManPageAndCompletion) {
  const std::filesystem::path source = KELVO_SOURCE_DIR;
  const std::string help = kelvo::cli::usage_text();
  const std::string page = read_file(source / "man" / "kelvo.1.in");
  const std::string completion = read_file(source / "completion" / "kelvo.bash");
  ASSERT_FALSE(page.empty() || completion.empty());
  const std::size_t options_at = page.find("\n.SH OPTIONS\n");
  ASSERT_NE(options_at, std::string::npos);
  const std::string options_section = page.substr(options_at, page.find("\n.SH ", options_at + 1) - options_at);
  // The completion's list of options, between "local options='" and "'".
  const std::size_t list_at = completion.find("local options='");
  ASSERT_NE(list_at, std::string::npos);
  std::string completion_list =
      completion.substr(list_at + 15, completion.find('\'', list_at + 15) - list_at - 15) + " ";
  std::replace(completion_list.begin(), completion_list.end(), '\n', ' ');
  auto roff = [](std::string text) {  // man(7) writes each hyphen as \-
    std::string out;
    for (char c : text) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
  };

  // The words of the lines that head each option's paragraph (after .TP).
  std::set<std::string> headings;
  for (std::size_t at = options_section.find("\n.TP\n"); at != std::string::npos;
       at = options_section.find("\n.TP\n", at + 1)) {
    const std::size_t start = at + 5;
    std::istringstream line(options_section.substr(start, options_section.find('\n', start) - start));
    for (std::string word; line >> word;) headings.insert(word);
  }
  std::set<std::string> table;
  for (const kelvo::cli::OptionRow& row : kelvo::cli::option_rows()) {
    std::vector<std::string> forms = {"--" + std::string(row.long_name)};
    if (row.short_name != 0) forms.push_back("-" + std::string(1, row.short_name));
    for (const std::string& form : forms) {
      table.insert(form);
      EXPECT_TRUE(std::regex_search(help, std::regex("[ ,]" + form + "[ =,\n]"))) << form << " in --help";
      EXPECT_TRUE(headings.contains(roff(form))) << form << " in OPTIONS";
      EXPECT_NE(completion_list.find(form + " "), std::string::npos) << form << " in the completion";
    }
  }
  auto expect_known = [&](const std::string& text, const std::regex& pattern, const char* where) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
      EXPECT_TRUE(table.contains((*it)[1].str())) << (*it)[1].str() << " in " << where << " is no option";
  };
  expect_known(help, std::regex("(--[a-z][a-z-]*)"), "--help");
  expect_known(help, std::regex("[ ,](-[A-Za-z])[ ,]"), "--help");
  std::string unroffed = std::regex_replace(page, std::regex("\\\\-"), "-");
  expect_known(unroffed, std::regex("(--[a-z][a-z-]*)"), "the man page");
  expect_known(completion, std::regex("(--[a-z][a-z-]*)"), "the completion");
  expect_known(completion_list, std::regex("(-[A-Za-z])\\b"), "the completion's list");

  // --help fits an 80-column terminal.
  for (std::size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 80u) << help.substr(start, end - start);

  auto completion_words = [&](const std::string& option) {
    const std::size_t at = completion.find("        " + option + ")");
    const std::size_t words = completion.find('\'', completion.find("compgen -W", at)) + 1;
    std::set<std::string> found;
    if (at == std::string::npos) return found;
    std::istringstream in(completion.substr(words, completion.find('\'', words) - words));
    for (std::string word; in >> word;) found.insert(word);
    return found;
  };
  std::set<std::string> formats, environments;
  for (const auto& f : kelvo::cli::format_names) formats.insert(std::string(f.name));
  for (const auto& e : kelvo::sweep::environments) {
    std::string word(e.key);
    std::replace(word.begin(), word.end(), '_', '-');
    environments.insert(word);
  }
  EXPECT_EQ(completion_words("--format"), formats);
  for (const std::string& word : environments) EXPECT_NE(help.find(word), std::string::npos) << word << " in --help";
  // The environments' completion lists its names in a variable of its own.
  const std::size_t names_at = completion.find("local names='");
  ASSERT_NE(names_at, std::string::npos);
  std::istringstream names(completion.substr(names_at + 13, completion.find('\'', names_at + 13) - names_at - 13));
  std::set<std::string> completed;
  for (std::string word; names >> word;) completed.insert(word);
  EXPECT_EQ(completed, environments);
}

// A positive density runs as given, with one warning: for an option before
// the run, for a typed entry when standard error is apart from the screen.
// The screen's bytes stay those of the same entries without the warning.
TEST(CommandLine, PositiveNoiseDensityWarnsOnceAndRunsAsGiven) {
  const std::string warning =
      "kelvo: warning: a noise density of 170 dBW/Hz is positive; densities are negative, such as -170\n";
  const Outcome given = run_kelvo({"-f", "100", "-b", "10", "-n", "170"});
  const Outcome typed = run_kelvo({}, "100\n10\n170\n");
  EXPECT_EQ(given.status, 0);
  EXPECT_EQ(given.error, warning);
  EXPECT_EQ(typed.error, warning);
  EXPECT_EQ(typed.output, given.output);
  EXPECT_NE(typed.output.find("FA =  374 DB>TKO"), std::string::npos);

  const Outcome machine = run_kelvo({"--format=json", "-f", "100", "-b", "10", "-n", "+1.7e2"});
  EXPECT_EQ(machine.status, 0);
  EXPECT_EQ(machine.error, warning);
  // Negative, zero and a noise not given are no warning.
  for (const char* density : {"-170", "0", "-0"})
    EXPECT_EQ(run_kelvo({"-f", "100", "-b", "10", "-n", density}).error, "") << density;
  EXPECT_EQ(run_kelvo({"--format=csv", "-f", "100", "-b", "10"}).error, "");
  // Given or typed, a density shows as the Single the run stores; the
  // warning comes before the error this one then raises.
  const std::string large =
      "kelvo: warning: a noise density of 1e30 dBW/Hz is positive; densities are negative, such as -170\n";
  EXPECT_EQ(run_kelvo({"--format=csv", "-f", "100", "-b", "10", "-n", "1E30"}).error.substr(0, large.size()), large);
  EXPECT_EQ(run_kelvo({"-f", "100", "-b", "10"}, "1E30\n").error.substr(0, large.size()), large);
}

// The words after "kelvo", parsed in-process.
kelvo::cli::ParsedCommandLine parse(std::vector<std::string> words) {
  words.insert(words.begin(), "kelvo");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return kelvo::cli::parse_command_line(static_cast<int>(words.size()), argv.data());
}

// What the record holds for the new options: the environments chosen, the
// table format, a chart's bandwidth by default.
TEST(CommandLine, EnvironmentsFormatsAndChartDefaults) {
  const auto chosen = parse({"--environment=quiet-rural,business,quiet-rural", "--format=table", "-f1", "-b1"});
  ASSERT_EQ(chosen.usage_error, "");
  EXPECT_EQ(chosen.request.format, kelvo::machine::Format::table);
  EXPECT_EQ(chosen.request.environment_rows, (std::vector<int>{1, 4}));

  const auto all = parse({"--sweep=1:10:3", "-b1"});
  ASSERT_EQ(all.usage_error, "");
  EXPECT_FALSE(all.request.environment_rows);

  const auto chart = parse({"--plot", "-", "--environment", "galactic"});
  ASSERT_EQ(chart.usage_error, "");
  ASSERT_TRUE(chart.request.bandwidth);
  EXPECT_EQ(chart.request.bandwidth->value, kelvo::cli::default_plot_bandwidth_khz);
  EXPECT_TRUE(chart.request.bandwidth_defaulted);
  EXPECT_EQ(chart.request.plot_file, "-");
  const auto given = parse({"--plot", "Chart.SVG", "-b", "10"});
  EXPECT_TRUE(given.usage_error.empty());
  EXPECT_FALSE(given.request.bandwidth_defaulted);
}

// Each limit the usage errors name is itself accepted: the refusals above
// start one step beyond it.
TEST(CommandLine, EachLimitItselfIsAccepted) {
  const std::vector<std::vector<std::string>> lines = {
      {"--sweep", "1:10:" + std::to_string(kelvo::cli::max_sweep_points), "-b", "10"},
      {"--sweep", "1:10:2", "-b", "10"},
      {"--plot", "-", "--sweep", "1:10:" + std::to_string(kelvo::cli::max_plot_points)},
      {"--format=csv", "-f", "1", "-b", "1", "--receiver-nf", "1e300", "--snr", "-1e300"},
      {"--format=csv", "-f", "1", "-b", "1", "--receiver-nf", "0", "--snr", "1e300"},
      {"--format=csv", "-f", "1", "-b", "1", "--max-degradation", "1e300", "--antenna-loss", "1e300",
       "--line-loss", "1e300", "--antenna-temperature", "1e300", "--line-temperature", "1e300"},
  };
  for (const auto& words : lines) EXPECT_EQ(parse(words).usage_error, "") << words[1];
}

// A unit scales a frequency to MHz and a bandwidth to kHz, in any case.
TEST(CommandLine, UnitsScaleToTheOptionsOwnUnit) {
  struct Row {
    const char* option;
    const char* value;
    long double expected;
  };
  const Row rows[] = {
      {"-f", "2GHz", 2000},      {"-f", "2.5mhz", 2.5},    {"-f", "1500kHz", 1.5}, {"-f", "2500000Hz", 2.5},
      {"-f", "2g", 2000},        {"-f", "3M", 3},          {"-f", "1500K", 1.5},   {"-b", "2MHz", 2000},
      {"-b", "10khz", 10},       {"-b", "2500Hz", 2.5},    {"-b", "3m", 3000},     {"-b", "12k", 12},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.option) + " " + row.value);
    const std::vector<std::string> words =
        row.option == std::string("-f") ? std::vector<std::string>{"--format=csv", "-b", "10", "-f", row.value}
                                        : std::vector<std::string>{"--format=csv", "-f", "100", "-b", row.value};
    const kelvo::cli::ParsedCommandLine parsed = parse(words);
    ASSERT_EQ(parsed.usage_error, "");
    const auto& given = row.option == std::string("-f") ? parsed.request.frequency : parsed.request.bandwidth;
    ASSERT_TRUE(given);
    EXPECT_EQ(given->value, kelvo::ext(row.expected));
  }
}

// A list of frequencies: spaces and tabs around a value, a CR before the line
// end, blank lines and comments are no part of it; one more line than the
// limit is refused.
TEST(CommandLine, FrequencyListLinesAndItsLimit) {
  namespace fs = std::filesystem;
  const fs::path path = fs::temp_directory_path() /
                        ("kelvo_frequency_list_" + std::to_string(kelvo::testing_support::process_id()));
  const auto parse_list = [&](const std::string& text) {
    {
      std::ofstream(path, std::ios::binary) << text;
    }
    return parse({"--frequencies", path.string(), "-b", "10", "--format", "csv"});
  };
  const kelvo::cli::ParsedCommandLine spaced = parse_list(" \t100\r\n# a note\n\n\t2.5e2 \t\n1GHz\n");
  EXPECT_EQ(spaced.usage_error, "");
  EXPECT_EQ(spaced.request.frequency_list,
            (std::vector<kelvo::Extended>{kelvo::ext(100), kelvo::ext(250), kelvo::ext(1000)}));

  std::string lines;
  for (std::int64_t i = 0; i <= kelvo::cli::max_listed_frequencies; ++i) lines += "1\n";
  const std::string refusal = "kelvo: more than " + std::to_string(kelvo::cli::max_listed_frequencies) + " frequencies in ";
  EXPECT_EQ(parse_list(lines).usage_error.substr(0, refusal.size()), refusal);
  fs::remove(path);
}

// Arguments beyond ASCII reach the program whole. On Windows they are read
// from the wide command line (the test's launcher passes UTF-16, as a console
// does), never through the ANSI code page, whose best fit would turn U+2212
// into '-' and 'é' into a byte that is not UTF-8.
TEST(CommandLine, ArgumentsBeyondAsciiReachTheProgramWhole) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("kelvo_wide_arguments_" + std::to_string(kelvo::testing_support::process_id()));
  fs::remove_all(dir);
  fs::create_directory(dir);
  const Outcome minus = run_kelvo({"-f", "\u22125", "-b", "10", "-n", "-170"});
  EXPECT_EQ(minus.status, 2);
  EXPECT_EQ(minus.error,
            "kelvo: invalid value '\u22125' for -f: '\u2212' (U+2212) is not a minus sign here; use the ASCII '-' (try "
            "'kelvo --help')\n");
  const fs::path chart = dir / fs::path(u8"chart-\u00e9.svg");
  const std::u8string chart_text = chart.u8string();
  const Outcome written = run_kelvo({"--plot", std::string(chart_text.begin(), chart_text.end()), "-b", "10"});
  EXPECT_EQ(written.status, 0) << written.error;
  std::set<fs::path> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) entries.insert(entry.path().filename());
  EXPECT_EQ(entries, (std::set<fs::path>{fs::path(u8"chart-\u00e9.svg")}));
  fs::remove_all(dir);
}

}  // namespace
