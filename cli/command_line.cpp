// getopt_long over the option table. Its own messages are off (opterr = 0) so
// that every usage error is one line of ours naming the option and the value;
// getopt's scan position is reset before each parse, so a process (or a test)
// may parse more than once. The scan stops at the first word that is not an
// option ('+'): kelvo takes no operands, so that word is an error at once,
// and the scan never moves words about.
#include <getopt.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calc/calculator.h"
#include "cli/option_table.h"
#include "cli/run_request.h"
#include "console/diagnostic.h"
#include "console/number_syntax.h"
#include "platform/file_input.h"
#include "platform/file_output.h"
#include "runtime/arithmetic.h"
#include "sweep/environments.h"

namespace kelvo::cli {
namespace {

enum OptionCode : int {
  format_code = 256,
  sweep_code,
  environment_code,
  receiver_nf_code,
  snr_code,
  antenna_loss_code,
  antenna_temperature_code,
  line_loss_code,
  line_temperature_code,
  max_degradation_code,
  crossover_code,
  frequencies_code,
  plot_code,
};

std::string format_list() {
  std::string list;
  for (std::size_t i = 0; i < std::size(format_names); ++i) {
    if (i > 0) list += i + 1 == std::size(format_names) ? " or " : ", ";
    list += format_names[i].name;
  }
  return list;
}

std::vector<OptionRow> make_option_rows() {
  const std::string points = std::to_string(max_sweep_points);
  const std::string plot_points = std::to_string(max_plot_points);
  const std::string bound = message_number(max_receiver_db);
  return {
      {"frequency", 'f', "MHZ", "frequency in MHz, or with a unit (Hz, kHz, MHz, GHz, k, M, G); the model spans 0.3 to 1000", 'f'},
      {"bandwidth", 'b', "KHZ", "receiver bandwidth in kHz, or with a unit (Hz, kHz, MHz, k, M)", 'b'},
      {"noise", 'n', "DBW_PER_HZ", "noise density for the report in dBW/Hz: negative, such as -170", 'n'},
      {"format", 0, "FORMAT",
       format_list() + "; the default is screen (the dialogue), or csv with --sweep", format_code},
      {"sweep", 0, "FROM:TO:POINTS",
       "POINTS frequencies (2 to " + points + "), log-spaced from FROM to TO MHz", sweep_code},
      {"environment", 0, "NAME[,NAME]...",
       "only these environments, comma-separated: " + sweep::typed_environment_names() + " (all by default)",
       environment_code},
      {"receiver-nf", 0, "DB", "add the receiver's figures for this noise figure (0 to " + bound + " dB)",
       receiver_nf_code},
      {"snr", 0, "DB", "S/N for the receiver's signal columns (10 by default)", snr_code},
      {"antenna-loss", 0, "DB", "loss of the antenna circuit (0 by default); adds the system noise temperature",
       antenna_loss_code},
      {"antenna-temperature", 0, "K", "physical temperature of the antenna circuit's loss (290 by default)",
       antenna_temperature_code},
      {"line-loss", 0, "DB", "loss of the line to the receiver (0 by default); adds the system noise temperature",
       line_loss_code},
      {"line-temperature", 0, "K", "physical temperature of the line's loss (290 by default)",
       line_temperature_code},
      {"max-degradation", 0, "DB",
       "add each environment's largest receiver noise figure that raises the floor by at most DB (above 0)",
       max_degradation_code},
      {"crossover", 0, "",
       "one record per environment instead of rows: where its noise meets the system's own (needs --receiver-nf)",
       crossover_code},
      {"frequencies", 0, "FILE",
       "the frequencies of FILE (- for standard input), one a line, in its order; at most " + points,
       frequencies_code},
      {"plot", 0, "FILE.svg",
       "write a chart of the noise factors instead of rows (-b only sets the noise power in its legend); excludes "
       "--format and -f; at most " + plot_points + " points",
       plot_code},
      {"help", 'h', "", "show this help and exit", 'h'},
      {"version", 'V', "", "show the version and the arithmetic, and exit", 'V'},
  };
}

// getopt_long's view of the table.
struct GetoptTable {
  std::vector<option> options;
  std::string short_options;
};

GetoptTable make_getopt_table() {
  GetoptTable table;
  table.short_options = "+:";  // stop at an operand; report a missing value as ':'
  for (const OptionRow& row : option_rows()) {
    const int has_arg = row.value_name.empty() ? no_argument : required_argument;
    table.options.push_back({row.long_name.data(), has_arg, nullptr, row.code});
    if (row.short_name != 0) {
      table.short_options += row.short_name;
      if (has_arg == required_argument) table.short_options += ':';
    }
  }
  table.options.push_back({nullptr, 0, nullptr, 0});
  return table;
}

const OptionRow* row_of_code(int code) {
  for (const OptionRow& row : option_rows())
    if (row.code == code) return &row;
  return nullptr;
}

std::string quoted(std::string_view text) { return "'" + quoted_input(text) + "'"; }

std::string usage_line(std::string_view what) {
  return diagnostic_line(std::string(what) + " (try 'kelvo --help')");
}

std::string bad_value(std::string_view option_name, std::string_view value, std::string_view why) {
  return usage_line("invalid value " + quoted(value) + " for " + std::string(option_name) + ": " +
                    std::string(why));
}

// The option as the user wrote it, for messages: "--frequency" or "-f".
std::string option_name(const OptionRow& row, bool long_form) {
  if (long_form || row.short_name == 0) return "--" + std::string(row.long_name);
  return "-" + std::string(1, row.short_name);
}

// Why a value the number syntax refused is not a number, naming the usual
// slips: a typographic minus and a decimal comma.
std::string why_not_a_number(std::string_view text) {
  constexpr std::string_view minus_sign = "\u2212";
  if (text.find(minus_sign) != std::string_view::npos)
    return "'\u2212' (U+2212) is not a minus sign here; use the ASCII '-'";
  if (text.find(',') != std::string_view::npos) {
    std::string pointed(text);
    std::replace(pointed.begin(), pointed.end(), ',', '.');
    if (parse_whole_number(pointed)) return "use a decimal point, not a comma";
  }
  return "not a number";
}

constexpr std::string_view too_large_for_single = "too large (the largest single-precision number is about 3.4e38)";
constexpr std::string_view too_small_for_single = "too small for a single-precision number (it would be stored as 0)";

// A whole number in the entry syntax that the syntax cannot hold: a decimal
// of 1e4932 or more in size, one whose digits reach 10^-4932 (the dialogue
// reads these as 2^127 and 0), or a number with '&' past 16 bits.
struct UnheldNumber {
  enum Kind { none, too_large, too_small, too_wide } kind = none;
  bool negative = false;
};

UnheldNumber unheld_number(std::string_view text) {
  const NumberScan scan = parse_number_text(text);
  if (scan.status != NumberStatus::out_of_range || scan.used != text.size()) return {};
  if (text.starts_with('&')) return {UnheldNumber::too_wide};
  return {classify(scan.value) == ExtendedClass::zero ? UnheldNumber::too_small : UnheldNumber::too_large,
          sign_bit(scan.value)};
}

constexpr std::string_view too_wide_reason = "too large for a number with '&', which has 16 bits";

// Why a value stored as a Single is refused when the syntax cannot hold it.
std::string_view unheld_single_reason(const UnheldNumber& unheld) {
  switch (unheld.kind) {
    case UnheldNumber::too_large: return too_large_for_single;
    case UnheldNumber::too_small: return too_small_for_single;
    default: return too_wide_reason;
  }
}

// What is wrong with a frequency or bandwidth that a run which never prompts
// refuses before it starts: a value above 0 that is stored as 0 (it would
// fail as "not above 0"), or one whose store as a Single overflows. The
// dialogue stores a typed entry and reports error 6 at its place; an option's
// value is known before anything runs, so it is refused there with status 2,
// naming the value as typed, rather than after a header and the rows before
// it. The test is the store's own rounding: a value that rounds down to the
// largest Single (3.4028235e38) is kept.
std::string unnameable_value(Extended value) {
  const Single stored = extended_to_single(value);
  if (classify(value) != ExtendedClass::zero && stored == 0) return std::string(too_small_for_single);
  if (std::isinf(stored))
    return stored > 0 ? std::string(too_large_for_single)
                      : "too large a negative number (the single-precision numbers end at about -3.4e38)";
  return {};
}

// What a value with a unit is in the option's own unit (MHz or kHz): the
// factor it is multiplied by, or divided by where divide is set. The longer
// names first, so that "kHz" is not taken for "Hz".
struct Unit {
  std::string_view name;  // lower case; matched in any case
  std::int64_t factor;
  bool divide;
};

constexpr Unit frequency_units[] = {{"ghz", 1000, false}, {"mhz", 1, false}, {"khz", 1000, true},
                                    {"hz", 1'000'000, true}, {"g", 1000, false}, {"m", 1, false},
                                    {"k", 1000, true}};
constexpr Unit bandwidth_units[] = {{"mhz", 1000, false}, {"khz", 1, false}, {"hz", 1000, true},
                                    {"m", 1000, false}, {"k", 1, false}};

bool ends_with_folded(std::string_view text, std::string_view lower) {
  if (text.size() <= lower.size()) return false;
  const std::string_view end = text.substr(text.size() - lower.size());
  for (std::size_t i = 0; i < lower.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(end[i])) != lower[i]) return false;
  return true;
}

// A number with an optional unit, in the option's own unit: the number
// syntax's value scaled by the unit's power of ten, rounded once.
struct Quantity {
  std::optional<Extended> value;
  bool unit_given = false;
};

template <std::size_t n>
Quantity parse_quantity(std::string_view text, const Unit (&units)[n]) {
  for (const Unit& unit : units) {
    if (!ends_with_folded(text, unit.name)) continue;
    const std::optional<Extended> number = parse_whole_number(text.substr(0, text.size() - unit.name.size()));
    if (!number) return {};
    const Extended factor = extended_from_integer(unit.factor);
    if (unit.factor == 1) return {number, true};
    return {unit.divide ? extended_quotient(*number, factor) : extended_product(*number, factor), true};
  }
  return {parse_whole_number(text), false};
}

// The text of a value with its unit taken off, for the reasons why it is no
// number.
template <std::size_t n>
std::string_view without_unit(std::string_view text, const Unit (&units)[n]) {
  for (const Unit& unit : units)
    if (ends_with_folded(text, unit.name)) return text.substr(0, text.size() - unit.name.size());
  return text;
}

// What is wrong with one end of a sweep, to follow its name ("FROM must be
// above 0 MHz", "TO: too large ..."); empty when it is good.
std::string sweep_end_fault(std::string_view text, Extended& value) {
  const std::optional<Extended> read = parse_quantity(text, frequency_units).value;
  const std::string_view number = without_unit(text, frequency_units);
  const UnheldNumber unheld = read ? UnheldNumber{} : unheld_number(number);
  if (!read && unheld.kind == UnheldNumber::none) {
    const std::string why = why_not_a_number(number);
    return why == "not a number" ? " must be a number" : ": " + why;
  }
  if (read) value = *read;
  const bool above_zero = read ? extended_order(value, Extended{}) == Comparison::greater
                               : unheld.kind == UnheldNumber::too_wide || !unheld.negative;
  if (!above_zero) return " must be above 0 MHz";
  if (!read) return ": " + std::string(unheld_single_reason(unheld));
  if (const std::string why = unnameable_value(value); !why.empty()) return ": " + why;
  return {};
}

// FROM:TO:POINTS; an empty text means the value is good. A fault names the
// part that has it, or both ends when they have the same.
std::string parse_sweep(std::string_view text, SweepRange& range) {
  const std::size_t first = text.find(':');
  const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos)
    return "expected FROM:TO:POINTS";
  Extended from{}, to{};
  const std::string from_fault = sweep_end_fault(text.substr(0, first), from);
  const std::string to_fault = sweep_end_fault(text.substr(first + 1, second - first - 1), to);
  if (!from_fault.empty() && from_fault == to_fault) return "FROM and TO" + from_fault;
  if (!from_fault.empty()) return "FROM" + from_fault;
  if (!to_fault.empty()) return "TO" + to_fault;
  const std::string_view points_text = text.substr(second + 1);
  const std::optional<Extended> points = parse_whole_number(points_text);
  if (!points && unheld_number(points_text).kind == UnheldNumber::none) {
    const std::string why = why_not_a_number(points_text);
    return why == "not a number" ? "POINTS must be a number" : "POINTS: " + why;
  }
  // Truncated, a whole number in range gives itself back.
  const std::optional<std::int32_t> count = points ? extended_to_int32(*points) : std::nullopt;
  if (!count || *count < 2 || *count > max_sweep_points ||
      extended_order(extended_from_integer(*count), *points) != Comparison::equal)
    return "POINTS must be a whole number from 2 to " + std::to_string(max_sweep_points);
  range = {from, to, *count};
  return {};
}

