// This process's console: the display on standard output and the keyboard on
// standard input, each chosen by what its descriptor is (terminal or byte
// stream, independently of the other), with the terminal session that owns
// raw mode and the signals. Destroying it gives the terminal back.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "platform/display.h"
#include "platform/fd_keyboard.h"
#include "platform/keyboard.h"
#include "platform/stream_display.h"
#include "platform/terminal.h"

namespace kelvo::platform {

// Only one may exist at a time: the terminal modes and signals are the process's.
class ProcessConsole {
 public:
  ProcessConsole();
  ~ProcessConsole();
  ProcessConsole(const ProcessConsole&) = delete;
  ProcessConsole& operator=(const ProcessConsole&) = delete;

  Display& display() { return *display_; }
  Keyboard& keyboard() { return keyboard_; }
  // After the terminal showed something else (the program was stopped and
  // resumed): the current entry drawn again. Nothing to do on a plain stream.
  void redraw_display();
  // One line to standard error, after the display's output so far; never throws.
  void write_diagnostic(std::string_view line);

 private:
  TerminalSession session_;  // first in, last out
  std::optional<PlainDisplay> plain_;
  std::optional<TerminalDisplay> terminal_;
  Display* display_ = nullptr;
  FdKeyboard keyboard_;
};

// Fills each of descriptors 0, 1 and 2 that is closed, so that nothing
// opened later takes their place: a closed input reads as an end of input,
// and a closed output or error stream fails its writes. /dev/null opened
// read-only does that, and where it cannot be opened something else that
// behaves so. Call before anything else opens a descriptor.
void ensure_standard_descriptors();

// Makes sure of the standard descriptors first.
std::unique_ptr<ProcessConsole> open_process_console();

}  // namespace kelvo::platform
