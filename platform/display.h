// The text screen that the print stream drives: 25 rows of 80 or 40 cells,
// each an 8-bit character and a colour attribute. The print stream decides
// every position; a display only shows what it is told. Realisations: the
// screen model (tests), a plain byte stream (output not a terminal) and a
// terminal.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelvo::platform {

// The screen's geometry: the output window is rows 1..24 and scrolls as a
// whole; row 25 below it is never written by the print stream.
inline constexpr int screen_rows = 25;
inline constexpr int window_rows = 24;
inline constexpr std::uint8_t normal_attribute = 7;  // light grey on black

struct ScreenPosition {
  int row = 1;     // 1..25
  int column = 1;  // 1..width
};

// Thrown by Display::flush once output can no longer be written (a closed
// pipe, a full disk, a terminal hung up), with the errno of the first failed
// write; from then on all output is dropped.
struct OutputClosed {
  int error = 0;
};

class Display {
 public:
  virtual ~Display() = default;

  // The line width, 80 or 40, fixed for the run.
  virtual int width() const = 0;

  // Where the screen cursor stood when the program started.
  virtual ScreenPosition start_position() const = 0;

  // Puts a run of characters with their attribute into consecutive cells of
  // one row (1..24), starting at `at`; the run ends at the right edge at the
  // latest.
  virtual void put_chars(ScreenPosition at, std::string_view run, std::uint8_t attribute) = 0;

  // The print position moved to column 1 of the next row, by a wrap or a line
  // end. new_row is one below the row it left, so it is 25 when the window is
  // about to scroll (at once, or held for later).
  virtual void next_row(int new_row) = 0;

  // Rows 2..24 move up to rows 1..23 and row 24 is blanked with attribute; row
  // 25 is not touched.
  virtual void scroll_window(std::uint8_t attribute) = 0;

  // The screen cursor stands at the print position; hidden while a scroll is held.
  virtual void place_cursor(ScreenPosition at, bool visible) = 0;
  // False for a display with no cursor to show (a byte stream): the print
  // stream then never calls place_cursor.
  virtual bool shows_cursor() const { return true; }

  // Writes out everything collected so far. Called before waiting for a key
  // and at the end of the run. Throws OutputClosed when output has failed.
  virtual void flush() = 0;

  // The end of the run: gives the cursor back its start-up shape and, on a
  // byte stream or terminal, ends a line left unfinished so that the shell's
  // prompt starts on its own line. Flushes; never throws.
  virtual void close_down() = 0;

  // The errno of the first write that failed, 0 while all output went out;
  // still valid after close_down.
  virtual int output_error() const { return 0; }
};

}  // namespace kelvo::platform
