// Whether a write reaches the reader whole: a pipe's reader never sees part
// of a write of up to PIPE_BUF bytes, so a writer that cuts its output into
// such writes at line ends leaves only whole lines behind when a signal ends
// it, with no handler to run and nothing to delay the end.
#pragma once

#include <cstddef>

namespace kelvo::platform {

// The most bytes one write to fd delivers all at once or not at all: the
// pipe's atomic size for a pipe or FIFO, 0 where writes carry no such
// promise (a file, a terminal, a socket).
std::size_t atomic_write_limit(int fd);

}  // namespace kelvo::platform
