// Waiting and reading for the fd keyboard on POSIX. The wake-up pipe is
// polled with the input, so a SIGINT or SIGCONT that lands between the
// loop's test of its flag and poll still ends the wait.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/fd_keyboard.h"
#include "platform/posix/terminal_signals.h"
#include "platform/terminal.h"

namespace kelvo::platform {

KeyInput open_key_input(int fd, KeySource source) { return {.fd = fd, .source = source}; }

// Raw mode for as long as wait_key actually waits (see begin_key_wait): keys
// already decoded or typed ahead need none.
InputWait wait_for_input(KeyInput& input, int timeout_ms) {
  if (!input.key_wait) begin_key_wait();
  input.key_wait = true;
  std::array<pollfd, 2> watched{{{input.fd, POLLIN, 0}, {wake_up_fd(), POLLIN, 0}}};
  const int ready = ::poll(watched.data(), watched.size(), timeout_ms);
  if (ready == 0) return InputWait::timed_out;
  if (ready < 0) {
    // EINTR: a signal; the loop looks at the break flag again. Anything else
    // means the input cannot be waited on: take it as ended.
    return errno == EINTR ? InputWait::woken : InputWait::ended;
  }
  if (watched[1].revents != 0) drain_wake_up();  // the flags tell what woke us
  return watched[0].revents != 0 ? InputWait::readable : InputWait::woken;
}

void end_waits(KeyInput& input) {
  if (input.key_wait) end_key_wait();
  input.key_wait = false;
}

bool take_resume_notice(KeyInput&) { return take_resume_notice(); }

// A terminal one byte at a time: keys typed or pasted past the last answer
// are not this program's, and a terminal cannot give back what was read, so
// they stay in its queue for whoever reads next (the shell). Every byte read
// is then part of a key the dialogue takes, since an entry ends only on an
// Enter of one byte, and the decoder puts a sequence split over reads
// together as it does one read whole. A pipe or file, whose rest is this
// program's input anyway, one pipe buffer's worth at a time, so that a long
// piped file costs few reads; the decoder holds no more than one read and a
// sequence before it.
bool read_input(KeyInput& input, KeyDecoder& decoder) {
  char bytes[4096];
  const std::size_t wanted = input.source == KeySource::terminal ? 1 : sizeof bytes;
  const ssize_t n = ::read(input.fd, bytes, wanted);
  if (n > 0) {
    decoder.feed({bytes, static_cast<std::size_t>(n)});
    return true;
  }
  // End of file, or EIO from a terminal that is gone.
  return n != 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK);
}

bool input_waiting(const KeyInput& input) {
  pollfd watched{input.fd, POLLIN, 0};
  return ::poll(&watched, 1, 0) > 0 && watched.revents != 0;
}

// Every key comes as bytes.
std::optional<Key> held_key(KeyInput&) { return std::nullopt; }

void discard_input(KeyInput& input, bool ended) {
  if (input.source == KeySource::terminal && !ended) ::tcflush(input.fd, TCIFLUSH);
}

}  // namespace kelvo::platform
