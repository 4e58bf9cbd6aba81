// A keyboard over bytes given whole in advance, as a pipe that holds all of
// its input reads: each byte a key as a plain stream decodes it, every key
// typed ahead, and the end of input after the last. No break ever comes.
#pragma once

#include <optional>
#include <string_view>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"

namespace kelvo::platform {

class TextKeyboard final : public Keyboard {
 public:
  explicit TextKeyboard(std::string_view input);

  Key wait_key() override;
  bool key_ready() override;
  bool take_break() override { return false; }
  // As a pipe read whole: what was read and not yet taken goes.
  void discard_typeahead() override;

 private:
  KeyDecoder decoder_;
  std::optional<Key> ready_;
};

}  // namespace kelvo::platform
