/*
 * Decodes keys from text fed whole at construction; key_ready parks one in ready_, which wait_key
 * hands out first.
 */
#include "platform/text_keyboard.h"

namespace kelvo::platform {

TextKeyboard::TextKeyboard(std::string_view input) : decoder_(KeySource::stream) { decoder_.feed(input); }

Key TextKeyboard::wait_key() {
  if (ready_) {
    const Key key = *ready_;
    ready_.reset();
    return key;
  }
  // No bytes can follow, so the gap counts as elapsed at once.
  if (const auto key = decoder_.next_key(InputGap::elapsed)) return *key;
  return {KeyKind::end_of_input, 0};
}

bool TextKeyboard::key_ready() {
  if (!ready_) ready_ = decoder_.next_key(InputGap::elapsed);
  return ready_.has_value();
}

void TextKeyboard::discard_typeahead() {
  // A parked key has already left the decoder, so clearing that alone would keep it.
  ready_.reset();
  decoder_.clear();
}

}  // namespace kelvo::platform
