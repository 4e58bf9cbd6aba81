// Placement rules of the print stream against the screen model: zones, tab
// columns, the fit rule, wrap, held scroll and the untouched bottom row.
#include "console/print_stream.h"

#include <gtest/gtest.h>

#include "tests/screen_bench.h"

#include <string>

#include "tests/support/scripted_keyboard.h"
#include "tests/support/screen_model.h"

namespace kelvo {
namespace {

using platform::ScreenModel;
using platform::ScreenPosition;
using platform::ScriptedKeyboard;

using Bench = ScreenBench;

// One move across a row. The target is either the next print zone or a tab column. Every case
// begins on row 1, so expected_row also tells whether the move had to go down a line.
struct MoveCase {
  int width;
  int from_column;
  int tab;  // the requested column when not a zone move
  // When true, next_zone is called and tab is ignored.
  bool zone;
  int expected_row;  // 1 = same line, 2 = next line
  int expected_column;
};

TEST(PrintStream, ZonesAndTabColumns) {
  // Zones start every 14 columns and need their full width: from 57 on an 80-column screen the
  // next would start at 71 with 10 columns left, so the move goes to column 1 of the next line.
  // Tab columns beyond the width are reduced by it first, 50 to 10 on 40 columns and 256 to 16 on
  // 80, and only then compared with the current column. Zero, negative values and 300 count as
  // column 1.
  const MoveCase cases[] = {
      {80, 1, 0, true, 1, 15},   {80, 14, 0, true, 1, 15},  {80, 15, 0, true, 1, 29},
      {80, 56, 0, true, 1, 57},  {80, 57, 0, true, 2, 1},   {80, 70, 0, true, 2, 1},
      {40, 1, 0, true, 1, 15},   {40, 14, 0, true, 1, 15},  {40, 15, 0, true, 2, 1},
      {80, 30, 32, false, 1, 32}, {80, 32, 32, false, 1, 32}, {80, 33, 32, false, 2, 32},
      {80, 1, 0, false, 1, 1},   {80, 7, 0, false, 2, 1},   {80, 7, -5, false, 2, 1},
      {80, 7, 300, false, 2, 1}, {80, 1, 300, false, 1, 1}, {40, 1, 50, false, 1, 10},
      {80, 5, 256, false, 1, 16}, {80, 20, 256, false, 2, 16},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width) + " from " + std::to_string(c.from_column) +
                 (c.zone ? " zone" : " tab " + std::to_string(c.tab)));
    Bench b(c.width);
    b.at_column(c.from_column);
    if (c.zone) {
      next_zone(b.stream);
    } else {
      tab_to(b.stream, static_cast<std::int16_t>(c.tab));
    }
    EXPECT_EQ(b.stream.row, c.expected_row);
    EXPECT_EQ(b.stream.column, c.expected_column);
    // Moves only ever write blanks: nothing but the dots stands on the screen.
    EXPECT_EQ(b.screen.text(), std::string(static_cast<std::size_t>(c.from_column - 1), '.'));
  }
}

// Filling row 24 leaves the scroll pending. The row number is 24 before and after the tab, so only
// the scroll count shows that the pending scroll ran first.
TEST(PrintStream, TabWhileScrollIsHeldCountsFromTheNewLine) {
  Bench b(80, {24, 1});
  write_chars(b.stream, std::string(80, 'x'));
  ASSERT_TRUE(b.stream.held_scroll);
  EXPECT_EQ(b.screen.scroll_count(), 0);
  tab_to(b.stream, 32);
  EXPECT_EQ(b.screen.scroll_count(), 1);
  EXPECT_EQ(b.stream.row, 24);
  EXPECT_EQ(b.stream.column, 32);
  EXPECT_EQ(b.screen.row_text(23), std::string(80, 'x'));
}

