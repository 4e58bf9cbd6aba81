// Whole dialogues in-process against the screen model: the screen cell for
// cell, where the cursor ends, and how a run ends.
#include "calc/calculator.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scripted_keyboard.h"
#include "tests/support/screen_model.h"

namespace kelvo {
namespace {

using platform::ScreenModel;
using platform::ScriptedKeyboard;

// One run on an 80-column screen of its own. The keyboard holds just the typed text, so an empty
// string ends the run at the first prompt, and the screen stays readable after run() returns.
struct Dialogue {
  explicit Dialogue(std::string_view typed, platform::ScreenPosition start = {1, 1})
      : screen(80, start), keys(typed) {}
  RunOutcome run() { return run_calculator(screen, keys); }
  ScreenModel screen;
  ScriptedKeyboard keys;
};

// The expected figures follow from the entries: -170 lies 34 dB above -204, 10 kHz is 10^4 Hz or
// 40 dB, so the noise is -170 + 40 = -130 dBW, or -100 dBm. The table adds up the same way: for
// BUSINESS, -182.6 + 40 = -142.6 and -182.6 + 204 = 21.4.
TEST(Calculator, WorkedExampleFillsTheScreenAndEndsBelowTheLastLine) {
  Dialogue d("100\n10\n-170\n");
  const RunOutcome outcome = d.run();
  EXPECT_EQ(outcome.exit_status, 0);
  // 27 lines were printed from row 1 and the cursor stands below them, so the
  // first four scrolled away.
  EXPECT_EQ(d.screen.text(),
            "ENTER FREQUENCY (MHZ)? 100\n"
            "ENTER BANDWIDTH (KHZ)? 10\n"
            "\n"
            "BUSINESS      -182.6  DBW/HZ,  -142.6  DBW (BW),   21.4 DB>TKO, .3-250 MHz\n"
            "RESIDENTAL    -186.9  DBW/HZ,  -146.9  DBW (BW),   17.1 DB>TKO, .3-250 MHz\n"
            "RURAL         -192.2  DBW/HZ,  -152.2  DBW (BW),   11.8 DB>TKO, .3-250 MHz\n"
            "QUIET RURAL   -207.6  DBW/HZ,  -167.6  DBW (BW),   -3.6 DB>TKO, .3-30 MHz\n"
            "GALACTIC      -198.0  DBW/HZ,  -158.0  DBW (BW),    6.0 DB>TKO, 10-200 MHz\n"
            "  (-204 DBW/HZ = 0 DB TKO)\n"
            "  (DBW AT RECEIVER TERMINALS, 50 OHMS)\n"
            "\n"
            "ENTER NOISE (-DBW/HZ)? -170\n"
            "\n"
            "FA =  34 DB>TKO\n"
            "BANDWIDTH DB =  40 DB FOR 10 KHZ COMPARED TO 1 HZ\n"
            "NOISE = -130 DBW ( 10 KHZ) (RCVR 50 OHM INPUT TERMINALS)\n"
            "NOISE = -100 DBM ( 10 KHZ) (RCVR 50 OHM INPUT TERMINALS)\n"
            "NOISE =  2.24 UV ( 10 KHZ) (RCVR 50 OHM INPUT TERMINALS)\n"
            "NOISE x 3.17 =  7.09 UV (SIGNAL NEEDED FOR 10 DB S/N IS NOISE UV * 3.17)\n"
            "FIELD STRENGTH =  7.26 UV/M\n"
            "FIELD STRENGTH =  17.22 DBU\n"
            "POWER DENSITY =  1.398358E-10 MW/M^2)\n"
            "POWER DENSITY = -98.5 DBM/M^2)");
  EXPECT_EQ(d.screen.cursor().row, 24);
  EXPECT_EQ(d.screen.cursor().column, 1);
  EXPECT_TRUE(d.screen.closed());
}

TEST(Calculator, TitleFollowsWhereTheCursorStood) {
  {
    // Mid-line start: the first line end only finishes the shell's line.
    Dialogue mid("", {1, 8});
    mid.screen.set_row_text(1, "$ kelvo");
    mid.run();
    EXPECT_EQ(mid.screen.row_text(1), "$ kelvo");
    EXPECT_EQ(mid.screen.row_text(2), "KELVO v1.0, 30 May 2003");
    EXPECT_EQ(mid.screen.row_text(3), "MAN-MADE AND GALACTIC NOISE, .3 TO 1000 MHZ");
    EXPECT_EQ(mid.screen.row_text(4), "");
    EXPECT_EQ(mid.screen.row_text(5), "ENTER FREQUENCY (MHZ)?");
  }
  {
    // From column 1 the first line end leaves the starting row itself empty, so the title comes
    // one row below it and the prompt four rows below.
    Dialogue d("", {3, 1});
    d.run();
    EXPECT_EQ(d.screen.row_text(3), "");
    EXPECT_EQ(d.screen.row_text(4), "KELVO v1.0, 30 May 2003");
    EXPECT_EQ(d.screen.row_text(7), "ENTER FREQUENCY (MHZ)?");
  }
  {
    // Row 25 stays out of the scrolling. The five lines up to the prompt push rows 1 to 24 up by
    // five, which takes "above" from row 24 to 19 and leaves the prompt on row 24.
    Dialogue d("", {25, 1});
    d.screen.set_row_text(25, "bottom");
    d.screen.set_row_text(24, "above");
    d.run();
    EXPECT_EQ(d.screen.row_text(25), "bottom");
    EXPECT_EQ(d.screen.row_text(19), "above");
    EXPECT_EQ(d.screen.row_text(20), "");
    EXPECT_EQ(d.screen.row_text(21), "KELVO v1.0, 30 May 2003");
    EXPECT_EQ(d.screen.row_text(22), "MAN-MADE AND GALACTIC NOISE, .3 TO 1000 MHZ");
    EXPECT_EQ(d.screen.row_text(24), "ENTER FREQUENCY (MHZ)?");
  }
}

// The break is set before the run starts, so neither the title nor the waiting 100 may reach the
// screen, yet the screen must still be closed.
TEST(Calculator, BreakPendingAtStartPrintsNothingAndCountsAsInterrupted) {
  Dialogue d("100\n");
  d.keys.set_break();
  const RunOutcome outcome = d.run();
  EXPECT_TRUE(outcome.interrupted);
  EXPECT_EQ(d.screen.text(), "");
  EXPECT_TRUE(d.screen.closed());
}

// The one line typed answers the frequency prompt, so the bandwidth prompt is the one named. The
// interrupted flag stays false, which tells ended input from a break.
TEST(Calculator, InputEndingBeforeAnEntryNamesItsPrompt) {
  Dialogue d("100\n");
  const RunOutcome outcome = d.run();
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_FALSE(outcome.interrupted);
  EXPECT_EQ(outcome.diagnostic, "kelvo: input ended before an answer to \"ENTER BANDWIDTH (KHZ)\"");
  EXPECT_TRUE(d.screen.closed());
}

// A frequency of 0 is accepted as an entry and fails only after the bandwidth has been read, as
// row 6 shows.
TEST(Calculator, ErrorReportStopsTheRunWithStatusOne) {
  Dialogue d("0\n10\n");
  const RunOutcome outcome = d.run();
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(d.screen.row_text(6), "ENTER BANDWIDTH (KHZ)? 10");
  EXPECT_EQ(d.screen.row_text(7), "");
  EXPECT_EQ(d.screen.row_text(8), "");
  EXPECT_EQ(d.screen.row_text(9), "Error 5 at pgm-ctr: 2186");
  EXPECT_EQ(d.screen.cursor().row, 9);
  // The report is 24 characters long and no line end follows it, so the cursor rests in column 25
  // of the same row.
  EXPECT_EQ(d.screen.cursor().column, 25);
}

// The same entries as in the test above fail at the same place, 2186; the emulated unit changes
// only the error number, from 5 to 11.
TEST(Calculator, EmulatedCoprocessorReportsTheLogOfZeroAsDivision) {
  platform::ScreenModel screen;
  platform::ScriptedKeyboard keys("0\n10\n");
  const RunOutcome outcome = run_calculator(screen, keys, {.emulated_unit = true});
  EXPECT_EQ(outcome.exit_status, 1);
  ASSERT_TRUE(outcome.error.has_value());
  EXPECT_EQ(outcome.error->number, ErrorNumber::division_by_zero);
  EXPECT_EQ(outcome.error->place, 2186u);
  EXPECT_EQ(screen.row_text(9), "Error 11 at pgm-ctr: 2186");
}

// Only capitals count, so "yes" is no answer at all. An empty or null setting also gives nullopt,
// which a caller can tell apart from a plain false.
TEST(Calculator, YesNoSettingsTakeTheFirstLetter) {
  EXPECT_EQ(yes_no_setting("Y"), true);
  EXPECT_EQ(yes_no_setting("TRUE"), true);
  EXPECT_EQ(yes_no_setting("F"), false);
  EXPECT_EQ(yes_no_setting("No"), false);
  EXPECT_EQ(yes_no_setting("yes"), std::nullopt);
  EXPECT_EQ(yes_no_setting(""), std::nullopt);
  EXPECT_EQ(yes_no_setting(nullptr), std::nullopt);
}

// Failing and good runs alternate in one process, so an error or arithmetic state left behind by
// one run would show as a changed status or screen in the next.
TEST(Calculator, RunsAreIndependent) {
  Dialogue first_bad("-0\n10\n");
  first_bad.run();
  Dialogue first_good("400\n10\n-170\n");
  first_good.run();
  for (int i = 0; i < 3; ++i) {
    Dialogue bad("-0\n10\n");
    EXPECT_EQ(bad.run().exit_status, 1);
    EXPECT_EQ(bad.screen.text(), first_bad.screen.text());
    Dialogue good("400\n10\n-170\n");
    EXPECT_EQ(good.run().exit_status, 0);
    EXPECT_EQ(good.screen.text(), first_good.screen.text());
  }
}

}  // namespace
}  // namespace kelvo
