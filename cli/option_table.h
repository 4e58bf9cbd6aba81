// The options, once: each row gives getopt_long its long and short form, and
// the --help text its line; the documentation checks walk the same rows. The
// names of --format's and --environment's values are tables of their own.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/run_request.h"

namespace kelvo::cli {

struct OptionRow {
  std::string_view long_name;  // without the leading "--"
  char short_name = 0;         // 0: no short form
  std::string_view value_name; // empty: the option takes no value
  std::string help;            // its --help text, wrapped when shown
  int code = 0;                // what getopt_long returns: the short letter, or 256 and up
};

// In --help's order.
std::span<const OptionRow> option_rows();

struct FormatName {
  std::string_view name;
  std::optional<machine::Format> format;  // none: the screen
};

inline constexpr FormatName format_names[] = {
    {"screen", std::nullopt},       {"csv", machine::Format::csv},     {"tsv", machine::Format::tsv},
    {"json", machine::Format::json}, {"table", machine::Format::table},
};

}  // namespace kelvo::cli
