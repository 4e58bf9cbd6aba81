// A keyboard that types answers given in advance: the answer for the n-th
// entry (counted by the Enter keys handed out so far) is typed as its
// characters and an Enter when that entry begins; entries without an answer,
// and everything else, come from the keyboard beneath. Typed this way the
// dialogue shows exactly what the same lines read from a pipe would show.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/keyboard.h"

namespace kelvo::cli {

inline constexpr std::size_t dialogue_entries = 3;  // frequency, bandwidth, noise

class AnsweringKeyboard final : public platform::Keyboard {
 public:
  AnsweringKeyboard(platform::Keyboard& beneath,
                    std::array<std::optional<std::string>, dialogue_entries> answers);

  platform::Key wait_key() override;
  bool key_ready() override;
  bool take_break() override { return beneath_.take_break(); }
  // Typed-ahead answers go too, like any keys typed ahead.
  void discard_typeahead() override;

 private:
  // The answer being typed, if the current entry has one and it is not done.
  const std::string* typing();

  platform::Keyboard& beneath_;
  std::array<std::optional<std::string>, dialogue_entries> answers_;
  std::size_t entry_ = 0;     // entries completed by an Enter
  std::size_t position_ = 0;  // characters of the current answer handed out
};

}  // namespace kelvo::cli
