// The five environments by the names the scripted side gives them: the word
// a user types (--environment), the prefix of a machine column, and the
// title a legend shows. The screen prints the table's own names
// (noise_model.h), which stay as they are.
#pragma once

#include <array>
#include <string_view>

#include "calc/noise_model.h"

namespace kelvo {

struct EnvironmentName {
  int row = 0;                    // 1..environment_rows, the table's order
  std::string_view option_word;   // "quiet-rural"
  std::string_view column_prefix; // "quiet_rural"
  std::string_view title;         // "Quiet rural"
};

inline constexpr std::array<EnvironmentName, environment_rows> environment_names = {{
    {1, "business", "business", "Business"},
    {2, "residential", "residential", "Residential"},
    {3, "rural", "rural", "Rural"},
    {4, "quiet-rural", "quiet_rural", "Quiet rural"},
    {5, "galactic", "galactic", "Galactic"},
}};

}  // namespace kelvo
