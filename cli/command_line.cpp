// getopt_long over one table of options. Its own messages are off (opterr = 0)
// so that every usage error is one line of ours naming the option and the
// value; getopt's scan position is reset before each parse, so a process (or
// a test) may parse more than once.
#include <getopt.h>

#include <array>
#include <cmath>
#include <string_view>

#include "cli/run_request.h"
#include "console/number_syntax.h"
#include "runtime/arithmetic.h"

namespace kelvo::cli {
namespace {

enum OptionCode : int { format_code = 256, sweep_code, receiver_nf_code, snr_code, plot_code };

constexpr std::array<option, 11> options = {{
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"frequency", required_argument, nullptr, 'f'},
    {"bandwidth", required_argument, nullptr, 'b'},
    {"noise", required_argument, nullptr, 'n'},
    {"format", required_argument, nullptr, format_code},
    {"sweep", required_argument, nullptr, sweep_code},
    {"receiver-nf", required_argument, nullptr, receiver_nf_code},
    {"snr", required_argument, nullptr, snr_code},
    {"plot", required_argument, nullptr, plot_code},
    {nullptr, 0, nullptr, 0},
}};
constexpr const char* short_options = ":hVf:b:n:";

std::string usage_line(std::string_view what) {
  return "kelvo: " + std::string(what) + " (try 'kelvo --help')";
}

std::string bad_value(std::string_view option_name, std::string_view value, std::string_view why) {
  return usage_line("invalid value '" + std::string(value) + "' for " + std::string(option_name) +
                    ": " + std::string(why));
}

// The option as the user wrote it, for messages: "--frequency" or "-f".
std::string option_name(int code, bool long_form) {
  for (const option& o : options) {
    if (o.name != nullptr && o.val == code)
      return long_form || code >= format_code ? "--" + std::string(o.name)
                                              : "-" + std::string(1, static_cast<char>(code));
  }
  return "?";
}

// The option getopt stopped at: a long one as its word stood, a short one by
// its letter (it may stand in a cluster).
std::string written_option(char* const argv[]) {
  const std::string word = argv[optind - 1];
  if (word.rfind("--", 0) == 0) return word.substr(0, word.find('='));
  if (optopt != 0) return "-" + std::string(1, static_cast<char>(optopt));
  return word;
}

// A long option of the table: getopt refuses a value given to one that takes
// none as it refuses an unknown word.
bool is_known(std::string_view written) {
  for (const option& o : options)
    if (o.name != nullptr && written == "--" + std::string(o.name)) return true;
  return false;
}

// A long option of the table that takes no value.
bool takes_no_value(std::string_view written) {
  for (const option& o : options)
    if (o.name != nullptr && written == "--" + std::string(o.name)) return o.has_arg == no_argument;
  return false;
}

std::optional<OutputFormat> format_named(std::string_view name) {
  if (name == "screen") return OutputFormat::screen;
  if (name == "csv") return OutputFormat::csv;
  if (name == "tsv") return OutputFormat::tsv;
  if (name == "json") return OutputFormat::json;
  return std::nullopt;
}

// FROM:TO:POINTS; an empty text means the value is good.
std::string parse_sweep(std::string_view text, SweepRange& range) {
  const std::size_t first = text.find(':');
  const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos || text.find(':', second + 1) != std::string_view::npos)
    return "expected FROM:TO:POINTS";
  const auto from = parse_whole_number(text.substr(0, first));
  const auto to = parse_whole_number(text.substr(first + 1, second - first - 1));
  const auto points = parse_whole_number(text.substr(second + 1));
  if (!from || !to || !points) return "FROM, TO and POINTS must be numbers";
  if (!(*from > 0) || !(*to > 0)) return "FROM and TO must be above 0 MHz";
  if (!(*points >= 2 && *points <= static_cast<Extended>(max_sweep_points)) ||
      *points != static_cast<Extended>(static_cast<std::int64_t>(*points)))
    return "POINTS must be a whole number from 2 to 10000000";
  range = {*from, *to, static_cast<std::int64_t>(*points)};
  return {};
}

// A chart: over a sweep (its own by default) and with a bandwidth; it draws
// no signal power, so --snr has nothing to change there.
std::string check_plot(const RunRequest& r, bool format_given, std::string_view sweep_text) {
  if (format_given) return usage_line("--plot and --format exclude each other");
  if (r.frequency) return usage_line("--plot and --frequency exclude each other");
  if (!r.bandwidth) return usage_line("--plot needs --bandwidth");
  if (r.snr_db) return usage_line("--snr does not go with --plot");
  if (r.sweep && r.sweep->points > max_plot_points)
    return bad_value("--sweep", sweep_text, "a chart takes at most 100000 POINTS");
  // The frequencies are stored as Singles: ends that store alike would put
  // every point of the chart on one frequency, with nothing to draw.
  if (r.sweep && static_cast<Single>(r.sweep->from_mhz) == static_cast<Single>(r.sweep->to_mhz))
    return bad_value("--sweep", sweep_text, "a chart needs FROM and TO apart");
  return {};
}

