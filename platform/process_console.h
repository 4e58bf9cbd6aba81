// This process's console: the display on standard output and the keyboard on
// standard input, each chosen by what its descriptor is (terminal or byte
// stream, independently of the other), with the terminal session that owns
// raw mode and the signals. Destroying it gives the terminal back.
#pragma once

#include <memory>
#include <string_view>

#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/stream_display.h"

namespace kelvo::platform {

class ProcessConsole {
 public:
  virtual ~ProcessConsole() = default;
  virtual Display& display() = 0;
  virtual Keyboard& keyboard() = 0;
  // One line to standard error, after the display's output so far; never throws.
  virtual void write_diagnostic(std::string_view line) = 0;
};

// Only one may exist at a time: the terminal modes and signals are the process's.
std::unique_ptr<ProcessConsole> open_process_console();

}  // namespace kelvo::platform
