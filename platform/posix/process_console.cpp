// Assembles the realisations for this process. The session is set up first,
// so the display sees the terminal's output modes as raw mode left them, and
// torn down last, after the display's final line break.
#include "platform/process_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/descriptor_write.h"

namespace kelvo::platform {
namespace {

// Terminal types known to move the cursor by the ANSI sequences the display
// uses (cursor up, cursor to a column); a type is the name itself or the name
// followed by '-' or '.' and a variant. Any other type, "dumb" and an unset
// TERM get no escape sequences at all.
bool has_cursor_escapes(const char* term) {
  if (term == nullptr) return false;
  const std::string_view type(term);
  for (const std::string_view name :
       {"xterm", "screen", "tmux", "linux", "rxvt", "ansi", "konsole", "gnome", "putty", "st", "alacritty",
        "kitty", "foot", "wezterm", "cygwin", "iterm", "iterm2", "eterm", "mlterm", "vt100", "vt102", "vt220",
        "vt320", "vt420", "vt520"}) {
    if (type.substr(0, name.size()) != name) continue;
    if (type.size() == name.size() || type[name.size()] == '-' || type[name.size()] == '.') return true;
  }
  return false;
}

// The character set of the user's locale decides how the screen's codes are
// shown; the process's own locale is left as it was.
GlyphSet locale_glyphs() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  std::string codeset;
  if (std::setlocale(LC_CTYPE, "") != nullptr) codeset = ::nl_langinfo(CODESET);
  std::setlocale(LC_CTYPE, saved.c_str());
  std::string plain;
  for (const char ch : codeset) {
    if (ch != '-' && ch != '_') plain += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  return plain == "UTF8" ? GlyphSet::utf8 : GlyphSet::ascii;
}

TerminalOptions terminal_options(int fd) {
  TerminalOptions options;
  const int columns = terminal_columns(fd);
  options.width = columns == 0 || columns >= 80 ? 80 : 40;
  options.line_break = terminal_line_break(fd);
  options.glyphs = locale_glyphs();
  options.escapes = has_cursor_escapes(std::getenv("TERM"));
  return options;
}

}  // namespace

ProcessConsole::ProcessConsole()
    : session_(STDIN_FILENO, same_terminal(STDIN_FILENO, STDOUT_FILENO) ? RawMode::whole_session
                                                                        : RawMode::while_awaiting_key),
      keyboard_(STDIN_FILENO, is_terminal(STDIN_FILENO) ? KeySource::terminal : KeySource::stream) {
  if (is_terminal(STDOUT_FILENO)) {
    display_ = &terminal_.emplace(STDOUT_FILENO, terminal_options(STDOUT_FILENO));
  } else {
    display_ = &plain_.emplace(STDOUT_FILENO);
  }
  // After a stop the shell has written over the window: show the entry again.
  keyboard_.set_resume_action([this] { redraw_display(); });
}


// Without /dev/null (a chroot, a minimal container) a slot gets the read end
// of a pipe whose write end is closed: it reads as an end of input and fails
// every write (EBADF), as /dev/null opened read-only does.
void ensure_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one, since those below it are open.
    if (::open("/dev/null", O_RDONLY) == fd) continue;
    int ends[2];
    if (::pipe(ends) != 0) continue;
    // The read end took the slot; the write end, above it, goes.
    ::close(ends[1]);
  }
}

std::unique_ptr<ProcessConsole> open_process_console() {
  ensure_standard_descriptors();
  return std::make_unique<ProcessConsole>();
}

}  // namespace kelvo::platform