// What is wrong with a chart's file name, or empty: the chart is SVG, and
// the name's last component needs a name of its own before ".svg" (".svg"
// alone, also in a folder, would be a hidden file with no name). "-" is
// standard output.
std::string chart_name_fault(std::string_view name) {
  if (name == "-") return {};
  std::string own(name.substr(platform::file_name_start(name)));
  std::transform(own.begin(), own.end(), own.begin(), [](unsigned char c) { return std::tolower(c); });
  if (!own.ends_with(".svg")) return "the chart is SVG: give a name ending in .svg, or - for standard output";
  if (own.size() == 4) return "the file needs a name of its own before .svg, such as chart.svg";
  return {};
}

// What the checks of the whole line need to know of how it was written.
struct Written {
  bool format_given = false;
  std::string sweep_text;               // for a message about the points of a chart
  std::string frequency = "-f", bandwidth = "-b";  // the options as written
  bool unit_given = false;              // on -f or -b
  std::string loss_option;              // the first loss or temperature option given
};

// A chart: over a sweep (its own by default); it draws no signal power, so
// --snr has nothing to change there, nor a degradation limit or crossings.
std::string check_plot(const RunRequest& r, bool format_given, std::string_view sweep_text) {
  if (format_given) return usage_line("--plot and --format exclude each other");
  if (r.frequency) return usage_line("--plot and --frequency exclude each other");
  if (r.snr_db) return usage_line("--snr does not go with --plot");
  if (r.max_degradation_db) return usage_line("--max-degradation does not go with --plot");
  if (r.crossover) return usage_line("--crossover does not go with --plot");
  if (r.sweep && r.sweep->points > max_plot_points)
    return bad_value("--sweep", sweep_text, "a chart takes at most " + std::to_string(max_plot_points) + " POINTS");
  // The frequencies are stored as Singles: ends that store alike would put
  // every point of the chart on one frequency, with nothing to draw.
  if (r.sweep && extended_to_single(r.sweep->from_mhz) == extended_to_single(r.sweep->to_mhz))
    return bad_value("--sweep", sweep_text, "a chart needs FROM and TO apart");
  return {};
}

