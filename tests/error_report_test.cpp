// The error report's text and placement on the screen model.
#include "console/error_report.h"

#include <gtest/gtest.h>

#include "tests/screen_bench.h"

#include "tests/support/scripted_keyboard.h"
#include "tests/support/screen_model.h"

namespace kelvo {
namespace {

TEST(ErrorReport, AlwaysOnAFreshLineBelowThePrintPosition) {
  struct Case {
    const char* before;  // printed on row 1 first
    RunError error;
    const char* report;
  };
  const Case cases[] = {
      {"", {ErrorNumber::bad_argument, 2186}, "Error 5 at pgm-ctr: 2186"},
      {"ENTER NOISE (-DBW/HZ)? -500", {ErrorNumber::overflow, 3026}, "Error 6 at pgm-ctr: 3026"},
      {"x", {ErrorNumber::division_by_zero, 0}, "Error 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    ScreenBench b;
    write_chars(b.stream, c.before);
    write_error_report(b.stream, c.error);
    EXPECT_EQ(b.screen.row_text(1), c.before);
    EXPECT_EQ(b.screen.row_text(2), c.report);
    // No line end follows the report.
    EXPECT_EQ(b.stream.row, 2);
    EXPECT_EQ(b.stream.column, static_cast<int>(std::string_view(c.report).size()) + 1);
  }
}

}  // namespace
}  // namespace kelvo
