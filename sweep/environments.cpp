/*
 * Turns a typed list of environment names into model rows, builds the text that names the valid
 * choices, and reads the frequency ranges the model's tables state for a row. Rows count from 1
 * while the arrays count from 0, so a crossing between them adds or subtracts one. Parsing marks a
 * set first and reads the rows out of it afterwards.
 */
#include "sweep/environments.h"

#include <algorithm>

#include "console/diagnostic.h"

namespace kelvo::sweep {

namespace {

// The row (1..5) of a key or of its spelling with '-' for '_'; 0 if none.
int row_named(std::string_view name) {
  for (std::size_t i = 0; i < environments.size(); ++i) {
    const std::string_view key = environments[i].key;
    if (name.size() != key.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < key.size() && same; ++k)
      same = name[k] == key[k] || (key[k] == '_' && name[k] == '-');
    if (same) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace

std::string typed_environment_names() {
  std::string list;
  for (std::size_t i = 0; i < environments.size(); ++i) {
    if (i > 0) list += i + 1 == environments.size() ? " or " : ", ";
    for (const char c : environments[i].key) list += c == '_' ? '-' : c;
  }
  return list;
}

EnvironmentNames parse_environment_names(std::string_view list) {
  EnvironmentSet chosen{};
  for (std::size_t start = 0;;) {
    // Without a further comma find gives npos, which min cuts to the list's length. After a
    // trailing comma start equals that length, so the name comes out empty and is refused.
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view name = list.substr(start, comma - start);
    if (name.empty()) return {{}, "an empty name; expected " + typed_environment_names()};
    const int row = row_named(name);
    if (row == 0)
      return {{}, "unknown environment '" + quoted_input(name) + "'; expected " + typed_environment_names()};
    chosen[static_cast<std::size_t>(row - 1)] = true;
    if (comma == list.size()) break;
    start = comma + 1;
  }
  EnvironmentNames names;
  // "rural,business,rural" has marked indexes 2 and 0, so the rows come out as 1, 3.
  for (std::size_t i = 0; i < chosen.size(); ++i)
    if (chosen[i]) names.rows.push_back(static_cast<int>(i) + 1);
  return names;
}

EnvironmentSet environment_set(const std::optional<std::vector<int>>& rows) {
  // An absent list differs from an empty one, which gives a set with nothing chosen.
  if (!rows) return all_environments;
  EnvironmentSet set{};
  // A row outside 1..5 makes at throw; row 0 wraps round to a huge index.
  for (const int row : *rows) set.at(static_cast<std::size_t>(row - 1)) = true;
  return set;
}

std::array<StatedRange, 2> stated_ranges_by_band(int row) {
  NoiseModelTable low;
  load_low_band_set(low);
  NoiseModelTable high;
  load_high_band_set(high);
  const EnvironmentRow& a = table_row(low, row);
  const EnvironmentRow& b = table_row(high, row);
  return {{{a.range_low_mhz, a.range_high_mhz}, {b.range_low_mhz, b.range_high_mhz}}};
}

StatedRange stated_range_over_bands(int row) {
  const auto [low, high] = stated_ranges_by_band(row);
  // A gap between the two ranges, if there is one, counts as covered.
  return {std::min(low.from_mhz, high.from_mhz), std::max(low.to_mhz, high.to_mhz)};
}

}  // namespace kelvo::sweep
