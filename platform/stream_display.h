// The display for a byte stream: a pipe or file (plain) or a terminal. It
// turns the print stream's cells, row changes and scrolls into lines of
// bytes, collects them, and writes them out in batches on flush. It owns
// the output descriptor's writing (EINTR, partial writes, a closed pipe);
// terminal modes, window size and signals belong to the terminal layer, which
// tells it the width and the line break to use.
//
// Plain stream: bytes go out as they are; every row change is one line break;
// a character put left of the current column on the current line goes out
// after "\b" moves; puts to rows above the current line cannot be shown and
// are dropped.
// Terminal: every byte is shown as its code page 437 glyph in UTF-8; moves
// within the line are "\b" (or CSI n G, cursor to column n, where the column
// after a write at the right edge is not known); moves to rows above are
// CSI n A (cursor up n rows). The cursor is placed where the print stream
// shows it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/display.h"

namespace kelvo::platform {

// Thrown by flush() once the reader of the output has gone away (a closed
// pipe, a terminal hung up); from then on all output is dropped.
struct OutputClosed {};

enum class StreamKind { plain, terminal };

struct StreamDisplayOptions {
  StreamKind kind = StreamKind::plain;
  int width = 80;                  // 80 or 40
  std::string line_break = "\n";   // "\r\n" for a terminal that adds no CR
};

class StreamDisplay final : public Display {
 public:
  // Writes to fd, which stays open and belongs to the caller.
  StreamDisplay(int fd, StreamDisplayOptions options);

  int width() const override { return options_.width; }
  // The real row of the terminal cursor is not asked for (that needs a reply
  // read from the input); row 1 makes the print stream count rows from here,
  // which is all it needs. Column 1: output starts on a fresh line.
  ScreenPosition start_position() const override { return {1, 1}; }
  void put_char(ScreenPosition at, std::uint8_t ch, std::uint8_t attribute) override;
  void next_row(int new_row) override;
  void scroll_window(std::uint8_t attribute) override;
  void place_cursor(ScreenPosition at, bool visible) override;
  // Throws OutputClosed when the output is gone.
  void flush() override;
  // Never throws.
  void close_down() override;

 private:
  void move_to(int row, int column);
  void write_pending();

  int fd_;
  StreamDisplayOptions options_;
  std::string pending_;      // bytes collected, not yet written
  bool closed_ = false;      // the output went away; drop everything
  int line_row_ = 1;         // the row of the lowest line output so far
  bool line_used_ = false;   // something was written on that line
  int cursor_row_ = 1;       // where the output device's cursor stands
  int cursor_column_ = 1;    // width + 1: just wrote the last column
};

}  // namespace kelvo::platform