// The checks that need the whole line.
std::string check_combination(const RunRequest& r, const Written& written) {
  const bool format_given = written.format_given;
  if (r.sweep && r.frequency) return usage_line("--sweep and --frequency exclude each other");
  if (r.frequencies_file && (r.frequency || r.sweep))
    return usage_line(std::string("--frequencies and ") + (r.sweep ? "--sweep" : "--frequency") + " exclude each other");
  if (r.crossover && (r.frequency || r.sweep || r.frequencies_file))
    return usage_line("--crossover writes one record per environment: it excludes --frequency, --sweep and --frequencies");
  if (r.snr_db && !r.receiver_nf_db) return usage_line("--snr needs --receiver-nf");
  if (r.losses && !r.receiver_nf_db && !r.max_degradation_db)
    return usage_line(written.loss_option + " needs --receiver-nf or --max-degradation");
  if (r.crossover && !r.receiver_nf_db) return usage_line("--crossover needs --receiver-nf");
  if (r.plot_file) return check_plot(r, format_given, written.sweep_text);
  if (!r.format) {
    // The dialogue's screen has no receiver figures, and shows every environment.
    if (r.receiver_nf_db) return usage_line("--receiver-nf needs a machine format or --plot");
    if (r.max_degradation_db) return usage_line("--max-degradation needs a machine format");
    if (r.environment_rows) return usage_line("--environment needs a machine format or --plot");
    if (r.sweep && format_given) return usage_line("--sweep needs a machine format (csv, tsv, json or table)");
    if (r.frequencies_file && format_given)
      return usage_line("--frequencies needs a machine format (csv, tsv, json or table) or --plot");
    if (r.crossover && format_given) return usage_line("--crossover needs a machine format (csv, tsv, json or table)");
    // The dialogue reads its entries in its own units and number syntax.
    if (written.unit_given) return usage_line("a unit on --frequency or --bandwidth needs a machine format");
    return {};
  }
  if (r.crossover) return {};  // the crossings depend on no frequency or bandwidth
  if (!r.frequency && !r.sweep && !r.frequencies_file)
    return usage_line("a machine format needs --frequency, --sweep or --frequencies");
  if (!r.bandwidth) return usage_line("a machine format needs --bandwidth");
  return {};
}

