// The line editor and the item reader. Echo and erasing go through the print
// stream into the display, which collects them; the display is flushed only
// when the editor is about to wait, so a burst of typed-ahead keys costs one
// write.
#include "console/line_entry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/number_syntax.h"
#include "platform/keyboard.h"

namespace kelvo {
namespace {

enum class Edit { more, complete };

void erase_last(PrintStream& stream, std::string& text) {
  if (text.empty()) return;
  text.pop_back();
  step_back(stream);
  write_chars(stream, " ");
  step_back(stream);
}

void append_key(PrintStream& stream, std::string& text, std::uint8_t code) {
  if (text.size() >= entry_line_capacity) return;  // a full line ignores the key silently
  const char ch = static_cast<char>(code);
  text.push_back(ch);
  write_chars(stream, std::string_view(&ch, 1));
}

Edit apply_character(PrintStream& stream, std::string& text, std::uint8_t code) {
  switch (static_cast<platform::KeyCode>(code)) {
    case platform::KeyCode::enter:
      return Edit::complete;
    case platform::KeyCode::backspace:
      erase_last(stream, text);
      return Edit::more;
    case platform::KeyCode::escape:
      while (!text.empty()) erase_last(stream, text);
      return Edit::more;
    default:
      append_key(stream, text, code);
      return Edit::more;
  }
}

// The next key, acting on a user break before it and while waiting for it.
platform::Key next_key(PrintStream& stream) {
  for (;;) {
    check_user_break(stream);
    if (!stream.keyboard->key_ready()) stream.display->flush();
    const platform::Key key = stream.keyboard->wait_key();
    if (key.kind != platform::KeyKind::none) return key;
  }
}

// Nobody is left to answer: end the run rather than invent a number.
[[noreturn]] void input_ended(PrintStream& stream, std::optional<std::string_view> prompt) {
  show_cursor(stream);
  throw InputEnded{prompt ? std::optional<std::string>(*prompt) : std::nullopt};
}

void edit_line(PrintStream& stream, std::string& text, std::optional<std::string_view> prompt) {
  for (;;) {
    const platform::Key key = next_key(stream);
    switch (key.kind) {
      case platform::KeyKind::character:
        if (apply_character(stream, text, key.code) == Edit::complete) return;
        break;
      case platform::KeyKind::left_arrow:
        erase_last(stream, text);
        break;
      case platform::KeyKind::end_of_input:
        // A line typed before the input ended is taken as if Enter followed it.
        if (text.empty()) input_ended(stream, prompt);
        return;
      case platform::KeyKind::none:
        break;
    }
  }
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::size_t skip_blanks(const std::string& text, std::size_t i) {
  while (i < text.size() && is_blank(text[i])) ++i;
  return i;
}

}  // namespace

void read_entry_line(PrintStream& stream, EntryLine& line, std::optional<std::string_view> prompt,
                     bool show_question, bool end_line_after) {
  // Text is placed cell by cell, so the prompt and its "? " go out as one
  // text where they fit the buffer, and in parts otherwise.
  constexpr std::size_t prompt_room = 120;
  const std::string_view shown = prompt.value_or(std::string_view());
  if (show_question && shown.size() <= prompt_room) {
    std::array<char, prompt_room + 2> text;
    shown.copy(text.data(), shown.size());
    std::memcpy(text.data() + shown.size(), "? ", 2);
    write_chars(stream, std::string_view(text.data(), shown.size() + 2));
  } else {
    write_chars(stream, shown);
    if (show_question) write_chars(stream, "? ");
  }
  line.text.clear();
  line.next = 0;
  line.left = 0;
  show_cursor(stream);
  edit_line(stream, line.text, prompt);
  line.next = 0;
  line.left = line.text.size();
  if (end_line_after) end_line(stream);
  show_cursor(stream);
}

Extended read_number_item(EntryLine& line) {
  const std::string& text = line.text;
  std::size_t i = skip_blanks(text, std::min(line.next, text.size()));
  const NumberScan scan = parse_number_text(std::string_view(text).substr(i));
  i = skip_blanks(text, i + scan.used);
  if (i < text.size() && text[i] == ',') i = skip_blanks(text, i + 1);
  line.next = i;
  line.left = text.size() - i;
  return scan.value;
}

Extended read_number_entry(PrintStream& stream, EntryLine& line, std::optional<std::string_view> prompt,
                           EntryOptions options) {
  read_entry_line(stream, line, prompt, options.show_question, options.end_line_after);
  return read_number_item(line);
}

}  // namespace kelvo
