// The keyboard as the line editor sees it: keys with a character code (PC code
// page 437), the Left arrow (the one key known by its key code), keys without
// a character code (code 0), and the end of input. The break key never
// arrives as a key: it only sets a flag, at the moment it is pressed, that
// take_break tests and clears.
#pragma once

#include <cstdint>

namespace kelvo::platform {

enum class KeyKind {
  character,     // code holds the character code; keys without one have code 0
  left_arrow,
  end_of_input,  // the input ended (a pipe or file ran out, the terminal closed)
  none,          // woke up without a key: a break may be pending, or the
                 // screen was redrawn after a stop and wants flushing
};

// The character codes that mean something to the line editor; every other
// code is a character to be typed.
enum class KeyCode : std::uint8_t {
  none = 0,        // a key without a character code (an arrow, F1, Alt+x)
  backspace = 8,
  enter = 13,
  escape = 27,
};

constexpr std::uint8_t code_of(KeyCode code) { return static_cast<std::uint8_t>(code); }

struct Key {
  KeyKind kind = KeyKind::none;
  std::uint8_t code = 0;

  constexpr bool is(KeyCode named) const { return kind == KeyKind::character && code == code_of(named); }
};

constexpr Key character_key(KeyCode code) { return {KeyKind::character, code_of(code)}; }

class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // Waits for the next key. Returns KeyKind::none, without consuming a key,
  // as soon as a break is pending, so that the caller can act on it.
  virtual Key wait_key() = 0;

  // Whether a key can be had without waiting, so that output need not be
  // flushed between typed-ahead keys. A realisation that cannot tell says no.
  virtual bool key_ready() { return false; }

  // Tests and clears the user-break flag.
  virtual bool take_break() = 0;

  // Discards every keystroke typed ahead and not yet read.
  virtual void discard_typeahead() = 0;
};

}  // namespace kelvo::platform
