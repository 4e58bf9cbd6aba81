// The line editor on the screen model: the prompt, echo, erasing across the
// right edge, the full line, keys without a character code, the user break and
// the end of input.
#include "console/line_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scripted_keyboard.h"
#include "tests/support/screen_model.h"
#include "tests/host_long_double.h"

namespace kelvo {
namespace {

using platform::Key;
using platform::KeyKind;
using platform::ScreenModel;
using platform::ScreenPosition;
using platform::ScriptedKeyboard;

constexpr Key backspace = platform::character_key(platform::KeyCode::backspace);
constexpr Key escape = platform::character_key(platform::KeyCode::escape);
// Unlike the other keys here, this one has a kind of its own and carries code 0. The editor erases
// with it as it does with backspace, so the kind has to be looked at before the code.
constexpr Key left_arrow{KeyKind::left_arrow, 0};
// A character key whose code is none: the editor enters it into the line like a typed character
// instead of moving the cursor.
constexpr Key right_arrow = platform::character_key(platform::KeyCode::none);
constexpr Key enter = platform::character_key(platform::KeyCode::enter);

// One entry's surroundings: an 80-column screen, scripted keys and the line being filled. Members
// are initialised in declaration order, so screen and keyboard must stay above stream, which is
// opened on both.
struct Console {
  explicit Console(ScreenPosition start = {1, 1}) : screen(80, start) {}
  ScreenModel screen;
  ScriptedKeyboard keyboard;
  PrintStream stream = open_print_stream(screen, keyboard);
  EntryLine line;
};

// Rows and columns count from 1. The cursor must also be visible, so each use checks that the
// entry left it switched on. A failure is reported at these lines, not at the caller's.
void expect_cursor(const ScreenModel& screen, int row, int column) {
  EXPECT_EQ(row, screen.cursor().row);
  EXPECT_EQ(column, screen.cursor().column);
  EXPECT_TRUE(screen.cursor_visible());
}

TEST(ReadNumberEntry, PromptQuestionAndTypedNumberOnOneLine) {
  Console console;
  console.keyboard.type("100\r");
  const Extended value = read_number_entry(console.stream, console.line, "ENTER FREQUENCY (MHZ)", {.show_question = true, .end_line_after = true});
  EXPECT_EQ(100_ext, value);
  EXPECT_EQ("ENTER FREQUENCY (MHZ)? 100", console.screen.text());
  expect_cursor(console.screen, 2, 1);
  EXPECT_EQ("100", console.line.text);
  // Reading the number consumed the whole line, so nothing is left for a further number.
  EXPECT_EQ(0u, console.line.left);
}

TEST(ReadEntryLine, PromptOptions) {
  struct Row {
    std::optional<std::string_view> prompt;
    bool show_question;
    std::string screen;
  };
  const Row rows[] = {
      {"N", true, "N? 7"},
      {std::nullopt, true, "? 7"},
      {"N", false, "N7"},
      {std::nullopt, false, "7"},
  };
  for (const Row& row : rows) {
    Console console;
    console.keyboard.type("7\r");
    read_entry_line(console.stream, console.line, row.prompt, row.show_question, false);
    // The question adds "? " with or without a prompt: "N? 7" fills columns 1 to 4, which puts the
    // cursor in column 5.
    EXPECT_EQ(row.screen, console.screen.text());
    // Without the line end the cursor stays right after the typed text.
    expect_cursor(console.screen, 1, static_cast<int>(row.screen.size()) + 1);
    // read_entry_line only fills the line; taking a number off it is a separate step, so the
    // position is still 0 and the one character is unread.
    EXPECT_EQ(0u, console.line.next);
    EXPECT_EQ(1u, console.line.left);
  }
}

// The prompt starts where the last output ended, not on a line of its own.
TEST(ReadEntryLine, PromptContinuesTheCurrentLine) {
  // "ABOVE" fills columns 1 to 5 and the cursor starts in column 10, hence the four blanks before
  // the prompt in the expected row.
  Console console({3, 10});
  console.screen.set_row_text(3, "ABOVE");
  console.keyboard.type("5\r");
  read_entry_line(console.stream, console.line, "X", true, true);
  EXPECT_EQ("ABOVE    X? 5", console.screen.row_text(3));
  expect_cursor(console.screen, 4, 1);
}

TEST(ReadEntryLine, ErasingAnEmptyLineLeavesThePromptAlone) {
  Console console;
  for (Key key : {backspace, escape, left_arrow, enter}) console.keyboard.press(key);
  read_entry_line(console.stream, console.line, "X", true, false);
  EXPECT_EQ("X?", console.screen.text());
  // "X? " takes three columns, so column 4 shows that the blank after the question mark survived
  // the erasing; the screen text leaves trailing blanks out and cannot show it.
  expect_cursor(console.screen, 1, 4);
  EXPECT_EQ("", console.line.text);
}

// The first line goes 12, 1, 13x, 13, 134. The second entry reuses the same stream and line, so it
// also shows that no text of the first is carried over.
TEST(ReadEntryLine, BackspaceLeftArrowAndEscapeEdit) {
  Console console;
  console.keyboard.type("12");
  console.keyboard.press(left_arrow);
  console.keyboard.type("3x");
  console.keyboard.press(backspace);
  console.keyboard.type("4");
  console.keyboard.press(enter);
  EXPECT_EQ(134_ext, read_number_entry(console.stream, console.line, std::nullopt, {.show_question = true, .end_line_after = true}));
  EXPECT_EQ("? 134", console.screen.text());

  console.keyboard.type("999");
  console.keyboard.press(escape);
  console.keyboard.type("8\r");
  EXPECT_EQ(8_ext, read_number_entry(console.stream, console.line, std::nullopt, {.show_question = true, .end_line_after = true}));
  EXPECT_EQ("? 134\n? 8", console.screen.text());
  expect_cursor(console.screen, 3, 1);
}

// A prompt of 78 columns: the first typed character fills column 80 and the
// second wraps; erasing walks back over the edge to column 80 of the row above.
TEST(ReadEntryLine, ErasingAcrossTheRightEdge) {
  Console console;
  // 77 letters and "? " fill columns 1 to 79, so "a" lands in column 80 and "b" in row 2, column
  // 1. Escape later has to clear "y" and "z" from row 2 as well as "x" from column 80.
  const std::string prompt(77, 'P');
  console.keyboard.type("ab");
  console.keyboard.press(backspace);
  console.keyboard.press(backspace);
  console.keyboard.type("xyz");
  console.keyboard.press(escape);
  console.keyboard.type("c\r");
  read_entry_line(console.stream, console.line, prompt, true, false);
  EXPECT_EQ(prompt + "? c", console.screen.text());
  // The "c" fills column 80, and the cursor moves on to the next row at once.
  expect_cursor(console.screen, 2, 1);
  EXPECT_EQ("c", console.line.text);
}

// In the test above, the final "c" overwrites column 80 and would hide a character left there.
// Here nothing is typed after the erasing, so the cell and the cursor show what the erasing itself
// did.
TEST(ReadEntryLine, StateRightAfterErasingOverTheEdge) {
  Console console;
  console.keyboard.type("ab");
  console.keyboard.press(backspace);
  console.keyboard.press(backspace);
  // The input ends with nothing typed: the run ends, leaving the screen as the
  // erasing left it.
  EXPECT_THROW(read_entry_line(console.stream, console.line, std::string(77, 'P'), true, false),
               InputEnded);
  EXPECT_EQ(std::string(77, 'P') + "?", console.screen.text());
  expect_cursor(console.screen, 1, 80);
}

// The line holds 255 characters, which from column 1 make three rows of 80 and one of 15. A
// further character is neither stored nor echoed.
TEST(ReadEntryLine, AFullLineIgnoresCharacterKeysButStillEdits) {
  Console console;
  console.keyboard.type(std::string(255, '9'));
  console.keyboard.type("X");  // the 256th character
  console.keyboard.press(enter);
  read_entry_line(console.stream, console.line, std::nullopt, false, false);
  EXPECT_EQ(std::string(255, '9'), console.line.text);
  EXPECT_EQ(255u, console.line.left);
  const std::string full_row(80, '9');
  EXPECT_EQ(full_row + "\n" + full_row + "\n" + full_row + "\n" + std::string(15, '9'),
            console.screen.text());

  // The 256th "1" is dropped, so backspace removes the 255th and the "2" takes its place. Had the
  // extra key been stored, the backspace would only have removed that one.
  console.keyboard.type(std::string(256, '1'));
  console.keyboard.press(backspace);
  console.keyboard.type("2\r");
  read_entry_line(console.stream, console.line, std::nullopt, false, false);
  EXPECT_EQ(std::string(254, '1') + "2", console.line.text);
}

// Keys without a character code are kept as code 0, shown as the glyph of 0,
// and end the number.
TEST(ReadEntryLine, KeysWithoutACodeEnterZero) {
  Console console;
  console.keyboard.type("12");
  console.keyboard.press(right_arrow);
  console.keyboard.type("5\r");
  EXPECT_EQ(12_ext, read_number_entry(console.stream, console.line, std::nullopt, {.end_line_after = true}));
  // The literal is split because "\05" would be read as a single octal escape, and the length is
  // given because the text would otherwise end at the zero character.
  EXPECT_EQ(std::string("12\0" "5", 4), console.line.text);
  EXPECT_EQ(0, console.screen.cell(1, 3).ch);
  EXPECT_EQ('5', console.screen.cell(1, 4).ch);
  // The number ends before the zero character without consuming it, so it is still the next one on
  // the line.
  EXPECT_EQ(std::string("\0" "5", 2), console.line.text.substr(console.line.next));
}

// The break comes after the given number of keys. With 2, "12" has been echoed while "3" and Enter
// are still waiting; they must be dropped, in a single discard, so that they cannot answer a later
// prompt.
TEST(ReadEntryLine, UserBreakEndsTheRunAndDiscardsTypeahead) {
  struct Row {
    std::size_t keys_before;
    std::string screen;
  };
  for (const Row& row : {Row{0, "N?"}, Row{2, "N? 12"}}) {
    Console console;
    console.keyboard.type("123\r");
    console.keyboard.break_after(row.keys_before);
    try {
      read_entry_line(console.stream, console.line, "N", true, true);
      // Without this, an entry that returned normally would not itself count as a failure.
      ADD_FAILURE() << "the entry returned after a break";
    } catch (const UserBreak&) {
    }
    EXPECT_EQ(0u, console.keyboard.keys_left());
    EXPECT_EQ(1, console.keyboard.discards());
    // The typed text stays on the screen.
    EXPECT_EQ(row.screen, console.screen.text());
  }
}

// With text on the line, running out of keys acts like Enter: the number is read and the line end
// is still written, which puts the cursor on row 2.
TEST(ReadEntryLine, EndOfInputCompletesATypedLine) {
  Console console;
  console.keyboard.type("42");
  EXPECT_EQ(42_ext, read_number_entry(console.stream, console.line, "N", {.show_question = true, .end_line_after = true}));
  EXPECT_EQ("N? 42", console.screen.text());
  expect_cursor(console.screen, 2, 1);
}

// What counts is whether the line is empty when the keys run out, not whether a key was pressed:
// the "7" was erased, so the entry throws instead of returning an empty line.
TEST(ReadEntryLine, EndOfInputBeforeAnythingTypedEndsTheRunNamingThePrompt) {
  Console console;
  console.keyboard.type("7");
  console.keyboard.press(backspace);
  try {
    read_entry_line(console.stream, console.line, "ENTER NOISE (-DBW/HZ)", true, true);
    ADD_FAILURE() << "the entry returned without input";
  } catch (const InputEnded& end) {
    // The exception carries the prompt as the caller passed it, without the question mark shown on
    // the screen.
    EXPECT_EQ("ENTER NOISE (-DBW/HZ)", end.prompt);
  }
  EXPECT_EQ("ENTER NOISE (-DBW/HZ)?", console.screen.text());
}

}  // namespace
}  // namespace kelvo
