/*
 * Feeds prepared answers to the dialogue as key presses and takes the other entries from the
 * keyboard beneath. Waiting and polling both ask typing whether the current entry still has an
 * answer. An Enter from either source moves on to the next entry.
 */
#include "cli/answering_keyboard.h"

#include <utility>

namespace kelvo::cli {
namespace {

constexpr std::uint8_t enter_code = 13;

}  // namespace

AnsweringKeyboard::AnsweringKeyboard(
    platform::Keyboard& beneath, std::array<std::optional<std::string>, dialogue_entries> answers)
    : beneath_(beneath), answers_(std::move(answers)) {}

const std::string* AnsweringKeyboard::typing() {
  if (entry_ >= answers_.size() || !answers_[entry_]) return nullptr;
  return &*answers_[entry_];
}

platform::Key AnsweringKeyboard::wait_key() {
  if (const std::string* answer = typing()) {
    // An empty answer goes straight to its Enter.
    if (position_ < answer->size())
      return {platform::KeyKind::character, static_cast<std::uint8_t>((*answer)[position_++])};
    ++entry_;
    position_ = 0;
    return {platform::KeyKind::character, enter_code};
  }
  const platform::Key key = beneath_.wait_key();
  // Enters from beneath count too; otherwise the next prepared answer would be typed into the
  // wrong entry.
  if (key.kind == platform::KeyKind::character && key.code == enter_code) ++entry_;
  return key;
}

bool AnsweringKeyboard::key_ready() { return typing() != nullptr || beneath_.key_ready(); }

void AnsweringKeyboard::discard_typeahead() {
  for (auto& answer : answers_) answer.reset();
  beneath_.discard_typeahead();
}

}  // namespace kelvo::cli
