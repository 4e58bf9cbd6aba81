// What the console does the same way on every system.
#include "platform/process_console.h"

#include <string>

#include "platform/descriptor_write.h"
#include "platform/terminal.h"

namespace kelvo::platform {

ProcessConsole::~ProcessConsole() { display_->close_down(); }

void ProcessConsole::redraw_display() {
  if (terminal_) terminal_->redraw();
}

void ProcessConsole::write_diagnostic(std::string_view line) {
  try {
    display_->flush();
  } catch (const OutputClosed&) {
  }
  std::string text(line);
  // Standard error may be the raw terminal, which adds no CR of its own.
  text += is_terminal(standard_error) ? terminal_line_break(standard_error) : "\n";
  write_fully(standard_error, text);  // a failing standard error has nowhere to be reported
}

}  // namespace kelvo::platform
