// Assembles the realisations for this process on Windows. A console is the
// terminal (raw input records, UTF-16 output with virtual-terminal moves); a
// pipe, a file or the NUL device is a byte stream, read and written as the
// Linux build reads and writes it.
#include "platform/process_console.h"

#include <fcntl.h>
#include <io.h>

#include "platform/descriptor_write.h"
#include "platform/windows/system.h"

namespace kelvo::platform {
namespace {

constexpr int standard_input = 0;

// The console shows every glyph (the text goes to it as UTF-16), and the
// buffer's width decides the line: a buffer narrower than 80 columns gets
// the 40-column screen.
TerminalOptions console_options(int fd) {
  TerminalOptions options;
  const int columns = terminal_columns(fd);
  options.width = columns == 0 || columns >= 80 ? 80 : 40;
  options.line_break = terminal_line_break(fd);
  options.glyphs = GlyphSet::utf8;
  options.escapes = windows::console_escapes();
  return options;
}

}  // namespace

ProcessConsole::ProcessConsole()
    : session_(standard_input),
      keyboard_(standard_input, is_terminal(standard_input) ? KeySource::terminal : KeySource::stream) {
  if (is_terminal(standard_output)) {
    display_ = &terminal_.emplace(standard_output, console_options(standard_output));
  } else {
    display_ = &plain_.emplace(standard_output);
  }
}


// A standard handle the process was started without reads as the NUL device
// (an end of input; opened for reading only, so a write to it fails). All
// three are in binary mode: the C run-time then neither turns LF into CR LF
// nor takes byte 0x1A for the end of a file.
void ensure_standard_descriptors() {
  for (int fd = standard_input; fd <= standard_error; ++fd) {
    if (windows::handle_of(fd) == INVALID_HANDLE_VALUE) {
      const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
      if (nul != INVALID_HANDLE_VALUE) {
        const int opened = ::_open_osfhandle(reinterpret_cast<intptr_t>(nul), _O_RDONLY);
        if (opened < 0) {
          ::CloseHandle(nul);
        } else if (opened != fd) {
          ::_dup2(opened, fd);
          ::_close(opened);
        }
      }
    }
    if (windows::handle_of(fd) != INVALID_HANDLE_VALUE) ::_setmode(fd, _O_BINARY);
  }
}

std::unique_ptr<ProcessConsole> open_process_console() {
  ensure_standard_descriptors();
  return std::make_unique<ProcessConsole>();
}

}  // namespace kelvo::platform
