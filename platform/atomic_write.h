// Whether a write reaches the reader whole: a pipe's reader never sees part
// of a write of up to PIPE_BUF bytes, so a writer that cuts its output into
// such writes at line ends leaves only whole lines behind when a signal ends
// it, with no handler to run and nothing to delay the end.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvo::platform {

// The most bytes one write to fd delivers all at once or not at all: the
// pipe's atomic size for a pipe or FIFO, 0 where writes carry no such
// promise (a file, a terminal, a socket).
std::size_t atomic_write_limit(int fd);

// How much of text goes in the next write to a reader that sees writes of up
// to limit bytes whole (limit > 0): all of it where it fits; otherwise the
// lines up to the last line end within the limit, or a line longer than the
// limit in a write of its own (the rest, where no line end follows).
inline std::size_t atomic_piece_length(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  const std::size_t last_end = text.rfind('\n', limit - 1);
  if (last_end != std::string_view::npos) return last_end + 1;
  const std::size_t first_end = text.find('\n');
  return first_end != std::string_view::npos ? first_end + 1 : text.size();
}

}  // namespace kelvo::platform
