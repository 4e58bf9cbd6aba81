// The sweep's frequencies on the 80-bit grid, and the loop over them.
#include "sweep/point_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "runtime/arithmetic.h"
#include "sweep/environments.h"
#include "sweep/frequencies.h"
#include "tests/point_entries.h"

namespace kelvo::sweep {
namespace {

Extended extended(std::uint16_t biased_exponent, std::uint64_t significand) {
  return from_extended_bits({.sign = false, .biased_exponent = biased_exponent, .significand = significand});
}

Range range(Written from, Written to, std::int64_t points) { return {from, to, points}; }

TEST(FrequencyGrid, EndsExactAndKnownPointsRoundedToNearest) {
  struct Case {
    Range range;
    std::int64_t index;
    Written expected;
  };
  const Extended point_3 = typed("0.3");
  const Case cases[] = {
      {range(point_3, 1000, 1'000'000), 0, point_3},
      {range(point_3, 1000, 1'000'000), 999'999, 1000},
      {range(1000, point_3, 7), 6, point_3},  // descending
      {range(5, 5, 3), 1, 5},
      {range(ext(42.5L), ext(42.5L), 1), 0, ext(42.5L)},  // one frequency
      {range(1, 100, 3), 1, 10},
      {range(1, 1000, 4), 2, 100},
      // 10^0.25 lies 0.95 of a unit in the last place above the 80-bit
      // value below it: rounding takes the one above, truncation would not.
      {range(1, 10, 5), 1, extended(16383, 0xe39ea8e2a2387188)},
      // 10^0.5 lies 0.14 of a unit above: the one below.
      {range(1, 10, 3), 1, extended(16384, 0xca62c1d6d2da9490)},
  };
  for (const Case& c : cases) {
    const FrequencyGrid grid = frequency_grid(c.range);
    EXPECT_EQ(grid_frequency(grid, c.index), Extended(c.expected)) << c.range.from_mhz << ":" << c.range.to_mhz << ":"
                                                         << c.range.points << " #" << c.index;
  }
}

// Ascending, the failing points are the last ones; descending, the first
// fails and the points after it, which would compute, are not handed on.
TEST(PointRecord, ComputedRecordsStopAtTheFirstFailingPoint) {
  // From the midpoint above the largest Single a frequency cannot be stored.
  const Extended too_large = 0xf.fffff8p+124_ext;  // 2^128 - 2^103
  std::optional<PointFailure> failure;
  for (const Range& r : {range(typed("1e40"), typed("1e30"), 5), range(typed("1e30"), typed("1e40"), 7777)}) {
    const FrequencyGrid grid = frequency_grid(r);
    std::int64_t computed = 0;
    failure = compute_records(grid, {.bandwidth_khz = 10_ext, .noise_dbw_hz = std::nullopt, .receiver = std::nullopt,
                                      .losses = {}, .with_temperature = false, .max_degradation_db = std::nullopt},
                              {}, 0, grid.range.points, [&](const PointRecord&) { ++computed; });
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->frequency_mhz, grid_frequency(grid, computed)) << r.from_mhz;
    EXPECT_NE(extended_order(failure->frequency_mhz, too_large), Comparison::less);
    if (computed > 0) {
      EXPECT_EQ(extended_order(grid_frequency(grid, computed - 1), too_large), Comparison::less);
    }
  }
  const std::string line = point_failure_line(*failure);
  EXPECT_TRUE(line.starts_with("kelvo: at 3.409295215874")) << line;
  EXPECT_TRUE(line.ends_with("e+38 MHz: error 6 at 1074: the frequency is too large")) << line;
}

// The names a user types: keys or their '-' spelling, in any order and with
// repeats, come out as the rows ascending; a bad or empty name says which,
// quoted as any input in a message: escaped and cut, so the line stays one.
TEST(EnvironmentNames, ParseIntoRowsOrSayWhy) {
  struct Row {
    std::string list;
    std::vector<int> rows;
    std::string error;  // its start, empty when good
  };
  const Row rows[] = {
      {"business", {1}, ""},
      {"galactic,quiet-rural,rural", {3, 4, 5}, ""},
      {"quiet_rural,quiet-rural", {4}, ""},
      {"business,residential,rural,quiet_rural,galactic", {1, 2, 3, 4, 5}, ""},
      {"urban", {}, "unknown environment 'urban'; expected business, residential, rural, quiet-rural or galactic"},
      {"Rural", {}, "unknown environment 'Rural'"},
      {"quiet rural", {}, "unknown environment 'quiet rural'"},
      {"rural ,galactic", {}, "unknown environment 'rural '"},
      {"rural,\033[31mX", {}, "unknown environment '\\033[31mX'; expected business"},
      {"rural,a\nb,galactic", {}, "unknown environment 'a\\nb'; expected business"},
      {"rural,\xFFx", {}, "unknown environment '\\xFFx'; expected business"},
      {"rural," + std::string(200, 'q'), {}, "unknown environment '" + std::string(64, 'q') + "...'; expected business"},
      {"", {}, "an empty name"},
      {"rural,", {}, "an empty name"},
      {",rural", {}, "an empty name"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.list);
    const EnvironmentNames names = parse_environment_names(row.list);
    EXPECT_EQ(names.rows, row.rows);
    EXPECT_TRUE(names.error.starts_with(row.error)) << names.error;
    EXPECT_EQ(names.error.empty(), row.error.empty());
  }
  EXPECT_EQ(environment_set(std::nullopt), all_environments);
  EXPECT_EQ(environment_set(std::vector<int>{2, 5}), (EnvironmentSet{false, true, false, false, true}));
}

// The exact path, the fast path, the fast path from the entries' constants.
enum class Path { exact, checked, from_constants };

// The text of every figure, bit for bit (NaNs included), or the error raised.
std::string outcome_text(CalculatorRun& run, const PointEntries& entries, Path path) {
  std::string text;
  const auto put = [&text](auto value) {
    if constexpr (std::is_same_v<decltype(value), Extended>) {
      const ExtendedBits b = extended_bits(value);
      text += std::to_string(b.sign) + "," + std::to_string(b.biased_exponent) + "," + std::to_string(b.significand) + ",";
    } else {
      unsigned char bytes[sizeof value];
      std::memcpy(bytes, &value, sizeof value);
      for (const unsigned char byte : bytes) text += std::to_string(byte) + ",";
    }
  };
  try {
    const PointFigures f = path == Path::exact     ? compute_point(run, entries)
                           : path == Path::checked ? checked_point(run, entries)
                                                   : checked_point(run, entries, point_constants(run, entries));
    put(f.frequency_mhz);
    put(f.bandwidth_khz);
    for (const EnvironmentFigures& e : f.environments) {
      put(e.density_dbw_hz);
      put(e.noise_dbw);
      put(e.noise_factor_db);
      text += e.in_range ? "in;" : "out;";
    }
    if (f.report) {
      const ReportFigures& r = *f.report;
      for (const Single v : {r.noise_dbw_hz, r.noise_factor_db, r.bandwidth_db, r.noise_power_dbw, r.noise_power_dbm,
                             r.noise_microvolts, r.field_uv_per_m, r.field_dbu, r.power_density_mw_m2,
                             r.power_density_dbm_m2})
        put(v);
      put(r.signal_microvolts);
    }
  } catch (const RunError& error) {
    text += "error " + std::to_string(static_cast<int>(error.number)) + " at " + std::to_string(error.place);
  }
  return text;
}

// A point checked once at its end gives the exact path's figures when it is
// clean, and the exact path's error when a step flags one, on either unit and
// with the emulation chosen or not: a fault that one flag shows (overflow,
// division by zero, an invalid operation), one raised on the spot, and one
// that the exact path records early but reports at a later statement.
TEST(PointRecord, CheckedPointsGiveTheExactPathsFiguresAndErrors) {
  const Extended big = typed("1e38");
  const std::optional<Written> no_noise;
  struct Row {
    Written frequency, bandwidth;
    std::optional<Written> noise;
  };
  const Row rows[] = {
      {100, 10, -170},      {0.3L, 10, no_noise},  {1000, 10, -204},     {7.5L, 0.001L, -500},
      {1e39L, 10, -170},    {1e-40L, 10, -170},    {-5, 10, -170},       {0, 10, no_noise},
      {100, 0, -170},       {100, -3, no_noise},   {100, big, -170},     {100, 1e-38L, -170},
      {100, 10, big},       {100, 10, flip_sign(big)},       {1e-30L, 10, -170},   {3e38L, 1e-30L, 100},
      {100, 10, extended_infinity},
      {100, 10, quiet_nan},
  };
  for (const bool emulated : {false, true}) {
    CalculatorRun exact = open_computing_run({.emulated_unit = emulated});
    CalculatorRun checked = open_computing_run({.emulated_unit = emulated});
    for (const Row& r : rows) {
      const PointEntries row{r.frequency, r.bandwidth, r.noise ? std::optional<Extended>(*r.noise) : std::nullopt};
      const std::string want = outcome_text(exact, row, Path::exact);
      for (const Path path : {Path::checked, Path::from_constants}) {
        EXPECT_EQ(outcome_text(checked, row, path), want)
            << extended_to_double(row.frequency_mhz) << " MHz, " << extended_to_double(row.bandwidth_khz) << " kHz";
      }
    }
  }
}

// Points from the constants of their bandwidth and noise entry give the exact
// path's figures: over a seeded spread of frequencies across both coefficient
// sets and every stated range's ends, for narrow and wide bandwidths, with
// the report and without.
TEST(PointRecord, PointsFromConstantsGiveTheExactPathsFigures) {
  std::vector<Extended> frequencies;
  for (const Single edge : {0.3f, 10.0f, 30.0f, 200.0f, 250.0f, 1000.0f}) {
    for (const Single f : {std::nextafter(edge, 0.0f), edge, std::nextafter(edge, 1e9f)}) {
      frequencies.push_back(extended_from_single(f));
    }
  }
  // From 2^-12 to 2^20 with random significands.
  std::uint64_t state = 25;
  for (int i = 0; i < 3000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const auto exponent = static_cast<std::uint16_t>(extended_exponent_bias - 12 + static_cast<int>(state >> 59));
    frequencies.push_back(from_extended_bits({.sign = false, .biased_exponent = exponent,
                                              .significand = extended_integer_bit | (state >> 1)}));
  }
  CalculatorRun exact = open_computing_run({});
  CalculatorRun fast = open_computing_run({});
  for (const double bandwidth : {10.0, 0.001, 3.7e4}) {
    for (const std::optional<double> noise : {std::optional<double>(), std::optional<double>(-170.5)}) {
      PointEntries entries{.frequency_mhz = {}, .bandwidth_khz = extended_from_double(bandwidth), .noise_dbw_hz = std::nullopt};
      if (noise) entries.noise_dbw_hz = extended_from_double(*noise);
      const std::optional<PointConstants> constants = point_constants(fast, entries);
      ASSERT_TRUE(constants.has_value());
      for (std::size_t i = 0; i < frequencies.size(); ++i) {
        entries.frequency_mhz = frequencies[i];
        const std::string want = outcome_text(exact, entries, Path::exact);
        ASSERT_EQ(outcome_text(fast, entries, Path::from_constants), want)
            << i << "th frequency, " << bandwidth << " kHz";
      }
    }
  }
}

}  // namespace
}  // namespace kelvo::sweep
