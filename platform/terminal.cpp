// Raw mode and signals. Everything a signal handler touches lives in plain
// globals written before the handlers are installed; the handlers call only
// async-signal-safe functions (tcsetattr, write, sigaction, sigprocmask,
// raise).
#include "platform/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace kelvo::platform {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the break flag is set in a signal handler");

std::atomic<bool> break_flag{false};
volatile std::sig_atomic_t wake_read_fd = -1;   // the self-pipe, made once per process
volatile std::sig_atomic_t wake_write_fd = -1;

int terminal_fd = -1;                    // the raw terminal, or -1
termios saved_modes{};                   // its modes at start
termios raw_modes{};
volatile std::sig_atomic_t modes_owned = 0;  // raw mode is ours to restore

constexpr std::array<int, 8> ending_signals = {SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV,
                                               SIGBUS,  SIGFPE,  SIGILL,  SIGABRT};
constexpr std::size_t other_signal_count = 4;  // SIGINT, SIGPIPE, SIGTSTP, SIGCONT

struct SavedAction {
  int signal = 0;
  struct sigaction action {};
};
std::array<SavedAction, ending_signals.size() + other_signal_count> saved_actions{};
std::size_t saved_count = 0;

void restore_modes() {
  if (modes_owned) ::tcsetattr(terminal_fd, TCSANOW, &saved_modes);
}

void apply_raw_modes() {
  if (modes_owned) ::tcsetattr(terminal_fd, TCSANOW, &raw_modes);
}

void on_break(int) {
  const int saved_errno = errno;
  break_flag.store(true);
  if (wake_write_fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_write_fd, &byte, 1);  // full pipe: already awake
  }
  errno = saved_errno;
}

// Installed with SA_RESETHAND: the signal, blocked while this runs, is taken
// again with its default action as soon as the handler returns.
void on_ending_signal(int signal) {
  restore_modes();
  ::raise(signal);
}

void on_stop(int) {
  const int saved_errno = errno;
  restore_modes();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // the process stops here
  ::sigaction(SIGTSTP, &ours, nullptr);         // and goes on here after SIGCONT
  // An orphaned process group is not stopped at all (the kernel drops the
  // signal), and then no SIGCONT follows: take raw mode back here too.
  apply_raw_modes();
  errno = saved_errno;
}

// Also after a SIGSTOP, which nobody can catch: whoever had the terminal
// meanwhile may have set other modes.
void on_continue(int) {
  const int saved_errno = errno;
  apply_raw_modes();
  errno = saved_errno;
}

void install(int signal, void (*handler)(int), int flags) {
  struct sigaction old {};
  ::sigaction(signal, nullptr, &old);
  saved_actions[saved_count++] = {signal, old};
  if (old.sa_handler == SIG_IGN && signal != SIGPIPE) return;  // the parent's choice
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  ::sigaction(signal, &action, nullptr);
}

void make_wake_pipe() {
  if (wake_read_fd >= 0) return;
  int ends[2];
  if (::pipe(ends) != 0) return;  // without it a break still shows at the next key
  for (const int fd : ends) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  wake_read_fd = ends[0];
  wake_write_fd = ends[1];
}

// Raw mode as a line editor needs it, flag by flag:
//   input:  BRKINT off  a serial break is no signal;
//           ICRNL off   Enter arrives as CR, which the decoder reads itself;
//           INPCK, ISTRIP off  no parity check, and all 8 bits (UTF-8);
//           IXON off    Ctrl+S and Ctrl+Q are keys, not flow control;
//   output: OPOST off   bytes go out unchanged, so the display sends CR LF;
//   control: CS8        8-bit characters;
//   local:  ECHO off    the line editor echoes what it accepts;
//           ICANON off  keys arrive one by one, not as lines;
//           IEXTEN off  Ctrl+V (and Ctrl+O) are keys;
//           ISIG stays ON: Ctrl+C raises SIGINT at the moment it is pressed,
//           which only records a break; Ctrl+\ and Ctrl+Z act as usual;
//   VMIN 1, VTIME 0     a read returns as soon as one byte is there.
termios make_raw(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_cflag |= CS8;
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

bool is_terminal(int fd) { return ::isatty(fd) == 1; }

int terminal_columns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

std::string terminal_line_break(int fd) {
  termios modes{};
  if (::tcgetattr(fd, &modes) != 0) return "\r\n";
  const bool adds_cr = (modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0;
  return adds_cr ? "\n" : "\r\n";
}

void discard_terminal_input(int fd) { ::tcflush(fd, TCIFLUSH); }

TerminalSession::TerminalSession(int input_fd) {
  make_wake_pipe();
  termios modes{};
  if (is_terminal(input_fd) && ::tcgetattr(input_fd, &modes) == 0) {
    terminal_fd = input_fd;
    saved_modes = modes;
    raw_modes = make_raw(modes);
    modes_owned = 1;
  }
  // Handlers first, so that no way out is left between raw mode and them.
  saved_count = 0;
  for (const int signal : ending_signals) install(signal, on_ending_signal, SA_RESETHAND);
  install(SIGINT, on_break, SA_RESTART);
  install(SIGPIPE, SIG_IGN, 0);
  install(SIGTSTP, on_stop, SA_RESTART);
  install(SIGCONT, on_continue, SA_RESTART);
  // TCSANOW, not TCSAFLUSH: keys typed before the start stay typed ahead.
  apply_raw_modes();
}

TerminalSession::~TerminalSession() {
  restore_modes();
  modes_owned = 0;
  terminal_fd = -1;
  for (std::size_t i = saved_count; i-- > 0;) {
    ::sigaction(saved_actions[i].signal, &saved_actions[i].action, nullptr);
  }
  saved_count = 0;
}

bool TerminalSession::raw() const { return modes_owned != 0; }

bool break_requested() { return break_flag.load(); }

// The pipe is drained before the flag is cleared: a break arriving between
// the two leaves the flag set or a spare wake-up, never a lost break.
bool take_break_request() {
  drain_break_wake();
  return break_flag.exchange(false);
}

void reset_break_request() {
  drain_break_wake();
  break_flag.store(false);
}

int break_wake_fd() { return wake_read_fd; }

void drain_break_wake() {
  if (wake_read_fd < 0) return;
  char sink[64];
  while (::read(wake_read_fd, sink, sizeof sink) > 0) {
  }
}

}  // namespace kelvo::platform
