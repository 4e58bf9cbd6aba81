// The terminal and the process's signals: raw mode on the input terminal and
// its exact restoration on every way out (normal end, fatal signals, Ctrl+Z),
// the window width, the output modes that decide the line break, and the
// break request that SIGINT records. Reading keys and writing output belong
// to the fd keyboard and the stream display.
//
// Signals are process-wide, so this state exists once per process; one
// TerminalSession at a time owns it.
#pragma once

#include <string>

namespace kelvo::platform {

bool is_terminal(int fd);

// The columns of the terminal's window, or 0 when it does not tell.
int terminal_columns(int fd);

// "\n" when the terminal's output modes turn it into CR LF (OPOST and
// ONLCR), "\r\n" otherwise.
std::string terminal_line_break(int fd);

// Discards input that the terminal has received and nobody has read.
void discard_terminal_input(int fd);

// Installs the signal handling for the life of the session and, when input_fd
// is a terminal, puts it into raw mode. The destructor restores the terminal's
// modes exactly and the signal dispositions found at start.
//
// SIGINT records a break request and never ends the process. SIGPIPE is
// ignored, so a closed output shows as EPIPE. SIGTERM, SIGHUP, SIGQUIT and
// the crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) restore the
// modes and then take their default action. SIGTSTP restores the modes and
// stops; SIGCONT takes raw mode again. A signal that was ignored when the
// process started (as a shell does for background jobs) stays ignored.
class TerminalSession {
 public:
  explicit TerminalSession(int input_fd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool raw() const;
};

// The break request, set by the SIGINT handler at the moment the key is
// pressed. It is process-wide because a signal handler can reach nothing else.
bool break_requested();
bool take_break_request();  // tests and clears
void reset_break_request(); // for tests: clears the flag and the wake-up pipe

// Readable whenever a break request arrived since the last drain, so a wait
// on input can also wait for the break: -1 while no session is open.
int break_wake_fd();
void drain_break_wake();

}  // namespace kelvo::platform
