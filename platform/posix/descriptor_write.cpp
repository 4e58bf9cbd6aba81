// The write loop. A break request (SIGINT, which restarts no system call)
// ends a write that waits on an output that takes nothing, whether the
// descriptor blocks or not; once a break came, the run ends by it, and a
// write no longer waits at all for an output that has no room. Without a
// break the loop waits as long as it takes.
#include "platform/descriptor_write.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/posix/terminal_signals.h"
#include "platform/terminal.h"

namespace kelvo::platform {
namespace {

bool has_room(int fd) {
  pollfd out{fd, POLLOUT, 0};
  return ::poll(&out, 1, 0) == 1 && (out.revents & POLLOUT) != 0;
}

}  // namespace

int write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    if (break_came_in_session() && !has_room(fd)) return EINTR;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Left non-blocking by another program: wait until it takes more, or
      // until a break wakes the wait.
      std::array<pollfd, 2> wait{{{fd, POLLOUT, 0}, {wake_up_fd(), POLLIN, 0}}};
      if (!break_came_in_session()) ::poll(wait.data(), wait.size(), -1);
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

}  // namespace kelvo::platform
