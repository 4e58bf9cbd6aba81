// The print stream: the one print position on the 25-row screen, the items the
// calculator composes its lines from (Text items, print zones, tab columns,
// line ends), the fit rule, wrap at the right edge, the held scroll of the
// output window (rows 1..24; row 25 is never touched), the user break and the
// normal end of the program. Characters have no control meaning here: every
// byte fills one cell.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/keyboard.h"

namespace kelvo {

inline constexpr int output_window_rows = platform::window_rows;
inline constexpr int print_zone_width = 14;
inline constexpr std::uint8_t normal_attribute = platform::normal_attribute;

// Thrown by end_for_user_break: the run unwinds to its start, which ends the
// process by SIGINT once the console is given back.
struct UserBreak {};

struct PrintStream {
  platform::Display* display = nullptr;
  platform::Keyboard* keyboard = nullptr;
  int row = 1;            // 1..24
  int column = 1;         // 1..width
  int width = 80;         // 80 or 40
  bool held_scroll = false;  // a scroll is owed: the position counts as column 1 of a new line
  bool cursor_shown = true;  // the display shows a cursor to be placed
  std::uint8_t attribute = normal_attribute;
};

// Starts at the display's cursor; on row 25 the window scrolls first.
PrintStream open_print_stream(platform::Display& display, platform::Keyboard& keyboard);

// The print column as the items see it: 1 while a scroll is held.
inline int effective_column(const PrintStream& stream) { return stream.held_scroll ? 1 : stream.column; }

void next_zone(PrintStream& stream);
void tab_to(PrintStream& stream, std::int16_t column);
void end_line(PrintStream& stream);

// Places characters with wrap and scroll; no fit rule, no break check.
void write_chars(PrintStream& stream, std::string_view text);

// Applies the fit rule, then write_chars. Inline: every item of every line
// passes here.
inline void write_item(PrintStream& stream, std::string_view text) {
  const auto n = static_cast<int>(text.size());
  // An item that fits on a line is never split by the right edge.
  if (n <= stream.width && effective_column(stream) + n - 1 > stream.width) end_line(stream);
  write_chars(stream, text);
}

// Moves the print position one cell back, for erasing: a held scroll is done
// first; from column 1 to the last column of the row above; not at all from
// row 1, column 1.
void step_back(PrintStream& stream);

// Shows the screen cursor at the print position (hidden while a scroll is held).
void show_cursor(PrintStream& stream);

// Discards typed-ahead keys and ends the program, for a user break.
[[noreturn]] void end_for_user_break(PrintStream& stream);

// Acts on a pending user break. Inline: it comes before every item.
inline void check_user_break(PrintStream& stream) {
  if (stream.keyboard != nullptr && stream.keyboard->take_break()) end_for_user_break(stream);
}

// A Text item: the user break first, then the item.
inline void print_text(PrintStream& stream, std::string_view text) {
  check_user_break(stream);
  write_item(stream, text);
}

}  // namespace kelvo