TEST(PrintStream, FitRuleMovesWholeItemsOnly) {
  struct Case {
    int column;
    std::string text;
    int first_row;  // where the item starts
    int first_column;
    int end_row;
    int end_column;
  };
  const std::string ten = "0123456789";
  const std::string hundred(100, 'h');
  // Ten characters from column 71 end exactly at 80 and stay; from 72 they would need column 81,
  // so the whole item moves down. A text longer than a full line gains nothing by moving: from
  // column 5, 76 characters fill row 1 and 24 go to row 2, ending at column 25.
  const Case cases[] = {
      {71, ten, 1, 71, 2, 1},  {72, ten, 2, 1, 2, 11},  {75, " 34.2 ", 1, 75, 2, 1},
      {76, " 34.2 ", 2, 1, 2, 7}, {5, hundred, 1, 5, 2, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    Bench b;
    b.at_column(c.column);
    print_text(b.stream, c.text);
    EXPECT_EQ(b.screen.cell(c.first_row, c.first_column).ch, static_cast<std::uint8_t>(c.text[0]));
    EXPECT_EQ(b.stream.row, c.end_row);
    EXPECT_EQ(b.stream.column, c.end_column);
  }
}

TEST(PrintStream, EmptyTextAndControlBytes) {
  Bench b;
  // Column 80 is the tightest spot for the fit rule, yet an empty text must not cause a line
  // change.
  b.at_column(80);
  print_text(b.stream, "");
  EXPECT_EQ(b.stream.row, 1);
  EXPECT_EQ(b.stream.column, 80);

  Bench c;
  // Control bytes take one cell each like letters: seven characters leave the column at 8.
  print_text(c.stream, "a\rb\nc\td");
  EXPECT_EQ(c.stream.row, 1);
  EXPECT_EQ(c.stream.column, 8);
  EXPECT_EQ(c.screen.cell(1, 2).ch, '\r');
  EXPECT_EQ(c.screen.cell(1, 4).ch, '\n');
}

TEST(PrintStream, FullBottomLineThenEndLineLeavesOneEmptyLine) {
  Bench b(80, {24, 1});
  b.screen.set_row_text(25, "status line");
  write_chars(b.stream, std::string(80, 'x'));
  // Two scrolls happen here, the held one and the line end's own, which lifts the x's from row 24
  // to row 22.
  end_line(b.stream);
  EXPECT_EQ(b.screen.row_text(22), std::string(80, 'x'));
  EXPECT_EQ(b.screen.row_text(23), "");
  EXPECT_EQ(b.screen.row_text(24), "");
  EXPECT_EQ(b.stream.row, 24);
  EXPECT_EQ(b.stream.column, 1);
  EXPECT_EQ(b.screen.row_text(25), "status line");
}

TEST(PrintStream, KeepsScrollingTheWindowAndNeverRowTwentyFive) {
  Bench b(80, {25, 1});
  b.screen.set_row_text(25, "status line");
  EXPECT_EQ(b.stream.row, 24);  // started on the bottom row: scrolled first
  for (int i = 0; i < 60; ++i) {
    print_text(b.stream, "line " + std::to_string(i));
    end_line(b.stream);
  }
  EXPECT_EQ(b.screen.row_text(23), "line 59");
  EXPECT_EQ(b.screen.row_text(1), "line 37");
  EXPECT_EQ(b.screen.row_text(24), "");
  EXPECT_EQ(b.screen.row_text(25), "status line");
  // A long text wraps and scrolls inside one write without losing a character.
  print_text(b.stream, std::string(200, 'w'));
  // 200 characters from column 1 of row 24 make 80, 80 and 40, with two scrolls between them.
  EXPECT_EQ(b.screen.row_text(22), std::string(80, 'w'));
  EXPECT_EQ(b.screen.row_text(23), std::string(80, 'w'));
  EXPECT_EQ(b.screen.row_text(24), std::string(40, 'w'));
}

TEST(PrintStream, BreakBeforeTextEndsTheProgramWithNothingShown) {
  Bench b;
  b.keys.type("typed ahead");
  b.keys.set_break();
  try {
    print_text(b.stream, "never shown");
    FAIL() << "print_text returned";
  } catch (const UserBreak&) {
  }
  EXPECT_EQ(b.screen.text(), "");
  // The break also discards the keys typed before it.
  EXPECT_EQ(b.keys.keys_left(), 0u);
}

TEST(PrintStream, MovesDoNotNoticeABreak) {
  Bench b;
  b.keys.set_break();
  next_zone(b.stream);
  tab_to(b.stream, 40);
  end_line(b.stream);
  // Row 2 shows that the moves were carried out despite the break, which stays pending until the
  // next text is printed.
  EXPECT_EQ(b.stream.row, 2);
  EXPECT_THROW(print_text(b.stream, "x"), UserBreak);
}

}  // namespace
}  // namespace kelvo
