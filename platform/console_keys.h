// Keys from a console's input records (a Windows console read record by
// record rather than as bytes), with no reading: the keyboard hands each key
// event over as a plain record and takes the keys it stands for. The keys are
// those the terminal key decoder gives for the same keystrokes:
//   Enter (CR; Ctrl+Enter's LF too)   Enter, code 13; an LF right after a CR
//                                     is the same Enter (pasted CR LF text)
//   Backspace (8; Ctrl+Backspace 127) Backspace, code 8
//   Escape                            Escape, code 27
//   Left arrow without a modifier     the Left arrow
//   other keys without a character    code 0 (arrows, F-keys, Ctrl+Left ...),
//   and Alt with a key                but no key at all for a modifier alone
//   control characters                their own codes (Tab 9, Ctrl+A 1, ...)
//   a character                       its code page 437 code, or 0 without one;
//                                     one outside the Basic Multilingual
//                                     Plane (a surrogate pair) is one key 0
// A record is the key pressed repeat_count times. Key releases give nothing,
// and neither do the numeric pad's keys pressed with Alt: they enter a
// character by its number, which comes with the release of Alt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/keyboard.h"

namespace kelvo::platform {

// The fields of a key event that decide the key, with Windows' values.
struct ConsoleKeyEvent {
  bool key_down = true;
  std::uint16_t repeat_count = 1;
  std::uint16_t virtual_key = 0;    // a VK_ code
  char16_t character = 0;           // one UTF-16 unit; 0 for a key without one
  std::uint32_t control_state = 0;  // the *_PRESSED flags
};

// The Windows values the translation looks at.
namespace console_key {
inline constexpr std::uint16_t vk_menu = 0x12;  // Alt
inline constexpr std::uint16_t vk_left = 0x25;
inline constexpr std::uint32_t right_alt = 0x0001, left_alt = 0x0002;
inline constexpr std::uint32_t right_ctrl = 0x0004, left_ctrl = 0x0008;
inline constexpr std::uint32_t shift = 0x0010;
inline constexpr std::uint32_t enhanced_key = 0x0100;  // the grey keys, not the numeric pad's
}  // namespace console_key

class ConsoleKeyTranslator {
 public:
  // Takes one record; its keys come out of next_key, after any keys still
  // queued from earlier records.
  void translate(const ConsoleKeyEvent& event);
  std::optional<Key> next_key();
  bool empty() const { return runs_ == 0; }
  // Drops the queued keys, a pending half of a surrogate pair and the CR just seen.
  void clear();

 private:
  // One key pressed count times; a record queues at most two runs (a lone
  // high surrogate, then its own key).
  struct Run {
    Key key;
    std::uint32_t count = 0;
  };

  void queue(Key key, std::uint32_t count);
  void translate_character(char16_t character, std::uint32_t control_state, std::uint32_t count);

  std::array<Run, 4> queued_{};
  std::size_t first_ = 0;
  std::size_t runs_ = 0;
  char16_t high_surrogate_ = 0;  // the first half of a pair, waiting for the second
  bool after_cr_ = false;
};

}  // namespace kelvo::platform
