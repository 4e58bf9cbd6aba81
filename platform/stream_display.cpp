// Bytes from screen operations, and their writing. Each display keeps its
// own idea of rows: the lowest line output so far and where the device
// cursor stands, counted like the print stream's rows (a scroll moves both up
// by one), so that a row change back to a line already output adds no line
// break.
#include "platform/stream_display.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/cp437.h"

namespace kelvo::platform {
namespace {

constexpr std::size_t batch_limit = 8192;

std::string csi(int count, char final_byte) {
  return "\x1b[" + std::to_string(count) + final_byte;
}

}  // namespace

void write_pending(BatchedWriter& writer) {
  std::size_t done = 0;
  while (writer.error == 0 && done < writer.pending.size()) {
    const ssize_t n = ::write(writer.fd, writer.pending.data() + done, writer.pending.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{writer.fd, POLLOUT, 0};
      ::poll(&out, 1, -1);
    } else {
      // EPIPE, EIO from a terminal that hung up, ENOSPC, EFBIG, EBADF; a
      // write of nothing for something is no progress either.
      writer.error = n < 0 ? errno : EIO;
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

PlainDisplay::PlainDisplay(int fd, int width) : out_{fd, {}, 0}, width_(width) { held(1); }

PlainDisplay::HeldRow& PlainDisplay::held(int row) {
  const auto index = static_cast<std::size_t>(row - 1);
  while (rows_.size() <= index) rows_.push_back({std::string(static_cast<std::size_t>(width_), ' ')});
  return rows_[index];
}

void PlainDisplay::put_char(ScreenPosition at, std::uint8_t ch, std::uint8_t attribute) {
  const char c = static_cast<char>(ch);
  put_chars(at, std::string_view(&c, 1), attribute);
}

void PlainDisplay::put_chars(ScreenPosition at, std::string_view run, std::uint8_t) {
  if (out_.error != 0 || at.row < 1 || at.column < 1 || at.column > width_) return;
  const auto index = static_cast<std::size_t>(at.row - 1);
  HeldRow& row = held(at.row);
  const auto first = static_cast<std::size_t>(at.column - 1);
  run = run.substr(0, row.cells.size() - first);
  for (std::size_t i = 0; i < run.size(); ++i) {
    const std::size_t c = first + i;
    if (row.cells[c] == run[i]) continue;
    if (c < static_cast<std::size_t>(row.written)) {
      if (row.ended) {
        reopen(index);
      } else {
        row.revised = true;
      }
    }
    row.cells[c] = run[i];
  }
  row.extent = std::max(row.extent, static_cast<int>(first + run.size()));
}

void PlainDisplay::next_row(int new_row) {
  if (new_row >= 1) held(new_row);
}

void PlainDisplay::scroll_window(std::uint8_t) {
  // Window row 1 leaves the screen, so it is final: out it goes. The row
  // below it exists, since the row change that led here was reported first.
  held(2);
  if (open_ == 0) write_rows(0, true);
  rows_.pop_front();
  --open_;
  write_if_large(out_);
}

void PlainDisplay::write_rows(std::size_t last, bool end_last) {
  for (std::size_t k = open_; k <= last && k < rows_.size(); ++k) {
    HeldRow& row = rows_[k];
    if (row.revised) {
      out_.pending += '\r';
      row.written = 0;
      row.revised = false;
    }
    out_.pending.append(row.cells, static_cast<std::size_t>(row.written),
                        static_cast<std::size_t>(row.extent - row.written));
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
  if (open_ < rows_.size() && rows_[open_].written > 0) out_.pending += '\n';
  for (std::size_t k = index; k < rows_.size(); ++k) rows_[k] = {rows_[k].cells, rows_[k].extent};
  open_ = index;
}

void PlainDisplay::flush() {
  std::size_t last = rows_.size();
  while (last > open_ && rows_[last - 1].extent == 0) --last;
  if (last > open_) write_rows(last - 1, false);
  flush_writer(out_);
}

void PlainDisplay::close_down() {
  const std::size_t last = rows_.size() - 1;
  write_rows(last, rows_[last].extent > 0);
  write_pending(out_);
}

// ---- terminal

TerminalDisplay::TerminalDisplay(int fd, TerminalOptions options)
    : out_{fd, {}, 0}, options_(std::move(options)) {}

void TerminalDisplay::put_glyph(std::uint8_t ch) { out_.pending += cp437_glyph(ch); }

void TerminalDisplay::put_char(ScreenPosition at, std::uint8_t ch, std::uint8_t attribute) {
  const char c = static_cast<char>(ch);
  put_chars(at, std::string_view(&c, 1), attribute);
}

void TerminalDisplay::put_chars(ScreenPosition at, std::string_view run, std::uint8_t) {
  if (out_.error != 0 || run.empty()) return;
  move_to(at.row, at.column);
  for (const char ch : run) put_glyph(static_cast<std::uint8_t>(ch));
  cursor_column_ = at.column + static_cast<int>(run.size());
  if (at.row == line_row_) line_used_ = true;
  write_if_large(out_);
}

void TerminalDisplay::next_row(int new_row) {
  if (out_.error != 0 || new_row <= line_row_) return;  // back to a line already output
  move_to(new_row, 1);
}

void TerminalDisplay::scroll_window(std::uint8_t) {
  --line_row_;
  --cursor_row_;
}

void TerminalDisplay::place_cursor(ScreenPosition at, bool visible) {
  // While a scroll is held the print stream reports row 24, but the output
  // already stands at the start of the line below; only shown positions count.
  if (out_.error != 0 || !visible || at.row > line_row_) return;
  move_to(at.row, at.column);
}

// Rows below the cursor are reached by line breaks (which start new lines
// below the lowest one), rows above by cursor-up.
void TerminalDisplay::move_to(int row, int column) {
  if (row > cursor_row_) {
    for (int r = cursor_row_; r < row; ++r) out_.pending += options_.line_break;
    cursor_column_ = 1;
    if (row > line_row_) {
      line_row_ = row;
      line_used_ = false;
    }
  } else if (row < cursor_row_) {
    out_.pending += csi(cursor_row_ - row, 'A');
  }
  cursor_row_ = row;
  if (column == cursor_column_) return;
  if (column == 1) {
    out_.pending += '\r';
  } else if (column < cursor_column_ && cursor_column_ <= options_.width) {
    out_.pending.append(static_cast<std::size_t>(cursor_column_ - column), '\b');
  } else {
    // Past the right edge the terminal may hold the cursor on the last
    // column or have moved it one further: only an absolute column is sure.
    out_.pending += csi(column, 'G');
  }
  cursor_column_ = column;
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
