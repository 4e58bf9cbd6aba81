// A point computed without the dialogue raises what the dialogue reports for
// the same entries, by number and place, and the words for standard error
// exist for each of them.
#include "calc/point_figures.h"

#include <gtest/gtest.h>

#include <string>

#include "calc/error_places.h"
#include "tests/support/scripted_keyboard.h"
#include "tests/support/screen_model.h"
#include "tests/point_entries.h"

namespace kelvo {
namespace {

std::optional<RunError> dialogue_error(const std::string& typed) {
  platform::ScreenModel screen;
  platform::ScriptedKeyboard keys(typed);
  return run_calculator(screen, keys).error;
}

std::optional<RunError> point_error(CalculatorRun& run, const PointEntries& entries) {
  try {
    compute_point(run, entries);
  } catch (const RunError& error) {
    return error;
  }
  return std::nullopt;
}

TEST(PointFigures, ErrorsKeepTheDialoguesNumbersAndPlaces) {
  struct Row {
    std::string typed;
    PointEntries entries;
    ErrorNumber number;
    std::uint32_t place;
  };
  const Row rows[] = {
      {"1E39\n10\n", entries(ext(1e39L), 10), ErrorNumber::overflow, 1074},
      {"100\n1E39\n", entries(100, ext(1e39L)), ErrorNumber::overflow, 1096},
      {"100\n1E36\n", entries(100, ext(1e36L)), ErrorNumber::overflow, 2035},
      {"0\n10\n", entries(0, 10), ErrorNumber::bad_argument, 2186},
      {"-0\n10\n", entries(ext(-0.0L), 10), ErrorNumber::bad_argument, 2186},
      {"100\n0\n", entries(100, 0), ErrorNumber::bad_argument, 2235},
      {"100\n10\n400\n", entries(100, 10, 400), ErrorNumber::overflow, 3026},
      {"1E-37\n10\n-170\n", entries(ext(1e-37L), 10, -170), ErrorNumber::overflow, 3267},
      {"100\n10\n-500\n", entries(100, 10, -500), ErrorNumber::bad_argument, 3445},
  };
  CalculatorRun run = open_computing_run({});
  for (const Row& row : rows) {
    const std::optional<RunError> shown = dialogue_error(row.typed);
    ASSERT_TRUE(shown.has_value()) << row.typed;
    EXPECT_EQ(shown->number, row.number) << row.typed;
    EXPECT_EQ(shown->place, row.place) << row.typed;
    // The same run goes on after an error: each point starts afresh.
    const std::optional<RunError> computed = point_error(run, row.entries);
    ASSERT_TRUE(computed.has_value()) << row.typed;
    EXPECT_EQ(computed->number, row.number) << row.typed;
    EXPECT_EQ(computed->place, row.place) << row.typed;
    EXPECT_FALSE(place_description(row.place).empty()) << row.place;
  }
  EXPECT_FALSE(point_error(run, entries(100, 10, -170)).has_value());
}

TEST(PointFigures, TheWorkedExampleAndTheBandsRanges) {
  CalculatorRun run = open_computing_run({});
  const PointFigures low = compute_point(run, entries(100, 10, -170));
  EXPECT_EQ(low.environments[0].density_dbw_hz, -182.6f);
  EXPECT_EQ(low.environments[4].noise_dbw, -158.0f);
  EXPECT_FALSE(low.environments[3].in_range);  // quiet rural holds to 30 MHz
  ASSERT_TRUE(low.report.has_value());
  EXPECT_EQ(low.report->noise_factor_db, 34.0f);
  EXPECT_NEAR(low.report->noise_power_dbw, -129.999496f, 1e-4);
  // 200 MHz is the low band's and inside every range that ends there.
  const PointFigures edge = compute_point(run, entries(200, 10));
  EXPECT_TRUE(edge.environments[4].in_range);
  EXPECT_FALSE(edge.report.has_value());
  // Above it the high band, whose galactic row starts at 200.
  const PointFigures high = compute_point(run, entries(400, 10));
  EXPECT_NE(high.environments[0].density_dbw_hz, low.environments[0].density_dbw_hz);
  EXPECT_TRUE(high.environments[4].in_range);
}

TEST(PointFigures, DescribesAnErrorInPlainWords) {
  EXPECT_EQ(describe_run_error({ErrorNumber::bad_argument, 2186}),
            "error 5 at 2186: the frequency must be above 0 MHz (a value below about 7e-46 is stored as 0)");
  EXPECT_EQ(describe_run_error({ErrorNumber::overflow, 1234}), "error 6 at 1234");
  EXPECT_EQ(describe_run_error({ErrorNumber::division_by_zero, 0}), "error 11");
}

}  // namespace
}  // namespace kelvo