// The checks that need the whole line.
std::string check_combination(const RunRequest& r, bool format_given, std::string_view sweep_text) {
  if (r.sweep && r.frequency) return usage_line("--sweep and --frequency exclude each other");
  if (r.plot_file) return check_plot(r, format_given, sweep_text);
  if (r.snr_db && !r.receiver_nf_db) return usage_line("--snr needs --receiver-nf");
  if (r.format == OutputFormat::screen) {
    // The dialogue's screen has no receiver figures.
    if (r.receiver_nf_db) return usage_line("--receiver-nf needs a machine format or --plot");
    if (r.sweep && format_given) return usage_line("--sweep needs a machine format (csv, tsv or json)");
    return {};
  }
  if (!r.frequency && !r.sweep) return usage_line("a machine format needs --frequency or --sweep");
  if (!r.bandwidth) return usage_line("a machine format needs --bandwidth");
  return {};
}

}  // namespace

ParsedCommandLine parse_command_line(int argc, char* const argv[]) {
  ParsedCommandLine parsed;
  // The dialogue alone, the most common run, needs no scan (getopt's own
  // start-up reads the environment).
  if (argc <= 1) return parsed;
  RunRequest& r = parsed.request;
  bool format_given = false;
  std::string sweep_text;  // for a message about the points of a chart
  opterr = 0;
  optind = 0;  // a full re-initialisation of the scan
  for (;;) {
    int long_index = -1;
    const int code = getopt_long(argc, argv, short_options, options.data(), &long_index);
    if (code == -1) break;
    const bool long_form = long_index >= 0;
    const std::string value = optarg != nullptr ? optarg : "";
    auto number = [&](std::optional<GivenValue>& slot) {
      const auto read = parse_whole_number(value);
      if (!read) {
        parsed.usage_error = bad_value(option_name(code, long_form), value, "not a number");
        return;
      }
      slot = GivenValue{value, *read};
    };
    switch (code) {
      // As soon as they are met: what follows is not looked at.
      case 'h': r.action = Action::help; return parsed;
      case 'V': r.action = Action::version; return parsed;
      case 'f': number(r.frequency); break;
      case 'b': number(r.bandwidth); break;
      case 'n': number(r.noise); break;
      case receiver_nf_code:
        number(r.receiver_nf_db);
        if (parsed.usage_error.empty() && !(r.receiver_nf_db->value >= 0))
          parsed.usage_error = bad_value("--receiver-nf", value, "the noise figure must be 0 dB or more");
        else if (parsed.usage_error.empty())
          r.receiver_nf_db->value = std::fabs(r.receiver_nf_db->value);  // -0 is 0 dB, not "-0"
        break;
      case snr_code: number(r.snr_db); break;
      case plot_code:
        if (value.empty()) {
          parsed.usage_error = bad_value("--plot", value, "expected a file name");
        } else {
          r.plot_file = value;
        }
        break;
      case format_code: {
        const auto format = format_named(value);
        if (!format) {
          parsed.usage_error = bad_value("--format", value, "expected screen, csv, tsv or json");
        } else {
          r.format = *format;
          format_given = true;
        }
        break;
      }
      case sweep_code: {
        SweepRange range;
        const std::string why = parse_sweep(value, range);
        if (!why.empty()) {
          parsed.usage_error = bad_value("--sweep", value, why);
        } else {
          r.sweep = range;
          sweep_text = value;
        }
        break;
      }
      case ':': {
        // The BSD getopt_long (mingw-w64's) reports a value given to an
        // option that takes none as this, where glibc's reports it as unknown.
        const std::string written = written_option(argv);
        parsed.usage_error =
            usage_line("option '" + written + (takes_no_value(written) ? "' takes no value" : "' needs a value"));
        break;
      }
      default: {
        const std::string written = written_option(argv);
        parsed.usage_error = usage_line((is_known(written) ? "option '" + written + "' takes no value"
                                                           : "unknown option '" + written + "'"));
        break;
      }
    }
    if (!parsed.usage_error.empty()) return parsed;
  }
  if (optind < argc) {
    parsed.usage_error = usage_line("unexpected argument '" + std::string(argv[optind]) + "'");
    return parsed;
  }
  if (r.action != Action::run) return parsed;
  if (r.sweep && !format_given && !r.plot_file) r.format = OutputFormat::csv;
  parsed.usage_error = check_combination(r, format_given, sweep_text);
  return parsed;
}

std::string usage_text() {
  return "Usage: kelvo [OPTION]...\n"
         "Man-made and galactic radio noise for a frequency and bandwidth.\n"
         "Without options, asks for its entries; options give them in advance.\n"
         "\n"
         "  -f, --frequency=MHZ         frequency in MHz\n"
         "  -b, --bandwidth=KHZ         receiver bandwidth in kHz\n"
         "  -n, --noise=DBW_PER_HZ      noise density for the report, in dBW/Hz\n"
         "      --format=FORMAT         screen (the default), csv, tsv or json\n"
         "      --sweep=FROM:TO:POINTS  POINTS frequencies, log-spaced, FROM to TO MHz\n"
         "      --receiver-nf=DB        add the receiver's figures for this noise figure\n"
         "      --snr=DB                S/N for the receiver's signal columns (10)\n"
         "      --plot=FILE.svg         write a chart of the noise factors (needs -b)\n"
         "  -h, --help                  show this help and exit\n"
         "  -V, --version               show the version and exit\n"
         "\n"
         "Exit status: 0 done, 1 run-time error or unreadable input or unwritable\n"
         "output, 2 usage error, 130 interrupted by Ctrl+C.\n"
         "See README.md, \"Scripted use\", for examples.\n";
}

std::string version_text() {
  return "kelvo " KELVO_VERSION "\narithmetic: " + std::string(arithmetic_unit_name()) + "\n";
}

}  // namespace kelvo::cli
