// The fd keyboard's loop, the same on every system: the break and the resume
// notice are tested before every wait, and every wait also ends on a wake-up,
// so a break that lands between the test and the wait still ends it.
#include "platform/fd_keyboard.h"

#include "platform/terminal.h"

namespace kelvo::platform {

FdKeyboard::FdKeyboard(int fd, KeySource source) : input_(open_key_input(fd, source)), decoder_(source) {}

namespace {

// What the waits of one wait_key took is given back however it returns.
class WaitsEnd {
 public:
  explicit WaitsEnd(KeyInput& input) : input_(input) {}
  ~WaitsEnd() { end_waits(input_); }
  WaitsEnd(const WaitsEnd&) = delete;
  WaitsEnd& operator=(const WaitsEnd&) = delete;

 private:
  KeyInput& input_;
};

}  // namespace

std::optional<Key> FdKeyboard::next_key() {
  if (const auto key = held_key(input_)) return key;
  return decoder_.next_key();
}

void FdKeyboard::read() {
  if (!read_input(input_, decoder_)) ended_ = true;
}

Key FdKeyboard::wait_key() {
  const WaitsEnd waits_end(input_);
  for (;;) {
    if (break_requested()) return {KeyKind::none, 0};
    if (take_resume_notice(input_) && resume_action_) {
      resume_action_();
      return {KeyKind::none, 0};
    }
    if (ready_) {
      const Key key = *ready_;
      ready_.reset();
      return key;
    }
    if (const auto key = next_key()) return *key;
    if (ended_) {
      // What is left of a sequence cut off by the end is decided as it stands.
      if (const auto key = decoder_.next_key(InputGap::elapsed)) return *key;
      return {KeyKind::end_of_input, 0};
    }
    const int timeout = decoder_.sequence_open() ? sequence_wait_ms : -1;
    switch (wait_for_input(input_, timeout)) {
      case InputWait::readable:
        read();
        break;
      case InputWait::woken:
        break;  // the loop looks at the flags again
      case InputWait::timed_out:
        if (const auto key = decoder_.next_key(InputGap::elapsed)) return *key;
        break;
      case InputWait::ended:
        ended_ = true;
        break;
    }
  }
}

// Bytes that are already waiting count as typed ahead, wherever the last
// read happened to end: otherwise the output would be flushed, and a row
// still open to revision written, in the middle of a long piped entry.
bool FdKeyboard::key_ready() {
  if (!ready_) ready_ = next_key();
  while (!ready_ && !ended_ && input_waiting(input_)) {
    read();
    ready_ = next_key();
  }
  return ready_.has_value() && !break_requested();
}

bool FdKeyboard::take_break() { return take_break_request(); }

void FdKeyboard::discard_typeahead() {
  ready_.reset();
  decoder_.clear();
  discard_input(input_, ended_);
}

}  // namespace kelvo::platform
