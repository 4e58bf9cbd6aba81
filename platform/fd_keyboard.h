// The keyboard over a file descriptor: reads what is there, hands the bytes
// to a key decoder, and waits on the input and on whatever wakes a wait for a
// break request, so that a Ctrl+C ends a wait at once. The loop is the same
// everywhere; each system gives its wait, read and peek over a KeyInput of
// its own (platform/<system>/key_input.h, found through the include path).
// Decoding belongs to the key decoder, the break request and terminal modes
// to the terminal layer.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "key_input.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace kelvo::platform {

// How long the rest of an escape sequence or a UTF-8 character may take to
// arrive after its first byte; a lone ESC is the Escape key after this.
inline constexpr int sequence_wait_ms = 40;

// What a system's wait ended by: input to read, a wake-up (already taken in;
// the break and resume flags tell why), the sequence wait running out, or an
// input that cannot be waited on.
enum class InputWait { readable, woken, timed_out, ended };

// Each system's side, defined in platform/<system>/key_input.cpp.
KeyInput open_key_input(int fd, KeySource source);
// timeout_ms -1 waits for ever.
InputWait wait_for_input(KeyInput& input, int timeout_ms);
// One read of what is there, into the decoder (or, for input that arrives
// as keys, into the KeyInput's own queue, see held_key); false once the
// input has ended.
bool read_input(KeyInput& input, KeyDecoder& decoder);
// Something can be read at once.
bool input_waiting(const KeyInput& input);
// Drops what the system holds of typed-ahead input; ended: the input ended.
void discard_input(KeyInput& input, bool ended);
// A key the input gave whole rather than as bytes (a console's records).
std::optional<Key> held_key(KeyInput& input);
// The process went on after a stop since the last call (tests and clears).
bool take_resume_notice(KeyInput& input);
// wait_key is returning: what its waits took for themselves (raw mode for
// the wait) is given back.
void end_waits(KeyInput& input);

class FdKeyboard final : public Keyboard {
 public:
  // Reads fd, which stays open and belongs to the caller. A terminal source
  // decodes escape sequences and UTF-8 and is flushed by discard_typeahead.
  FdKeyboard(int fd, KeySource source);

  // KeyKind::none as soon as a break request is pending, and once after the
  // resume action ran; end_of_input when the input ended, and at once on
  // every later call.
  Key wait_key() override;
  // A whole key is already decoded from bytes read earlier.
  bool key_ready() override;
  bool take_break() override;
  void discard_typeahead() override;

  // What to do once the process went on after a stop (Ctrl+Z, then fg):
  // typically redraw the screen. wait_key calls it, outside any signal
  // handler, the next time it looks for a key after the resume, and then
  // returns KeyKind::none so that the caller flushes what it wrote.
  void set_resume_action(std::function<void()> action) { resume_action_ = std::move(action); }

 private:
  std::optional<Key> next_key();
  void read();

  KeyInput input_;
  KeyDecoder decoder_;
  bool ended_ = false;
  std::optional<Key> ready_;  // decoded by key_ready, not yet handed out
  std::function<void()> resume_action_;
};

}  // namespace kelvo::platform
