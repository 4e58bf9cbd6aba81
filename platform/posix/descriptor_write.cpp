// The write loop. A break request (SIGINT, which restarts no system call)
// ends a write that waits on an output that takes nothing, whether the
// descriptor blocks or not; without one the loop waits as long as it takes.
#include "platform/descriptor_write.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/terminal.h"

namespace kelvo::platform {

int write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      // A short write on a blocking descriptor: a signal came.
      if (!bytes.empty() && break_requested()) return EINTR;
    } else if (n < 0 && errno == EINTR) {
      if (break_requested()) return EINTR;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Left non-blocking by another program: wait until it takes more, or
      // until a break wakes the wait.
      if (break_requested()) return EINTR;
      std::array<pollfd, 2> wait{{{fd, POLLOUT, 0}, {wake_up_fd(), POLLIN, 0}}};
      ::poll(wait.data(), wait.size(), -1);
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

}  // namespace kelvo::platform