// Runs that never prompt refuse before the run what their failure line could
// not name, with the value as typed.
std::string check_stored_values(const RunRequest& r, const Written& written) {
  if (!r.format && !r.plot_file) return {};
  const std::pair<const std::optional<GivenValue>*, const std::string*> given[] = {
      {&r.frequency, &written.frequency}, {&r.bandwidth, &written.bandwidth}};
  for (const auto& [value, name] : given) {
    if (!*value) continue;
    if (const std::string why = unnameable_value((*value)->value); !why.empty())
      return bad_value(*name, (*value)->text, why);
  }
  return {};
}

// The frequencies of the request's file, one a line; blank lines and lines
// that start with '#' are skipped, and spaces and tabs around a value, and a
// CR before the line end, are not part of it.
std::string read_frequency_list(RunRequest& r) {
  const std::string& path = *r.frequencies_file;
  const std::string shown = path == "-" ? "standard input" : quoted(path);
  std::string text;
  if (const int error = platform::read_whole_file(path, text); error != 0)
    return usage_line("cannot read the frequencies of " + shown + ": " + std::strerror(error));
  std::int64_t line_number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    start = end + 1;
    ++line_number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    const auto bad = [&](const std::string& why) {
      return usage_line("invalid frequency " + quoted(line) + " in " + shown + ", line " +
                        std::to_string(line_number) + ": " + why);
    };
    const Quantity read = parse_quantity(line, frequency_units);
    if (!read.value) {
      const std::string_view number_text = without_unit(line, frequency_units);
      const UnheldNumber unheld = unheld_number(number_text);
      return bad(unheld.kind == UnheldNumber::none ? why_not_a_number(number_text)
                                                   : std::string(unheld_single_reason(unheld)));
    }
    if (const std::string why = listed_frequency_fault(*read.value); !why.empty()) return bad(why);
    if (static_cast<std::int64_t>(r.frequency_list.size()) == max_listed_frequencies)
      return usage_line("more than " + std::to_string(max_listed_frequencies) + " frequencies in " + shown);
    r.frequency_list.push_back(*read.value);
  }
  if (r.frequency_list.empty()) return usage_line("no frequencies in " + shown);
  return {};
}

