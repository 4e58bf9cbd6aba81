// The page's terminal widget stands where a terminal in raw mode would: the
// page sends the keys' bytes as typed and shows the bytes written, 80 columns
// wide, with no output processing (so the line break is CR LF, as a terminal
// receives it after its driver added the CR). There are no signals: the break
// key is a flag the page sets, and nothing can stop or resume the run. The
// widget stays in raw mode for the whole run, so a wait for a key changes
// nothing.
#include "platform/terminal.h"

#include <emscripten.h>

#include <cstdlib>

#include "platform/web/page_bridge.h"

namespace kelvo::platform {
namespace {

// The page's flag is taken and cleared; this one remembers that a break came.
// A break is only seen where the run looks at the flag, which it does after
// every wait, the only time the page can set it.
bool break_came = false;

}  // namespace

// Standard error is never the widget: the page shows what a run writes there
// beside it, as a terminal user who sends standard error elsewhere reads it
// apart from the screen, so the screen's bytes are the same either way.
bool is_terminal(int fd) { return (fd == 0 || fd == 1) && web::has_terminal(); }

bool same_terminal(int fd_a, int fd_b) { return is_terminal(fd_a) && is_terminal(fd_b); }

void ignore_broken_pipe() {}

void ignore_file_size_signal() {}

int terminal_columns(int fd) { return is_terminal(fd) ? 80 : 0; }

std::string terminal_line_break(int) { return "\r\n"; }

TerminalSession::TerminalSession(int, RawMode) { break_came = false; }
TerminalSession::~TerminalSession() = default;
bool TerminalSession::raw() const { return web::has_terminal(); }

bool break_requested() {
  if (!web::break_pending()) return false;
  break_came = true;
  return true;
}

bool take_break_request() {
  if (!break_requested()) return false;
  web::clear_break();
  return true;
}

bool break_came_in_session() { return break_requested() || break_came; }

void reset_break_request() {
  web::clear_break();
  break_came = false;
}

void note_line_open(bool) {}

// The page sees the status of an interrupted run as a shell would.
void end_by_interrupt() {
  emscripten_force_exit(128 + 2);
  std::_Exit(128 + 2);
}

// The page's output has no reader that could go away; should one, the run
// fails as a write that could not be done, without a line.
void end_by_broken_pipe() {
  emscripten_force_exit(1);
  std::_Exit(1);
}

}  // namespace kelvo::platform
