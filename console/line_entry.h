// The numeric entry: the prompt, the one-line editor that fills the entry
// line from the keyboard, and the reading of numbers from that line. The
// number syntax itself is number_syntax's; placing characters, stepping back
// over them and the user break are the print stream's. Nothing typed is ever
// an error: a line without a number reads as 0.
//
// Keys of the editor (the codes named in platform::KeyCode):
//   13            Enter: the line is complete (nothing is echoed)
//   8, Left arrow Backspace: the last character is removed and blanked
//   27            Escape: the whole line is erased, one Backspace at a time
//   anything else appended and echoed as its glyph while fewer than 255 are
//                 held; keys without a character code arrive as 0
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/print_stream.h"
#include "runtime/extended.h"

namespace kelvo {

inline constexpr std::size_t entry_line_capacity = 255;

// The one typed line of the program, refilled by every read_entry_line.
struct EntryLine {
  std::string text;       // at most entry_line_capacity 8-bit codes, without the Enter
  std::size_t next = 0;   // first character not yet read by read_number_item
  std::size_t left = 0;   // characters from next to the end of text
};

// Thrown when the input ends before anything was typed for an entry: nobody
// is left to answer, and the run ends rather than invent a number.
struct InputEnded {
  std::optional<std::string> prompt;  // the entry's prompt, if it had one
};

// Prints the prompt (and "? " when show_question) where the last output
// ended, then edits one line into `line` until Enter. A pending user break
// ends the program (UserBreak); input that ends before anything
// was typed throws InputEnded.
void read_entry_line(PrintStream& stream, EntryLine& line, std::optional<std::string_view> prompt,
                     bool show_question, bool end_line_after);

// Reads the next number of the line and moves past it, past the blanks
// (space, tab, line feed) around it and past one ',' with its blanks:
// from "1,,2" it returns 1 and leaves ",2".
Extended read_number_item(EntryLine& line);

struct EntryOptions {
  bool show_question = false;   // "? " after the prompt
  bool end_line_after = false;  // the screen line ends after the entry
};

// read_entry_line followed by one read_number_item.
Extended read_number_entry(PrintStream& stream, EntryLine& line, std::optional<std::string_view> prompt,
                           EntryOptions options);

}  // namespace kelvo
