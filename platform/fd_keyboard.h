// The keyboard over a file descriptor: reads what is there (a terminal no
// further than the keys taken, see read_input), hands the bytes to a key
// decoder, and waits with poll on the input and on the terminal layer's
// wake-up pipe, so that a Ctrl+C or a resume after a stop ends a wait at
// once. Decoding belongs to the key decoder, the break request, the resume
// notice and terminal modes to the terminal layer.
#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "platform/console_keys.h"
#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace kelvo::platform {

// How long the rest of an escape sequence or a UTF-8 character may take to
// arrive after its first byte; a lone ESC is the Escape key after this.
inline constexpr int sequence_wait_ms = 40;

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
  // Waits for input, the break wake-up or the end of a sequence wait;
  // false when the sequence wait ran out.
  bool wait_for_input(int timeout_ms);
  void read_input();
  // Input can be read at once (poll with no wait).
  bool input_waiting() const;

  int fd_;
  KeySource source_;
  KeyDecoder decoder_;
  // Keys from a console read as input records (Windows), not as bytes.
  ConsoleKeyTranslator console_keys_;
  bool ended_ = false;
  std::optional<Key> ready_;  // decoded by key_ready, not yet handed out
  std::function<void()> resume_action_;
};

}  // namespace kelvo::platform