// The word getopt_long refused, for its message. A short option is named by
// its letter, wherever it stands in a cluster; a long one as it was written,
// up to any '='.
std::string refused_word(char* const argv[], int code) {
  if (code == ':') {  // a missing value ends its word, so argv[optind - 1] holds it
    if (std::string_view(argv[optind - 1]).starts_with("--")) {
      const std::string word = argv[optind - 1];
      return word.substr(0, word.find('='));
    }
    return "-" + std::string(1, static_cast<char>(optopt));
  }
  // '?' with optopt 0 is a long word: unknown or ambiguous. With optopt set
  // it is an unknown letter, or a long option that takes no value given one.
  // Every option that takes no value has a short letter, which getopt_long
  // takes without complaint: optopt naming one is its long form with a value.
  const OptionRow* row = row_of_code(optopt);
  if (optopt == 0 || (row != nullptr && row->value_name.empty())) {
    const std::string word = argv[optind - 1];
    return word.substr(0, word.find('='));
  }
  return "-" + std::string(1, static_cast<char>(optopt));
}

// The options a long word written without its "--" names: the one whose
// whole name it is, or else every one whose name it begins.
struct LongNameMatch {
  const OptionRow* exact = nullptr;
  std::vector<const OptionRow*> candidates;

  // The one option meant: the exact one, or the only one it begins.
  const OptionRow* one() const {
    if (exact != nullptr) return exact;
    return candidates.size() == 1 ? candidates.front() : nullptr;
  }
};

LongNameMatch match_long_name(std::string_view written) {
  LongNameMatch match;
  for (const OptionRow& row : option_rows()) {
    if (row.long_name == written) {
      match.exact = &row;
      return match;
    }
    if (row.long_name.starts_with(written)) match.candidates.push_back(&row);
  }
  return match;
}

// The line for a word getopt_long refused with '?'.
std::string refused_option_line(const std::string& word) {
  if (!word.starts_with("--")) return usage_line("unknown option " + quoted(word));
  const std::string_view written = std::string_view(word).substr(2);
  const LongNameMatch match = match_long_name(written);
  if (match.exact != nullptr) return usage_line("option " + quoted(word) + " takes no value");
  const std::vector<const OptionRow*>& candidates = match.candidates;
  if (candidates.size() > 1 && !written.empty()) {
    std::string line = "option " + quoted(word) + " is ambiguous; it may be";
    for (std::size_t i = 0; i < candidates.size(); ++i)
      line += (i == 0 ? " '--" : i + 1 == candidates.size() ? "' or '--" : "', '--") +
              std::string(candidates[i]->long_name);
    return usage_line(line + "'");
  }
  // A unique abbreviation refused: it was given a value it takes none of.
  if (candidates.size() == 1 && !written.empty())
    return usage_line("option '--" + std::string(candidates[0]->long_name) + "' takes no value");
  return usage_line("unknown option " + quoted(word));
}

