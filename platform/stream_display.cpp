// Lines of bytes from screen operations, and their writing. The display
// keeps its own idea of rows: the lowest line output so far and where the
// device cursor stands, counted like the print stream's rows (a scroll moves
// both up by one), so that a row change back to a line already output adds
// no line break.
#include "platform/stream_display.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/cp437.h"
#include "platform/terminal.h"

namespace kelvo::platform {
namespace {

// Output beyond this is written at once, so a long run never holds much; a
// failure there is reported by the next flush.
constexpr std::size_t batch_limit = 8192;

std::string csi(int count, char final_byte) {
  return "\x1b[" + std::to_string(count) + final_byte;
}

}  // namespace

StreamDisplay::StreamDisplay(int fd, StreamDisplayOptions options)
    : fd_(fd), options_(std::move(options)) {}

void StreamDisplay::put_char(ScreenPosition at, std::uint8_t ch, std::uint8_t) {
  if (closed_) return;
  if (options_.kind == StreamKind::plain) {
    if (at.row != line_row_) return;  // a line already gone by
    if (at.column < cursor_column_) {
      pending_.append(static_cast<std::size_t>(cursor_column_ - at.column), '\b');
    } else if (at.column > cursor_column_) {
      pending_.append(static_cast<std::size_t>(at.column - cursor_column_), ' ');
    }
    pending_ += static_cast<char>(ch);
  } else {
    move_to(at.row, at.column);
    pending_ += cp437_glyph(ch);
  }
  cursor_column_ = at.column + 1;
  if (at.row == line_row_) line_used_ = true;
  if (pending_.size() >= batch_limit) write_pending();
}

void StreamDisplay::next_row(int new_row) {
  if (closed_ || new_row <= line_row_) return;  // back to a line already output
  if (options_.kind == StreamKind::terminal) {
    move_to(new_row, 1);
    return;
  }
  pending_ += options_.line_break;
  line_row_ = cursor_row_ = new_row;
  cursor_column_ = 1;
  line_used_ = false;
}

void StreamDisplay::scroll_window(std::uint8_t) {
  // The line break that led here has already moved the output on.
  --line_row_;
  --cursor_row_;
}

void StreamDisplay::place_cursor(ScreenPosition at, bool visible) {
  // While a scroll is held the print stream reports row 24, but the output
  // already stands at the start of the line below; only shown positions count.
  if (closed_ || options_.kind != StreamKind::terminal || !visible) return;
  if (at.row > line_row_) return;
  move_to(at.row, at.column);
}

// Terminal only. Rows below the cursor are reached by line breaks (which
// start new lines below the lowest one), rows above by cursor-up.
void StreamDisplay::move_to(int row, int column) {
  if (row > cursor_row_) {
    for (int r = cursor_row_; r < row; ++r) pending_ += options_.line_break;
    cursor_column_ = 1;
    if (row > line_row_) {
      line_row_ = row;
      line_used_ = false;
    }
  } else if (row < cursor_row_) {
    pending_ += csi(cursor_row_ - row, 'A');
  }
  cursor_row_ = row;
  if (column == cursor_column_) return;
  if (column == 1) {
    pending_ += '\r';
  } else if (column < cursor_column_ && cursor_column_ <= options_.width) {
    pending_.append(static_cast<std::size_t>(cursor_column_ - column), '\b');
  } else {
    // Past the right edge the terminal may hold the cursor on the last
    // column or have moved it one further: only an absolute column is sure.
    pending_ += csi(column, 'G');
  }
  cursor_column_ = column;
}

void StreamDisplay::flush() {
  write_pending();
  if (closed_) throw OutputClosed{};
}

void StreamDisplay::close_down() {
  if (closed_) return;
  if (line_used_) {
    next_row(line_row_ + 1);
  } else if (options_.kind == StreamKind::terminal) {
    move_to(line_row_, 1);
  }
  write_pending();
}

// Writes everything collected. A descriptor left non-blocking by another
// program is waited on rather than given up.
void StreamDisplay::write_pending() {
  note_line_open(line_used_);
  std::size_t done = 0;
  while (!closed_ && done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fd_, POLLOUT, 0};
      ::poll(&out, 1, -1);
    } else {
      closed_ = true;  // EPIPE, or EIO from a terminal that hung up
    }
  }
  pending_.clear();
}

}  // namespace kelvo::platform
