// The console's modes and its control events. Ctrl+C and Ctrl+Break reach
// the process as control events, which the system delivers on a thread of
// its own: the handler only records the break and signals the wake event. The modes found at start are restored by the session's end, by the
// events that end the process (the console closed, log-off, shutdown) and by
// a crash, before the system's own handling goes on.
#include "platform/terminal.h"

#include <atomic>
#include <csignal>

#include "platform/windows/system.h"

namespace kelvo::platform {
namespace {

// NTSTATUS of a process ended by Ctrl+C, which cmd and PowerShell report as
// an interruption.
constexpr UINT status_control_c_exit = 0xC000013A;

std::atomic<bool> break_flag{false};
std::atomic<bool> break_in_session{false};  // a break came since the session started
HANDLE wake = nullptr;  // manual reset, made once per process

struct SavedMode {
  HANDLE console = INVALID_HANDLE_VALUE;
  DWORD mode = 0;
  std::atomic<bool> owned{false};
};
SavedMode input_mode;
SavedMode output_mode;
bool output_escapes = false;

std::atomic<bool> line_open{false};
bool session_open = false;
LPTOP_LEVEL_EXCEPTION_FILTER saved_filter = nullptr;
void (*saved_abort)(int) = SIG_DFL;

void restore(SavedMode& saved) {
  if (saved.owned.exchange(false)) ::SetConsoleMode(saved.console, saved.mode);
}

void restore_modes() {
  restore(input_mode);
  restore(output_mode);
}

void end_open_line() {
  if (!line_open.exchange(false)) return;
  const HANDLE out = windows::handle_of(1);
  DWORD written = 0;
  if (windows::is_console(out)) {
    ::WriteConsoleW(out, L"\r\n", 2, &written, nullptr);
  } else if (out != INVALID_HANDLE_VALUE) {
    ::WriteFile(out, "\n", 1, &written, nullptr);
  }
}

BOOL WINAPI on_console_event(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    break_flag.store(true);
    break_in_session.store(true);
    if (wake != nullptr) ::SetEvent(wake);
    return TRUE;
  }
  // The console is closing, or the user logs off, or the system shuts down:
  // the process ends when the handlers have run.
  end_open_line();
  restore_modes();
  return FALSE;
}

LONG WINAPI on_crash(EXCEPTION_POINTERS* exception) {
  restore_modes();
  return saved_filter != nullptr ? saved_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

// abort(), and so std::terminate, raises SIGABRT.
void on_abort(int signal) {
  end_open_line();
  restore_modes();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// Keys arrive one at a time, unechoed, as input records: without line input
// and echo, and without virtual-terminal input, so that an arrow comes as its
// key code rather than as a sequence of characters. Processed input stays on:
// Ctrl+C is a control event, not a key, at the moment it is pressed.
DWORD make_raw_input(DWORD mode) {
  mode &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT);
  return mode | ENABLE_PROCESSED_INPUT;
}

void take_console(SavedMode& saved, HANDLE console) {
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || ::GetConsoleMode(console, &mode) == 0) return;
  saved.console = console;
  saved.mode = mode;
  saved.owned.store(true);
}

// The display moves the cursor with the virtual-terminal sequences where the
// console takes them (Windows 10 and later); an older console refuses the
// mode, and the display then does without escape sequences.
void take_output_console() {
  take_console(output_mode, windows::handle_of(1));
  output_escapes = false;
  if (!output_mode.owned.load()) return;
  const DWORD processed = output_mode.mode | ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
  output_escapes = ::SetConsoleMode(output_mode.console, processed | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  if (!output_escapes) ::SetConsoleMode(output_mode.console, processed);
}

}  // namespace

namespace windows {

HANDLE wake_event() { return wake; }

void drain_wake_event() {
  if (wake != nullptr) ::ResetEvent(wake);
}

bool console_escapes() { return output_escapes; }

}  // namespace windows

bool is_terminal(int fd) { return windows::is_console(windows::handle_of(fd)); }

// A process has one console: two descriptors that are both console output show it.
bool same_terminal(int fd_a, int fd_b) { return is_terminal(fd_a) && is_terminal(fd_b); }

// A write to a pipe whose reader went away fails with ERROR_NO_DATA (EPIPE):
// no signal to ignore.
void ignore_broken_pipe() {}

// No such signal: a write past a quota fails with its error.
void ignore_file_size_signal() {}

int terminal_columns(int fd) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(windows::handle_of(fd), &info) == 0) return 0;
  return info.dwSize.X;
}

// A console moves to the line's start on a line feed only while it adds the
// return itself; CR LF is right either way.
std::string terminal_line_break(int) { return "\r\n"; }


// The console's modes are the console's, whichever program reads it: a pager
// reading the same console sets its own modes when it reads, so raw mode is
// held for the whole session either way.
TerminalSession::TerminalSession(int input_fd, RawMode) {
  break_in_session.store(false);
  if (wake == nullptr) wake = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  take_console(input_mode, windows::handle_of(input_fd));
  line_open.store(false);
  // Handlers first, so that no way out is left between raw mode and them.
  ::SetConsoleCtrlHandler(on_console_event, TRUE);
  saved_filter = ::SetUnhandledExceptionFilter(on_crash);
  saved_abort = std::signal(SIGABRT, on_abort);
  session_open = true;
  if (input_mode.owned.load()) ::SetConsoleMode(input_mode.console, make_raw_input(input_mode.mode));
  take_output_console();
}

TerminalSession::~TerminalSession() {
  restore_modes();
  if (session_open) {
    std::signal(SIGABRT, saved_abort == SIG_ERR ? SIG_DFL : saved_abort);
    ::SetUnhandledExceptionFilter(saved_filter);
    ::SetConsoleCtrlHandler(on_console_event, FALSE);
  }
  session_open = false;
  output_escapes = false;
  line_open.store(false);
}

bool TerminalSession::raw() const { return input_mode.owned.load(); }

bool break_requested() { return break_flag.load(); }

bool take_break_request() { return break_flag.load() && break_flag.exchange(false); }

bool break_came_in_session() { return break_in_session.load(); }

void reset_break_request() {
  windows::drain_wake_event();
  break_flag.store(false);
  break_in_session.store(false);
}

void note_line_open(bool open) { line_open.store(open); }

// As a Windows program ends on Ctrl+C: a batch file's ERRORLEVEL and
// PowerShell's $LASTEXITCODE show STATUS_CONTROL_C_EXIT.
void end_by_interrupt() { ::ExitProcess(status_control_c_exit); }

// No SIGPIPE here: a writer whose pipe lost its reader ends with status 1,
// without a line, as the POSIX program ends without one.
void end_by_broken_pipe() { ::ExitProcess(1); }

}  // namespace kelvo::platform
