// The displays for a byte stream: a pipe or file (plain) or a terminal. They
// turn the print stream's cells, row changes and scrolls into bytes, collect
// them, and write them out in batches on flush through one batched writer,
// which owns the output descriptor's writing (EINTR, partial writes, a
// failed or closed output). Terminal modes, window size and signals belong
// to the terminal layer, which tells the terminal display its width and
// line break.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/display.h"

namespace kelvo::platform {

// Bytes collected for one output descriptor, which stays open and belongs to
// the caller. After the first failed write everything is dropped.
struct BatchedWriter {
  int fd = -1;
  std::string pending;
  int error = 0;  // errno of the first failed write
};

// Writes everything collected; never throws. A descriptor left non-blocking
// by another program is waited on rather than given up.
void write_pending(BatchedWriter& writer);
// Writes at once when much is collected, so a long run never holds much; a
// failure there is reported by the next flush.
void write_if_large(BatchedWriter& writer);
// Writes everything collected; throws OutputClosed once a write has failed.
void flush_writer(BatchedWriter& writer);

class PlainDisplay final : public Display {
 public:
  explicit PlainDisplay(int fd, int width = 80);

  int width() const override { return width_; }
  // Column 1: output starts on a fresh line; rows are counted from here.
  ScreenPosition start_position() const override { return {1, 1}; }
  void put_char(ScreenPosition at, std::uint8_t ch, std::uint8_t attribute) override;
  void put_chars(ScreenPosition at, std::string_view run, std::uint8_t attribute) override;
  void next_row(int new_row) override;
  void scroll_window(std::uint8_t attribute) override;
  void place_cursor(ScreenPosition, bool) override {}
  void flush() override;
  void close_down() override;
  int output_error() const override { return out_.error; }

 private:
  BatchedWriter out_;
  int width_;
  int line_row_ = 1;        // the row of the lowest line output so far
  bool line_used_ = false;  // something was written on that line
  int cursor_column_ = 1;
};

// How the terminal shows the bytes of the screen.
enum class GlyphSet {
  utf8,   // code page 437 glyphs in UTF-8
  ascii,  // printable ASCII as it is, a one-column substitute for the rest
};

struct TerminalOptions {
  int width = 80;                 // 80 or 40
  std::string line_break = "\n";  // "\r\n" for a terminal that adds no CR
  GlyphSet glyphs = GlyphSet::utf8;
};

// Moves within the line are "\b" (or CSI n G, cursor to column n, where the
// column after a write at the right edge is not known); moves to rows above
// are CSI n A (cursor up n rows). The cursor is placed where the print stream
// shows it.
class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(int fd, TerminalOptions options);

  int width() const override { return options_.width; }
  // The real row of the terminal cursor is not asked for (that needs a reply
  // read from the input); row 1 makes the print stream count rows from here,
  // which is all it needs. Column 1: output starts on a fresh line.
  ScreenPosition start_position() const override { return {1, 1}; }
  void put_char(ScreenPosition at, std::uint8_t ch, std::uint8_t attribute) override;
  void put_chars(ScreenPosition at, std::string_view run, std::uint8_t attribute) override;
  void next_row(int new_row) override;
  void scroll_window(std::uint8_t attribute) override;
  void place_cursor(ScreenPosition at, bool visible) override;
  void flush() override;
  void close_down() override;
  int output_error() const override { return out_.error; }

 private:
  void move_to(int row, int column);
  void put_glyph(std::uint8_t ch);

  BatchedWriter out_;
  TerminalOptions options_;
  int line_row_ = 1;         // the row of the lowest line output so far
  bool line_used_ = false;   // something was written on that line
  int cursor_row_ = 1;       // where the terminal's cursor stands
  int cursor_column_ = 1;    // width + 1: just wrote the last column
};

}  // namespace kelvo::platform
