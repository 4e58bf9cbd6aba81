// Where the site's noise meets the system's own: on the line below 200 MHz,
// on the line above, across the step between the two coefficient sets, and
// nowhere in the span. The expected frequencies are 10^((c - N)/d) worked out
// in 60-digit decimal arithmetic from the Single coefficients.
#include "sweep/crossover.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>

namespace kelvo::sweep {
namespace {

std::string text(std::optional<double> v) {
  if (!v) return "none";
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, *v).ptr);
}

TEST(Crossover, FromTheModelsLines) {
  const std::optional<dd::DoubleDouble> nf6 = system_own_noise_db(6, {});
  struct Case {
    const char* what;
    int row;
    std::optional<dd::DoubleDouble> level;
    const char* mhz;
    bool at_step;
  };
  const Case cases[] = {
      {"rural, NF 6: on the low band's line (a grid of 100 points says 187.4)", 3, nf6, "179.7790269036089", false},
      {"business, NF 6: on the high band's line", 1, nf6, "651.1609595991333", false},
      // Business is 13.06 dB at 200 MHz by the low set and 12.84 by the high.
      {"business at 12.95 dB: the step jumps across the level", 1, dd::DoubleDouble{12.95, 0}, "200", true},
      {"business far below: never met", 1, dd::DoubleDouble{-100, 0}, "none", false},
      {"no noise of the system's own: never met", 3, std::nullopt, "none", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Crossover x = crossover(c.row, c.level);
    EXPECT_EQ(text(x.mhz), c.mhz);
    EXPECT_EQ(x.at_step, c.at_step);
  }
}

}  // namespace
}  // namespace kelvo::sweep
