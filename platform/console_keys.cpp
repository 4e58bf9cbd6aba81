#include "platform/console_keys.h"

#include "platform/cp437.h"

namespace kelvo::platform {
namespace {

using namespace console_key;

// Shift, Ctrl, Alt, the Windows keys and the lock keys send nothing alone.
bool is_modifier(std::uint16_t vk) {
  return (vk >= 0x10 && vk <= 0x12) || vk == 0x14 || vk == 0x5B || vk == 0x5C || vk == 0x90 ||
         vk == 0x91 || (vk >= 0xA0 && vk <= 0xA5);
}

bool alt_only(std::uint32_t state) {
  // Alt with Ctrl is AltGr on many keyboards, which types characters.
  return (state & (left_alt | right_alt)) != 0 && (state & (left_ctrl | right_ctrl)) == 0;
}

// The numeric pad's keys, as digits (Num Lock on) or as the moves printed on
// them (off); the grey moves are enhanced keys.
bool is_numeric_pad(std::uint16_t vk, std::uint32_t state) {
  if (vk >= 0x60 && vk <= 0x69) return true;
  if ((state & enhanced_key) != 0) return false;
  switch (vk) {
    case 0x0C: case 0x21: case 0x22: case 0x23: case 0x24:
    case 0x25: case 0x26: case 0x27: case 0x28: case 0x2D:
      return true;
    default:
      return false;
  }
}

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

Key code_key(std::uint8_t code) { return {KeyKind::character, code}; }

}  // namespace

void ConsoleKeyTranslator::queue(Key key, std::uint32_t count) {
  if (runs_ == queued_.size()) return;  // cannot happen: next_key empties it between records
  queued_[(first_ + runs_) % queued_.size()] = {key, count};
  ++runs_;
}

void ConsoleKeyTranslator::translate(const ConsoleKeyEvent& event) {
  const std::uint32_t count = event.repeat_count == 0 ? 1 : event.repeat_count;
  const bool alt_numpad_end = !event.key_down && event.virtual_key == vk_menu && event.character != 0;
  if (!event.key_down && !alt_numpad_end) return;
  if (event.character != 0) {
    translate_character(event.character, alt_numpad_end ? 0 : event.control_state, count);
    return;
  }
  if (high_surrogate_ != 0) {  // a pair broken off by another key
    high_surrogate_ = 0;
    queue(character_key(KeyCode::none), 1);
  }
  if (is_modifier(event.virtual_key)) return;
  if (alt_only(event.control_state) && is_numeric_pad(event.virtual_key, event.control_state)) return;
  after_cr_ = false;
  const bool modified = (event.control_state & (left_alt | right_alt | left_ctrl | right_ctrl | shift)) != 0;
  if (event.virtual_key == vk_left && !modified) {
    queue({KeyKind::left_arrow, 0}, count);
  } else {
    queue(character_key(KeyCode::none), count);
  }
}

void ConsoleKeyTranslator::translate_character(char16_t character, std::uint32_t control_state,
                                               std::uint32_t count) {
  if (high_surrogate_ != 0) {
    high_surrogate_ = 0;
    after_cr_ = false;
    // A whole pair is a character beyond every glyph; a broken one is a key 0 too.
    queue(character_key(KeyCode::none), 1);
    if (is_low_surrogate(character)) {
      if (count > 1) queue(character_key(KeyCode::none), count - 1);
      return;
    }
  }
  if (is_high_surrogate(character)) {
    if (count > 1) queue(character_key(KeyCode::none), count - 1);
    high_surrogate_ = character;
    return;
  }
  const bool cr_before = after_cr_;
  after_cr_ = false;
  if (alt_only(control_state)) {
    queue(character_key(KeyCode::none), count);
    return;
  }
  switch (character) {
    case u'\r':
      after_cr_ = true;
      queue(character_key(KeyCode::enter), count);
      return;
    case u'\n':
      if (cr_before) --count;
      if (count > 0) queue(character_key(KeyCode::enter), count);
      return;
    case 8:
    case 127:
      queue(character_key(KeyCode::backspace), count);
      return;
    default:
      break;
  }
  if (character < 0x20) {
    queue(code_key(static_cast<std::uint8_t>(character)), count);
  } else {
    queue(code_key(cp437_code(character).value_or(0)), count);
  }
}

std::optional<Key> ConsoleKeyTranslator::next_key() {
  if (runs_ == 0) return std::nullopt;
  Run& run = queued_[first_];
  const Key key = run.key;
  if (--run.count == 0) {
    first_ = (first_ + 1) % queued_.size();
    --runs_;
  }
  return key;
}

void ConsoleKeyTranslator::clear() {
  runs_ = 0;
  first_ = 0;
  high_surrogate_ = 0;
  after_cr_ = false;
}

}  // namespace kelvo::platform
