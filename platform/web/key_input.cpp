// Waiting and reading for the fd keyboard on the page's terminal widget: the
// page queues the bytes of each key as the widget reports them, and the wait
// hands control back to the page until a key or a break arrives. Decoding is
// the key decoder's, as on a Unix terminal, since the widget sends the same
// bytes a terminal would.
#include "platform/fd_keyboard.h"
#include "platform/web/page_bridge.h"

namespace kelvo::platform {

KeyInput open_key_input(int, KeySource source) { return {.source = source}; }

// The terminal's input never ends (a closed page ends the run with it); a
// run without the terminal has none, but what the page queued is read first.
InputWait wait_for_input(KeyInput& input, int timeout_ms) {
  const web::InputWait waited = web::wait_input(timeout_ms);
  if (waited == web::InputWait::timed_out) return InputWait::timed_out;
  if (waited == web::InputWait::ended) input.ended = true;
  return InputWait::readable;
}

bool read_input(KeyInput& input, KeyDecoder& decoder) {
  char bytes[4096];
  const std::size_t n = web::take_input(bytes, sizeof bytes);
  if (n > 0) decoder.feed({bytes, n});
  return !input.ended;
}

bool input_waiting(const KeyInput&) { return web::input_waiting(); }

// Every key comes as bytes.
std::optional<Key> held_key(KeyInput&) { return std::nullopt; }

void discard_input(KeyInput& input, bool ended) {
  if (input.source == KeySource::terminal && !ended) web::discard_input();
}

// Nothing can stop and resume the run, and the widget stays in raw mode.
bool take_resume_notice(KeyInput&) { return false; }
void end_waits(KeyInput&) {}

}  // namespace kelvo::platform