std::string noise_figure_range() {
  return "the noise figure must be from 0 to " + message_number(max_receiver_db) + " dB";
}

std::string snr_range() {
  return "the S/N must be from -" + message_number(max_receiver_db) + " to " + message_number(max_receiver_db) + " dB";
}

// Why the option refuses a number the syntax cannot hold: too large or too
// small, in the words of the option's own limits.
std::string unheld_reason(int code, const UnheldNumber& unheld) {
  if (unheld.kind == UnheldNumber::too_wide) return std::string(too_wide_reason);
  const bool too_large = unheld.kind == UnheldNumber::too_large;
  if (code == receiver_nf_code && (too_large || unheld.negative)) return noise_figure_range();
  if (code == snr_code && too_large) return snr_range();
  if (code == receiver_nf_code || code == snr_code) return "too small to tell from 0 dB";
  return std::string(unheld_single_reason(unheld));
}

std::string positive_density_line(const GivenValue& noise) {
  const Single stored = extended_to_single(noise.value);
  return positive_density_warning(std::isinf(stored) ? quoted_input(noise.text) : message_number(stored));
}

// The value of one option into the request; the reason when it is refused.
std::string take_value(const OptionRow& row, bool long_form, const std::string& value, RunRequest& r,
                       Written& written) {
  const std::string name = option_name(row, long_form);
  auto number = [&](std::optional<GivenValue>& slot) -> std::string {
    const auto read = parse_whole_number(value);
    if (!read) {
      const UnheldNumber unheld = unheld_number(value);
      return bad_value(name, value,
                       unheld.kind == UnheldNumber::none ? why_not_a_number(value) : unheld_reason(row.code, unheld));
    }
    slot = GivenValue{value, *read};
    return {};
  };
  auto quantity = [&](std::optional<GivenValue>& slot, const auto& units) -> std::string {
    const Quantity read = parse_quantity(value, units);
    if (!read.value) {
      const std::string_view number_text = without_unit(value, units);
      const UnheldNumber unheld = unheld_number(number_text);
      return bad_value(name, value,
                       unheld.kind == UnheldNumber::none ? why_not_a_number(number_text)
                                                         : unheld_reason(row.code, unheld));
    }
    slot = GivenValue{value, *read.value};
    written.unit_given = written.unit_given || read.unit_given;
    return {};
  };
  // A loss or a temperature, from 0 to the bound.
  auto system_value = [&](double Losses::*member, std::string_view what, std::string_view unit) -> std::string {
    std::optional<GivenValue> given;
    if (std::string line = number(given); !line.empty()) return line;
    const Extended v = given->value;
    const Comparison low = extended_order(v, Extended{});
    if (low == Comparison::less || low == Comparison::unordered ||
        extended_order(v, extended_from_double(max_receiver_db)) == Comparison::greater)
      return bad_value(name, value, std::string(what) + " must be from 0 to " + message_number(max_receiver_db) + " " + std::string(unit));
    if (!r.losses) r.losses = Losses{};
    (*r.losses).*member = extended_to_double(magnitude(v));
    if (written.loss_option.empty()) written.loss_option = name;
    return {};
  };
  switch (row.code) {
    case 'f': written.frequency = name; return quantity(r.frequency, frequency_units);
    case 'b': written.bandwidth = name; return quantity(r.bandwidth, bandwidth_units);
    case antenna_loss_code: return system_value(&Losses::antenna_loss_db, "the loss", "dB");
    case line_loss_code: return system_value(&Losses::line_loss_db, "the loss", "dB");
    case antenna_temperature_code: return system_value(&Losses::antenna_temperature_k, "the temperature", "K");
    case line_temperature_code: return system_value(&Losses::line_temperature_k, "the temperature", "K");
    case max_degradation_code: {
      if (std::string line = number(r.max_degradation_db); !line.empty()) return line;
      const Extended d = r.max_degradation_db->value;
      if (extended_order(d, Extended{}) != Comparison::greater ||
          extended_order(d, extended_from_double(max_receiver_db)) == Comparison::greater ||
          extended_to_double(d) == 0)
        return bad_value(name, value,
                         "the degradation must be above 0 and at most " + message_number(max_receiver_db) + " dB");
      return {};
    }
    case crossover_code: r.crossover = true; return {};
    case frequencies_code:
      if (value.empty()) return bad_value(name, value, "expected a file name, or - for standard input");
      r.frequencies_file = value;
      return {};
    case 'n': return number(r.noise);
    case receiver_nf_code: {
      if (std::string line = number(r.receiver_nf_db); !line.empty()) return line;
      const Extended nf = r.receiver_nf_db->value;
      const Comparison low = extended_order(nf, Extended{});
      if (low == Comparison::less || low == Comparison::unordered ||
          extended_order(nf, extended_from_double(max_receiver_db)) == Comparison::greater)
        return bad_value(name, value, noise_figure_range());
      r.receiver_nf_db->value = magnitude(nf);  // -0 is 0 dB, not "-0"
      return {};
    }
    case snr_code: {
      if (std::string line = number(r.snr_db); !line.empty()) return line;
      const Comparison size = extended_order(magnitude(r.snr_db->value), extended_from_double(max_receiver_db));
      if (size == Comparison::greater || size == Comparison::unordered)
        return bad_value(name, value, snr_range());
      return {};
    }
    case plot_code:
      if (value.empty()) return bad_value(name, value, "expected a file name");
      if (const std::string why = chart_name_fault(value); !why.empty()) return bad_value(name, value, why);
      r.plot_file = value;
      return {};
    case format_code: {
      const auto* found = std::find_if(std::begin(format_names), std::end(format_names),
                                       [&](const FormatName& f) { return f.name == value; });
      if (found == std::end(format_names)) return bad_value(name, value, "expected " + format_list());
      r.format = found->format;
      written.format_given = true;
      return {};
    }
    case sweep_code: {
      SweepRange range;
      if (const std::string why = parse_sweep(value, range); !why.empty()) return bad_value(name, value, why);
      r.sweep = range;
      written.sweep_text = value;
      return {};
    }
    case environment_code: {
      sweep::EnvironmentNames names = sweep::parse_environment_names(value);
      if (!names.error.empty()) return bad_value(name, value, names.error);
      r.environment_rows = std::move(names.rows);
      return {};
    }
    default: return {};
  }
}

