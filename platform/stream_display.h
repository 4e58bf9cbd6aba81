// The displays for a byte stream: a pipe or file (plain) or a terminal. They
// turn the print stream's cells, row changes and scrolls into bytes, collect
// them, and write them out in batches on flush through one batched writer,
// which owns the output descriptor's writing (EINTR, partial writes, a
// failed or closed output). Terminal modes, window size and signals belong
// to the terminal layer, which tells the terminal display its width and
// line break.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display.h"

namespace kelvo::platform {

// Bytes collected for one output descriptor, which stays open and belongs to
// the caller. After the first failed write everything is dropped; so it is
// after a write that gave way to a break request on an output that took
// nothing (the run ends by the break, which a stalled output must not hold
// up, not even at close-down), but that is no failure.
struct BatchedWriter {
  int fd = -1;
  std::string pending;
  int error = 0;  // errno of the first failed write
  bool gave_way = false;
  // Where set, the bytes go here instead of to fd: a run whose screen text is
  // a value for its caller (the library's dialogue), not the process's output.
  std::string* sink = nullptr;
};

// Writes everything collected; never throws. A descriptor left non-blocking
// by another program is waited on rather than given up.
void write_pending(BatchedWriter& writer);
// Writes at once when much is collected, so a long run never holds much; a
// failure there is reported by the next flush.
void write_if_large(BatchedWriter& writer);
// Writes everything collected; throws OutputClosed once a write has failed.
void flush_writer(BatchedWriter& writer);

// A pipe or file: the output is the screen's lines. The rows still open to
// revision are held as cells (at most the window's rows, since nothing above
// the window can change); a row goes out as the screen holds it when it
// scrolls out of the window, at a flush (the part typed so far) and at
// close-down. The line break after the last row with content waits for
// content below it, so an erase back across a wrap can still reach that row.
// Bytes go out as they are.
//
// Cells already written that change later (a reader who answers each prompt
// as it appears and then erases) cannot be taken back: the last line is
// written again after a carriage return, and a row whose line break is out is
// written again, with the rows below it, on a fresh line. No typed character
// is lost and the last copy of each row reads as the screen.
class PlainDisplay final : public Display {
 public:
  static constexpr int max_width = 80;

  // width is 80 or 40 (at most max_width).
  explicit PlainDisplay(int fd, int width = 80);
  // The same bytes appended to sink, which outlives the display.
  explicit PlainDisplay(std::string& sink, int width = 80);

  int width() const override { return width_; }
  // Column 1: output starts on a fresh line; rows are counted from here.
  ScreenPosition start_position() const override { return {1, 1}; }
  void put_chars(ScreenPosition at, std::string_view run, std::uint8_t attribute) override;
  void next_row(int new_row) override;
  void scroll_window(std::uint8_t attribute) override;
  void place_cursor(ScreenPosition, bool) override {}
  bool shows_cursor() const override { return false; }
  void flush() override;
  void close_down() override;
  int output_error() const override { return out_.error; }

 private:
  // Fixed-size cells, so that a new row or a scroll never allocates.
  struct HeldRow {
    std::array<char, max_width> cells;  // width cells, blank until put
    int extent = 0;        // the line is cells[0, extent): up to the last cell put
    int written = 0;       // cells[0, written) are out
    bool revised = false;  // a cell already out has changed since
    bool ended = false;    // its line break is out
  };

  // Rows below the last one held are added blank.
  HeldRow& held(int row) {
    const auto index = static_cast<std::size_t>(row - 1);
    if (index >= held_) add_blank_rows(index);
    return row_at(index);
  }
  HeldRow& row_at(std::size_t index) { return rows_[(top_ + index) % rows_.size()]; }
  void add_blank_rows(std::size_t index);
  // put_chars for a row not held yet or cells already out (a change there
  // marks the row for writing again).
  void put_held_chars(std::size_t index, std::size_t first, std::string_view run);
  // The run goes into the row's cells from cells[first] on.
  static void copy_cells(HeldRow& row, std::size_t first, std::string_view run);
  void write_rows(std::size_t last, bool end_last);
  void reopen(std::size_t index);

  BatchedWriter out_;
  int width_;
  // A ring, so that a scroll moves no cells: row_at(0) is window row 1 and a
  // scroll moves the top on by one. Rows [0, held_) are held. A power of two
  // of slots makes the wrap a mask.
  std::array<HeldRow, 32> rows_;
  static_assert(screen_rows <= 32);
  std::size_t top_ = 0;
  std::size_t held_ = 0;
  std::size_t open_ = 0;  // the first row whose line break is not out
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
  bool escapes = true;            // false: a dumb terminal, no escape sequences
};

// Moves within the line are "\b" (or CSI n G, cursor to column n, where the
// column after a write at the right edge is not known); moves to rows above
// are CSI n A (cursor up n rows). The cursor is placed where the print stream
// shows it. The cells of the window are held, so that a dumb terminal
// (without escapes) can do the same by rewriting: a column ahead or not
// known is reached by writing the row again from a carriage return, and a
// row above is drawn again over the current line. redraw() puts the current
// entry back after the terminal showed something else (the program was
// stopped and resumed).
class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(int fd, TerminalOptions options);

  int width() const override { return options_.width; }
  // The real row of the terminal cursor is not asked for (that needs a reply
  // read from the input); row 1 makes the print stream count rows from here,
  // which is all it needs. Column 1: output starts on a fresh line.
  ScreenPosition start_position() const override { return {1, 1}; }
  void put_chars(ScreenPosition at, std::string_view run, std::uint8_t attribute) override;
  void next_row(int new_row) override;
  void scroll_window(std::uint8_t attribute) override;
  void place_cursor(ScreenPosition at, bool visible) override;
  void flush() override;
  void close_down() override;
  int output_error() const override { return out_.error; }

  // Writes again, from the start of the terminal's current line, the lowest
  // row output so far and the rows above it that it continues (each full to
  // the right edge), then places the cursor where it was; never throws.
  void redraw();

 private:
  struct HeldLine {
    std::string cells;  // width cells
    int extent = 0;     // up to the last cell put
  };

  HeldLine& line(int row) { return lines_[static_cast<std::size_t>(row - 1)]; }
  void move_to(int row, int column);
  void write_cells(int row, int from_column, int to_column);  // [from, to)

  BatchedWriter out_;
  TerminalOptions options_;
  std::vector<HeldLine> lines_;  // window rows 1..25 as the print stream counts them
  int line_row_ = 1;             // the row of the lowest line output so far
  bool line_used_ = false;       // something was written on that line
  int cursor_row_ = 1;           // where the terminal's cursor stands
  int cursor_column_ = 1;        // width + 1: just wrote the last column
  ScreenPosition shown_;         // where the print stream last showed the cursor
};

}  // namespace kelvo::platform
