// Playback of scripted keys; the break countdown stands in for a user who
// presses Ctrl+C after a given number of keys.
#include "tests/support/scripted_keyboard.h"

namespace kelvo::platform {

void ScriptedKeyboard::type(std::string_view typed) {
  for (char c : typed) {
    const auto code = static_cast<std::uint8_t>(c);
    keys_.push_back(Key{KeyKind::character, code == '\n' ? code_of(KeyCode::enter) : code});
  }
}

Key ScriptedKeyboard::wait_key() {
  if (break_countdown_ == 0) {
    break_countdown_ = -1;
    break_pending_ = true;
  }
  if (break_pending_) return Key{KeyKind::none, 0};
  if (keys_.empty()) return Key{KeyKind::end_of_input, 0};
  if (break_countdown_ > 0) --break_countdown_;
  Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool ScriptedKeyboard::take_break() {
  if (break_countdown_ == 0) {
    break_countdown_ = -1;
    break_pending_ = true;
  }
  const bool pending = break_pending_;
  break_pending_ = false;
  return pending;
}

}  // namespace kelvo::platform
