// The keyboard on the page's terminal widget: the page queues the bytes of
// each key as the widget reports them, and the wait hands control back to the
// page until a key or a break arrives. Decoding is the key decoder's, as on a
// Unix terminal, since the widget sends the same bytes a terminal would.
#include "platform/fd_keyboard.h"

#include "platform/terminal.h"
#include "platform/web/page_bridge.h"

namespace kelvo::platform {

FdKeyboard::FdKeyboard(int fd, KeySource source) : fd_(fd), source_(source), decoder_(source) {}

Key FdKeyboard::wait_key() {
  for (;;) {
    if (break_requested()) return {KeyKind::none, 0};
    if (ready_) {
      const Key key = *ready_;
      ready_.reset();
      return key;
    }
    if (const auto key = decoder_.next_key()) return *key;
    if (ended_) {
      if (const auto key = decoder_.next_key(InputGap::elapsed)) return *key;
      return {KeyKind::end_of_input, 0};
    }
    const int timeout = decoder_.sequence_open() ? sequence_wait_ms : -1;
    if (!wait_for_input(timeout)) {
      if (const auto key = decoder_.next_key(InputGap::elapsed)) return *key;
    }
  }
}

// The terminal's input never ends (a closed page ends the run with it); a
// run without the terminal has none.
bool FdKeyboard::wait_for_input(int timeout_ms) {
  const web::InputWait waited = web::wait_input(timeout_ms);
  if (waited == web::InputWait::timed_out) return false;
  if (waited == web::InputWait::ended) ended_ = true;
  read_input();
  return true;
}

void FdKeyboard::read_input() {
  char bytes[4096];
  const std::size_t n = web::take_input(bytes, sizeof bytes);
  if (n > 0) decoder_.feed({bytes, n});
}

bool FdKeyboard::key_ready() {
  if (!ready_) ready_ = decoder_.next_key();
  while (!ready_ && !ended_ && input_waiting()) {
    read_input();
    ready_ = decoder_.next_key();
  }
  return ready_.has_value() && !break_requested();
}

bool FdKeyboard::input_waiting() const { return web::input_waiting(); }

bool FdKeyboard::take_break() { return take_break_request(); }

void FdKeyboard::discard_typeahead() {
  ready_.reset();
  decoder_.clear();
  if (source_ == KeySource::terminal && !ended_) discard_terminal_input(fd_);
}

}  // namespace kelvo::platform
