// How a message shows input: one line, no control sequence, a bounded length.
#include "console/diagnostic.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace kelvo {
namespace {

TEST(QuotedInput, ShowsTextAndEscapesWhatATerminalWouldActOn) {
  struct Row {
    std::string input, shown;
  };
  const Row rows[] = {
      {"-170", "-170"},
      {"a\\b", "a\\\\b"},
      {"1\n2\r\t", "1\\n2\\r\\t"},
      {"\033[2J", "\\033[2J"},
      {std::string("\0\x7F", 2), "\\x00\\x7F"},
      // Well-formed UTF-8 stays; the C1 controls, bytes outside UTF-8 and
      // overlong, surrogate or cut forms do not.
      {"\u2212170 \u00B5V \U0001F4E1", "\u2212170 \u00B5V \U0001F4E1"},
      {"\xC2\x9B" "2J", "\\xC2\\x9B2J"},
      {"\xFF\xC0\xAF\xED\xA0\x80", "\\xFF\\xC0\\xAF\\xED\\xA0\\x80"},
      {"x\xE2\x88", "x\\xE2\\x88"},
  };
  for (const Row& row : rows) EXPECT_EQ(quoted_input(row.input), row.shown) << row.shown;
}

TEST(QuotedInput, CutsLongInputAtACharacterBoundary) {
  const std::string whole(max_shown_input_bytes, 'x');
  EXPECT_EQ(quoted_input(whole), whole);
  EXPECT_EQ(quoted_input(whole + "y"), whole + "...");
  // A character that starts inside the limit is shown whole.
  const std::string before(max_shown_input_bytes - 1, 'x');
  EXPECT_EQ(quoted_input(before + "\u2212" + "tail"), before + "\u2212...");
}

TEST(Diagnostic, LinesNameTheProgram) {
  EXPECT_EQ(diagnostic_line("at 1 MHz: error"), "kelvo: at 1 MHz: error");
  EXPECT_EQ(output_failure_line(EPIPE), "kelvo: cannot write the output: Broken pipe");
}

}  // namespace
}  // namespace kelvo
