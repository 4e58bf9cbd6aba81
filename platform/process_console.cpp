// Assembles the realisations for this process. The session is set up first,
// so the display sees the terminal's output modes as raw mode left them, and
// torn down last, after the display's final line break.
#include "platform/process_console.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/fd_keyboard.h"
#include "platform/terminal.h"

namespace kelvo::platform {
namespace {

StreamDisplayOptions output_options(int fd) {
  StreamDisplayOptions options;
  if (!is_terminal(fd)) return options;
  options.kind = StreamKind::terminal;
  const int columns = terminal_columns(fd);
  options.width = columns == 0 || columns >= 80 ? 80 : 40;
  options.line_break = terminal_line_break(fd);
  return options;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere to report a failing standard error
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

class StandardConsole final : public ProcessConsole {
 public:
  StandardConsole()
      : session_(STDIN_FILENO),
        display_(STDOUT_FILENO, output_options(STDOUT_FILENO)),
        keyboard_(STDIN_FILENO, is_terminal(STDIN_FILENO) ? KeySource::terminal : KeySource::stream) {}

  ~StandardConsole() override { display_.close_down(); }

  Display& display() override { return display_; }
  Keyboard& keyboard() override { return keyboard_; }

  void write_diagnostic(std::string_view line) override {
    try {
      display_.flush();
    } catch (const OutputClosed&) {
    }
    std::string text(line);
    // Standard error may be the raw terminal, which adds no CR of its own.
    text += is_terminal(STDERR_FILENO) ? terminal_line_break(STDERR_FILENO) : "\n";
    write_all(STDERR_FILENO, text);
  }

 private:
  TerminalSession session_;  // first in, last out
  StreamDisplay display_;
  FdKeyboard keyboard_;
};

}  // namespace

std::unique_ptr<ProcessConsole> open_process_console() {
  return std::make_unique<StandardConsole>();
}

}  // namespace kelvo::platform
