// The bytes a stream display writes for screen operations, read back through
// a pipe: lines and line breaks, erasing, batching, the close-down line break,
// the terminal's glyphs and cursor moves, and a reader that went away.
#include "platform/stream_display.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "calc/calculator.h"
#include "console/print_stream.h"
#include "tests/support/screen_model.h"
#include "tests/support/scripted_keyboard.h"

namespace kelvo::platform {
namespace {

class Pipe {
 public:
  Pipe() {
    EXPECT_EQ(::pipe(ends_), 0);
    ::fcntl(ends_[0], F_SETFL, O_NONBLOCK);
  }
  ~Pipe() {
    close_reader();
    ::close(ends_[1]);
  }
  int writer() const { return ends_[1]; }
  void close_reader() {
    if (ends_[0] >= 0) ::close(ends_[0]);
    ends_[0] = -1;
  }
  // Everything written so far.
  std::string take() {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(ends_[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int ends_[2] = {-1, -1};
};

void put_text(Display& display, int row, int column, std::string_view text) {
  for (const char& ch : text) display.put_chars({row, column++}, std::string_view(&ch, 1), 7);
}

TerminalOptions terminal_options() { return {80, "\r\n"}; }

TEST(PlainStreamDisplay, RowChangesAreLineBreaksAndScrollsAreInvisible) {
  Pipe pipe;
  PlainDisplay display(pipe.writer());
  put_text(display, 1, 1, "AB  ");  // written trailing blanks are output
  display.next_row(2);
  display.next_row(3);              // an empty line
  put_text(display, 3, 1, "C");
  display.next_row(4);
  display.flush();                  // the line break after C waits for a row below
  EXPECT_EQ(pipe.take(), "AB  \n\nC");

  // At the foot of the window: the scroll moves the row count back.
  put_text(display, 4, 1, "bottom");
  display.next_row(5);
  display.scroll_window(7);
  put_text(display, 4, 1, "after");
  display.close_down();
  EXPECT_EQ(pipe.take(), "\nbottom\nafter\n");
}

TEST(PlainStreamDisplay, NothingIsWrittenBeforeFlush) {
  Pipe pipe;
  PlainDisplay display(pipe.writer());
  put_text(display, 1, 1, "ENTER FREQUENCY (MHZ)? ");
  display.place_cursor({1, 24}, true);
  EXPECT_EQ(pipe.take(), "");
  display.flush();
  EXPECT_EQ(pipe.take(), "ENTER FREQUENCY (MHZ)? ");
}

// Typed ahead, nothing is flushed between the keys: every erase lands in held
// cells, within the row and back across a wrap.
TEST(PlainStreamDisplay, ErasingRevisesHeldCells) {
  Pipe pipe;
  PlainDisplay display(pipe.writer());
  put_text(display, 1, 1, "? 12");
  put_text(display, 1, 4, " ");  // the line editor's blank over the '2'
  put_text(display, 1, 4, "3");
  put_text(display, 1, 5, std::string(76, 'x'));
  display.next_row(2);
  display.put_chars({1, 80}, " ", 7);  // erasing across the wrap
  display.put_chars({1, 80}, "y", 7);
  display.next_row(2);
  put_text(display, 2, 1, "z");
  display.close_down();
  EXPECT_EQ(pipe.take(), "? 13" + std::string(75, 'x') + "y\nz\n");
}

// A reader that sees each flush before the next key: cells already written
// are never taken back, the changed row is written again.
TEST(PlainStreamDisplay, ChangesToWrittenCellsAreWrittenAgain) {
  Pipe pipe;
  PlainDisplay display(pipe.writer());
  put_text(display, 1, 1, "? 12");
  display.flush();
  display.put_chars({1, 4}, " ", 7);
  display.flush();
  display.put_chars({1, 4}, "3", 7);
  display.put_chars({1, 5}, "4", 7);
  display.flush();
  EXPECT_EQ(pipe.take(), "? 12\r? 1 \r? 134");

  // A wrap whose row below is still empty keeps its line open: the erase back
  // across it is a rewrite of that line.
  put_text(display, 1, 6, std::string(75, 'x'));
  display.next_row(2);
  display.flush();
  display.put_chars({1, 80}, " ", 7);
  display.flush();
  EXPECT_EQ(pipe.take(), std::string(75, 'x') + "\r? 134" + std::string(74, 'x') + " ");

  // Once the row below has content, the changed row and those below it go
  // out again on a line of their own.
  display.put_chars({1, 80}, "y", 7);
  display.next_row(2);
  put_text(display, 2, 1, "z");
  display.flush();
  display.put_chars({2, 1}, " ", 7);
  display.put_chars({1, 80}, "w", 7);
  display.close_down();
  const std::string row1 = "? 134" + std::string(74, 'x');
  EXPECT_EQ(pipe.take(), "\r" + row1 + "y\nz\n" + row1 + "w\n \n");
}

TEST(PlainStreamDisplay, CloseDownEndsOnlyAnUnfinishedLine) {
  Pipe pipe;
  PlainDisplay display(pipe.writer());
  put_text(display, 1, 1, "done");
  display.next_row(2);
  display.close_down();
  display.close_down();
  EXPECT_EQ(pipe.take(), "done\n");
}

// A tee: the print stream drives a screen model and a plain stream alike.
class Tee final : public Display {
 public:
  Tee(Display& a, Display& b) : a_(a), b_(b) {}
  int width() const override { return a_.width(); }
  ScreenPosition start_position() const override { return a_.start_position(); }
  void put_chars(ScreenPosition at, std::string_view run, std::uint8_t attribute) override {
    a_.put_chars(at, run, attribute);
    b_.put_chars(at, run, attribute);
  }
  void next_row(int row) override { a_.next_row(row), b_.next_row(row); }
  void scroll_window(std::uint8_t attribute) override {
    a_.scroll_window(attribute), b_.scroll_window(attribute);
  }
  void place_cursor(ScreenPosition at, bool visible) override {
    a_.place_cursor(at, visible), b_.place_cursor(at, visible);
  }
  void flush() override { a_.flush(), b_.flush(); }
  void close_down() override { a_.close_down(), b_.close_down(); }

 private:
  Display& a_;
  Display& b_;
};

// After 22 lines the 80-column line reaches row 24 and leaves a held scroll
// behind it; the later lines scroll the window. The screen keeps the last 24
// lines, the stream all of them.
TEST(PlainStreamDisplay, LinesMatchTheScreenThroughWrapsAndHeldScrolls) {
  Pipe pipe;
  ScreenModel screen;
  PlainDisplay stream(pipe.writer());
  Tee tee(screen, stream);
  ScriptedKeyboard keyboard;
  PrintStream out = open_print_stream(tee, keyboard);
  std::string expected_start;
  for (int line = 1; line <= 22; ++line) {
    print_text(out, "line " + std::to_string(line));
    end_line(out);
    expected_start += "line " + std::to_string(line) + "\n";
  }
  print_text(out, "KELVO");
  next_zone(out);
  print_text(out, "zone");
  end_line(out);
  print_text(out, std::string(80, '='));
  end_line(out);
  print_text(out, std::string(100, '-'));
  end_line(out);
  print_text(out, "last");
  tee.close_down();

  const std::string written = pipe.take();
  const std::string on_screen = screen.text() + "\n";
  EXPECT_EQ(written.substr(0, expected_start.size()), expected_start);
  ASSERT_GE(written.size(), on_screen.size());
  EXPECT_EQ(written.substr(written.size() - on_screen.size()), on_screen);
  EXPECT_EQ(screen.row_text(24), "last");
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The piped editing fixtures, run in-process on a screen and a plain stream at
// once: their expected output ends with exactly the screen's rows and holds no
// control byte but the line break.
TEST(PlainStreamDisplay, PipedEditingFixturesEndWithTheScreen) {
  for (const char* name : {"edit_erase_in_middle", "edit_escape_long_entry", "edit_erase_across_wrap",
                           "edit_erase_past_start"}) {
    SCOPED_TRACE(name);
    const std::string base = std::string(KELVO_FIXTURES) + "/" + name;
    const std::string expected = read_file(base + ".out");
    ASSERT_FALSE(expected.empty());
    for (const char ch : expected) EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20) << +ch;
    Pipe pipe;
    ScreenModel screen;
    PlainDisplay stream(pipe.writer());
    Tee tee(screen, stream);
    ScriptedKeyboard keys(read_file(base + ".in"));
    run_calculator(tee, keys);
    EXPECT_EQ(pipe.take(), expected);
    // The screen model drops trailing blanks; the stream keeps those written.
    std::string trimmed;
    std::istringstream lines(expected);
    for (std::string line; std::getline(lines, line);) {
      line.erase(line.find_last_not_of(' ') + 1);
      trimmed += line + "\n";
    }
    const std::string on_screen = screen.text() + "\n";
    ASSERT_GE(trimmed.size(), on_screen.size());
    EXPECT_EQ(trimmed.substr(trimmed.size() - on_screen.size()), on_screen);
  }
}

// The locale's character set: UTF-8 shows the PC glyphs, any other set one
// byte per cell.
TEST(TerminalStreamDisplay, GlyphsAndLineBreaks) {
  const std::string bytes = {'A', '\x01', '\0', '\r', '\x1b', '\xe9', '\xff'};
  for (const auto& [glyphs, shown] : {std::pair{GlyphSet::utf8, std::string("A\u263A \u266A\u2190\u0398\u00A0")},
                                      std::pair{GlyphSet::ascii, std::string("A? ??? ")}}) {
    Pipe pipe;
    TerminalDisplay display(pipe.writer(), {80, "\r\n", glyphs});
    put_text(display, 1, 1, bytes);
    display.next_row(2);
    put_text(display, 2, 1, "B");
    display.close_down();
    EXPECT_EQ(pipe.take(), shown + "\r\nB\r\n");
  }
}

TEST(TerminalStreamDisplay, ErasingMovesTheCursor) {
  Pipe pipe;
  TerminalDisplay display(pipe.writer(), {80, "\n"});
  put_text(display, 1, 1, "? 12");
  put_text(display, 1, 4, " ");
  display.place_cursor({1, 4}, true);
  EXPECT_NO_THROW(display.flush());
  EXPECT_EQ(pipe.take(), "? 12\b \b");

  // Across a wrap: up one row, then to the last column by number, since the
  // cursor's column after the right edge is not known.
  put_text(display, 1, 4, std::string(77, 'x'));
  display.next_row(2);
  display.put_chars({1, 80}, " ", 7);
  display.next_row(2);
  display.place_cursor({1, 80}, true);
  display.put_chars({1, 80}, "y", 7);
  display.next_row(2);
  display.place_cursor({2, 1}, true);
  put_text(display, 2, 1, "z");
  display.close_down();
  EXPECT_EQ(pipe.take(), std::string(77, 'x') + "\n\x1b[1A\x1b[80G \x1b[80Gy\nz\n");
}

// A dumb terminal has no escape sequences: a row above is drawn again over
// the current line, up to the cell the cursor goes to.
TEST(TerminalStreamDisplay, DumbTerminalErasesAcrossAWrapByRedrawing) {
  Pipe pipe;
  TerminalDisplay display(pipe.writer(), {80, "\n", GlyphSet::ascii, false});
  put_text(display, 1, 1, "? 1" + std::string(77, 'x'));
  display.next_row(2);
  display.place_cursor({2, 1}, true);
  display.put_chars({1, 80}, " ", 7);  // the erase: blank, then the cursor back
  display.next_row(2);
  display.place_cursor({1, 80}, true);
  display.put_chars({1, 80}, "y", 7);
  display.next_row(2);
  display.place_cursor({2, 1}, true);
  display.close_down();
  const std::string row_start = "? 1" + std::string(76, 'x');
  EXPECT_EQ(pipe.take(), row_start + "x\n\r" + row_start + " \r" + row_start + "y\n");
}

// After a stop and resume the terminal shows the shell's lines: the entry's
// rows are drawn again on fresh lines, the cursor back where it was.
TEST(TerminalStreamDisplay, RedrawWritesTheCurrentEntryAgain) {
  const std::string first_row = "? " + std::string(78, '1');
  for (const bool escapes : {true, false}) {
    Pipe pipe;
    TerminalDisplay display(pipe.writer(), {80, "\n", GlyphSet::utf8, escapes});
    put_text(display, 1, 1, "TITLE");
    display.next_row(2);
    put_text(display, 2, 1, first_row);
    display.next_row(3);
    put_text(display, 3, 1, "34");
    display.put_chars({3, 2}, " ", 7);
    display.place_cursor({3, 2}, true);
    display.flush();
    pipe.take();
    display.redraw();
    const std::string clear = escapes ? "\x1b[K" : "";
    EXPECT_EQ(pipe.take(), "\r" + clear + first_row + "\n" + clear + "3 \b") << escapes;
  }
}

// While a scroll is held the print stream reports the row above, hidden; the
// output already stands at the start of the next line and stays there.
TEST(TerminalStreamDisplay, HiddenCursorIsNotMoved) {
  Pipe pipe;
  TerminalDisplay display(pipe.writer(), terminal_options());
  put_text(display, 1, 1, std::string(80, '#'));
  display.next_row(2);
  display.place_cursor({1, 1}, false);
  display.close_down();
  EXPECT_EQ(pipe.take(), std::string(80, '#') + "\r\n");
}

// Both displays: the writer stops at the first failure and says why.
void expect_closed_reader_handling(Display& display, Pipe& pipe) {
  pipe.close_reader();
  put_text(display, 1, 1, "lost");
  try {
    display.flush();
    ADD_FAILURE() << "flush did not throw";
  } catch (const OutputClosed& closed) {
    EXPECT_EQ(closed.error, EPIPE);
  }
  put_text(display, 1, 5, std::string(20000, 'x'));  // past the batch size: dropped quietly
  EXPECT_THROW(display.flush(), OutputClosed);
  EXPECT_NO_THROW(display.close_down());
  EXPECT_EQ(display.output_error(), EPIPE);
}

TEST(StreamDisplayOutput, ClosedReaderThrowsFromFlushOnly) {
  std::signal(SIGPIPE, SIG_IGN);
  {
    Pipe pipe;
    PlainDisplay display(pipe.writer());
    expect_closed_reader_handling(display, pipe);
  }
  {
    Pipe pipe;
    TerminalDisplay display(pipe.writer(), {80, "\n"});
    expect_closed_reader_handling(display, pipe);
  }
}

}  // namespace
}  // namespace kelvo::platform
