// A keyboard that plays back a list of keys, for tests and replays. A break can
// be scripted to arrive before a given key; when the keys run out it reports
// the end of input.
#pragma once

#include <cstddef>
#include <deque>
#include <string_view>

#include "platform/keyboard.h"

namespace kelvo::platform {

class ScriptedKeyboard final : public Keyboard {
 public:
  ScriptedKeyboard() = default;
  // Each byte is one character key; '\r' and '\n' are Enter.
  explicit ScriptedKeyboard(std::string_view typed) { type(typed); }

  void type(std::string_view typed);
  void press(Key key) { keys_.push_back(key); }
  // The break arrives when `keys_before` more keys have been read (0: now).
  void break_after(std::size_t keys_before) { break_countdown_ = static_cast<long>(keys_before); }
  void set_break() { break_pending_ = true; }

  Key wait_key() override;
  bool key_ready() override { return !keys_.empty() && !break_pending_ && break_countdown_ != 0; }
  bool take_break() override;
  void discard_typeahead() override { keys_.clear(); ++discards_; }

  std::size_t keys_left() const { return keys_.size(); }
  int discards() const { return discards_; }

 private:
  std::deque<Key> keys_;
  long break_countdown_ = -1;
  bool break_pending_ = false;
  int discards_ = 0;
};

}  // namespace kelvo::platform
