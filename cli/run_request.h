// The command line, parsed once into a plain record that the rest of the
// program reads; nothing after the parse looks at argv. Options follow GNU
// conventions (getopt_long: short and long forms, --opt=value and --opt
// value, -- ends the options). Every value is checked whole against the
// entry's number syntax before anything runs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/noise_model.h"
#include "machine/machine_format.h"
#include "receiver/receiver_figures.h"
#include "runtime/extended.h"

namespace kelvo::cli {

enum class Action { run, help, version };

// A value as typed on the command line and as the number syntax reads it.
struct GivenValue {
  std::string text;  // typed into the dialogue as it stands
  Extended value{};
};

// points frequencies evenly spaced in log10 from from_mhz to to_mhz, both
// ends included: 2 <= points <= max_sweep_points, both ends above 0.
struct SweepRange {
  Extended from_mhz{};
  Extended to_mhz{};
  std::int64_t points = 0;
};

inline constexpr std::int64_t max_sweep_points = 10'000'000;
// A list of frequencies holds at most as many as a sweep.
inline constexpr std::int64_t max_listed_frequencies = max_sweep_points;

// A chart's text grows with its points (about 60 bytes a point and curve), so
// a plotted sweep is held to fewer points than a streamed one. XML readers
// limit one attribute's or text's size: charts of some 45,000 points are
// refused by common SVG renderers and checkers, 40,000 are read; this leaves
// a margin of two.
inline constexpr std::int64_t max_plot_points = 20'000;
// Without --sweep a chart spans the model's frequencies at this many points.
inline constexpr std::int64_t default_plot_points = 400;
// The chart's curves do not depend on the bandwidth: without -b its points
// are computed at this one, and its legend gives no noise power.
inline constexpr Extended default_plot_bandwidth_khz = extended_from_integer(10);

// A noise figure or S/N beyond this in magnitude is refused: the receiver
// figures add a few such terms in double precision and must stay finite.
inline constexpr double max_receiver_db = 1e300;

struct RunRequest {
  Action action = Action::run;
  // The records' format (the table is aligned columns for people, the
  // others carry exact values); none: the screen's dialogue.
  std::optional<machine::Format> format;
  std::optional<GivenValue> frequency;
  std::optional<GivenValue> bandwidth;
  // The bandwidth is the chart's default_plot_bandwidth_khz, not given.
  bool bandwidth_defaulted = false;
  std::optional<GivenValue> noise;
  std::optional<SweepRange> sweep;
  // The receiver's noise figure (>= 0 dB) adds the receiver's columns; the
  // S/N (default 10 dB) sets their signal power. Neither is on the screen.
  std::optional<GivenValue> receiver_nf_db;
  std::optional<GivenValue> snr_db;
  // The losses before the receiver and their temperatures, when any of them
  // is given; the receiver's figures then carry the system noise temperature.
  std::optional<Losses> losses;
  // The largest degradation of the floor allowed (above 0 dB): each
  // environment's largest receiver noise figure that keeps to it.
  std::optional<GivenValue> max_degradation_db;
  // One record per environment: where its noise meets the system's own.
  bool crossover = false;
  // Frequencies read from a file (or standard input, "-"), in its order.
  std::optional<std::string> frequencies_file;
  std::vector<Extended> frequency_list;
  // Where the chart goes: with it the run writes the chart instead of rows.
  std::optional<std::string> plot_file;
  // The environments chosen (rows 1..5, ascending, each once) for the rows,
  // the table and the chart; without it, all five.
  std::optional<std::vector<int>> environment_rows;
};

struct ParsedCommandLine {
  RunRequest request;
  std::string usage_error;  // one line for standard error; empty when the line is good
  // Lines for standard error before the run: values that run as given but are
  // not what their option means (a positive noise density).
  std::vector<std::string> warnings;
};

ParsedCommandLine parse_command_line(int argc, char* const argv[]);

// An option by its long name and its value as typed ("" for a flag).
struct OptionValue {
  std::string_view long_name;
  std::string value;
};

// The options as the command line takes them, in this order, with the same
// checks and lines, but without getopt's scan of argv (whose state is the
// process's): for callers that hold values, not a command line. A list of
// frequencies is not read (frequency_list stays empty).
ParsedCommandLine parse_options(std::span<const OptionValue> options);

// Why a frequency of a list is refused ("a frequency must be above 0 MHz"),
// or empty for one the list takes.
std::string listed_frequency_fault(Extended value);

// The --help text, and the two lines of --version.
std::string usage_text();
std::string version_text();

}  // namespace kelvo::cli
