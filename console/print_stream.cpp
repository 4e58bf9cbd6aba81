// The print stream's placement rules. Every position change is decided here;
// the display only shows cells, row changes and scrolls, and the cursor is
// placed once at the end of each operation.
#include "console/print_stream.h"

#include <string>

namespace kelvo {
namespace {

void place_cursor(PrintStream& stream) {
  if (!stream.cursor_shown) return;
  stream.display->place_cursor({stream.row, stream.column}, !stream.held_scroll);
}

void scroll_window(PrintStream& stream) {
  stream.display->scroll_window(stream.attribute);
  stream.row = output_window_rows;
  stream.column = 1;
  stream.held_scroll = false;
}

// Column 1 of the next row; below the window the scroll is done at once or,
// when hold is set, owed to the next write.
[[gnu::always_inline]] inline void advance_row(PrintStream& stream, bool hold) {
  stream.column = 1;
  stream.display->next_row(stream.row + 1);
  if (stream.row < output_window_rows) {
    ++stream.row;
  } else if (hold) {
    stream.held_scroll = true;
  } else {
    scroll_window(stream);
  }
}

// Text that reaches the right edge or follows a held scroll: one call to the
// display for each run of characters on one row. Out of line, so that the
// usual text's path needs no stack frame.
[[gnu::noinline]] void write_wrapping(PrintStream& stream, std::string_view text) {
  while (!text.empty()) {
    if (stream.held_scroll) scroll_window(stream);
    const std::size_t room = static_cast<std::size_t>(stream.width - stream.column + 1);
    const std::string_view run = text.substr(0, room);
    stream.display->put_chars({stream.row, stream.column}, run, stream.attribute);
    stream.column += static_cast<int>(run.size());
    text.remove_prefix(run.size());
    if (stream.column > stream.width) advance_row(stream, text.empty());
  }
  place_cursor(stream);
}

// Text within the row on a display that shows a cursor.
[[gnu::noinline]] void write_within_row(PrintStream& stream, std::string_view text) {
  stream.display->put_chars({stream.row, stream.column}, text, stream.attribute);
  stream.column += static_cast<int>(text.size());
  place_cursor(stream);
}

// A zone or tab moves at most one line width, so one line of blanks serves;
// a longer count is written in parts.
constexpr std::string_view blank_line =
    "                                                                                ";

void write_blanks(PrintStream& stream, int count) {
  // A zone or tab: one run, the call's last step.
  if (count > 0 && count <= static_cast<int>(blank_line.size())) {
    return write_chars(stream, blank_line.substr(0, static_cast<std::size_t>(count)));
  }
  while (count > 0) {
    const std::string_view run = blank_line.substr(0, static_cast<std::size_t>(count));
    write_chars(stream, run);
    count -= static_cast<int>(run.size());
  }
}

}  // namespace

PrintStream open_print_stream(platform::Display& display, platform::Keyboard& keyboard) {
  PrintStream stream;
  stream.display = &display;
  stream.keyboard = &keyboard;
  stream.width = display.width();
  stream.cursor_shown = display.shows_cursor();
  const platform::ScreenPosition start = display.start_position();
  stream.column = start.column;
  if (start.row > output_window_rows) {
    // The window ends above the bottom row: start on a fresh line at its foot.
    stream.row = output_window_rows;
    advance_row(stream, false);
  } else {
    stream.row = start.row;
  }
  place_cursor(stream);
  return stream;
}

void write_chars(PrintStream& stream, std::string_view text) {
  if (text.empty()) return;
  if (stream.held_scroll || static_cast<int>(text.size()) > stream.width - stream.column) {
    write_wrapping(stream, text);
    return;
  }
  // Most text ends before the right edge of the row it starts on. The
  // position moves on first, so that a display without a cursor is the
  // call's last step.
  if (stream.cursor_shown) return write_within_row(stream, text);
  const platform::ScreenPosition at{stream.row, stream.column};
  stream.column += static_cast<int>(text.size());
  stream.display->put_chars(at, text, stream.attribute);
}

void end_line(PrintStream& stream) {
  if (stream.held_scroll) scroll_window(stream);
  advance_row(stream, false);
  place_cursor(stream);
}

void next_zone(PrintStream& stream) {
  const int c = effective_column(stream);
  const int blanks = print_zone_width - (c - 1) % print_zone_width;
  const int zone_start = c - 1 + blanks;  // 0-based
  // A zone needs its whole width before the right edge.
  if (zone_start + print_zone_width >= stream.width) {
    end_line(stream);
  } else {
    write_blanks(stream, blanks);
  }
}

void tab_to(PrintStream& stream, std::int16_t column) {
  const int target = (column >= 1 && column <= 256) ? (column - 1) % stream.width + 1 : 1;
  const int c = effective_column(stream);
  if (target < c) {
    end_line(stream);
    write_blanks(stream, target - 1);
  } else {
    write_blanks(stream, target - c);
  }
}

void step_back(PrintStream& stream) {
  if (stream.held_scroll) scroll_window(stream);
  if (stream.column > 1) {
    --stream.column;
  } else if (stream.row > 1) {
    --stream.row;
    stream.column = stream.width;
  }
  place_cursor(stream);
}

void show_cursor(PrintStream& stream) { place_cursor(stream); }

void end_for_user_break(PrintStream& stream) {
  stream.keyboard->discard_typeahead();
  place_cursor(stream);
  throw UserBreak{};
}

}  // namespace kelvo
