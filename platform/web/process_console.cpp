// The console of a run in the page: the terminal display and the keyboard on
// the page's terminal widget, which shows UTF-8 and knows the cursor moves.
// A run without the widget (the form's) has no dialogue to show.
#include "platform/process_console.h"

#include <string>

#include "platform/descriptor_write.h"

namespace kelvo::platform {

ProcessConsole::ProcessConsole() : session_(0), keyboard_(0, KeySource::terminal) {
  if (is_terminal(standard_output)) {
    TerminalOptions options;
    options.width = 80;
    options.line_break = terminal_line_break(standard_output);
    options.glyphs = GlyphSet::utf8;
    options.escapes = true;
    display_ = &terminal_.emplace(standard_output, options);
  } else {
    display_ = &plain_.emplace(standard_output);
  }
}


void ensure_standard_descriptors() {}

std::unique_ptr<ProcessConsole> open_process_console() { return std::make_unique<ProcessConsole>(); }

}  // namespace kelvo::platform