// The option's --help lines: its forms in a column of their own, then its
// text wrapped to the width, later lines indented a little more. Forms too
// wide for the column put the text on the next line.
std::string help_lines(const OptionRow& row) {
  constexpr std::size_t column = 30, width = 80;
  std::string line = row.short_name != 0 ? "  -" + std::string(1, row.short_name) + ", " : "      ";
  line += "--" + std::string(row.long_name);
  if (!row.value_name.empty()) line += "=" + std::string(row.value_name);
  std::string lines;
  std::size_t indent = column;
  if (line.size() + 2 > column) {
    lines = line + "\n";
    line.assign(column + 2, ' ');
    indent = column + 2;
  } else {
    line.resize(column, ' ');
  }
  bool first_word = true;
  for (std::size_t start = 0; start < row.help.size();) {
    std::size_t end = row.help.find(' ', start);
    if (end == std::string::npos) end = row.help.size();
    const std::string_view word = std::string_view(row.help).substr(start, end - start);
    if (!first_word && line.size() + 1 + word.size() > width) {
      lines += line + "\n";
      indent = column + 2;
      line.assign(indent, ' ');
      first_word = true;
    }
    if (!first_word) line += ' ';
    line += word;
    first_word = false;
    start = end + 1;
  }
  return lines + line + "\n";
}

// The checks after the options are taken, which both ways of taking them share.
void finish_parse(ParsedCommandLine& parsed, Written& written);

}  // namespace

std::string listed_frequency_fault(Extended value) {
  if (extended_order(value, Extended{}) != Comparison::greater) return "a frequency must be above 0 MHz";
  return unnameable_value(value);
}

std::span<const OptionRow> option_rows() {
  static const std::vector<OptionRow> rows = make_option_rows();
  return rows;
}

