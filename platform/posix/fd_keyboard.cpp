// Waiting and reading for the fd keyboard. The break and the resume notice
// are tested before every wait and the wake-up pipe is polled with the input,
// so a SIGINT or SIGCONT that lands between the test and poll still ends the
// wait.
#include "platform/fd_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/terminal.h"

namespace kelvo::platform {

FdKeyboard::FdKeyboard(int fd, KeySource source) : fd_(fd), source_(source), decoder_(source) {}

namespace {

// Raw mode for as long as wait_key actually waits (see begin_key_wait); keys
// already decoded or typed ahead need none.
class KeyWait {
 public:
  KeyWait() = default;
  ~KeyWait() {
    if (begun_) end_key_wait();
  }
  KeyWait(const KeyWait&) = delete;
  KeyWait& operator=(const KeyWait&) = delete;
  void begin() {
    if (!begun_) begin_key_wait();
    begun_ = true;
  }

 private:
  bool begun_ = false;
};

}  // namespace

Key FdKeyboard::wait_key() {
  KeyWait key_wait;
  for (;;) {
    if (break_requested()) return {KeyKind::none, 0};
    if (take_resume_notice() && resume_action_) {
      resume_action_();
      return {KeyKind::none, 0};
    }
    if (ready_) {
      const Key key = *ready_;
      ready_.reset();
      return key;
    }
    if (const auto key = decoder_.next_key()) return *key;
    if (ended_) {
      // What is left of a sequence cut off by the end is decided as it stands.
      if (const auto key = decoder_.next_key(InputGap::elapsed)) return *key;
      return {KeyKind::end_of_input, 0};
    }
    const int timeout = decoder_.sequence_open() ? sequence_wait_ms : -1;
    key_wait.begin();
    if (!wait_for_input(timeout)) {
      if (const auto key = decoder_.next_key(InputGap::elapsed)) return *key;
    }
  }
}

bool FdKeyboard::wait_for_input(int timeout_ms) {
  std::array<pollfd, 2> watched{{{fd_, POLLIN, 0}, {wake_up_fd(), POLLIN, 0}}};
  const int ready = ::poll(watched.data(), watched.size(), timeout_ms);
  if (ready == 0) return false;
  if (ready < 0) {
    // EINTR: a signal; the loop looks at the break flag again. Anything else
    // means the input cannot be waited on: take it as ended.
    if (errno != EINTR) ended_ = true;
    return true;
  }
  if (watched[1].revents != 0) drain_wake_up();  // the flags tell what woke us
  if (watched[0].revents != 0) read_input();
  return true;
}

// A terminal one byte at a time: keys typed or pasted past the last answer
// are not this program's, and a terminal cannot give back what was read, so
// they stay in its queue for whoever reads next (the shell). Every byte read
// is then part of a key the dialogue takes, since an entry ends only on an
// Enter of one byte, and the decoder puts a sequence split over reads
// together as it does one read whole. A pipe or file, whose rest is this
// program's input anyway, one pipe buffer's worth at a time, so that a long
// piped file costs few reads; the decoder holds no more than one read and a
// sequence before it.
void FdKeyboard::read_input() {
  char bytes[4096];
  const std::size_t wanted = source_ == KeySource::terminal ? 1 : sizeof bytes;
  const ssize_t n = ::read(fd_, bytes, wanted);
  if (n > 0) {
    decoder_.feed({bytes, static_cast<std::size_t>(n)});
  } else if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
    ended_ = true;  // end of file, or EIO from a terminal that is gone
  }
}

// Bytes that are already waiting count as typed ahead, wherever the last
// read happened to end: otherwise the output would be flushed, and a row
// still open to revision written, in the middle of a long piped entry.
bool FdKeyboard::key_ready() {
  if (!ready_) ready_ = decoder_.next_key();
  while (!ready_ && !ended_ && input_waiting()) {
    read_input();
    ready_ = decoder_.next_key();
  }
  return ready_.has_value() && !break_requested();
}

bool FdKeyboard::input_waiting() const {
  pollfd input{fd_, POLLIN, 0};
  return ::poll(&input, 1, 0) > 0 && input.revents != 0;
}

bool FdKeyboard::take_break() { return take_break_request(); }

void FdKeyboard::discard_typeahead() {
  ready_.reset();
  decoder_.clear();
  if (source_ == KeySource::terminal && !ended_) discard_terminal_input(fd_);
}

}  // namespace kelvo::platform
