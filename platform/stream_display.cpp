// Bytes from screen operations, and their writing. Each display keeps its
// own idea of rows: the lowest line output so far and where the device
// cursor stands, counted like the print stream's rows (a scroll moves both up
// by one), so that a row change back to a line already output adds no line
// break.
#include "platform/stream_display.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/cp437.h"
#include "platform/descriptor_write.h"
#include "platform/terminal.h"

namespace kelvo::platform {
namespace {

constexpr std::size_t batch_limit = 8192;
// Room reserved once for the collected bytes: the limit and a window of rows
// written again past it (more only grows the string, as it may).
constexpr std::size_t batch_room = batch_limit + screen_rows * (PlainDisplay::max_width + 2);

// Most runs are a few characters: up to 16 are copied in two words that
// may overlap, or in single characters, with no call.
[[gnu::always_inline]] inline void copy_run(char* to, const char* from, std::size_t n) {
  if (n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    std::uint64_t head;
    std::uint64_t tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head;
    std::uint32_t tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {  // 1 to 3: the first, the middle and the last
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

std::string csi(int count, char final_byte) {
  return "\x1b[" + std::to_string(count) + final_byte;
}

}  // namespace

void write_pending(BatchedWriter& writer) {
  if (writer.sink != nullptr) {
    writer.sink->append(writer.pending);
    writer.pending.clear();
    return;
  }
  // Noted before the bytes go out, so that a fatal signal arriving during the
  // write still ends a line these bytes leave open.
  if (!writer.pending.empty()) note_line_open(writer.pending.back() != '\n');
  if (writer.error == 0 && !writer.gave_way) {
    const int error = write_fully(writer.fd, writer.pending);
    if (error == EINTR) {
      writer.gave_way = true;
    } else {
      writer.error = error;
    }
  }
  writer.pending.clear();
}

void write_if_large(BatchedWriter& writer) {
  if (writer.pending.size() >= batch_limit) write_pending(writer);
}

void flush_writer(BatchedWriter& writer) {
  write_pending(writer);
  if (writer.error != 0) throw OutputClosed{writer.error};
}

// ---- plain stream

PlainDisplay::PlainDisplay(int fd, int width) : out_{fd, {}, 0, false, nullptr}, width_(std::clamp(width, 1, max_width)) {
  out_.pending.reserve(batch_room);  // once, instead of growing by steps on every run
  held(1);
}

PlainDisplay::PlainDisplay(std::string& sink, int width) : PlainDisplay(-1, width) { out_.sink = &sink; }

void PlainDisplay::add_blank_rows(std::size_t index) {
  for (; held_ <= index; ++held_) {
    HeldRow& blank = row_at(held_);
    blank.cells.fill(' ');
    blank.extent = 0;
    blank.written = 0;
    blank.revised = false;
    blank.ended = false;
  }
}

void PlainDisplay::put_chars(ScreenPosition at, std::string_view run, std::uint8_t) {
  if (out_.error != 0 || at.row < 1 || at.row > screen_rows || at.column < 1 || at.column > width_) return;
  const auto index = static_cast<std::size_t>(at.row - 1);
  const auto first = static_cast<std::size_t>(at.column - 1);
  run = std::string_view(run.data(), std::min(run.size(), static_cast<std::size_t>(width_) - first));
  // Most runs go to a row already held, into cells not yet out: no call but
  // the copy, which keeps this path free of a stack frame.
  if (index >= held_ || first < static_cast<std::size_t>(row_at(index).written)) {
    put_held_chars(index, first, run);
    return;
  }
  copy_cells(row_at(index), first, run);
}

void PlainDisplay::put_held_chars(std::size_t index, std::size_t first, std::string_view run) {
  if (index >= held_) add_blank_rows(index);
  HeldRow& row = row_at(index);
  // Only cells already out can need a revision.
  const auto written = static_cast<std::size_t>(row.written);
  if (first < written) {
    const std::size_t overlap = std::min(run.size(), written - first);
    if (std::string_view(row.cells.data() + first, overlap) != run.substr(0, overlap)) {
      if (row.ended) {
        reopen(index);
      } else {
        row.revised = true;
      }
    }
  }
  copy_cells(row, first, run);
}

[[gnu::always_inline]] inline void PlainDisplay::copy_cells(HeldRow& row, std::size_t first, std::string_view run) {
  row.extent = std::max(row.extent, static_cast<int>(first + run.size()));
  copy_run(row.cells.data() + first, run.data(), run.size());
}

void PlainDisplay::next_row(int new_row) {
  if (new_row >= 1 && new_row <= screen_rows) held(new_row);
}

void PlainDisplay::scroll_window(std::uint8_t) {
  // Window row 1 leaves the screen, so it is final: out it goes. The row
  // below it exists, since the row change that led here was reported first.
  held(2);
  if (open_ == 0) write_rows(0, true);
  top_ = (top_ + 1) % rows_.size();
  --held_;
  --open_;
  write_if_large(out_);
}

void PlainDisplay::write_rows(std::size_t last, bool end_last) {
  for (std::size_t k = open_; k <= last && k < held_; ++k) {
    HeldRow& row = row_at(k);
    if (row.revised) {
      out_.pending += '\r';
      row.written = 0;
      row.revised = false;
    }
    out_.pending.append(row.cells.data() + row.written, static_cast<std::size_t>(row.extent - row.written));
    row.written = row.extent;
    if (k < last || end_last) {
      out_.pending += '\n';
      row.ended = true;
      open_ = k + 1;
    }
  }
}

// A row already ended on the output changed: the line being written ends
// and the rows from that one down go out again in full.
void PlainDisplay::reopen(std::size_t index) {
  if (open_ < held_ && row_at(open_).written > 0) out_.pending += '\n';
  for (std::size_t k = index; k < held_; ++k) {
    HeldRow& row = row_at(k);
    row.written = 0;
    row.revised = false;
    row.ended = false;
  }
  open_ = index;
}

void PlainDisplay::flush() {
  std::size_t last = held_;
  while (last > open_ && row_at(last - 1).extent == 0) --last;
  if (last > open_) write_rows(last - 1, false);
  flush_writer(out_);
}

void PlainDisplay::close_down() {
  const std::size_t last = held_ - 1;
  write_rows(last, row_at(last).extent > 0);
  write_pending(out_);
}

// ---- terminal

TerminalDisplay::TerminalDisplay(int fd, TerminalOptions options)
    : out_{fd, {}, 0, false, nullptr},
      options_(std::move(options)),
      lines_(screen_rows, HeldLine{std::string(static_cast<std::size_t>(options_.width), ' ')}) {
  out_.pending.reserve(batch_room);
}

void TerminalDisplay::write_cells(int row, int from_column, int to_column) {
  const std::string& cells = line(row).cells;
  for (int c = from_column; c < to_column; ++c) {
    const auto code = static_cast<std::uint8_t>(cells[static_cast<std::size_t>(c - 1)]);
    if (options_.glyphs == GlyphSet::utf8) {
      out_.pending += cp437_glyph(code);
    } else {
      out_.pending += cp437_ascii(code);
    }
  }
}

void TerminalDisplay::put_chars(ScreenPosition at, std::string_view run, std::uint8_t) {
  if (out_.error != 0 || run.empty() || at.row < 1 || at.row > screen_rows || at.column < 1 ||
      at.column > options_.width) {
    return;
  }
  run = run.substr(0, static_cast<std::size_t>(options_.width - at.column + 1));
  HeldLine& held = line(at.row);
  held.cells.replace(static_cast<std::size_t>(at.column - 1), run.size(), run);
  const int end = at.column + static_cast<int>(run.size());
  held.extent = std::max(held.extent, end - 1);
  move_to(at.row, at.column);
  write_cells(at.row, at.column, end);
  cursor_column_ = end;
  if (at.row == line_row_) line_used_ = true;
  write_if_large(out_);
}

void TerminalDisplay::next_row(int new_row) {
  if (out_.error != 0 || new_row <= line_row_ || new_row > screen_rows) return;  // back to a line already output
  move_to(new_row, 1);
}

void TerminalDisplay::scroll_window(std::uint8_t) {
  std::rotate(lines_.begin(), lines_.begin() + 1, lines_.end());
  lines_.back() = HeldLine{std::string(static_cast<std::size_t>(options_.width), ' ')};
  --line_row_;
  --cursor_row_;
  --shown_.row;
}

void TerminalDisplay::place_cursor(ScreenPosition at, bool visible) {
  // While a scroll is held the print stream reports row 24, but the output
  // already stands at the start of the line below; only shown positions count.
  if (out_.error != 0 || !visible || at.row > line_row_) return;
  shown_ = at;
  // A dumb terminal cannot come back up from the line below: the cursor
  // waits at the end of this line until something is written there.
  if (!options_.escapes && at.row > cursor_row_) return;
  move_to(at.row, at.column);
}

// Rows below the cursor are reached by line breaks (which start new lines
// below the lowest one), rows above by cursor-up, or on a dumb terminal by
// drawing the row again over the current line.
void TerminalDisplay::move_to(int row, int column) {
  if (row > cursor_row_) {
    for (int r = cursor_row_; r < row; ++r) out_.pending += options_.line_break;
    cursor_column_ = 1;
    if (row > line_row_) {
      line_row_ = row;
      line_used_ = false;
    }
  } else if (row < cursor_row_) {
    if (options_.escapes) {
      out_.pending += csi(cursor_row_ - row, 'A');
    } else {
      out_.pending += '\r';
      write_cells(row, 1, column);
      cursor_column_ = column;
    }
  }
  cursor_row_ = row;
  if (column == cursor_column_) return;
  const bool column_known = cursor_column_ <= options_.width;
  if (column == 1) {
    out_.pending += '\r';
  } else if (column < cursor_column_ && column_known) {
    out_.pending.append(static_cast<std::size_t>(cursor_column_ - column), '\b');
  } else if (options_.escapes) {
    // Past the right edge the terminal may hold the cursor on the last
    // column or have moved it one further: only an absolute column is sure.
    out_.pending += csi(column, 'G');
  } else if (column_known) {
    write_cells(row, cursor_column_, column);  // forward over what the row holds
  } else {
    out_.pending += '\r';
    write_cells(row, 1, column);
  }
  cursor_column_ = column;
}

void TerminalDisplay::redraw() {
  if (out_.error != 0) return;
  int top = line_row_;
  while (top > 1 && line(top - 1).extent == options_.width) --top;
  out_.pending += '\r';
  for (int row = top; row <= line_row_; ++row) {
    if (row > top) out_.pending += options_.line_break;
    if (options_.escapes) out_.pending += "\x1b[K";  // the line may hold other text now
    write_cells(row, 1, line(row).extent + 1);
  }
  cursor_row_ = line_row_;
  cursor_column_ = line(line_row_).extent + 1;
  if (shown_.row >= top) move_to(shown_.row, shown_.column);
  write_pending(out_);
}

void TerminalDisplay::flush() { flush_writer(out_); }

void TerminalDisplay::close_down() {
  if (out_.error == 0) {
    if (line_used_) {
      next_row(line_row_ + 1);
    } else {
      move_to(line_row_, 1);
    }
  }
  line_used_ = false;
  write_pending(out_);
}

}  // namespace kelvo::platform