ParsedCommandLine parse_command_line(int argc, char* const argv[]) {
  ParsedCommandLine parsed;
  // The dialogue alone, the most common run, needs no scan (getopt's own
  // start-up reads the environment).
  if (argc <= 1) return parsed;
  static const GetoptTable table = make_getopt_table();
  RunRequest& r = parsed.request;
  Written written;
  opterr = 0;
  optind = 0;  // a full re-initialisation of the scan
  for (;;) {
    int long_index = -1;
    optopt = 0;
    const int code = getopt_long(argc, argv, table.short_options.c_str(), table.options.data(), &long_index);
    if (code == -1) break;
    if (code == 'h' || code == 'V') {  // as soon as met: what follows is not looked at
      r.action = code == 'h' ? Action::help : Action::version;
      return parsed;
    }
    if (code == ':') {
      // The BSD getopt_long (mingw-w64's) reports a value given to a long
      // option that takes none, or to its abbreviation, as a missing value;
      // glibc's, as unknown. Either way the option takes no value.
      const std::string word = refused_word(argv, code);
      const OptionRow* meant = nullptr;
      if (word.starts_with("--")) meant = match_long_name(std::string_view(word).substr(2)).one();
      if (meant != nullptr && meant->value_name.empty()) {
        parsed.usage_error = usage_line("option '--" + std::string(meant->long_name) + "' takes no value");
      } else {
        parsed.usage_error = usage_line("option " + quoted(word) + " needs a value");
      }
      return parsed;
    }
    const OptionRow* row = code == '?' ? nullptr : row_of_code(code);
    if (row == nullptr) {
      parsed.usage_error = refused_option_line(refused_word(argv, code));
      return parsed;
    }
    parsed.usage_error = take_value(*row, long_index >= 0, optarg != nullptr ? optarg : "", r, written);
    if (!parsed.usage_error.empty()) return parsed;
  }
  if (optind < argc) {
    parsed.usage_error = usage_line("unexpected argument " + quoted(argv[optind]) + ": kelvo takes no operands");
    return parsed;
  }
  finish_parse(parsed, written);
  return parsed;
}

ParsedCommandLine parse_options(std::span<const OptionValue> options) {
  ParsedCommandLine parsed;
  Written written;
  for (const OptionValue& option : options) {
    const OptionRow* row = nullptr;
    for (const OptionRow& o : option_rows())
      if (o.long_name == option.long_name) row = &o;
    if (row == nullptr) {
      parsed.usage_error = refused_option_line("--" + std::string(option.long_name));
      return parsed;
    }
    parsed.usage_error = take_value(*row, true, option.value, parsed.request, written);
    if (!parsed.usage_error.empty()) return parsed;
  }
  finish_parse(parsed, written);
  return parsed;
}

namespace {

void finish_parse(ParsedCommandLine& parsed, Written& written) {
  RunRequest& r = parsed.request;
  if ((r.sweep || r.frequencies_file || r.crossover) && !written.format_given && !r.plot_file)
    r.format = machine::Format::csv;
  if (r.plot_file && !r.bandwidth && !written.format_given) {
    r.bandwidth = GivenValue{message_number(extended_to_double(default_plot_bandwidth_khz)), default_plot_bandwidth_khz};
    r.bandwidth_defaulted = true;
  }
  parsed.usage_error = check_combination(r, written);
  if (parsed.usage_error.empty()) parsed.usage_error = check_stored_values(r, written);
  if (parsed.usage_error.empty() && r.frequencies_file) parsed.usage_error = read_frequency_list(r);
  if (parsed.usage_error.empty() && r.plot_file && r.frequencies_file &&
      static_cast<std::int64_t>(r.frequency_list.size()) > max_plot_points)
    parsed.usage_error = usage_line("a chart takes at most " + std::to_string(max_plot_points) + " frequencies");
  if (parsed.usage_error.empty() && r.noise && extended_to_single(r.noise->value) > 0)
    parsed.warnings.push_back(positive_density_line(*r.noise));
}

}  // namespace

std::string usage_text() {
  std::string text =
      "Usage: kelvo [OPTION]...\n"
      "Man-made and galactic radio noise at a receiver, 0.3 to 1000 MHz.\n"
      "Without options, kelvo asks for a frequency, a bandwidth and a noise density,\n"
      "and prints the noise of five environments and a report for that density.\n"
      "Options give those answers in advance, or write the figures as rows, as a\n"
      "sweep of frequencies or as a chart.\n"
      "\n";
  for (const OptionRow& row : option_rows()) text += help_lines(row);
  text +=
      "\n"
      "Examples:\n"
      "  kelvo -f 100 -b 10 -n -170          the table and report for 100 MHz, 10 kHz\n"
      "  kelvo --sweep 0.3:1000:50 -b 10     50 frequencies as CSV rows\n"
      "  kelvo --plot noise.svg --receiver-nf 6\n"
      "                                      a chart with a 6 dB receiver\n"
      "\n"
      "Exit status: " +
      std::to_string(success_status) + " done; " + std::to_string(failure_status) +
      " run-time error, unreadable input or unwritable output;\n" + std::to_string(usage_error_status) +
      " usage error; a run ended by Ctrl+C ends by SIGINT.\n"
      "Full documentation: man kelvo\n";
  return text;
}

std::string version_text() {
  return "kelvo " KELVO_VERSION "\narithmetic: " + std::string(arithmetic_unit_name()) + "\n";
}

}  // namespace kelvo::cli
